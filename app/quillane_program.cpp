// The UI program joined to the host inside the shared library: the executables call these and
// nothing else.
#include "app/quillane_program.h"

#include "host/common/host_start.h"
#include "host/dylib/quillane_shared.h"
#include "ui/quillane/ui/app/run_quillane_app.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// One heap for every thread of the process. The GUI thread frees what the worker threads made
// (an IPC message decoded apart, a picture decoded for the image cache); with an arena per
// thread those blocks went back to the worker's arena and stayed resident there (10 to 30 MiB
// in a window after reading a page of 10,000 tasks), out of reach of the trim that follows a
// large message. The threads rarely allocate at once, so sharing one arena costs nothing seen.
void useOneHeap() {
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, 1);
#endif
}

}  // namespace

extern "C" void quillane_program_main() {
    useOneHeap();
    quillane::host::install_ui_program(&quillane::runQuillaneApp);
    quillane_main();
}

extern "C" void quillane_program_helper() {
    useOneHeap();
    quillane::host::install_ui_program(&quillane::runQuillaneApp);
    quillane_helper();
}
