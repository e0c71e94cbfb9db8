#include "host/dylib/quillane_shared.h"

#include "host/common/entry_points.h"

extern "C" void quillane_main() { quillane::host::run_quillane_main(); }

extern "C" void quillane_helper() { quillane::host::run_quillane_helper(); }
