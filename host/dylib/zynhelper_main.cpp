// The helper executable: one helper per user and installation, started by the main process with
// the executable token as its only argument. Everything happens in the host library.
#include "host/dylib/quillane_shared.h"

int main() {
    quillane_helper();
    return 0;
}
