#pragma once

#include "kit/async/mutex.h"

namespace quillane {

// One asynchronous action at a time, in arrival order; see kit::Mutex.
using Mutex = kit::Mutex;

}  // namespace quillane
