// The form reader on mutated descriptions: each is read, or refused with the platform's error
// naming what it refused (a property, a class, a handler, an event, or the malformed
// description); nothing else escapes, and a form that was read can be shown and painted.

#include "appinfo/AppInfo.h"
#include "fuzz/FuzzApplication.h"
#include "fuzz/FuzzCheck.h"
#include "platform/Form.h"
#include "platform/qt/FormWindow.h"
#include "storage/Exceptions.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPixmap>
#include <QTemporaryDir>

#include <set>

namespace {

// The handler names the program's descriptions use, each with its designed signature.
THandlerTable Handlers() {
    THandlerTable handlers;
    for (const char* name :
         {"About1Click",    "Exit1Click",         "FormCreate",        "Open1Click",
          "Hex1Click",      "Dec1Click",          "Char1Click",        "b2Click",
          "b1Click",        "tr1Change",          "GridExit",          "Sve1Click",
          "SaveAs1Click",   "HelpOrlimo1Click",   "Copy1Click",        "Paste1Click",
          "Search1Click",   "Button1Click",       "GuardTryIconClick", "FindBytes1Click",
          "FindNext1Click", "FindPrevious1Click", "Next1Click",        "Previous1Click",
          "Undo1Click",     "Redo1Click",         "FormActivate"})
        handlers[name] = TNotifyEvent([](TObject*) {});
    handlers["FormCloseQuery"] = TCloseQueryEvent([](TObject*, bool&) {});
    for (const char* name : {"s1KeyPress", "Pattern1KeyPress"})
        handlers[name] = TKeyPressEvent([](TObject*, char&) {});
    handlers["GridGetEditText"] = TGetEditEvent([](TObject*, int, int, std::string&) {});
    handlers["GridSelectCell"] = TSelectCellEvent([](TObject*, int, int, bool&) {});
    handlers["GuardTryIconRightClick"] =
        TMouseEvent([](TObject*, TMouseButton, TShiftState, int, int) {});
    return handlers;
}

class FuzzedForm : public TForm {
public:
    explicit FuzzedForm(const std::string& path) : TForm(nullptr) {
        LoadDescription(path, Handlers());
    }
};

// Every key and text of the description: what an error may name.
void CollectNames(const QJsonValue& value, std::set<std::string>& names) {
    if (value.isString()) {
        names.insert(value.toString().toStdString());
    } else if (value.isArray()) {
        for (const QJsonValue item : value.toArray())
            CollectNames(item, names);
    } else if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            names.insert(it.key().toStdString());
            CollectNames(it.value(), names);
        }
    }
}

// Whether text is names of the description joined by dots (a name may hold a dot itself).
bool DottedNames(const std::string& text, const std::set<std::string>& names) {
    if (names.count(text))
        return true;
    for (size_t dot = text.find('.'); dot != std::string::npos; dot = text.find('.', dot + 1))
        if (names.count(text.substr(0, dot)) && DottedNames(text.substr(dot + 1), names))
            return true;
    return false;
}

// A refusal says where it arose: the malformed description by its path, anything else as
// "Error reading " and the names of what was being read (the form, the component, the property),
// each as the description spells it, then the reason.
bool NamesWhatWasRefused(const std::string& message, const QByteArray& description,
                         const std::string& path) {
    if (message.starts_with("Form description " + path))
        return true;
    const std::string reading = "Error reading ";
    if (!message.starts_with(reading))
        return false;
    std::set<std::string> names = {""};
    CollectNames(QJsonDocument::fromJson(description).object(), names);
    // An exception's message ends at a zero byte, so a name holding one is cut there, and so is
    // the message.
    for (const std::string& name : std::set<std::string>(names))
        names.insert(AsCString(name));
    const size_t end = message.find(": ", reading.size());
    return DottedNames(message.substr(reading.size(), end - reading.size()), names);
}

void ShowAndPaint(FuzzedForm& form) {
    form.Show();
    QApplication::processEvents();
    (void)WindowOf(form).grab();
    WindowOf(form).hide();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    StartFuzzApplication();
    RegisterAppInfoClass();
    static QTemporaryDir folder;
    const std::string path = folder.filePath("Fuzzed.json").toStdString();
    const QByteArray description(reinterpret_cast<const char*>(data), qsizetype(size));
    {
        QFile file(QString::fromStdString(path));
        Require(file.open(QIODevice::WriteOnly | QIODevice::Truncate),
                "the description is written");
        file.write(description);
    }
    FuzzedForm* form = nullptr;
    try {
        form = new FuzzedForm(path);
    } catch (const Exception& error) {
        const bool named = NamesWhatWasRefused(error.Message(), description, path);
        if (!named)
            std::fprintf(stderr, "refused with: %s\n", error.what());
        Require(named, "a refused description's error names what was refused");
        return 0;
    }
    ShowAndPaint(*form);
    delete form;
    QApplication::processEvents();
    return 0;
}
