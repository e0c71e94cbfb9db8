/*
 * Checks the platform answers and the values chosen by them. hostPlatform() gives the desktop
 * defaults until a HostPlatformScope replaces them, and platformAdaptiveValue follows whatever is
 * in force at the call.
 */
#include "ui/zyn_utils/host_platform.h"

#include "ui/zyn_utils/tests/zyn_utils_test_support.h"

namespace zyn {
namespace {

TEST(HostPlatformTest, AnswersAsTheDesktopBuild) {
    const HostPlatform& platform = hostPlatform();
    EXPECT_EQ(platform.operatingSystem, "macos");
    EXPECT_FALSE(platform.isWeb);
    EXPECT_FALSE(platform.isAndroid);
    EXPECT_FALSE(platform.isIOS);
    EXPECT_FALSE(platform.isMobile());
    EXPECT_EQ(platformAdaptiveValue(40, 44), 40);
    // The arguments are the desktop, mobile, iOS and Android values in that order; the last two
    // may be left out.
    EXPECT_EQ(platformAdaptiveValue(40, 44, 50, 60), 40);
    EXPECT_EQ(boldFontVariation(), QList<FontVariation>({{"wght", 620}}));
}

TEST(HostPlatformTest, AScopeReplacesTheAnswersUntilItEnds) {
    {
        HostPlatformScope ios(HostPlatform{.isIOS = true, .operatingSystem = "ios"});
        EXPECT_EQ(hostPlatform().operatingSystem, "ios");
        EXPECT_TRUE(hostPlatform().isMobile());
        EXPECT_EQ(platformAdaptiveValue(40, 44), 44);
        EXPECT_EQ(platformAdaptiveValue(40, 44, 50, 60), 50);
        {
            HostPlatformScope android(HostPlatform{.isAndroid = true, .operatingSystem = "android"});
            EXPECT_EQ(hostPlatform().operatingSystem, "android");
            EXPECT_EQ(platformAdaptiveValue(40, 44, 50, 60), 60);
            // With no Android value given, Android falls back to the mobile value 44, not to the
            // iOS one.
            EXPECT_EQ(platformAdaptiveValue<int>(40, 44, 50), 44);
        }
        // Ending the inner scope brings back the outer scope's answers, not the defaults.
        EXPECT_EQ(hostPlatform().operatingSystem, "ios");
    }
    EXPECT_EQ(hostPlatform(), HostPlatform{});
    EXPECT_EQ(platformAdaptiveValue(40, 44), 40);
}

}  // namespace
}  // namespace zyn
