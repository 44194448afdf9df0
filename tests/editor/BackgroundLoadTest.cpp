// Opening a large file: its first page at once, the rest read behind it, and a cancel, a read
// error or a shortened file part-way leaving the previous file as it was.
#include "platform/qt/FormWindow.h"
#include "tests/support/EditingFixture.h"
#include "tests/support/GatedReader.h"

#include "platform/Menu.h"
#include "platform/StatusBar.h"
#include "platform/StringGrid.h"
#include "platform/TrackBar.h"

#include <QApplication>
#include <QTest>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <ostream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// Opens a file bigger than the limit for reading in one go and looks at the window while the
// worker reads the rest. A test sets a gate or a failing offset on the reader, calls Open, waits
// until the worker stands at the gate, acts, then opens the gate and lets Settle run the event
// loop to the end of the load. SetUp first opens a 40-byte file in one go, so that a load that is
// given up or refused has a file, a page and a status bar to come back to, which
// ExpectThePreviousFile checks.
class BackgroundLoad : public EditingFixture {
protected:
    // Ten whole chunks and a partial one, so the last read is a short one, and one chunk is a
    // little less than a tenth of the file.
    static constexpr int64_t kSize = 10 * ReaderControl::kChunk + 123;

    void SetUp() override {
        EditingFixture::SetUp();
        WindowOf(*form).activateWindow();
        (void)QTest::qWaitForWindowActive(&WindowOf(*form));
        // The previous file, opened in one go, on its page 3.
        BackgroundLimits().readInOneGo = 1 << 20;
        // Small enough for the limit just set, so the file is in when this returns and the next
        // line can move its page.
        OpenBytes(Counting(40));
        // A page other than 0, so that a window put back to its start is told from one put back as
        // it was.
        form->tr1->SetPosition(3);
        // With no size left for reading in one go, the opens in the tests themselves are read
        // behind the window.
        BackgroundLimits().readInOneGo = 0;
        large = MakeFile("large.bin", Large());
    }

    static std::string Large() {
        std::string bytes = Counting(static_cast<size_t>(kSize));
        // Overwrites bytes 0, 251, 502 and so on with 0, 1, 2 and so on, kept to one byte. These
        // marks change along the file, so a chunk stored at a wrong offset shows up when the image
        // is compared.
        for (size_t i = 0; i < bytes.size(); i += 251)
            bytes[i] = static_cast<char>(i / 251);
        return bytes;
    }

    // Runs the event loop while it waits, which the end of a load needs to reach the window. False
    // after ten seconds, so a load that never ends fails the test and does not hang it.
    bool Settle() {
        return QTest::qWaitFor([this] { return !form->Busy(); }, 10000);
    }

    // The whole state that SetUp left: the name, bytes, page, track bar, panels and grid. The page
    // starts at offset 3, so the first cell shows 03, and the track bar ends at the last offset,
    // 39.
    void ExpectThePreviousFile() {
        EXPECT_FALSE(form->Busy());
        EXPECT_EQ(form->Session().Name().Native(), dir.File("data.bin"));
        EXPECT_EQ(ImageBytes(), Counting(40));
        EXPECT_EQ(form->State().FileImage().Position(), 3);
        EXPECT_EQ(form->tr1->Position(), 3);
        EXPECT_EQ(form->tr1->Max(), 39);
        EXPECT_EQ(Panel(0), "File : " + dir.File("data.bin"));
        EXPECT_EQ(Panel(1), "Length : 40");
        EXPECT_EQ(Panel(2), "3");
        EXPECT_EQ(Cell(1, 1), "03");
        EXPECT_FALSE(form->st1->ProgressShown());
        EXPECT_FALSE(form->Modified());
    }

    ReaderControl reader;
    std::string large;
};

