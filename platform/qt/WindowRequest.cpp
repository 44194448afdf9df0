/*
 * Turns a window request into bytes and back, and measures a partly received one before it is
 * decoded. A receiver frames the bytes first and decodes once that many have arrived. The encoder,
 * the size constants and the decoder must agree on one field order.
 */
#include "platform/qt/WindowRequest.h"

#include <QDataStream>
#include <QIODevice>

namespace {

// kind (1), caption length (4, all ones for a null caption) and caption, op (1), number (4),
// argument (4); big-endian, as QDataStream writes them.
constexpr int64_t kHeaderBytes = 5;
constexpr int64_t kTrailerBytes = 9;
constexpr uint32_t kNullCaption = 0xFFFFFFFFu;

// Reads bytes 1 to 4, past the kind, so received must hold at least kHeaderBytes.
uint32_t CaptionLength(const QByteArray& received) {
    uint32_t length = 0;
    for (int i = 1; i < kHeaderBytes; ++i)
        length = length << 8 | static_cast<uint8_t>(received[i]);
    return length;
}

} // namespace

QByteArray EncodeWindowRequest(const TWindowRequest& request) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << static_cast<quint8>(request.kind) << request.caption << static_cast<quint8>(request.op)
        << static_cast<quint32>(request.number) << static_cast<qint32>(request.argument);
    return bytes;
}

TRequestFraming FrameWindowRequest(const QByteArray& received) {
    if (received.size() < kHeaderBytes)
        return {};
    if (static_cast<uint8_t>(received[0]) > static_cast<uint8_t>(TWindowRequestKind::Op))
        return {TRequestFraming::State::Refused, 0};
    const uint32_t caption = CaptionLength(received);
    // A null caption has no bytes after its length field. The caption "abc" gives 5 + 3 + 9 = 17
    // bytes, a null one 14. The sum is taken in 64 bits, so a huge claimed length cannot wrap
    // below the limit.
    const int64_t length = kHeaderBytes + (caption == kNullCaption ? 0 : caption) + kTrailerBytes;
    if (length > kMaxWindowRequestBytes)
        return {TRequestFraming::State::Refused, 0};
    return {TRequestFraming::State::Sized, length};
}

TWindowRequest DecodeWindowRequest(const QByteArray& received, int64_t length) {
    // Leaves out whatever follows this request in the buffer.
    QDataStream in(received.left(length));
    quint8 kind = 0, op = 0;
    quint32 number = 0;
    qint32 argument = 0;
    TWindowRequest request;
    in >> kind >> request.caption >> op >> number >> argument;
    request.kind = static_cast<TWindowRequestKind>(kind);
    request.op = static_cast<TWindowOp>(op);
    request.number = number;
    request.argument = argument;
    return request;
}
