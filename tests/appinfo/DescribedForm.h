// A form read from a description that a test writes, with companion components in it.
#pragma once

#include "appinfo/AppInfo.h"
#include "platform/Form.h"

#include <QFile>
#include <QTemporaryDir>

#include <string>

class DescribedForm : public TForm {
public:
    // objects: the JSON array of the description's components.
    explicit DescribedForm(const std::string& objects, const THandlerTable& handlers = {})
        : TForm(nullptr) {
        RegisterAppInfoClass();
        const QString path = folder_.filePath("Form.json");
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(
            ("{\"name\": \"Test\", \"properties\": {}, \"objects\": " + objects + "}").c_str());
        file.close();
        LoadDescription(path.toStdString(), handlers);
    }

    TAppInfo& Component(const std::string& name) {
        return *dynamic_cast<TAppInfo*>(FindComponent(name));
    }

private:
    QTemporaryDir folder_;
};
