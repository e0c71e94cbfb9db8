// The precompiled header of the test executables in the ui/quillane folders of pch/json.h.
#pragma once

#include "kit/pch/testing_json.h"
#include "ui/quillane/utils/pch/json.h"
