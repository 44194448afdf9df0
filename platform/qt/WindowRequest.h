// One request on the window socket, as another process sends it: what it asks, and how the
// server tells from its first bytes whether it is whole, still arriving, or refused.
#pragma once

#include "platform/win/WindowTable.h"

#include <QByteArray>

#include <cstdint>
#include <optional>

// Find asks for a window by caption (a null caption finds any); Op runs an operation on a window
// by its number.
enum class TWindowRequestKind : uint8_t { Find, Op };

struct TWindowRequest {
    TWindowRequestKind kind = TWindowRequestKind::Find;
    QByteArray caption; // null for none
    TWindowOp op = TWindowOp::Exists;
    uint32_t number = 0;
    int32_t argument = 0;
};

// The most one request may carry: a caption of a few KiB and the fixed fields. A request that
// claims more is refused before its bytes are read.
inline constexpr int64_t kMaxWindowRequestBytes = 4096;

QByteArray EncodeWindowRequest(const TWindowRequest& request);

// What the bytes received so far make of a request: its length once the header tells it (at
// most kMaxWindowRequestBytes), Refused for a header that claims more or asks for nothing known,
// Incomplete while the header itself is still arriving. Looks at the header only, so it costs
// the same however many bytes have arrived.
struct TRequestFraming {
    enum class State { Incomplete, Sized, Refused };
    State state = State::Incomplete;
    int64_t length = 0;
};
TRequestFraming FrameWindowRequest(const QByteArray& received);

// The request that the first framing.length bytes of received hold (framing Sized, and at least
// that many bytes received).
TWindowRequest DecodeWindowRequest(const QByteArray& received, int64_t length);
