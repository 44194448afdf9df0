#include "platform/Clipboard.h"

#include "platform/qt/CodePage.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <functional>

namespace {
constexpr const char* kBytesType = "application/octet-stream";

void Offer(const std::function<QMimeData*()>& make) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setMimeData(make(), QClipboard::Clipboard);
    if (clipboard->supportsSelection())
        clipboard->setMimeData(make(), QClipboard::Selection);
}
} // namespace

void SetClipboardText(const std::string& text) {
    const QString unicode = AnsiToQString(text);
    Offer([&unicode] {
        auto* data = new QMimeData;
        data->setText(unicode);
        return data;
    });
}

void SetClipboardBytes(const std::string& bytes) {
    const QByteArray raw(bytes.data(), static_cast<qsizetype>(bytes.size()));
    Offer([&raw] {
        auto* data = new QMimeData;
        data->setData(kBytesType, raw);
        return data;
    });
}

TClipboardContent ReadClipboard() {
    TClipboardContent content;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!data)
        return content;
    if (data->hasFormat(kBytesType)) {
        const QByteArray raw = data->data(kBytesType);
        content.bytes = std::string(raw.constData(), static_cast<size_t>(raw.size()));
    } else if (data->hasText()) {
        content.text = QStringToAnsi(data->text());
    }
    return content;
}
