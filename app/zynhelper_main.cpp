// The helper executable: one helper per user and installation, started by the main process with
// the executable token as its only argument. The shared library installs the UI program its
// engines run (the server engine behind the hidden window, the quick-command window's engine);
// everything else happens in the host, which ends the process with the status its event loop was
// left with when that is not 0.
#include "app/quillane_program.h"

int main() {
    quillane_program_helper();
    return 0;
}
