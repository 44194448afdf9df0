#include "appinfo/AppInfo.h"

#include "platform/Form.h"
#include "platform/Graphics.h"
#include "platform/Label.h"
#include "platform/Panel.h"
#include "platform/Shape.h"

#include <memory>

namespace {

// The title is kept only enciphered with the key patru ("Orlimo Editor" in plain text).
const std::string kEncipheredTitle("\x0C\x88\xE0\x19\x2A\x59\x4C\x40\xC8\x19\xC5\x59\x88", 13);

constexpr TColor kLogoColor = static_cast<TColor>(16672257);
constexpr TColor kLightBlue = static_cast<TColor>(0xFF8000);

void ApplyWindowSettings(TForm& box) {
    box.SetBorderIcons(biSystemMenu);
    box.SetBorderStyle(TFormBorderStyle::bsSingle);
    box.SetWidth(273);
    box.SetHeight(292);
    box.SetCaption("About");
    box.SetColor(clGray);
    box.SetFontColor(clWhite);
    box.SetFontHeight(-11);
    box.SetFontSize(10);
    box.SetFontName("Lucida Console");
    box.SetFontStyle(0);
    box.SetPosition(TPosition::poScreenCenter);
    box.SetClientHeight(258);
    box.SetClientWidth(265);
}

TPanel& AddInformationPanel(TForm& box) {
    auto* panel = new TPanel(&box);
    panel->SetBounds(0, 0, 265, 258);
    panel->SetColor(clGray);
    panel->SetParentComponent(&box);
    return *panel;
}

TShape& AddShape(TForm& box, TPanel& panel, TShapeType type, int left, int top, int width,
                 int height) {
    auto* shape = new TShape(&box);
    shape->SetShape(type);
    shape->SetBounds(left, top, width, height);
    shape->SetParentComponent(&panel);
    return *shape;
}

// The bands reach past the panel, which clips them; the unpainted last row of each leaves a gray
// line between them.
void AddBands(TForm& box, TPanel& panel) {
    const int bands[][2] = {{0, 127}, {127, 68}, {195, 65}};
    for (const auto& [top, height] : bands) {
        TShape& band = AddShape(box, panel, TShapeType::stRectangle, 0, top, 266, height);
        band.SetPenStyle(TPenStyle::psClear);
        band.SetBrushColor(clSilver);
    }
}

// A square with four rows of four dots: a staircase of blue dots on light blue. A screen reader
// finds the square as the logo; the dots, like the bands, only decorate.
void AddLogo(const TAppInfo& info, TForm& box, TPanel& panel) {
    TShape& square = AddShape(box, panel, TShapeType::stRectangle, 6, 6, 31, 30);
    square.SetBrushColor(kLogoColor);
    square.SetAccessibleName(info.Product.empty() ? "Logo" : info.Product + " logo");
    static const char* const rows[] = {"BLLL", "BBLL", "BLBL", "LBBB"};
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) {
            TShape& dot =
                AddShape(box, panel, TShapeType::stCircle, 8 + 7 * column, 8 + 7 * row, 5, 5);
            dot.SetPenColor(clNavy);
            dot.SetBrushColor(rows[row][column] == 'B' ? clBlue : kLightBlue);
        }
}

TLabel& NewLabel(TForm& box, int left, int top) {
    auto* label = new TLabel(&box);
    label->SetBounds(left, top, label->Width(), label->Height());
    return *label;
}

void AddTitle(TAppInfo& info, TForm& box, TPanel& panel) {
    TLabel& title = NewLabel(box, 38, 1);
    title.SetBounds(38, 1, 239, 37);
    title.SetFontName("Roman");
    title.SetFontSize(24);
    title.SetFontColor(clNavy);
    title.SetFontStyle(fsBold | fsItalic);
    info.StringCript = kEncipheredTitle;
    info.Cheia = patru;
    info.Decrypt(1, 1);
    title.SetCaption(info.StringCript);
    title.SetTransparent(true);
    title.SetTabStop(true); // the first place of the focus: the box has no buttons
    title.SetParentComponent(&panel);
}

void AddInformationLines(const TAppInfo& info, TForm& box, TPanel& panel) {
    const std::pair<int, std::string> lines[] = {
        {44, info.TaraOras},
        {60, info.Adresa},
        {76, "Tel/Fax : " + info.Telefon},
        {92, "EMail : " + info.EMail},
        {108, "Web  : " + info.Web},
        {130, "Product : " + info.Product},
        {146, "Version : " + info.Version},
        {162, "Copyright : " + info.Copyright},
        {178, "Comments : " + info.Comments},
    };
    for (const auto& [top, text] : lines) {
        TLabel& line = NewLabel(box, 8, top);
        line.SetFontName("Arial");
        line.SetFontSize(10);
        line.SetFontColor(clWindowText);
        line.SetFontStyle(0);
        line.SetCaption(text);
        line.SetColor(clGray);
        line.SetTransparent(true);
        line.SetTabStop(true);
        line.SetParentComponent(&panel);
    }
}

} // namespace

// The box is built afresh at every call, so it always shows the properties' current values, and
// it is freed on every way out, a failure included.
void TAppInfo::ShowAbout() {
    const auto box = std::make_unique<TForm>(Owner());
    ApplyWindowSettings(*box);
    TPanel& panel = AddInformationPanel(*box);
    AddBands(*box, panel);
    AddLogo(*this, *box, panel);
    AddTitle(*this, *box, panel);
    AddInformationLines(*this, *box, panel);
    // The box has no buttons: the keyboard closes it as a dialog's OK and Cancel would.
    box->SetCloseKeys(true, true);
    box->ShowModal();
}
