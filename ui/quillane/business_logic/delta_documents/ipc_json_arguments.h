#pragma once

#include "kit/json/json.h"

#include <QStringList>

namespace quillane::delta_ipc {

// The value under `key` of a call's JSON arguments; kit::FormatException "Missing argument" when
// the arguments are no object or lack the key.
const kit::Json& requiredArgument(const kit::Json& json, const char* key);

// Texts as a JSON list, in their order.
kit::Json textsJson(const QStringList& texts);

}  // namespace quillane::delta_ipc
