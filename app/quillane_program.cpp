// The UI program joined to the host inside the shared library: the executables call these and
// nothing else.
#include "app/quillane_program.h"

#include "host/common/host_start.h"
#include "host/dylib/quillane_shared.h"
#include "ui/quillane/ui/app/run_quillane_app.h"

extern "C" void quillane_program_main() {
    quillane::host::install_ui_program(&quillane::runQuillaneApp);
    quillane_main();
}

extern "C" void quillane_program_helper() {
    quillane::host::install_ui_program(&quillane::runQuillaneApp);
    quillane_helper();
}
