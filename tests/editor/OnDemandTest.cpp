// A file larger than the in-memory limit, read from disk as needed: shown at once with no load
// behind the window, said so in the first panel's tooltip, edited and saved as any other; and
// another program writing to it under the open image: no byte of the changed file is shown or
// saved as the opened one's, and the user reloads (the changes made again where they still fit)
// or closes it, the changes kept to be offered at the next Open.
#include "platform/qt/FormWindow.h"
#include "platform/qt/Widgets.h"
#include "tests/support/EditingFixture.h"

#include "editor/FindCommands.h"
#include "find/BytePattern.h"
#include "find/NeedleSearch.h"
#include "platform/Menu.h"
#include "platform/StatusBar.h"
#include "platform/StringGrid.h"
#include "platform/TrackBar.h"
#include "recovery/JournalFolder.h"
#include "storage/BackgroundLimits.h"
#include "storage/OpenLimit.h"

#include <QApplication>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <unistd.h>

namespace {

// More than one block of the file source, so that a far page is read from disk when it is shown.
constexpr int64_t kSize = 3 * 65536;

class OnDemand : public EditingFixture {
protected:
    void SetUp() override {
        setenv("XDG_STATE_HOME", dir.File("state").c_str(), 1);
        EditingFixture::SetUp();
        BackgroundLimits().readInOneGo = 100; // a file in memory would be loaded behind
        SetInMemoryOpenLimit(1000);
        path = MakeFile("data.bin", original);
        Open(path);
    }
    void TearDown() override {
        EditingFixture::TearDown();
        SetInMemoryOpenLimit(std::nullopt);
        BackgroundLimits() = {};
        setenv("XDG_STATE_HOME", previousState_.c_str(), 1);
    }

    // What another program does happens while Orlimo's window is not the active one.
    void Behind(const std::function<void()>& otherWriter) {
        QApplication::setActiveWindow(nullptr);
        otherWriter();
        QTest::qWait(50); // the file system's notices arrive
    }
    void Activate() {
        QApplication::setActiveWindow(&WindowOf(*form));
        QApplication::processEvents();
    }
    void Edit() {
        TypeInto(1, 1, "41");
        Select(2, 1);
        ASSERT_TRUE(form->Modified());
    }
    size_t JournalCount() const { return AllJournals(JournalFolder()).size(); }

    std::string Changed() const {
        return path + " has been changed on disk by another program. It is read from disk as "
                      "needed, so it can no longer be shown or saved as it was opened. ";
    }
    static std::string KeepOr() {
        return " No closes it and keeps your changes, to be offered when you open it again.";
    }

