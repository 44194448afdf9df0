// With a dark desktop palette every window stays readable: the text on each designed ground, and
// on the grounds the design leaves to the system, differs from its ground by a WCAG contrast
// ratio of at least 4.5.
#include "platform/qt/MenuWidgets.h"
#include "platform/qt/Widgets.h"
#include "tests/support/Contrast.h"
#include "tests/support/EditorFixture.h"
#include "tests/support/Palettes.h"

#include "appinfo/AppInfo.h"
#include "platform/Button.h"
#include "platform/Edit.h"
#include "platform/Label.h"
#include "platform/Menu.h"
#include "platform/SpinEdit.h"
#include "platform/StatusBar.h"
#include "platform/StringGrid.h"
#include "search/Form2.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>

#include <map>
#include <ostream>

namespace {

// The contrast of the text inside rect with its ground: the ground is the commonest colour there,
// the text's colour the one farthest from it (a glyph's fully covered pixels).
double TextContrast(const QImage& image, const QRect& rect) {
    std::map<QRgb, int> counts;
    const QRect inside = rect & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[image.pixel(x, y) & 0xFFFFFF];
    if (counts.empty())
        return 0;
    const QRgb ground = std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) {
                            return a.second < b.second;
                        })->first;
    double best = 1;
    for (const auto& [colour, count] : counts)
        best = std::max(best, Contrast(colour, ground));
    return best;
}

QImage Grab(QWidget& window) {
    return window.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// widget's rect in window's coordinates, shrunk by inset to leave out frames and grid lines.
QRect Within(const QWidget& widget, const QWidget& window, int inset) {
    return QRect(widget.mapTo(&window, QPoint(0, 0)), widget.size())
        .adjusted(inset, inset, -inset, -inset);
}

// A desktop style that, as Adwaita-Dark does, draws parts in colours of its own: a push button on
// its own dark grey face, a header on the palette's window colour with its text dimmed halfway
// towards that ground.
class OwnColoursStyle : public QProxyStyle {
public:
    OwnColoursStyle() : QProxyStyle(QStyleFactory::create("Fusion")) {}

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        if (element == CE_PushButtonBevel) {
            painter->fillRect(option->rect, QColor(56, 56, 56));
        } else if (element == CE_HeaderSection) {
            painter->fillRect(option->rect, option->palette.color(QPalette::Window));
        } else if (const auto* header = qstyleoption_cast<const QStyleOptionHeader*>(option);
                   header && element == CE_HeaderLabel) {
            const QColor text = header->palette.color(QPalette::ButtonText);
            const QColor ground = header->palette.color(QPalette::Window);
            painter->setPen(QColor((text.red() + ground.red()) / 2,
                                   (text.green() + ground.green()) / 2,
                                   (text.blue() + ground.blue()) / 2));
            painter->drawText(header->rect, static_cast<int>(header->textAlignment), header->text);
        } else {
            QProxyStyle::drawControl(element, option, painter, widget);
        }
    }
};

struct DesktopStyle {
    const char* name;
    bool ownColours;
};

void PrintTo(const DesktopStyle& style, std::ostream* os) {
    *os << style.name;
}

class DarkTheme : public EditorFixture, public testing::WithParamInterface<DesktopStyle> {
protected:
    void SetUp() override {
        saved_ = QApplication::palette();
        savedStyle_ = QApplication::style()->name();
        if (GetParam().ownColours)
            QApplication::setStyle(new OwnColoursStyle);
        QApplication::setPalette(DarkPalette());
        EditorFixture::SetUp();
    }
    void TearDown() override {
        EditorFixture::TearDown();
        if (GetParam().ownColours)
            QApplication::setStyle(savedStyle_);
        QApplication::setPalette(saved_);
    }

    void ExpectReadable(const QImage& image, const QRect& rect, const std::string& what) {
        EXPECT_GE(TextContrast(image, rect), 4.5) << what;
    }

