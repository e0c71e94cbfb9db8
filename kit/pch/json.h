// The precompiled header of the folders whose files nearly all read or write JSON (their
// CMakeLists.txt sets QUILLANE_JSON_PCH): the common one and nlohmann/json.
#pragma once

#include "kit/pch/base.h"

#include <nlohmann/json.hpp>
