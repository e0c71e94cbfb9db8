#pragma once

// The two entry points of the application's shared library (libquillane_shared.so), with C
// linkage: each installs the UI program into the host and runs the host for the life of its
// process. The application executable calls quillane_program_main, the helper executable
// quillane_program_helper; both executables are only these calls, so that every page of the
// program's code lies in the one library that both processes map and share.
extern "C" {
void quillane_program_main();
void quillane_program_helper();
}
