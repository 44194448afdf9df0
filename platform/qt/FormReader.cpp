#include "platform/qt/FormReader.h"

#include "platform/ComponentFactory.h"
#include "platform/Control.h"
#include "platform/qt/CodePage.h"
#include "platform/qt/ControlWidget.h"

#include <QWidget>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cctype>

namespace {

using Values = std::vector<std::pair<std::string, TPropValue>>;

constexpr char kReading[] = "Error reading ";

// JSON numbers are doubles; one outside the 64-bit range has no integer to stand for.
int64_t WholeNumber(double number) {
    constexpr double kLimit = 9223372036854775808.0; // 2^63
    if (!(number >= -kLimit && number < kLimit))
        throw Exception("Invalid property value: number out of range");
    return static_cast<int64_t>(number);
}

TPropValue ToPropValue(const QJsonValue& json) {
    TPropValue value;
    if (json.isDouble()) {
        value.kind = TPropValue::Kind::Int;
        value.number = WholeNumber(json.toDouble());
    } else if (json.isBool()) {
        value.kind = TPropValue::Kind::Bool;
        value.flag = json.toBool();
    } else if (json.isString()) {
        // Stored texts are the system's 8-bit texts; names and identifiers are plain ASCII.
        value.kind = TPropValue::Kind::Text;
        value.text = QStringToAnsi(json.toString());
    } else if (json.isArray()) {
        value.kind = TPropValue::Kind::List;
        for (const QJsonValue item : json.toArray())
            value.items.push_back(ToPropValue(item));
    } else if (json.isObject()) {
        value.kind = TPropValue::Kind::Fields;
        const QJsonObject object = json.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            value.fields.emplace_back(it.key().toStdString(), ToPropValue(it.value()));
    }
    return value;
}

// An event is named "On" and a capital, alone or after a prefix ("OnClick", "TryIconOnClick");
// a property such as "OnlyOne" is not one.
bool IsEvent(const std::string& name) {
    // The search goes on past an "On" that fails: "OnlyOne" is tried at 0 ('l' follows) and at 4
    // ('e' follows), then refused. A name that ends in "On" has nothing after it and counts as a
    // property.
    for (size_t at = name.find("On"); at != std::string::npos; at = name.find("On", at + 1))
        if (at + 2 < name.size() && std::isupper(static_cast<unsigned char>(name[at + 2])))
            return true;
    return false;
}

class Reader {
public:
    Reader(TForm& form, const THandlerTable& handlers) : form_(form), handlers_(handlers) {}

    void Assign(TComponent& component, const QJsonObject& properties) {
        Values values;
        std::vector<std::pair<std::string, std::string>> events;
        for (auto it = properties.begin(); it != properties.end(); ++it) {
            const std::string name = it.key().toStdString();
            if (IsEvent(name))
                events.emplace_back(name, it.value().toString().toStdString());
            else
                values.emplace_back(name, ReadValue(component, name, it.value()));
        }
        component.ApplyProperties(values);
        for (const auto& [event, handlerName] : events) {
            const auto found = handlers_.find(handlerName);
            if (found == handlers_.end())
                throw Exception("Handler " + handlerName + " not found");
            component.BindEvent(event, found->second);
        }
    }

    void ReadChildren(TComponent& parent, const QJsonArray& objects) {
        for (const QJsonValue entry : objects) {
            const QJsonObject object = entry.toObject();
            const std::string name = object["name"].toString().toStdString();
            NamingErrors(name, [&] { ReadChild(parent, object, name); });
        }
    }

    // An error that does not yet say where it arose is given the name of what was being read.
    template <class Step> static void NamingErrors(const std::string& name, Step step) {
        try {
            step();
        } catch (const Exception& error) {
            if (error.Message().starts_with(kReading))
                throw;
            throw Exception(kReading + name + ": " + error.Message());
        }
    }

private:
    static TPropValue ReadValue(const TComponent& component, const std::string& name,
                                const QJsonValue& json) {
        TPropValue value;
        NamingErrors(component.Name() + "." + name, [&] { value = ToPropValue(json); });
        return value;
    }

    void ReadChild(TComponent& parent, const QJsonObject& object, const std::string& name) {
        TComponent* component = CreateComponent(object["class"].toString().toStdString(), &form_);
        component->SetName(name);
        // The designed name is what tests find a control by; what a screen reader announces is
        // the control's caption or its AccessibleName.
        if (auto* control = dynamic_cast<TControl*>(component))
            ControlWidget(*control).setObjectName(QString::fromStdString(component->Name()));
        component->SetParentComponent(&parent);
        Assign(*component, object["properties"].toObject());
        ReadChildren(*component, object["objects"].toArray());
    }

    // Both are references, so a Reader must not outlive the form or the table.
    TForm& form_;
    const THandlerTable& handlers_;
};

QJsonObject ReadResource(const std::string& resource) {
    QFile file(QString::fromStdString(resource));
    if (!file.open(QIODevice::ReadOnly))
        throw Exception("Form description " + resource + " not found");
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    // Valid JSON whose top level is an array is refused too.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw Exception("Form description " + resource +
                        " is malformed: " + error.errorString().toStdString());
    return document.object();
}

} // namespace

void ReadFormDescription(TForm& form, const std::string& resource, const THandlerTable& handlers) {
    const QJsonObject description = ReadResource(resource);
    Reader reader(form, handlers);
    form.SetName(description["name"].toString().toStdString());
    reader.ReadChildren(form, description["objects"].toArray());
    Reader::NamingErrors(form.Name(),
                         [&] { reader.Assign(form, description["properties"].toObject()); });
}
