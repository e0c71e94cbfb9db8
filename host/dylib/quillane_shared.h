#pragma once

// The host library's two entry points, with C linkage: the application executable calls
// quillane_main, the helper executable quillane_helper. Each runs the host for the life of its
// process and returns when the application ends.
extern "C" {
void quillane_main();
void quillane_helper();
}
