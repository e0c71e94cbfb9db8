// Pins the local time zone of the test process, so that reference times and daylight-saving
// cases are the same on every machine.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

class PinnedTimeZone : public ::testing::Environment {
public:
    void SetUp() override {
        setenv("TZ", "Europe/Berlin", 1);
        tzset();
    }
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new PinnedTimeZone);

}  // namespace
