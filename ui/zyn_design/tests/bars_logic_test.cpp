/*
 * Checks the decision logic behind the tab bar, action bar, link editing, scroll hints and form
 * fields through plain values, without showing a widget. Most tests are tables: a row holds the
 * inputs and the expected result, and a loop feeds the rows to the function under test. Where a
 * name or input is streamed into the check, it identifies the failing row. The tab controller and
 * URL field tests instead drive one object through a sequence, so their steps depend on the order.
 */
#include "ui/zyn_design/src/widgets/action_bar/action_bar_overflow_mask.h"
#include "ui/zyn_design/src/widgets/editor_toolbar/link_url_rules.h"
#include "ui/zyn_design/src/widgets/tab_bar/zyn_tab_bar_controller.h"

#include "kit/widgets/color_math.h"

#include <gtest/gtest.h>

namespace zyn {
namespace {

TEST(ZynTabBarController, SelectionSearchAndRevert) {
    // Tabs A, B, search (index 2).
    ZynTabBarController controller(0);
    int notified = 0;
    auto subscription = controller.addListener([&] { ++notified; });
    // The steps share one controller, so each row starts from the state the row before it left,
    // and the notification count is a running total. Inserting or reordering a row changes the
    // expectations of those after it.
    struct Step {
        const char* what;
        int arg;
        int selected, previous, notifications;
    } steps[] = {
        {"select", 0, 0, 0, 0},  // the current tab: nothing
        {"select", 1, 1, 0, 1},
        {"select", 2, 2, 1, 2},
        {"revert", 0, 1, 2, 3},  // Escape on an empty field: back to B
        {"revert", 0, 2, 1, 4},  // a second revert returns to search
        {"select", 2, 2, 1, 4},
    };
    for (const auto& s : steps) {
        if (QString(s.what) == "select")
            controller.setSelectedIndex(s.arg);
        else
            controller.revertToPreviousSelection();
        EXPECT_EQ(controller.selectedIndex(), s.selected) << s.what << s.arg;
        EXPECT_EQ(controller.previousSelectedIndex(), s.previous) << s.what << s.arg;
        EXPECT_EQ(notified, s.notifications) << s.what << s.arg;
    }
    // With no earlier selection to return to, a revert leaves the selected tab as it is.
    ZynTabBarController fresh(1);
    fresh.revertToPreviousSelection();
    EXPECT_EQ(fresh.selectedIndex(), 1);
    controller.updateSearchTerm("milk");
    controller.updateSearchTerm("milk");
    EXPECT_EQ(controller.searchTerm(), "milk");
    // Four notifications came from the steps above; the two equal search terms add only one,
    // because setting the same term again does not notify.
    EXPECT_EQ(notified, 5);
}

TEST(ZynTabBar, OuterPaddingAndOverlays) {
    // The arguments are the tab's index, the tab count and the gap. Each side facing a neighbour
    // gets half the gap, so two neighbours with 2 each stand 4 apart. The outer edges of a row of
    // three get 0, yet a lone tab still has 2 on its right.
    EXPECT_EQ(tabOuterPadding(0, 1, 4), QMarginsF(0, 0, 2, 0));
    EXPECT_EQ(tabOuterPadding(0, 3, 4), QMarginsF(0, 0, 2, 0));
    EXPECT_EQ(tabOuterPadding(1, 3, 4), QMarginsF(2, 0, 2, 0));
    EXPECT_EQ(tabOuterPadding(2, 3, 4), QMarginsF(2, 0, 0, 0));
    using S = ScrollablePosition;
    // The expected values are the start overlay, the end overlay and the side that carries the
    // scroll button. With an extent of 100 the button changes sides just past 50, and overscrolled
    // positions give the same result as the end they passed.
    struct Case {
        const char* name;
        std::optional<double> pixels;
        double max;
        TabBarOverlays expected;
    } cases[] = {
        {"not attached", std::nullopt, 100, {}},
        {"fits", 0.0, 0, {}},
        {"at the start: the end overlay with a forward button", 0.0, 100, {false, true, S::end}},
        {"exactly the middle: the tie goes to the end", 50.0, 100, {true, true, S::end}},
        {"past the middle: the start carries the back button", 60.0, 100, {true, true, S::start}},
        {"at the end", 100.0, 100, {true, false, S::start}},
        {"overscrolled before the start", -5.0, 100, {false, true, S::end}},
        {"overscrolled past the end", 105.0, 100, {true, false, S::start}},
    };
    for (const auto& c : cases) EXPECT_EQ(tabBarOverlays(c.pixels, c.max), c.expected) << c.name;
}

// A mask is three times as wide as the distance left to scroll on its side, up to 72. At 294 of
// 300 there are 6 left, so the end mask is 18, while the start mask reached its full 72 at 24.
// Without a position the end mask is already at full width.
TEST(ActionBarOverflowMask, WidthsGrowOverTheFirst24) {
    struct Case {
        std::optional<double> pixels;
        double max;
        OverflowMaskWidths expected;
    } cases[] = {
        {std::nullopt, 0, {0, 72}},
        {0.0, 0, {0, 0}},      // a row that fits
        {12.0, 300, {36, 72}}, // scrolled 12: a start mask of 36
        {24.0, 300, {72, 72}},
        {294.0, 300, {72, 18}},
        {300.0, 300, {72, 0}},
    };
    // The -1 only labels the row without a position in a failure message; the function itself
    // receives the empty optional.
    for (const auto& c : cases) EXPECT_EQ(dynamicOverflowMaskWidths(c.pixels, c.max), c.expected) << c.pixels.value_or(-1);
    // The colour is opaque, so the alphas checked below come from the gradient alone: full at the
    // first stop and gone at the last.
    const auto stops = overflowMaskStops(QColor::fromRgba(0xFFE7E6F0));
    ASSERT_EQ(stops.size(), 7);
    EXPECT_EQ(stops[0].second.alpha(), 255);
    EXPECT_EQ(stops[1].first, 0.1);
    EXPECT_EQ(stops[1].second.alpha(), 250);  // round(0.98 × 255)
    EXPECT_EQ(stops[6].second.alpha(), 0);
}

TEST(LinkUrlRules, SchemesAndTrimming) {
    // An empty url means the text is rejected. The rows with a port matter because
    // "example.com:8080" also reads as a scheme followed by a path; a dot in the part before the
    // colon, or the name localhost, marks it as a host that needs https in front.
    struct Case {
        QString text;
        std::optional<QString> url;
    } cases[] = {
        {"example.com", "https://example.com"},
        {"  example.com/path  ", "https://example.com/path"},
        {"example.com:8080", "https://example.com:8080"},
        {"localhost:3000/x?y=1", "https://localhost:3000/x?y=1"},
        {"192.168.0.1:8080", "https://192.168.0.1:8080"},
        {"notes:42", "notes:42"},  // no dot and not localhost: a scheme, as written
        {"https://quillane.app", "https://quillane.app"},
        {"http://example.com", "http://example.com"},
        {"mailto:anna@example.com", "mailto:anna@example.com"},
        {"ftp://files.example.com", "ftp://files.example.com"},  // every other scheme as written
        {"a b", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto url = maybeAddMissingScheme(c.text);
        // Stops the test on a mismatch, since the comparison below dereferences the expected value
        // whenever a url came back.
        ASSERT_EQ(url.has_value(), c.url.has_value()) << c.text.toStdString();
        if (url) {
            EXPECT_EQ(url->toString(), *c.url) << c.text.toStdString();
        }
    }
    // Blank text, even when it is only spaces, means removing the link, which is kept apart from
    // text that cannot be a link.
    EXPECT_EQ(urlConfirmAction(""), UrlConfirm::remove);
    EXPECT_EQ(urlConfirmAction("   "), UrlConfirm::remove);
    EXPECT_EQ(urlConfirmAction("example.com"), UrlConfirm::apply);
    EXPECT_EQ(urlConfirmAction("a b"), UrlConfirm::invalid);
}

// Follows one field through its life: no link yet, applied, edited again, left by back, then
// removed. Each expectation relies on the calls before it.
TEST(LinkUrlField, StateMachine) {
    auto state = UrlFieldState::fromParameters(std::nullopt, true);
    EXPECT_TRUE(state.isEditing);
    EXPECT_FALSE(state.backInActionBar());  // empty link: the bar goes back to its items
    state.applied(QUrl("https://a.example"));
    EXPECT_FALSE(state.isEditing);
    state.edit();
    EXPECT_TRUE(state.isEditing);
    // With a link applied, back is handled by the field itself: it returns true and goes from
    // editing to the display, whereas the empty field above returned false.
    EXPECT_TRUE(state.backInActionBar());
    EXPECT_FALSE(state.isEditing);
    state.edit();
    // Removing the link clears the url but leaves the field in editing, ready for a new one.
    state.removed();
    EXPECT_TRUE(state.isEditing);
    EXPECT_TRUE(state.url.isEmpty());
}

TEST(EditorToolbarModes, Transitions) {
    struct Case {
        const char* name;
        bool showUrl, hasUrl, linkEnabled, force;
        // Events are applied from left to right, one letter each; an empty string checks the
        // initial state alone.
        const char* events;  // l = link pressed, b = back, r = removed, s/h = caller shows/hides the URL toolbar
        bool urlMode, editing;
    } cases[] = {
        {"created without a url: URL mode in editing", true, false, true, false, "", true, true},
        {"created with a url: display", true, true, true, false, "", true, false},
        {"links disabled: format buttons even when asked for URL mode", true, true, false, false, "", false, false},
        {"link pressed: URL mode, editing", false, true, true, false, "l", true, true},
        {"link pressed while disabled: nothing", false, true, false, false, "l", false, false},
        {"back, forced: display", false, true, true, true, "lb", true, false},
        {"back, not forced: format", false, true, true, false, "lb", false, true},
        {"removed: format", false, true, true, false, "lr", false, true},
        {"caller hides, then shows: the editing flag kept", false, true, true, false, "lhs", true, true},
    };
    for (const auto& c : cases) {
        // Whether links are enabled is not part of the initial state. It is passed with the link
        // press and again when asking what is shown, so a toolbar created in URL mode still shows
        // the format buttons while links are disabled.
        auto modes = EditorToolbarModes::initial(c.showUrl, c.hasUrl);
        for (const char* e = c.events; *e; ++e) {
            if (*e == 'l') modes.linkPressed(c.linkEnabled);
            if (*e == 'b') modes.back(c.force);
            if (*e == 'r') modes.urlRemoved();
            if (*e == 's') modes.callerUpdate(true);
            if (*e == 'h') modes.callerUpdate(false);
        }
        EXPECT_EQ(modes.urlModeShown(c.linkEnabled), c.urlMode) << c.name;
        // The editing flag is checked apart from the mode because it can stay set while the format
        // buttons show, as after an unforced back.
        EXPECT_EQ(modes.isEditingUrl, c.editing) << c.name;
    }
}

}  // namespace
}  // namespace zyn

#include "ui/zyn_design/src/widgets/scroll_fade/scroll_hints.h"

namespace zyn {
namespace {

TEST(ScrollHints, FadeAndOverflow) {
    // The metrics are the position, the minimum and the maximum extent; the expected pair is the
    // near edge, then the far edge.
    struct FadeCase {
        const char* name;
        ScrollHintMetrics metrics;
        ScrollFadeState expected;
    } fades[] = {
        {"at the start: only the far edge", {0, 0, 300}, {false, true}},
        {"in the middle: both", {150, 0, 300}, {true, true}},
        {"at the end: only the near edge", {300, 0, 300}, {true, false}},
        {"fits: nothing", {0, 0, 0}, {false, false}},
    };
    for (const auto& c : fades) EXPECT_EQ(scrollFadeState(c.metrics), c.expected) << c.name;
    // A fade of 32 in a view of 320 takes a tenth at each end, hence the stops at 0.1 and 0.9. The
    // edge without a fade has alpha 0 and the faded one 255.
    const auto stops = scrollFadeStops({false, true}, 32, 320);
    ASSERT_EQ(stops.size(), 4);
    EXPECT_DOUBLE_EQ(stops[1].first, 0.1);
    EXPECT_DOUBLE_EQ(stops[2].first, 0.9);
    EXPECT_EQ(stops[0].second.alpha(), 0);
    EXPECT_EQ(stops[3].second.alpha(), 255);
    // A view narrower than two fades: the fades meet in the middle, the stops stay in order.
    const auto narrow = scrollFadeStops({true, true}, 32, 40);
    // 32 of 40 would be 0.8 from each side, which would put the two inner stops in the wrong
    // order, so both are held at 0.5.
    EXPECT_DOUBLE_EQ(narrow[1].first, 0.5);
    EXPECT_DOUBLE_EQ(narrow[2].first, 0.5);
    // The start overflow is the scrolled distance less the inset, capped at the maximum: 30 - 24
    // gives 6, while 200 - 24 = 176 is cut to 120. In the last row 10 remain before the end, so
    // the end overflow is 10.
    struct OverflowCase {
        ScrollHintMetrics metrics;
        double inset, max;
        ScrollOverflow expected;
    } overflows[] = {
        {{30, 0, 500}, 24, 120, {6, 120}},
        {{200, 0, 500}, 24, 120, {120, 120}},
        {{0, 0, 0}, 0, 80, {1, 1}},  // fits: 1 and 1
        {{490, 0, 500}, 0, 80, {80, 10}},
    };
    for (const auto& c : overflows) EXPECT_EQ(scrollViewOverflow(c.metrics, c.inset, c.max), c.expected);
    // The alpha is the overflow as a share of the maximum, so the 1 reported for content that fits
    // is almost transparent.
    EXPECT_DOUBLE_EQ(gradientOverflowAlpha(1, 80), 1.0 / 80);
}

}  // namespace
}  // namespace zyn

#include "ui/zyn_design/src/theme/color_scheme.h"
#include "ui/zyn_design/src/widgets/form/form_input_field.h"

namespace zyn {
namespace {

TEST(FormInputField, ColoursByVariant) {
    const QuillaneThemeData theme;
    const auto& c = theme.colorScheme();
    const QColor red = accentRed();
    // In the error rows the background deepens from idle to hovered to focused, but the border
    // turns solid red only on focus. The disabled row sets both hovered and focused to show that
    // neither has an effect there.
    struct Case {
        const char* name;
        FormInputFieldVariant variant;
        bool enabled, hovered, focused;
        QColor background, border;
    } cases[] = {
        {"error, focused", FormInputFieldVariant::error, true, false, true, kit::withOpacity(red, 0.16), red},
        {"error, hovered", FormInputFieldVariant::error, true, true, false, kit::withOpacity(red, 0.12),
         kit::withOpacity(red, 0.15)},
        {"error, idle", FormInputFieldVariant::error, true, false, false, kit::withOpacity(red, 0.08),
         kit::withOpacity(red, 0.15)},
        {"normal, idle", FormInputFieldVariant::normal, true, false, false, c.fillSubtle, c.fill},
        {"normal, hovered", FormInputFieldVariant::normal, true, true, false, c.fill, c.fill},
        {"success, focused", FormInputFieldVariant::success, true, false, true, c.fill, c.fillStrong},
        {"disabled", FormInputFieldVariant::disabled, false, true, true, c.fillSubtle, c.fillSubtle},
    };
    for (const auto& k : cases) {
        // Background and border come from separate functions, so both get the same flags and a row
        // checks them as a pair.
        EXPECT_EQ(formFieldBackground(k.variant, theme, k.enabled, k.hovered, k.focused), k.background) << k.name;
        EXPECT_EQ(formFieldBorder(k.variant, theme, k.enabled, k.hovered, k.focused), k.border) << k.name;
    }
}

}  // namespace
}  // namespace zyn
