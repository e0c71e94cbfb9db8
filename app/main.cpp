// The application executable: makes the process's descriptors and signals safe, then hands
// control to the shared library, which installs the UI program into the host and runs it for the
// life of the application.
#include "app/quillane_program.h"

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Descriptors 0, 1 and 2 must be open before anything else opens a file: a closed one would be
// handed out by the next open() and then written to as if it were standard output.
void ensure_standard_descriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        struct stat status;
        if (fstat(fd, &status) == 0) continue;
        const int opened = open("/dev/null", O_RDWR);
        if (opened >= 0 && opened != fd) {
            dup2(opened, fd);
            close(opened);
        }
    }
}

}  // namespace

int main(int, char**) {
    ensure_standard_descriptors();
    // A write to a socket or pipe whose reader has gone fails with EPIPE instead of ending us.
    std::signal(SIGPIPE, SIG_IGN);
    quillane_program_main();
    return 0;
}
