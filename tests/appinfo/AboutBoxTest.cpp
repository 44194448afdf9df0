/*
 * Opens the About box and checks what the user would see: its size, colours, logo, fonts, label
 * places and texts. The box is modal, so its widgets are looked at from host.onModal, which runs
 * while ShowAbout is still in progress. Show copies the picture, flags, sizes and label data into
 * a ShownBox there, and tests check that copy after the box has closed; a test that needs live
 * widgets sets a hook of its own. Properties of info have to be set before the box is shown, since
 * its texts are read at each showing.
 */
#include "appinfo/AppInfo.h"
#include "platform/Form.h"
#include "platform/Label.h"
#include "platform/MemoryStream.h"
#include "platform/qt/Widgets.h"
#include "tests/appinfo/DescribedForm.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedHost.h"

#include <QApplication>
#include <QImage>

#include <gtest/gtest.h>

namespace {

// What the user sees while the box is up, taken inside the modal loop.
struct ShownBox {
    QImage image;
    std::string caption;
    Qt::WindowFlags flags;
    QSize minimumSize, maximumSize, clientSize;
    // Good only for its count once Show has returned: the box is gone by then, so the pointers
    // must not be followed. An index here means the same label in texts and places.
    std::vector<TLabel*> labels;
    std::vector<std::string> texts;
    std::vector<QPoint> places;
};

class AboutBox : public testing::Test {
protected:
    ScriptedHost host;
    TComponent owner{nullptr};
    // Handed to owner, so no test deletes it. The initializer uses owner, which therefore has to
    // be declared first.
    TAppInfo* info = new TAppInfo(&owner);
    int shownCount = 0;

    // The hook holds shown by reference and stays set after the return, so a later ShowAbout needs
    // a new hook first; calling Show again sets one.
    ShownBox Show() {
        ShownBox shown;
        host.onModal = [&](TForm& form) {
            ++shownCount;
            // The fixed format lets Pixel read plain RGB whatever format the grab produced.
            shown.image = WindowOf(form).grab().toImage().convertToFormat(QImage::Format_RGB32);
            shown.caption = form.Caption();
            shown.flags = WindowOf(form).windowFlags();
            shown.minimumSize = WindowOf(form).minimumSize();
            shown.maximumSize = WindowOf(form).maximumSize();
            shown.clientSize = QSize(form.ClientWidth(), form.ClientHeight());
            for (TComponent* component : form.Components())
                if (auto* label = dynamic_cast<TLabel*>(component)) {
                    shown.labels.push_back(label);
                    shown.texts.push_back(label->Caption());
                    // Relative to the label's parent widget, not to the screen, so the expected
                    // places do not depend on where the window opens.
                    shown.places.push_back(WidgetOf(label)->geometry().topLeft());
                }
        };
        info->ShowAbout();
        return shown;
    }
};

// The point must lie inside the picture, x from 0 to 264 and y from 0 to 257, as QImage gives no
// meaningful colour outside it.
QColor Pixel(const ShownBox& shown, int x, int y) {
    return QColor(shown.image.pixel(x, y));
}

const QColor kGray(128, 128, 128), kSilver(192, 192, 192), kNavy(0, 0, 128), kBlue(0, 0, 255),
    kLightBlue(0, 128, 255), kLogo(1, 102, 254), kBlack(0, 0, 0);

} // namespace