    // A grid cell in the window's coordinates.
    QRect CellArea(int col, int row) const {
        QRect cell = WidgetOf(form->Grid)
                         ->visualRect(WidgetOf(form->Grid)->model()->index(row - 1, col - 1));
        cell.translate(WidgetOf(form->Grid)->viewport()->mapTo(&WindowOf(*form), QPoint(0, 0)));
        return cell.adjusted(2, 2, -3, -3);
    }

private:
    QPalette saved_;
    QString savedStyle_;
};

} // namespace

TEST_P(DarkTheme, MainWindowKeepsEveryTextReadable) {
    OpenBytes("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    form->Grid->SelectCell(19, 15); // the highlight away from the cells looked at
    QApplication::processEvents();
    const QImage image = Grab(WindowOf(*form));
    QMenuBar& bar = MenuBar(*form->MyMenu);
    for (QAction* menu : bar.actions())
        ExpectReadable(
            image, bar.actionGeometry(menu).translated(bar.mapTo(&WindowOf(*form), QPoint(0, 0))),
            "menu " + menu->text().toStdString());
    ExpectReadable(image, CellArea(2, 1), "byte cell");
    ExpectReadable(image, CellArea(20, 1), "text column");
    QHeaderView* top = WidgetOf(form->Grid)->horizontalHeader();
    ExpectReadable(image,
                   QRect(top->mapTo(&WindowOf(*form), QPoint(top->sectionViewportPosition(0), 0)),
                         QSize(top->sectionSize(0), top->height()))
                       .adjusted(2, 2, -3, -3),
                   "fixed cell");
    ExpectReadable(
        image,
        Within(*WidgetOf(form->Grid)->verticalHeader(), WindowOf(*form), 2).adjusted(0, 0, 0, -340),
        "offset column");
    for (QLabel* panel : WidgetOf(form->st1)->Panels())
        if (!panel->text().isEmpty())
            ExpectReadable(image, Within(*panel, WindowOf(*form), 2),
                           "panel " + panel->text().toStdString());
    ExpectReadable(image, Within(*WidgetOf(form->b1), WindowOf(*form), 3), "button <<");
    ExpectReadable(image, Within(*WidgetOf(form->b2), WindowOf(*form), 3), "button >>");
    ExpectReadable(image, Within(*WidgetOf(form->step1), WindowOf(*form), 3), "step");
}

TEST_P(DarkTheme, SearchWindowKeepsEveryTextReadable) {
    TForm2 dialog(nullptr);
    dialog.Attach(*form);
    dialog.s1->SetText("Find me");
    WindowOf(dialog).show();
    QApplication::processEvents();
    WidgetOf(dialog.s1)
        ->clearFocus(); // the text cursor, drawn in a colour of its own, is not the text
    QApplication::processEvents();
    const QImage image = Grab(WindowOf(dialog));
    ExpectReadable(image, Within(*WidgetOf(dialog.s1), WindowOf(dialog), 3), "search text");
    ExpectReadable(image, Within(*WidgetOf(dialog.Button1), WindowOf(dialog), 3), "Find");
}

TEST_P(DarkTheme, AboutBoxKeepsEveryTextReadable) {
    QImage image;
    std::vector<QRect> labels;
    std::vector<std::string> texts;
    host.onModal = [&](TForm& box) {
        image = Grab(WindowOf(box));
        for (TComponent* component : box.Components())
            if (auto* label = dynamic_cast<TLabel*>(component)) {
                labels.push_back(Within(*WidgetOf(label), WindowOf(box), 0));
                texts.push_back(label->Caption());
            }
    };
    form->About1->Click();
    ASSERT_EQ(labels.size(), 10u);
    for (size_t i = 0; i < labels.size(); ++i)
        ExpectReadable(image, labels[i], texts[i]);
}

INSTANTIATE_TEST_SUITE_P(Styles, DarkTheme,
                         testing::Values(DesktopStyle{"Fusion", false},
                                         DesktopStyle{"OwnColours", true}),
                         [](const auto& info) { return std::string(info.param.name); });
