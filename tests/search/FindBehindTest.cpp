// Find Bytes, Find Next and Find Previous over a large image: the search runs behind the window,
// the dialog's buttons disabled and what would change the image waiting, with the results of the
// search inside the handler.
#include "platform/qt/Widgets.h"
#include "tests/search/FindAgainFixture.h"
#include "tests/support/GatedReader.h"

#include "platform/Button.h"
#include "platform/Edit.h"
#include "platform/Menu.h"
#include "platform/StatusBar.h"
#include "platform/TrackBar.h"

#include <QApplication>
#include <QTest>

#include <ostream>

namespace {

const std::string kElf = std::string("\x7F"
                                     "ELF",
                                     4);
constexpr size_t kSize = 200000;

std::string ImageWithElfAt(const std::vector<size_t>& offsets) {
    std::string image(kSize, '.');
    for (const size_t offset : offsets)
        image.replace(offset, kElf.size(), kElf);
    return image;
}

class FindBehind : public FindAgainFixture {
protected:
    FindBehind() { BackgroundLimits().readInOneGo = int64_t{1} << 30; } // files open in one go

    bool Settle() {
        return QTest::qWaitFor([this] { return !form->Busy(); }, 20000);
    }

    // Edit > Find Bytes with typed, Next or Previous clicked, the dialog looked at while its
    // search runs and until it has ended.
    void FindBytesBehind(const std::string& typed, bool forward) {
        host.onModal = [&](TForm&) {
            const int64_t page = PageStart();
            findBytesDialog->Pattern1->SetText(typed);
            QTest::mouseClick(forward ? WidgetOf(findBytesDialog->Next1)
                                      : WidgetOf(findBytesDialog->Previous1),
                              Qt::LeftButton);
            EXPECT_TRUE(form->Busy()) << "the search runs behind the window";
            EXPECT_FALSE(findBytesDialog->Next1->Enabled());
            EXPECT_FALSE(findBytesDialog->Previous1->Enabled());
            EXPECT_FALSE(WindowOf(*findBytesDialog).close());
            EXPECT_TRUE(form->st1->ProgressShown());
            EXPECT_EQ(PageStart(), page);
            QTest::keyClick(WidgetOf(findBytesDialog->Pattern1),
                            Qt::Key_Return); // no second search
            EXPECT_TRUE(QTest::qWaitFor([&] { return findBytesDialog->Next1->Enabled(); }, 20000));
            EXPECT_TRUE(findBytesDialog->Previous1->Enabled());
            EXPECT_FALSE(form->Busy());
            EXPECT_FALSE(form->st1->ProgressShown());
        };
        form->FindBytes1->Click();
        host.onModal = nullptr;
        QApplication::setActiveWindow(&WindowOf(*form));
    }

    // F3 or Shift+F3, seen to search behind the window, until its search has ended.
    void PressF3Behind(bool shift = false) {
        const int64_t page = PageStart();
        PressF3(shift);
        EXPECT_TRUE(form->Busy()) << "the search runs behind the window";
        EXPECT_TRUE(form->st1->ProgressShown());
        EXPECT_EQ(PageStart(), page);
        EXPECT_TRUE(Settle());
        EXPECT_FALSE(form->st1->ProgressShown());
    }

