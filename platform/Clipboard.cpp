/*
 * Holds text as a shared, immutable QString and hands it, or raw bytes, to the desktop's
 * clipboard. Conversion happens when a TClipboardText is built or read, apart from the calls that
 * touch the clipboard. Setting a text also passes it through a holder that keeps the latest one,
 * and reading gives back either bytes or text.
 */
#include "platform/Clipboard.h"

#include "platform/qt/CodePage.h"
#include "storage/ReleaseBehind.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <functional>
#include <utility>

struct TClipboardText::TUnicode {
    QString text;
};

TClipboardText::TClipboardText(const std::string& text)
    : unicode_(std::make_shared<TUnicode>(TUnicode{AnsiToQString(text)})) {}

TClipboardText::TClipboardText(const std::u32string& text)
    : unicode_(std::make_shared<TUnicode>(
          TUnicode{QString::fromUcs4(text.data(), static_cast<qsizetype>(text.size()))})) {}

TClipboardText::TClipboardText(std::shared_ptr<const TUnicode> unicode)
    : unicode_(std::move(unicode)) {}

std::string TClipboardText::Ansi() const {
    return QStringToAnsi(unicode_->text);
}

std::u32string TClipboardText::Characters() const {
    const QList<uint> points = unicode_->text.toUcs4();
    return {points.begin(), points.end()};
}

int64_t TClipboardText::Size() const {
    return unicode_->text.size();
}

namespace {
constexpr const char* kBytesType = "application/octet-stream";

// The clipboard takes ownership of each QMimeData it is given, so one object cannot serve both
// modes: make runs once for the clipboard and again for the selection.
void Offer(const std::function<QMimeData*()>& make) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setMimeData(make(), QClipboard::Clipboard);
    if (clipboard->supportsSelection())
        clipboard->setMimeData(make(), QClipboard::Selection);
}
} // namespace

namespace {
// The clipboard frees what it held when it takes a new text; a large one is kept here too and let
// go behind the window instead, so that the window does not wait for its pages to be returned.
void KeepUntilBehind(const TClipboardText& text) {
    // This static has no lock, so calls must stay on one thread. The first call finds nothing held
    // before it and releases nothing.
    static std::shared_ptr<const TClipboardText::TUnicode> held;
    std::shared_ptr<const TClipboardText::TUnicode> previous = std::exchange(held, text.Unicode());
    if (previous) {
        // In bytes, at two for each UTF-16 unit: 1,000,000 units count as 2,000,000.
        const int64_t size = previous->text.size() * 2;
        ReleaseBehind(std::const_pointer_cast<TClipboardText::TUnicode>(std::move(previous)),
                      nullptr, size);
    }
}
} // namespace

void SetClipboardText(const TClipboardText& text) {
    KeepUntilBehind(text);
    Offer([&text] {
        auto* data = new QMimeData;
        // QString shares its data implicitly, so both offers refer to the same characters instead
        // of copying them.
        data->setText(text.Unicode()->text);
        return data;
    });
}

void SetClipboardText(const std::string& text) {
    SetClipboardText(TClipboardText(text));
}

void SetClipboardBytes(const std::string& bytes) {
    // The bytes are copied once here; the mime objects then share this buffer.
    const QByteArray raw(bytes.data(), static_cast<qsizetype>(bytes.size()));
    Offer([&raw] {
        auto* data = new QMimeData;
        data->setData(kBytesType, raw);
        return data;
    });
}

void SetClipboardTextAndBytes(const TClipboardText& text, const std::string& bytes) {
    KeepUntilBehind(text);
    const QByteArray raw(bytes.data(), static_cast<qsizetype>(bytes.size()));
    Offer([&text, &raw] {
        auto* data = new QMimeData;
        data->setText(text.Unicode()->text);
        data->setData(kBytesType, raw);
        return data;
    });
}

TClipboardContent ReadClipboard() {
    TClipboardContent content;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!data)
        return content;
    // Bytes win when both are present, so what SetClipboardTextAndBytes puts out comes back as
    // bytes alone, with text left unset.
    if (data->hasFormat(kBytesType)) {
        const QByteArray raw = data->data(kBytesType);
        content.bytes = std::string(raw.constData(), static_cast<size_t>(raw.size()));
    } else if (data->hasText()) {
        content.text = TClipboardText(std::make_shared<const TClipboardText::TUnicode>(
            TClipboardText::TUnicode{data->text()}));
    }
    return content;
}
