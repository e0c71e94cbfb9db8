#include "host/common/host_start.h"

#include <gtest/gtest.h>

#include <QLoggingCategory>

#include <cstdlib>

namespace quillane::host {
namespace {

// Runs in its own process (the filter is process-wide): see the CTest entry.
TEST(HostLogging, DefaultIsInfoWhateverTheEnvironmentSaysButNamedCategoriesKeepTheirRules) {
    if (!std::getenv("QUILLANE_LOGGING_TEST")) GTEST_SKIP() << "run through its own CTest entry";
    configure_host_logging();
    QLoggingCategory any("quillane_common::ipc::client");
    QLoggingCategory named("quillane_common::ipc::server");
    EXPECT_FALSE(any.isDebugEnabled());
    EXPECT_TRUE(any.isInfoEnabled());
    EXPECT_TRUE(named.isDebugEnabled());
}

}  // namespace
}  // namespace quillane::host
