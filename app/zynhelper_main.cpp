// The helper executable: one helper per user and installation, started by the main process with
// the executable token as its only argument. It installs the UI program its engines run (the
// server engine behind the hidden window, the quick-command window's engine); everything else
// happens in the host library, which ends the process with the status its event loop was left
// with when that is not 0.
#include "host/common/host_start.h"
#include "host/dylib/quillane_shared.h"
#include "ui/quillane/ui/app/run_quillane_app.h"

int main() {
    quillane::host::install_ui_program(&quillane::runQuillaneApp);
    quillane_helper();
    return 0;
}