TEST_F(AboutBox, IsAFixedModalWindowWithOnlyTheCloseBox) {
    const ShownBox shown = Show();
    EXPECT_EQ(shownCount, 1);
    EXPECT_EQ(shown.caption, "About");
    EXPECT_EQ(shown.clientSize, QSize(265, 258));
    // A grab is measured in device pixels, so this equals the client size only at a device pixel
    // ratio of 1.
    EXPECT_EQ(shown.image.size(), QSize(265, 258));
    EXPECT_EQ(shown.minimumSize, QSize(265, 258));
    EXPECT_EQ(shown.maximumSize, QSize(265, 258));
    EXPECT_TRUE(shown.flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(shown.flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(shown.flags & Qt::WindowMaximizeButtonHint);
}

TEST_F(AboutBox, IsFreedWhenClosed) {
    Show();
    // The one component left is info: the closed box has not stayed behind in owner.
    EXPECT_EQ(owner.Components().size(), 1u);
    for (QWidget* window : QApplication::topLevelWidgets())
        EXPECT_EQ(dynamic_cast<TForm*>(window), nullptr);
}

TEST_F(AboutBox, ShowsSilverBandsWithGrayLinesBetween) {
    const ShownBox shown = Show();
    for (int x : {1, 100, 263}) {
        // Rows 125, 127, 193 and 195 touch the gray rows 126 and 194, so a line thicker than one
        // pixel would fail here.
        for (int y : {0, 60, 125, 127, 160, 193, 195, 230, 257})
            EXPECT_EQ(Pixel(shown, x, y), kSilver) << x << "," << y;
        for (int y : {126, 194})
            EXPECT_EQ(Pixel(shown, x, y), kGray) << x << "," << y;
    }
}

TEST_F(AboutBox, DrawsTheLogoSquareAndItsSixteenDots) {
    const ShownBox shown = Show();
    // Dots start every 7 pixels from 8, so the third column starts at 22 and x = 21 falls in the
    // gap before it.
    EXPECT_EQ(Pixel(shown, 21, 20), kLogo); // between the dots
    EXPECT_EQ(Pixel(shown, 7, 7), kLogo);
    for (const QPoint& frame : {QPoint(6, 20), QPoint(36, 20), QPoint(21, 6), QPoint(21, 35)})
        EXPECT_EQ(Pixel(shown, frame.x(), frame.y()), kBlack) << frame.x() << "," << frame.y();
    EXPECT_EQ(Pixel(shown, 37, 20), kSilver);

    // A string is a row of dots and a letter a column. Row 1, column 2 is 'L': its dot starts at
    // (22, 15), so (24, 17) must be light blue and (24, 15) navy.
    const char* const rows[] = {"BLLL", "BBLL", "BLBL", "LBBB"};
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) {
            const int left = 8 + 7 * column, top = 8 + 7 * row;
            const QColor fill = rows[row][column] == 'B' ? kBlue : kLightBlue;
            EXPECT_EQ(Pixel(shown, left + 2, top + 2), fill) << row << "," << column;
            EXPECT_EQ(Pixel(shown, left + 2, top), kNavy) << row << "," << column;
        }
}

TEST_F(AboutBox, ShowsTheDecipheredTitleInLargeNavyBoldItalic) {
    // Starting from another value makes the check for patru below show that ShowAbout sets the
    // field itself.
    info->Cheia = sapte;
    const ShownBox shown = Show();
    ASSERT_EQ(shown.labels.size(), 10u);
    EXPECT_EQ(shown.texts[0], "Orlimo Editor");
    EXPECT_EQ(shown.places[0], QPoint(38, 1));
    EXPECT_EQ(info->Cheia, patru);
    EXPECT_EQ(info->StringCript, "Orlimo Editor");
    // One byte for each of the 13 characters of "Orlimo Editor"; the position of 0 means the
    // stream is left rewound.
    EXPECT_EQ(info->StreamCript->Size(), 13);
    EXPECT_EQ(info->StreamCript->Position(), 0);
}

TEST_F(AboutBox, TitleAndLinesUseTheirDesignedFonts) {
    info->Product = std::string(80, 'W'); // wider than the box: the label grows, uncut
    // Fonts, palettes and widths are read from the live widgets, so this test does not go through
    // Show. A failing ASSERT leaves only the lambda, and ShowAbout then carries on.
    host.onModal = [&](TForm& form) {
        std::vector<TLabel*> labels;
        for (TComponent* component : form.Components())
            if (auto* label = dynamic_cast<TLabel*>(component))
                labels.push_back(label);
        ASSERT_EQ(labels.size(), 10u);
        const QFont title = WidgetOf(labels[0])->font();
        // QFont gives back the family that was asked for, so this holds even where no such font is
        // installed.
        EXPECT_EQ(title.family(), "Roman");
        EXPECT_EQ(title.pixelSize(), 32);
        EXPECT_TRUE(title.bold());
        EXPECT_TRUE(title.italic());
        EXPECT_EQ(WidgetOf(labels[0])->palette().color(QPalette::WindowText), kNavy);
        for (size_t i = 1; i < labels.size(); ++i) {
            EXPECT_EQ(WidgetOf(labels[i])->font().family(), "Arial");
            EXPECT_EQ(WidgetOf(labels[i])->font().pixelSize(), 13);
            EXPECT_FALSE(WidgetOf(labels[i])->font().bold() ||
                         WidgetOf(labels[i])->font().italic());
            EXPECT_EQ(WidgetOf(labels[i])->palette().color(QPalette::WindowText), kBlack);
            EXPECT_FALSE(WidgetOf(labels[i])->autoFillBackground()) << "transparent";
        }
        // Label 6 is the Product line. Its 80 letters need only about 3.4 pixels each to pass the
        // box's width of 265.
        EXPECT_GT(WidgetOf(labels[6])->width(), 265);
        EXPECT_EQ(labels[6]->Caption(), "Product : " + info->Product);
    };
    info->ShowAbout();
}

TEST_F(AboutBox, ShowsTheInformationLinesWithTheirPrefixes) {
    info->TaraOras = "Land, Town";
    info->Product = "Orlimo";
    info->Version = "1.0b";
    info->Comments = "Free";
    const ShownBox shown = Show();
    const std::vector<std::string> expected = {
        "Orlimo Editor",
        "Land, Town",
        info->Adresa,
        "Tel/Fax : " + info->Telefon,
        "EMail : " + info->EMail,
        "Web  : " + info->Web,
        "Product : Orlimo",
        "Version : 1.0b",
        "Copyright : " + info->Copyright,
        "Comments : Free",
    };
    EXPECT_EQ(shown.texts, expected);
    // Lines are 16 pixels apart, except for the 22 from Web at 108 to Product at 130, which leave
    // room for the gray line at 126.
    const int tops[] = {44, 60, 76, 92, 108, 130, 146, 162, 178};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(shown.places[i + 1], QPoint(8, tops[i])) << "line " << i + 1;
}

TEST_F(AboutBox, EmptyPropertiesLeaveTheirPrefixesOrEmptyLines) {
    info->TaraOras.clear();
    info->Adresa.clear();
    info->Product.clear();
    info->Comments.clear();
    const ShownBox shown = Show();
    ASSERT_EQ(shown.texts.size(), 10u);
    EXPECT_EQ(shown.texts[1], "");
    EXPECT_EQ(shown.texts[2], "");
    // An empty line keeps its label and its place: this one is still at 60, its top in the full
    // box.
    EXPECT_EQ(shown.places[2], QPoint(8, 60));
    EXPECT_EQ(shown.texts[6], "Product : ");
    EXPECT_EQ(shown.texts[9], "Comments : ");
}

TEST_F(AboutBox, EachShowingReadsThePropertiesAfresh) {
    info->Product = "First";
    // The index is checked by at, so a missing label throws instead of reading past the end.
    EXPECT_EQ(Show().texts.at(6), "Product : First");
    info->Product = "Second";
    info->Version = "2.0";
    const ShownBox second = Show();
    EXPECT_EQ(second.texts.at(6), "Product : Second");
    EXPECT_EQ(second.texts.at(7), "Version : 2.0");
    EXPECT_EQ(shownCount, 2);
}

// A description holds Unicode text; the component's properties hold it in the 8-bit code page,
// so the box shows the characters that the description gives.
TEST_F(AboutBox, ShowsDescribedTextsBeyondAsciiAsWritten) {
    DescribedForm form(R"([{"name": "Info", "class": "TAppInfo", "properties": {
        "TaraOras": "Café, Zürich", "Copyright": "© 2000-2026 Orlimo"}}])");
    TAppInfo& described = form.Component("Info");
    // In the code page é is the single byte E9, where UTF-8 has two. A hex escape runs on over any
    // hex digits after it; here a comma and an "r" end the two escapes.
    EXPECT_EQ(described.TaraOras, "Caf\xE9, Z\xFCrich");
    EXPECT_EQ(described.Copyright, "\xA9 2000-2026 Orlimo");
    std::vector<QString> shown;
    host.onModal = [&](TForm& box) {
        // The text is taken from the widget because Caption would give the 8-bit form, not the
        // characters the user sees.
        for (TComponent* component : box.Components())
            if (auto* label = dynamic_cast<TLabel*>(component))
                shown.push_back(WidgetOf(label)->text());
    };
    described.ShowAbout();
    ASSERT_EQ(shown.size(), 10u);
    EXPECT_EQ(shown[1], QString::fromUtf8("Café, Zürich"));
    EXPECT_EQ(shown[8], QString::fromUtf8("Copyright : © 2000-2026 Orlimo"));
}
