// The precompiled header of the test executables in the folders of pch/json.h: that one and
// kit/pch/testing.h.
#pragma once

#include "kit/pch/testing.h"
#include "ui/quillane/utils/pch/json.h"
