/*
 * Registers the component classes listed here, each under its class name as text. This happens
 * when RegisterPlatformClasses is first called, not at program start, so the call has to come
 * before anything that relies on those names.
 */
#include "platform/qt/PlatformClasses.h"

#include "platform/Button.h"
#include "platform/CheckBox.h"
#include "platform/ComponentFactory.h"
#include "platform/Edit.h"
#include "platform/FileDialog.h"
#include "platform/Label.h"
#include "platform/Menu.h"
#include "platform/Panel.h"
#include "platform/Shape.h"
#include "platform/SpinEdit.h"
#include "platform/Splitter.h"
#include "platform/StatusBar.h"
#include "platform/StringGrid.h"
#include "platform/TrackBar.h"

void RegisterPlatformClasses() {
    // The initialiser of a function's static runs once, even with several threads calling, so
    // later calls register nothing again. The lambda returns a value only because the static needs
    // one.
    static const bool registered = [] {
        RegisterComponentClass<TButton>("TButton");
        RegisterComponentClass<TCheckBox>("TCheckBox");
        RegisterComponentClass<TEdit>("TEdit");
        RegisterComponentClass<TLabel>("TLabel");
        RegisterComponentClass<TMainMenu>("TMainMenu");
        RegisterComponentClass<TMenuItem>("TMenuItem");
        RegisterComponentClass<TOpenDialog>("TOpenDialog");
        RegisterComponentClass<TPanel>("TPanel");
        RegisterComponentClass<TSaveDialog>("TSaveDialog");
        RegisterComponentClass<TShape>("TShape");
        RegisterComponentClass<TSpinEdit>("TSpinEdit");
        RegisterComponentClass<TSplitter>("TSplitter");
        RegisterComponentClass<TStatusBar>("TStatusBar");
        RegisterComponentClass<TStringGrid>("TStringGrid");
        RegisterComponentClass<TTrackBar>("TTrackBar");
        return true;
    }();
    (void)registered;
}
