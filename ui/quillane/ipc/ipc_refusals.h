#pragma once

#include "kit/async/exception.h"

#include <QString>

namespace quillane {

// What a handler answers a stream it does not serve with, in the channel's own words:
// ArgumentError named "sink.method", "Cannot register event sink handler!" or "Cannot handle
// event sink method!", the stream's method as the invalid value. (Methods it does not serve:
// cannotHandleMethodCall, ipc_values.h.)
kit::ArgumentError cannotRegisterEventSinkHandler(const QString& method);
kit::ArgumentError cannotHandleEventSinkMethod(const QString& method);
// The same refusals in the words of the channels that say "Unsupported": "call.method",
// "Unsupported method", and "sink.method", "Unsupported sink method".
kit::ArgumentError unsupportedMethod(const QString& method);
kit::ArgumentError unsupportedSinkMethod(const QString& method);
// What a client engine's proxy answers an operation only the server engine does:
// UnsupportedError "<operation>() is not supported over IPC", before any IPC traffic.
[[noreturn]] void refuseOverIpc(const QString& operation);

}  // namespace quillane