TEST_F(BackgroundLoad, ShowsTheFirstPageInTheDesignedStepsAndReadsTheRestBehindIt) {
    // The worker gets the first chunk and is then held, so the checks up to OpenGate see a load
    // that cannot finish under them.
    reader.GateAt(ReaderControl::kChunk);
    Open(large);
    ASSERT_TRUE(reader.WaitAtGate());
    EXPECT_TRUE(form->Busy());
    // The full length is shown from the start, though only the first chunk has been read.
    EXPECT_EQ(form->tr1->Max(), kSize - 1);
    EXPECT_EQ(Panel(1), "Length : " + std::to_string(kSize));
    EXPECT_EQ(Panel(0), "File : " + large);
    EXPECT_EQ(Panel(2), "0");
    EXPECT_EQ(Cell(1, 1), "00");
    EXPECT_EQ(Cell(2, 1), "01");
    EXPECT_TRUE(form->st1->ProgressShown());
    // One chunk of ten chunks and 123 bytes is just under 10 percent, and the figure is rounded
    // down.
    EXPECT_EQ(form->st1->ProgressText(), "Reading 9%");
    EXPECT_TRUE(form->Sve1->Enabled());

    reader.OpenGate();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(ImageBytes(), Large());
    EXPECT_FALSE(form->st1->ProgressShown());
    EXPECT_FALSE(form->Modified());
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(BackgroundLoad, APageNotYetReadIsReadFirstAndTheViewsSwitch) {
    reader.GateAt(ReaderControl::kChunk);
    Open(large);
    ASSERT_TRUE(reader.WaitAtGate());
    // A page across two chunks that the worker, held at the gate, has not claimed yet.
    const int64_t far = 10 * ReaderControl::kChunk - 10;
    form->tr1->SetPosition(far);
    // The view changes to decimal while the load runs, so the cells are compared with plain
    // numbers from here on.
    form->Dec1->Click();
    const std::string bytes = Large();
    // The page starts ten bytes before the end of the tenth chunk: columns 1 to 10 show the last
    // bytes of that chunk and columns 11 to 19 the first nine of the partial one.
    for (int col = 1; col <= 19; ++col)
        EXPECT_EQ(Cell(col, 1), std::to_string(static_cast<uint8_t>(bytes[far + col - 1])));
    // A row holds 19 bytes, so the second row goes on at far + 19.
    EXPECT_EQ(Cell(1, 2), std::to_string(static_cast<uint8_t>(bytes[far + 19])));
    reader.OpenGate();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(ImageBytes(), bytes);
    // The end of the load must leave the page where the user moved it.
    EXPECT_EQ(form->State().PageStart, far);
}

// When Escape comes: straight after Open without waiting for the worker, with the worker held
// part-way, or with every byte read but the end of the load not yet handled by the window.
enum class CancelPoint { BeforeTheWorkerReads, WhileAChunkIsRead, AfterTheLastByte };

// GoogleTest finds this by the enum's namespace and uses it to print the parameter in words when a
// case fails.
void PrintTo(CancelPoint point, std::ostream* os) {
    switch (point) {
    case CancelPoint::BeforeTheWorkerReads:
        *os << "BeforeTheWorkerReads";
        break;
    case CancelPoint::WhileAChunkIsRead:
        *os << "WhileAChunkIsRead";
        break;
    case CancelPoint::AfterTheLastByte:
        *os << "AfterTheLastByte";
        break;
    }
}

// The fixture is a GoogleTest fixture already, so only the parameter interface is added;
// TestWithParam would bring in a second testing::Test.
class CancelledLoad : public BackgroundLoad, public testing::WithParamInterface<CancelPoint> {};

TEST_P(CancelledLoad, EscapeLeavesThePreviousFileNameAndPage) {
    const CancelPoint point = GetParam();
    reader.GateAt(point == CancelPoint::WhileAChunkIsRead ? 5 * ReaderControl::kChunk
                                                          : ReaderControl::kChunk);
    const int64_t servedBefore = reader.Served(); // the previous file's bytes
    Open(large);
    if (point != CancelPoint::BeforeTheWorkerReads) {
        ASSERT_TRUE(reader.WaitAtGate());
    }
    if (point == CancelPoint::AfterTheLastByte) {
        reader.OpenGate();
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Yields and does not run the event loop: qWaitFor would let the window handle the end of
        // the load, and Escape would then come too late to cancel it. The deadline turns a stuck
        // worker into a failure at the next assertion.
        while (reader.Served() - servedBefore < kSize && std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
        ASSERT_EQ(reader.Served() - servedBefore, kSize);
    }
    QTest::keyClick(&WindowOf(*form), Qt::Key_Escape);
    // A worker still held at the gate could not end its load, and Settle would time out. In the
    // last case the gate is open already.
    reader.OpenGate();
    ASSERT_TRUE(Settle());
    ExpectThePreviousFile();
    EXPECT_TRUE(host.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Points, CancelledLoad,
                         testing::Values(CancelPoint::BeforeTheWorkerReads,
                                         CancelPoint::WhileAChunkIsRead,
                                         CancelPoint::AfterTheLastByte),
                         [](const auto& info) {
                             // These become the last part of each test's name, so they must differ
                             // from one another and hold no spaces. The default stands for
                             // AfterTheLastByte and gives every path a return value.
                             switch (info.param) {
                             case CancelPoint::BeforeTheWorkerReads:
                                 return std::string("BeforeTheWorkerReads");
                             case CancelPoint::WhileAChunkIsRead:
                                 return std::string("WhileAChunkIsRead");
                             default:
                                 return std::string("AfterTheLastByte");
                             }
                         });

TEST_F(BackgroundLoad, EscapeInACellEditorRestoresTheCellAndLetsTheLoadGoOn) {
    reader.GateAt(ReaderControl::kChunk);
    Open(large);
    ASSERT_TRUE(reader.WaitAtGate());
    TypeInto(1, 1, "7A");
    // Sent to the widget with the focus, the cell's editor, and not to the window as in the cancel
    // test, so it ends the typing and not the load.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(Cell(1, 1), "00");
    EXPECT_TRUE(form->Busy());
    reader.OpenGate();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(form->Session().Name().Native(), large);
    EXPECT_EQ(ImageBytes(), Large());
}

TEST_F(BackgroundLoad, AReadErrorPartWayShowsTheOpenErrorAndKeepsThePreviousFile) {
    // Inside the seventh chunk and not at its border, so the error comes part-way through a chunk
    // after six good ones.
    reader.FailAt(6 * ReaderControl::kChunk + 17);
    Open(large);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(host.messages, std::vector<std::string>{"Stream read error"});
    ExpectThePreviousFile();
}

TEST_F(BackgroundLoad, AFileShortenedByAnotherProgramWhileReadIsRefusedAsChanged) {
    reader.GateAt(3 * ReaderControl::kChunk);
    Open(large);
    ASSERT_TRUE(reader.WaitAtGate());
    // The new end lies beyond the three chunks already read and short of the length found at
    // opening, so the worker meets it only after the gate opens.
    std::filesystem::resize_file(large, 5 * ReaderControl::kChunk + 7);
    reader.OpenGate();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(host.messages, std::vector<std::string>{"Cannot open file " + large +
                                                      ": it changed while it was read"});
    ExpectThePreviousFile();
}

// Rewritten in place while read, its modification time put back: no mix of the two is kept.
TEST_F(BackgroundLoad, AFileRewrittenByAnotherProgramWhileReadIsRefusedAsChanged) {
    reader.GateAt(3 * ReaderControl::kChunk);
    Open(large);
    ASSERT_TRUE(reader.WaitAtGate());
    struct stat before {};
    ASSERT_EQ(::stat(large.c_str(), &before), 0);
    const int fd = ::open(large.c_str(), O_WRONLY);
    // The same length as before, so the size of the file does not give the rewrite away.
    const std::string other(static_cast<size_t>(kSize), 'r');
    ASSERT_EQ(::pwrite(fd, other.data(), other.size(), 0), static_cast<ssize_t>(other.size()));
    // futimens takes the access time first and the modification time second. It cannot put back
    // the change time, which moves with the write and with this call.
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::futimens(fd, times), 0);
    ::close(fd);
    reader.OpenGate();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(host.messages, std::vector<std::string>{"Cannot open file " + large +
                                                      ": it changed while it was read"});
    ExpectThePreviousFile();
}

TEST_F(BackgroundLoad, ACellWriteBackWaitsForTheLoadShowingThatItWaits) {
    reader.GateAt(ReaderControl::kChunk);
    Open(large);
    ASSERT_TRUE(reader.WaitAtGate());
    TypeInto(1, 1, "7A");
    // Leaving the cell is what writes the typed 7A back, and that edit has to wait until the whole
    // file is in.
    Select(2, 1);
    EXPECT_EQ(WindowOf(*form).cursor().shape(), Qt::BusyCursor);
    EXPECT_EQ(form->st1->ProgressText(), "Reading 9% (waiting)");
    reader.OpenGate();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Byte(0), 0x7A);
    // Only the typed byte differs: the rest of the load must not be disturbed by the edit, nor the
    // edit be overwritten by the load.
    EXPECT_EQ(ImageBytes().substr(1), Large().substr(1));
    EXPECT_EQ(Cell(1, 1), "7A");
    EXPECT_TRUE(form->Modified());
    EXPECT_NE(WindowOf(*form).cursor().shape(), Qt::BusyCursor);
}

TEST_F(BackgroundLoad, SaveDuringTheLoadWaitsAndWritesTheWholeFile) {
    reader.GateAt(ReaderControl::kChunk);
    Open(large);
    ASSERT_TRUE(reader.WaitAtGate());
    host.saveReplies.push_back(dir.File("copy.bin"));
    form->SaveAs1->Click();
    // The reply is still in the queue, so the dialog has not been asked yet.
    EXPECT_TRUE(host.saveReplies.size() == 1u) << "Save As did not wait";
    reader.OpenGate();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(dir.Read("copy.bin"), Large());
    EXPECT_EQ(Panel(0), "File : " + dir.File("copy.bin"));
}

TEST_F(BackgroundLoad, ASecondOpenWaitsForTheFirstAndThenReplacesIt) {
    const std::string second = MakeFile("second.bin", Counting(20000));
    reader.GateAt(ReaderControl::kChunk);
    Open(large);
    ASSERT_TRUE(reader.WaitAtGate());
    Open(second);
    // The window already names the first file while it is being read, and the second open has not
    // touched it.
    EXPECT_EQ(form->Session().Name().Native(), large);
    reader.OpenGate();
    // One wait covers both loads, so the window must not be seen idle between them, or the checks
    // below would find the first file.
    ASSERT_TRUE(Settle());
    EXPECT_EQ(form->Session().Name().Native(), second);
    EXPECT_EQ(ImageBytes(), Counting(20000));
    EXPECT_EQ(Panel(1), "Length : 20000");
    EXPECT_TRUE(host.messages.empty());
}

namespace {
bool CloseWindow(TForm1& form) {
    bool closed = false;
    QObject::connect(&WindowOf(form), &FormWindow::Closed, [&] { closed = true; });
    form.Exit1->Click();
    return closed;
}
} // namespace

TEST_F(BackgroundLoad, ClosingTheWindowGivesTheLoadUp) {
    reader.GateAt(5 * ReaderControl::kChunk);
    Open(large);
    ASSERT_TRUE(reader.WaitAtGate());
    // The close has to be complete within the click, as no Settle follows it, so the worker is let
    // go beforehand.
    reader.OpenGate();
    EXPECT_TRUE(CloseWindow(*form));
    // A load given up is no unsaved change, so nothing is asked.
    EXPECT_TRUE(host.questions.empty());
    ExpectThePreviousFile();
}

TEST_F(BackgroundLoad, ClosingWithAnEditWaitingAsksOnceTheFileIsIn) {
    reader.GateAt(ReaderControl::kChunk);
    Open(large);
    ASSERT_TRUE(reader.WaitAtGate());
    TypeInto(1, 1, "7A");
    Select(2, 1);
    EXPECT_FALSE(CloseWindow(*form));
    bool closed = false;
    QObject::connect(&WindowOf(*form), &FormWindow::Closed, [&] { closed = true; });
    host.questionReplies.push_back(TModalResult::mrNo);
    reader.OpenGate();
    ASSERT_TRUE(Settle());
    // The question names the new file: the load ends first, then the waiting edit lands and makes
    // the image modified, and only then is the close taken up again.
    EXPECT_EQ(host.questions, std::vector<std::string>{"Save changes to " + large + "?"});
    EXPECT_TRUE(closed);
}

TEST_F(BackgroundLoad, DestroyingTheWindowDuringTheLoadEndsIt) {
    reader.GateAt(5 * ReaderControl::kChunk);
    Open(large);
    ASSERT_TRUE(reader.WaitAtGate());
    // Let go just before the window is destroyed, so the worker may still be reading while the
    // form goes away. The test passes if nothing is touched after that.
    reader.OpenGate();
    form.reset();
    QCoreApplication::processEvents(); // a queued end of the load finds no window
}
