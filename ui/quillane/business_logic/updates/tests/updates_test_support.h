#pragma once

#include "kit/json/json.h"
#include "ui/quillane/database/update.h"

#include <string_view>

namespace quillane::testing {

// A feed update's type from its JSON text.
inline UpdateType updateTypeOf(std::string_view json) { return UpdateType::fromJson(kit::parseJson(json)); }

}  // namespace quillane::testing
