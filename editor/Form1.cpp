#include "editor/Form1.h"

#include "appinfo/AppInfo.h"
#include "editor/PageGeometry.h"
#include "platform/Application.h"
#include "platform/Button.h"
#include "platform/FileDialog.h"
#include "platform/Menu.h"
#include "platform/ModalHost.h"
#include "platform/Panel.h"
#include "platform/SpinEdit.h"
#include "platform/Splitter.h"
#include "platform/StatusBar.h"
#include "platform/StringGrid.h"
#include "platform/TrackBar.h"

TForm1::TForm1(TComponent* owner) : TForm(owner) {
    RegisterAppInfoClass();
    LoadDescription(":/forms/Form1.json", Handlers());
}

TForm1::~TForm1() = default;

THandlerTable TForm1::Handlers() {
    using namespace std::placeholders;
    auto notify = [this](void (TForm1::*handler)(TObject*)) {
        return THandler(TNotifyEvent([this, handler](TObject* s) { (this->*handler)(s); }));
    };
    return {
        {"About1Click", notify(&TForm1::About1Click)},
        {"Exit1Click", notify(&TForm1::Exit1Click)},
        {"FormCreate", notify(&TForm1::FormCreate)},
        {"FormCloseQuery", TCloseQueryEvent(std::bind(&TForm1::FormCloseQuery, this, _1, _2))},
        {"Open1Click", notify(&TForm1::Open1Click)},
        {"Hex1Click", notify(&TForm1::Hex1Click)},
        {"Dec1Click", notify(&TForm1::Dec1Click)},
        {"Char1Click", notify(&TForm1::Char1Click)},
        {"b2Click", notify(&TForm1::b2Click)},
        {"b1Click", notify(&TForm1::b1Click)},
        {"tr1Change", notify(&TForm1::tr1Change)},
        {"GridGetEditText",
         TGetEditEvent(std::bind(&TForm1::GridGetEditText, this, _1, _2, _3, _4))},
        {"GridSelectCell",
         TSelectCellEvent(std::bind(&TForm1::GridSelectCell, this, _1, _2, _3, _4))},
        {"GridExit", notify(&TForm1::GridExit)},
        {"Sve1Click", notify(&TForm1::Sve1Click)},
        {"SaveAs1Click", notify(&TForm1::SaveAs1Click)},
        {"HelpOrlimo1Click", notify(&TForm1::HelpOrlimo1Click)},
        {"Copy1Click", notify(&TForm1::Copy1Click)},
        {"Paste1Click", notify(&TForm1::Paste1Click)},
        {"Search1Click", notify(&TForm1::Search1Click)},
    };
}

template <class T> T* TForm1::Find(const char* name) {
    auto* component = dynamic_cast<T*>(FindComponent(name));
    if (!component)
        throw Exception(std::string("Component ") + name + " missing from the form description");
    return component;
}

void TForm1::BindComponents() {
    About = Find<TAppInfo>("About");
    MyMenu = Find<TMainMenu>("MyMenu");
    File1 = Find<TMenuItem>("File1");
    Edit1 = Find<TMenuItem>("Edit1");
    View1 = Find<TMenuItem>("View1");
    Open1 = Find<TMenuItem>("Open1");
    Sve1 = Find<TMenuItem>("Sve1");
    N1 = Find<TMenuItem>("N1");
    Exit1 = Find<TMenuItem>("Exit1");
    Copy1 = Find<TMenuItem>("Copy1");
    Paste1 = Find<TMenuItem>("Paste1");
    SaveAs1 = Find<TMenuItem>("SaveAs1");
    Help1 = Find<TMenuItem>("Help1");
    HelpOrlimo1 = Find<TMenuItem>("HelpOrlimo1");
    N2 = Find<TMenuItem>("N2");
    About1 = Find<TMenuItem>("About1");
    Hex1 = Find<TMenuItem>("Hex1");
    Dec1 = Find<TMenuItem>("Dec1");
    Char1 = Find<TMenuItem>("Char1");
    Grid = Find<TStringGrid>("Grid");
    op1 = Find<TOpenDialog>("op1");
    tr1 = Find<TTrackBar>("tr1");
    sa1 = Find<TSaveDialog>("sa1");
    st1 = Find<TStatusBar>("st1");
    N3 = Find<TMenuItem>("N3");
    Search1 = Find<TMenuItem>("Search1");
    Splitter1 = Find<TSplitter>("Splitter1");
    Panel1 = Find<TPanel>("Panel1");
    b2 = Find<TButton>("b2");
    b1 = Find<TButton>("b1");
    step1 = Find<TSpinEdit>("step1");
}

void TForm1::FormCreate(TObject*) {
    if (About->OSVersionInfo.dwMajorVersion > 4)
        SetTransparentColor(true);
    Sve1->SetEnabled(false);
    SaveAs1->SetEnabled(false);
    state_.EditPending = false;
    state_.FileImage = std::make_unique<TMemoryStream>();
    changes_.Reset(0);
    Grid->SetColWidth(0, 130);
    Grid->SetCell(0, 0, "Position");
    for (int c = 1; c <= BytesPerRow; ++c)
        Grid->SetCell(c, 0, std::to_string(c - 1));
    Grid->SetCell(TextCol, 0, "        String");
}

void TForm1::FormCloseQuery(TObject*, bool& CanClose) {
    CanClose = MayDropChanges();
}

void TForm1::Exit1Click(TObject*) {
    Close();
}

void TForm1::HelpOrlimo1Click(TObject*) {
    ShowMessage("No help now, please try again later.");
}

void TForm1::About1Click(TObject*) {
    About->ShowAbout();
}

void TForm1::Search1Click(TObject*) {
    if (searchDialog_)
        searchDialog_->ShowModal();
}

TDisplayMode TForm1::DisplayMode() const {
    if (Dec1->Checked())
        return TDisplayMode::Dec;
    if (Char1->Checked())
        return TDisplayMode::Char;
    return TDisplayMode::Hex;
}
