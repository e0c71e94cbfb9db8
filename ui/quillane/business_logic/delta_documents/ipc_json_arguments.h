#pragma once

#include "kit/delta/delta.h"
#include "kit/json/json.h"
#include "ui/quillane/ipc/ipc_message.h"

#include <QStringList>

#include <string_view>

namespace quillane::delta_ipc {

// The value under `key` of a call's JSON arguments; kit::FormatException "Missing argument" when
// the arguments are no object or lack the key.
const kit::Json& requiredArgument(const kit::Json& json, const char* key);

// A body or change as one text value, its JSON text (kit::deltaToJsonText): a body of thousands
// of lines travels as one value instead of a codec map for each operation, and is read in one
// pass where it is used.
IpcValue deltaTextValue(const kit::Delta& delta);
// The delta under `key` of a call's arguments, sent as deltaTextValue; kit::FormatException
// "Missing argument" when the arguments lack a text there, and the JSON reader's exceptions for
// a text that is no delta.
kit::Delta deltaTextArgument(const IpcValue& arguments, std::string_view key);

// Texts as a JSON list, in their order.
kit::Json textsJson(const QStringList& texts);

}  // namespace quillane::delta_ipc
