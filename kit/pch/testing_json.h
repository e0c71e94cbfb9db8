// The precompiled header of the test executables in the folders that set QUILLANE_JSON_PCH.
#pragma once

#include "kit/pch/json.h"
#include "kit/pch/testing.h"
