#pragma once

#include "kit/async/exception.h"
#include "kit/json/json.h"
#include "ui/quillane/ipc/ipc_message.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <string_view>

namespace quillane {

// JSON as a standard-codec value and back: objects become maps with text keys (in order),
// arrays lists, integers and reals stay apart. A map with a key that is not text, or a value no
// JSON holds, fails with FormatException.
IpcValue jsonToIpcValue(const kit::Json& json);
kit::Json ipcValueToJson(const IpcValue& value);

// The entry of an argument map, or null when absent (or when the arguments are no map).
const IpcValue& ipcArgument(const IpcValue& arguments, std::string_view key);
// A text entry; fails with ArgumentError naming the key when it is absent or not text.
QString ipcTextArgument(const IpcValue& arguments, std::string_view key);
// An integer entry; fails with ArgumentError naming the key when it is absent or no integer.
std::int64_t ipcIntegerArgument(const IpcValue& arguments, std::string_view key);
// A text entry or nothing when null; fails with ArgumentError for another type.
std::optional<QString> ipcOptionalTextArgument(const IpcValue& arguments, std::string_view key);
// A list of texts; fails with ArgumentError for anything else.
QStringList ipcTextListArgument(const IpcValue& arguments, std::string_view key);
IpcValue ipcTextList(const QStringList& texts);
// A value that is itself a list of texts; fails with ArgumentError for anything else.
QStringList ipcTextsOf(const IpcValue& value);

// What a handler answers a method it does not serve with: ArgumentError named "call.method",
// "Cannot handle method call!", the method as the invalid value.
kit::ArgumentError cannotHandleMethodCall(const QString& method);

}  // namespace quillane
