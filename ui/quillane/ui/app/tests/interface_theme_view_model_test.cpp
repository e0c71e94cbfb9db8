/*
 * Drives the theme view model from a hand-fed settings stream, checking the theme it shows, how
 * often it notifies and that it stops following once disposed, then checks the static mapping from
 * appearance to theme.
 */
#include "ui/quillane/ui/interface_theme/interface_theme_view_model.h"

#include "kit/async/publish_subject.h"

#include <gtest/gtest.h>

namespace quillane {
namespace {

TEST(InterfaceThemeViewModel, FollowsTheAppearanceAndPassesOnChangesOnly) {
    kit::PublishSubject<std::optional<AccountSettings>> settings;
    InterfaceThemeViewModel model([&] { return settings.stream(); });
    int notified = 0;
    model.addListener([&] { ++notified; });
    model.initialize();
    EXPECT_FALSE(model.interfaceTheme()) << "none before the settings arrive";

    // Settings that arrive empty count as an answer: the theme goes from none to the system
    // preference, which is the first notification.
    settings.add(std::nullopt);
    EXPECT_EQ(model.interfaceTheme(), zyn::InterfaceTheme::systemPreference);
    AccountSettings dark;
    dark.appearance = Appearance::dark;
    settings.add(dark);
    settings.add(dark);
    EXPECT_EQ(model.interfaceTheme(), zyn::InterfaceTheme::dark);
    // Three values were sent but two changed the theme: empty to systemPreference, then dark. The
    // repeated dark adds nothing.
    EXPECT_EQ(notified, 2);
    AccountSettings blackout;
    blackout.appearance = Appearance::blackout;
    settings.add(blackout);
    EXPECT_EQ(model.interfaceTheme(), zyn::InterfaceTheme::blackout);
    model.dispose();
    // Sent after dispose, so blackout must remain.
    settings.add(dark);
    EXPECT_EQ(model.interfaceTheme(), zyn::InterfaceTheme::blackout);

    const std::pair<std::optional<Appearance>, zyn::InterfaceTheme> table[] = {
        {std::nullopt, zyn::InterfaceTheme::systemPreference},
        {Appearance::light, zyn::InterfaceTheme::light},
        {Appearance::dark, zyn::InterfaceTheme::dark},
        {Appearance::blackout, zyn::InterfaceTheme::blackout},
        {Appearance::systemPreference, zyn::InterfaceTheme::systemPreference},
    };
    for (const auto& [appearance, theme] : table) EXPECT_EQ(InterfaceThemeViewModel::themeOf(appearance), theme);
}

}  // namespace
}  // namespace quillane
