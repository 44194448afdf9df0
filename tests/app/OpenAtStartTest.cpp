// The file named on the command line opens once the window is up, exactly as File > Open opens
// a chosen file, its error shown the same way.
#include "app/StartUp.h"
#include "diffview/CompareForm.h"
#include "document/Document.h"
#include "platform/StatusBar.h"
#include "tests/support/EditorFixture.h"
#include "tests/support/KilledSave.h"

#include <QApplication>
#include <QTest>

#include <filesystem>
#include <unistd.h>

using StartWithAFile = EditorFixture;

TEST_F(StartWithAFile, OpensTheFileOnceTheEventLoopRuns) {
    const std::string path = MakeFile("data.bin", "AB");
    OpenAtStart(*form, TFilePath::FromNative(path));
    EXPECT_EQ(form->Session().Doc().Size(), 0) << "not before the window is up";
    QApplication::processEvents();
    EXPECT_EQ(ImageBytes(), "AB");
    EXPECT_EQ(Panel(0), "File : " + path);
    EXPECT_EQ(Panel(1), "Length : 2");
    EXPECT_EQ(Cell(1, 1), "41");
    EXPECT_TRUE(host.messages.empty());
}

// --compare A B: A opens, then the Compare window compares it with B.
TEST_F(StartWithAFile, AComparedFileIsComparedOnceTheFirstIsOpen) {
    TCompareForm window(nullptr);
    window.Attach(*form);
    OpenAtStart(*form, TFilePath::FromNative(MakeFile("a.bin", "ABCD")));
    CompareAtStart(window, TFilePath::FromNative(MakeFile("b.bin", "ABXCD")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.Showing() && !window.Comparing(); }, 20000));
    EXPECT_EQ(ImageBytes(), "ABCD");
    EXPECT_EQ(window.Differences(),
              (std::vector<Difference>{{DifferenceKind::Inserted, 2, 0, 2, 1}}));
}

TEST_F(StartWithAFile, AMissingFileShowsTheOpenError) {
    const std::string path = dir.File("missing.bin");
    OpenAtStart(*form, TFilePath::FromNative(path));
    QApplication::processEvents();
    EXPECT_EQ(host.messages, std::vector<std::string>{"Cannot open file " + path});
    EXPECT_EQ(Panel(0), "File :");
}

TEST_F(StartWithAFile, ARelativeNameIsTakenFromTheWorkingFolder) {
    const std::string path = MakeFile("data.bin", "A");
    const auto before = std::filesystem::current_path();
    std::filesystem::current_path(std::filesystem::path(path).parent_path());
    const TFilePath taken = PathFromCommandLine("./sub/../data.bin");
    std::filesystem::current_path(before);
    EXPECT_EQ(taken.Native(), path);
}

// A save that ended part-way when the program last ran is rolled back at the start, and the user
// is told so, before the file the command line names opens.
TEST_F(StartWithAFile, ASaveThatEndedPartWayIsRolledBackAndToldOf) {
    const CacheFolderForTest cache(dir.File("cache"));
    const std::string path = MakeFile("data.bin", "old");
    std::filesystem::create_hard_link(path, dir.File("link.bin")); // saved in place
    ASSERT_TRUE(SaveKilledPartWay(path, "new"));
    ASSERT_EQ(dir.Read("data.bin"), "new");
    TellOfInterruptedSaves();
    OpenAtStart(*form, TFilePath::FromNative(path));
    QApplication::processEvents();
    EXPECT_EQ(host.messages, std::vector<std::string>{"Orlimo ended while it was saving " + path +
                                                      ". Its old contents have been put back."});
    EXPECT_EQ(ImageBytes(), "old");
}
