#pragma once

namespace quillane::host {

// The main process: the plug-in table without the cloud back-end plug-ins, the token of the
// running executable, then the common start-up in main mode. Returns when the application
// ends, or at once (after logging) when there is no token or no UI program.
void run_quillane_main();
// The helper process: descriptors and SIGPIPE made safe, the token from the one argument
// (refused, with exit status 1, when it holds a "/" or NUL) or from the main executable found
// from here, the whole plug-in table, then the common start-up in helper mode. A second helper
// ends with status 1; a helper whose socket failed with the status the start-up reports.
void run_quillane_helper();

}  // namespace quillane::host
