#pragma once

// Shared by the cross-process benchmarks and their helper programs.
#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace quillane::bench {

// The benchmark program's one application object, named `name`.
inline QCoreApplication& benchmarkApplication(const char* name) {
    static int argc = 1;
    static std::string program = name;
    static char* argv[] = {program.data(), nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// A helper writes its process id to `file` in its runtime folder, for the benchmark's clean-up.
inline void writeHelperPidFile(const char* file) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime) return;
    const std::string path = std::string(runtime) + "/" + file;
    if (FILE* out = std::fopen(path.c_str(), "w")) {
        std::fprintf(out, "%d\n", int(::getpid()));
        std::fclose(out);
    }
}

}  // namespace quillane::bench
