/*
 * Creates a uniquely named folder under /tmp on construction and deletes it with its content on
 * destruction.
 */
#include "host/common/tests/test_support.h"

#include <QDir>

#include <cstdlib>
#include <unistd.h>

namespace quillane::host::testing {

TempFolder::TempFolder() {
    // mkdtemp writes the final name over the X's, so it needs a writable buffer.
    std::string pattern = "/tmp/quillane-host-test-XXXXXX";
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempFolder::~TempFolder() { QDir(QString::fromStdString(path_)).removeRecursively(); }

}  // namespace quillane::host::testing
