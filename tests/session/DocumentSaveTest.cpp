// Saving a document that reads its unchanged bytes from the very file it is saved over: in place
// for a change of the same length, through a new file otherwise, and the document reading what
// it held before either way, undo included.
#include "session/DocumentSave.h"
#include "document/FileBlockSource.h"
#include "document/PieceTable.h"
#include "storage/Exceptions.h"
#include "tests/support/DocumentBytes.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

FileIdentity Opened(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0);
    return FileIdentity::Of(info);
}

class OwnFileSave : public testing::Test {
protected:
    void SetUp() override {
        dir.Write("file", original);
        opened = Opened(path);
        document = std::make_unique<PieceTable>(std::make_shared<FileBlockSource>(path));
    }
    // Saves as the window does, the identity carried from save to save.
    void Save() {
        FileIdentity saved;
        SaveDocument(*document, TFilePath::FromNative(path), {}, opened, &saved);
        document->MarkSaved();
        opened = saved;
    }

    TempDir dir;
    const std::string path = dir.File("file");
    const std::string original = Pattern(1 << 20, 5);
    FileIdentity opened;
    std::unique_ptr<PieceTable> document;
};

TEST_F(OwnFileSave, InPlaceKeepsWhatTheDocumentReadsAndUndoes) {
    const uint64_t inode = opened.inode;
    struct Edit {
        const char* name;
        void (*apply)(Document&);
    };
    // Each leaves the length as it was; the second moves every byte, which must still read as
    // the file's old ones after the file holds the new.
    const Edit edits[] = {
        {"overwrite",
         [](Document& d) {
             d.Replace({500'000, 3}, Bytes("abc"));
         }},
        {"insert at the start, delete at the end",
         [](Document& d) {
             d.Replace({0, 0}, Bytes("x"));
             d.Replace({d.Size() - 1, 1}, {});
         }},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.name);
        edit.apply(*document);
        const std::string expected = Contents(*document);
        Save();
        EXPECT_EQ(Opened(path).inode, inode) << "written in place";
        EXPECT_EQ(dir.Read("file"), expected);
        EXPECT_EQ(Contents(*document), expected);
    }
    while (document->CanUndo())
        document->Undo();
    EXPECT_EQ(Contents(*document), original);
    Save();
    EXPECT_EQ(dir.Read("file"), original);
    EXPECT_EQ(Opened(path).inode, inode);
}

TEST_F(OwnFileSave, AGrownDocumentIsCopiedToANewFileAndStillReadsTheOldOne) {
    document->Replace({10, 0}, Bytes("inserted"));
    const std::string expected = Contents(*document);
    Save();
    EXPECT_EQ(dir.Read("file"), expected);
    EXPECT_NE(Opened(path).inode, 0u);
    EXPECT_EQ(Contents(*document), expected);
    // The next save of the same length goes in place over the new file.
    document->Replace({0, 1}, Bytes("Z"));
    const std::string next = Contents(*document);
    const uint64_t inode = Opened(path).inode;
    Save();
    EXPECT_EQ(dir.Read("file"), next);
    EXPECT_EQ(Opened(path).inode, inode);
}

// Another program writes into the file while the new file is being made from its runs, and puts
// its times back: the runs copied may carry its bytes, so nothing replaces the file.
TEST_F(OwnFileSave, AWriteByAnotherProgramDuringTheCopyReplacesNothing) {
    document->Replace({10, 0}, Bytes("inserted"));
    const auto writeAndHide = [this](int64_t) {
        struct stat before {};
        ASSERT_EQ(::stat(path.c_str(), &before), 0);
        const int fd = ::open(path.c_str(), O_WRONLY);
        const std::string theirs(4096, 'T');
        ASSERT_EQ(::pwrite(fd, theirs.data(), theirs.size(), 200'000), 4096);
        const timespec times[2] = {before.st_atim, before.st_mtim};
        ::futimens(fd, times);
        ::close(fd);
    };
    bool wrote = false;
    try {
        SaveDocument(
            *document, TFilePath::FromNative(path),
            [&](int64_t done) {
                if (!std::exchange(wrote, true))
                    writeAndHide(done);
            },
            opened);
        ADD_FAILURE() << "saved";
    } catch (const ESourceWrittenMeanwhile& refused) {
        EXPECT_NE(refused.Notice().find("another program wrote to the file"), std::string::npos);
        EXPECT_NE(refused.Notice().find("Nothing was replaced"), std::string::npos);
    }
    ASSERT_TRUE(wrote);
    EXPECT_EQ(Opened(path).inode, opened.inode) << "not replaced";
    std::string theirs = original;
    theirs.replace(200'000, 4096, std::string(4096, 'T'));
    EXPECT_EQ(dir.Read("file"), theirs);
    EXPECT_EQ(FolderNames(dir.Path()), std::vector<std::string>{"file"}) << "the new file went";
}

} // namespace

// A document small enough to be visited in one block read from the file: that block's buffer is
// gone once the visit ends, so the save must not take it as the contents.
TEST(SmallFileSave, WritesTheBytesItReads) {
    TempDir dir;
    dir.Write("file", "small file");
    const PieceTable document(std::make_shared<FileBlockSource>(dir.File("file")));
    SaveDocument(document, TFilePath::FromNative(dir.File("copy")));
    EXPECT_EQ(dir.Read("copy"), "small file");
}
