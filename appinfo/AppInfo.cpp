/*
 * Builds the component with its default texts, publishes its properties by name, and releases what
 * it holds at the end. Published values arrive as TPropValue and go either straight into a field
 * or through a setter that acts on the change. The single-instance check therefore waits for
 * Loaded, and it is skipped at design time, as is the matching release.
 */
#include "appinfo/AppInfo.h"

#include "platform/ComponentFactory.h"
#include "platform/Icon.h"
#include "platform/MemoryStream.h"
#include "storage/Exceptions.h"

#include <cstring>

namespace {
// The position in names becomes the enum value, so the order must match TCheiaCriptare: "patru" is
// at index 3 and gives patru.
TCheiaCriptare KeyFromText(const std::string& text) {
    static const char* const names[] = {"unu", "doi", "trei", "patru", "cinci", "sase", "sapte"};
    for (uint8_t i = 0; i < 7; ++i)
        if (text == names[i])
            return static_cast<TCheiaCriptare>(i);
    throw Exception("Invalid property value " + text);
}
} // namespace

TAppInfo::TAppInfo(TComponent* owner) : TComponent(owner) {
    OnlyOne = false;
    tryIcon_ = std::make_unique<TIcon>();
    hideFromTaskBar_ = false;
    std::memset(&OSVersionInfo, 0, sizeof(OSVersionInfo));
    // GetVersionExA reads this size to learn which structure it was given, so it must be set
    // before the call and after the memset that would wipe it.
    OSVersionInfo.dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
    (void)GetVersionExA(&OSVersionInfo);
    StreamCript = new TMemoryStream;
    StreamCript->Clear();
    Cheia = unu;
    TaraOras = "Country, City";
    Adresa = "Street Address 1";
    Telefon = "+00 000 000 000";
    EMail = "contact@example.com";
    Web = "www.example.com";
    Product = "";
    Version = "1.0";
    Copyright = "@ 2000-2026 Orlimo";
    Comments = "";
    FillSubstTables();
    PublishProperties();
}

TAppInfo::~TAppInfo() {
    delete StreamCript;
    if (!Designing() && OnlyOne)
        ReleaseOnlyOneAtom();
    // The icon object is a member, so it still exists here; it is freed only after this body ends.
    if (!Designing() && TryIconActive())
        RemoveTryIcon();
}

void TAppInfo::PublishProperties() {
    auto text = [this](const char* name, std::string TAppInfo::*field) {
        // The handler copies this and the member pointer, so it stays valid after the local helper
        // text is gone.
        Publish(name, [this, field](const TPropValue& v) { this->*field = v.AsText(); });
    };
    text("TaraOras", &TAppInfo::TaraOras);
    text("Adresa", &TAppInfo::Adresa);
    text("Telefon", &TAppInfo::Telefon);
    text("EMail", &TAppInfo::EMail);
    text("Web", &TAppInfo::Web);
    text("Product", &TAppInfo::Product);
    text("Version", &TAppInfo::Version);
    text("Copyright", &TAppInfo::Copyright);
    text("Comments", &TAppInfo::Comments);
    text("StringCript", &TAppInfo::StringCript);
    text("FileCript", &TAppInfo::FileCript);
    // An unknown key name raises before the assignment, so Cheia keeps its earlier value.
    Publish("Cheia", [this](const TPropValue& v) { Cheia = KeyFromText(v.AsText()); });
    Publish("OnlyOne", [this](const TPropValue& v) { OnlyOne = v.AsBool(); });
    Publish("TryIconActive", [this](const TPropValue& v) { SetTryIconActive(v.AsBool()); });
    Publish("TryIcon", [this](const TPropValue& v) {
        // This icon lives only until the handler returns.
        TIcon picture;
        picture.LoadFromFile(v.AsText());
        SetTryIcon(&picture);
    });
    Publish("TryIconToolTip", [this](const TPropValue& v) { SetTryIconToolTip(v.AsText()); });
    Publish("HideFromTaskBar", [this](const TPropValue& v) { SetHideFromTaskBar(v.AsBool()); });
}

void TAppInfo::Loaded() {
    TComponent::Loaded();
    // The constructor sets OnlyOne to false, so a check made there could never find it on.
    if (!Designing() && OnlyOne)
        CheckOnlyOne();
}

void TAppInfo::BindEvent(const std::string& event, const THandler& handler) {
    // Both the name and the handler's type must match; a known name with another handler type goes
    // on to the base class, and std::get cannot throw here.
    if (event == "TryIconOnClick" && std::holds_alternative<TNotifyEvent>(handler))
        TryIconOnClick = std::get<TNotifyEvent>(handler);
    else if (event == "TryIconOnRightClick" && std::holds_alternative<TMouseEvent>(handler))
        TryIconOnRightClick = std::get<TMouseEvent>(handler);
    else
        TComponent::BindEvent(event, handler);
}

void RegisterAppInfoClass() {
    RegisterComponentClass<TAppInfo>("TAppInfo");
}