    const std::string original = Counting(kSize);
    const std::string rewritten = std::string(kSize, 'n');
    std::string path;

private:
    std::string previousState_ = std::getenv("XDG_STATE_HOME");
};

TEST_F(OnDemand, OpensAtOnceWithNoLoadAndSaysSoInThePanelsTooltip) {
    EXPECT_FALSE(form->Busy());
    EXPECT_FALSE(form->st1->ProgressShown());
    EXPECT_EQ(Cell(1, 1), "00");
    EXPECT_EQ(Panel(0), "File : " + path) << "the designed text is unchanged";
    EXPECT_EQ(form->st1->PanelHint(0), "Read from disk as needed (the file is larger than a "
                                       "quarter of the free memory)");
    EXPECT_NE(form->st1->PanelToolTip(0).find("Read from disk as needed"), std::string::npos);
    form->tr1->SetPosition(kSize - 10);
    EXPECT_EQ(Cell(1, 1), "F6");

    SetInMemoryOpenLimit(kSize);
    BackgroundLimits() = {};
    Open(MakeFile("small.bin", "abc"));
    EXPECT_EQ(form->st1->PanelHint(0), "Held in memory");
}

// Far beyond the memory of any machine, with the limit as measured.
TEST_F(OnDemand, AFileLargerThanMemoryOpensAtOnceToItsLastPage) {
    SetInMemoryOpenLimit(std::nullopt);
    const std::string huge = dir.File("huge.bin");
    const int64_t size = int64_t{1} << 43;
    { std::ofstream(huge) << "start"; }
    std::error_code error;
    std::filesystem::resize_file(huge, size, error);
    if (error)
        GTEST_SKIP() << "the file system holds no file of 8 TiB";
    Open(huge);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_FALSE(form->Busy());
    EXPECT_EQ(Panel(1), "Length : " + std::to_string(size));
    EXPECT_EQ(Cell(1, 1), "73");
    form->tr1->SetPosition(size - 1);
    EXPECT_EQ(Cell(1, 1), "00");
}

TEST_F(OnDemand, EditsAndSavesOverTheFileItReads) {
    Edit();
    form->Sve1->Click();
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(dir.Read("data.bin"), "A" + original.substr(1));
    EXPECT_FALSE(form->Modified());
    EXPECT_EQ(ImageBytes(), "A" + original.substr(1)) << "still read from the file it opened";
    Activate();
    EXPECT_TRUE(host.questions.empty()) << "its own save is no change";
}

// The file the image reads is the one written over: the old bytes stay the image's own, so an
// undo after the save, a same-length edit that moved bytes, and a rewrite in place that cut the
// file (through a second name) all read the bytes as they were opened.
TEST_F(OnDemand, KeepsReadingTheOpenedBytesAfterWritingOverThem) {
    const auto key = [this](Qt::Key k) { QTest::keyClick(WidgetOf(form->Grid), k); };
    Edit();
    form->Sve1->Click();
    form->Undo1->Click();
    EXPECT_TRUE(ImageBytes() == original);
    form->Sve1->Click();
    EXPECT_TRUE(dir.Read("data.bin") == original);

    // One byte in at the start and the last one out: the same length, every byte moved.
    Select(1, 1);
    key(Qt::Key_Insert);
    TypeInto(1, 1, "41");
    Select(2, 1);
    key(Qt::Key_Insert);
    form->tr1->SetPosition(kSize);
    Select(1, 1);
    key(Qt::Key_Delete);
    const std::string moved = "A" + original.substr(0, kSize - 1);
    ASSERT_TRUE(ImageBytes() == moved);
    form->Sve1->Click();
    EXPECT_TRUE(host.messages.empty());
    EXPECT_TRUE(dir.Read("data.bin") == moved);
    EXPECT_TRUE(ImageBytes() == moved);

    // A second name keeps the file where it is: the save rewrites it in place, shorter.
    ASSERT_EQ(::link(path.c_str(), dir.File("other.bin").c_str()), 0);
    form->tr1->SetPosition(kSize - 2);
    Select(1, 1);
    key(Qt::Key_Delete);
    form->Sve1->Click();
    EXPECT_TRUE(host.messages.empty());
    EXPECT_TRUE(dir.Read("other.bin") == moved.substr(0, kSize - 2) + moved.substr(kSize - 1));
    for (int step = 0; step < 3; ++step)
        form->Undo1->Click();
    EXPECT_TRUE(ImageBytes() == original) << "every undo reads the bytes as they were opened";
    form->Sve1->Click();
    EXPECT_TRUE(dir.Read("other.bin") == original);
    Activate();
    EXPECT_TRUE(host.questions.empty()) << "its own saves are no change";
}

struct OtherWriter {
    const char* name;
    std::function<void(const std::string& path)> act;
    std::string after; // the file's bytes once written
};

void PrintTo(const OtherWriter& c, std::ostream* os) {
    *os << c.name;
}

class EachWriterUnder : public OnDemand, public testing::WithParamInterface<OtherWriter> {
protected:
    void Write() {
        Behind([&] { GetParam().act(path); });
    }
    std::string After() const {
        return GetParam().after == "rewritten" ? rewritten : GetParam().after;
    }
};

// A page not read before the change shows no byte at all, and the question comes once.
TEST_P(EachWriterUnder, NoChangedByteIsShownAndYesReloads) {
    Write();
    form->tr1->SetPosition(2 * 65536 + 5);
    for (int col = 1; col <= 16; ++col)
        EXPECT_EQ(Cell(col, 1), "") << col;
    host.questionReplies.push_back(TModalResult::mrYes);
    Activate();
    Activate();
    EXPECT_EQ(host.questions, std::vector<std::string>{Changed() + "Reload it? No closes it."});
    EXPECT_EQ(ImageBytes(), After());
    EXPECT_TRUE(host.messages.empty());
}

TEST_P(EachWriterUnder, ChangesAreMadeAgainWhereTheLengthStaysOrKeptForLater) {
    Edit();
    Write();
    const bool sameLength = After().size() == original.size();
    host.questionReplies.push_back(TModalResult::mrYes);
    Activate();
    ASSERT_EQ(host.questions.size(), 1u);
    if (sameLength) {
        EXPECT_EQ(host.questions[0],
                  Changed() + "Reload it and make your changes again on it as it now is?" +
                      KeepOr());
        EXPECT_EQ(host.questionDefaults[0], TModalResult::mrYes);
        EXPECT_EQ(ImageBytes(), "A" + After().substr(1));
        EXPECT_TRUE(form->Modified());
        EXPECT_EQ(JournalCount(), 1u) << "the new image's journal holds them";
    } else {
        EXPECT_EQ(host.questions[0], Changed() +
                                         "Its length has changed, so your changes no longer fit "
                                         "it. Reload it and lose your changes?" +
                                         KeepOr());
        EXPECT_EQ(host.questionDefaults[0], TModalResult::mrNo);
        EXPECT_EQ(ImageBytes(), After());
        EXPECT_FALSE(form->Modified());
        EXPECT_EQ(JournalCount(), 0u);
    }
}

TEST_P(EachWriterUnder, NoClosesTheImageAndTheNextOpenOffersTheChanges) {
    Edit();
    Write();
    host.questionReplies.push_back(TModalResult::mrNo);
    Activate();
    EXPECT_EQ(Panel(0), "File :");
    EXPECT_EQ(JournalCount(), 1u);
    // Declined now and kept again, then offered once more.
    host.questionReplies = {TModalResult::mrNo, TModalResult::mrYes};
    Open(path);
    ASSERT_EQ(host.questions.size(), 3u);
    EXPECT_EQ(host.questions[1].rfind("Your unsaved changes to " + path + ", last made on ", 0), 0u)
        << host.questions[1];
    EXPECT_NE(host.questions[1].find("were kept when it changed on disk. The file has changed"),
              std::string::npos)
        << host.questions[1];
    EXPECT_EQ(ImageBytes(), After());
    EXPECT_EQ(JournalCount(), 1u);
}

const OtherWriter writers[] = {
    {"truncated", [](const std::string& path) { std::filesystem::resize_file(path, 10); },
     Counting(10)},
    {"rewritten_same_size",
     [](const std::string& path) {
         std::ofstream(path, std::ios::binary | std::ios::trunc) << std::string(kSize, 'n');
     },
     "rewritten"},
};

INSTANTIATE_TEST_SUITE_P(OnDemand, EachWriterUnder, testing::ValuesIn(writers),
                         [](const auto& info) { return std::string(info.param.name); });

// The opened file's bytes stay whole under a new name: the image keeps reading them, and the
// question is the one of any file replaced on disk.
TEST_F(OnDemand, AFileRenamedIntoItsPlaceLeavesTheImageReadable) {
    Edit();
    Behind([&] {
        MakeFile("data.bin.new", "new");
        std::filesystem::rename(dir.File("data.bin.new"), path);
    });
    form->tr1->SetPosition(2 * 65536 + 5);
    EXPECT_EQ(Cell(1, 1), "05");
    host.questionReplies.push_back(TModalResult::mrNo);
    Activate();
    EXPECT_EQ(host.questions, std::vector<std::string>{path + " has changed on disk. Reload it "
                                                              "and lose your changes?"});
    EXPECT_EQ(ImageBytes(), "A" + original.substr(1));
}

// Save reads the image whole: with the file changed under it, it writes nothing and asks.
TEST_F(OnDemand, SaveOverAChangedFileWritesNothingAndAsks) {
    Edit();
    Behind([&] { MakeFile("data.bin", rewritten); });
    host.questionReplies.push_back(TModalResult::mrNo);
    form->Sve1->Click();
    EXPECT_EQ(dir.Read("data.bin"), rewritten);
    ASSERT_EQ(host.questions.size(), 1u);
    EXPECT_EQ(host.questions[0].rfind(Changed(), 0), 0u) << host.questions[0];
    EXPECT_EQ(JournalCount(), 1u) << "No kept the changes";
}

// A search that cannot read on has found nothing: it says why, never "Not found.", and those
// waiting for its end hear that it failed, whether it ran at once or behind the window.
class SearchOver : public OnDemand, public testing::WithParamInterface<bool> {};

TEST_P(SearchOver, AChangedFileSaysItStoppedNotThatItFoundNothing) {
    BackgroundLimits().searchInOneGo = GetParam() ? 0 : int64_t{1} << 30;
    Behind([&] { std::filesystem::resize_file(path, 10); });
    int found = 0;
    int failed = 0;
    form->Finding().Find(
        {NeedleKind::Bytes, PatternOfBytes("zz"), true, 0},
        [&](std::optional<int64_t>) { ++found; }, [&] { ++failed; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->Busy(); }));
    EXPECT_EQ(host.messages, std::vector<std::string>{"The search stopped: " + path +
                                                      " has changed on disk since it was "
                                                      "opened."});
    EXPECT_EQ(found, 0);
    EXPECT_EQ(failed, 1);
}

INSTANTIATE_TEST_SUITE_P(OnDemand, SearchOver, testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "BehindTheWindow" : "AtOnce");
});

} // namespace