    ReaderControl limits; // every search goes behind the window, 7 offsets a step
};

struct DialogCase {
    const char* name;
    std::vector<size_t> hits;
    int64_t page; // where the page starts, the cell cursor on its first byte
    bool forward;
    std::optional<int64_t> found;
};

void PrintTo(const DialogCase& c, std::ostream* os) {
    *os << c.name;
}

class FindBytesBehindCase : public FindBehind, public testing::WithParamInterface<DialogCase> {};

TEST_P(FindBytesBehindCase, ShowsWhatTheSearchInTheHandlerShows) {
    const DialogCase& c = GetParam();
    OpenBytes(ImageWithElfAt(c.hits));
    form->tr1->SetPosition(c.page);
    FindBytesBehind("7F 45 ?? 46", c.forward);
    EXPECT_EQ(PageStart(), c.found.value_or(c.page));
    EXPECT_EQ(form->tr1->Position(), c.found.value_or(c.page));
    EXPECT_EQ(Cursor(), std::make_pair(1, 1));
    EXPECT_EQ(host.messages,
              c.found ? std::vector<std::string>{} : std::vector<std::string>{"Not found."});
}

INSTANTIATE_TEST_SUITE_P(
    FindBehind, FindBytesBehindCase,
    testing::Values(DialogCase{"NextHit", {0, 150001}, 0, true, 150001},
                    DialogCase{"NextMiss", {0}, 0, true, std::nullopt},
                    DialogCase{"PreviousHit", {3, 190000}, 190000, false, 3},
                    DialogCase{"PreviousMiss", {190000}, 190000, false, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// F3 and Shift+F3 go on from the last hit behind the window too; what they find is as before.
TEST_F(FindBehind, FindNextAndPreviousGoOnBehindTheWindow) {
    OpenBytes(ImageWithElfAt({20000, 120000}));
    FindBytesBehind("7F 45 4C 46", true);
    ASSERT_EQ(PageStart(), 20000);
    PressF3Behind();
    EXPECT_EQ(PageStart(), 120000);
    PressF3Behind();
    EXPECT_EQ(host.messages, std::vector<std::string>{"Not found."});
    EXPECT_EQ(PageStart(), 120000) << "nothing moves";
    PressF3Behind(true);
    EXPECT_EQ(PageStart(), 20000);
    EXPECT_EQ(Cursor(), std::make_pair(1, 1));
    PressF3Behind(true);
    EXPECT_EQ(host.messages.size(), 2u);
    EXPECT_EQ(PageStart(), 20000);
}

// The image stays as it is while it is searched: an edit waits for the search's end, and a
// second F3 waits and then goes on from the first one's hit.
TEST_F(FindBehind, AnEditAndAnotherFindWaitForTheSearch) {
    OpenBytes(ImageWithElfAt({20000, 120000, 160000}));
    FindBytesBehind("7F 45 4C 46", true);
    PressF3();
    TypeInto(2, 1, "7A"); // offset 20001
    Select(3, 1);
    EXPECT_EQ(Byte(20001), 'E');
    PressF3();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Byte(20001), 'z');
    EXPECT_EQ(PageStart(), 160000);
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(FindBehind, ClosingTheWindowWaitsForTheSearchAndThenCloses) {
    OpenBytes(ImageWithElfAt({20000, 120000}));
    FindBytesBehind("7F 45 4C 46", true);
    bool closed = false;
    QObject::connect(&WindowOf(*form), &FormWindow::Closed, [&] { closed = true; });
    PressF3();
    form->Exit1->Click();
    EXPECT_FALSE(closed);
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(closed);
    EXPECT_EQ(PageStart(), 120000);
    EXPECT_TRUE(host.questions.empty());
}

// The dialog gone, its search still shows its hit; the window gone, nothing more is shown.
TEST_F(FindBehind, DestroyingTheDialogOrTheWindowDuringASearch) {
    OpenBytes(ImageWithElfAt({20000, 120000}));
    host.onModal = [&](TForm&) {
        findBytesDialog->Pattern1->SetText("7F 45 4C 46");
        QTest::mouseClick(WidgetOf(findBytesDialog->Next1), Qt::LeftButton);
    };
    form->FindBytes1->Click();
    host.onModal = nullptr;
    ASSERT_TRUE(form->Busy());
    findBytesDialog.reset();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(PageStart(), 20000);
    QApplication::setActiveWindow(&WindowOf(*form));
    PressF3();
    ASSERT_TRUE(form->Busy());
    searchDialog.reset();
    form.reset();
    QCoreApplication::processEvents();
    EXPECT_TRUE(host.messages.empty());
}

} // namespace
