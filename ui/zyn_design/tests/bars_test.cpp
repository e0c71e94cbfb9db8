#include "kit/async/exception.h"
#include "kit/async/fake_clock.h"
#include "kit/widgets/transform_effect.h"
#include "kit/editor/view/attributed_text_field.h"
#include "kit/widgets/key_handling.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/action_bar/action_bar.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "ui/zyn_design/src/widgets/editor_toolbar/editor_toolbar.h"
#include "ui/zyn_design/src/widgets/form/form_input_dropdown.h"
#include "ui/zyn_design/src/widgets/form/form_layout.h"
#include "kit/widgets/overlay_host.h"
#include "kit/widgets/window_context.h"
#include "ui/zyn_design/src/widgets/tab_bar/zyn_tab_bar.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace zyn {
namespace {

using kit::editor::AttributedTextField;

class BarsTest : public ::testing::Test {
protected:
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    QWidget window;
    void SetUp() override {
        window.resize(600, 300);
        QuillaneTheme::provide(&window, QuillaneThemeData());
        window.show();
        QApplication::setActiveWindow(&window);
    }
    void typeText(QWidget* target, const QString& text) {
        for (QChar ch : text) QTest::keyClick(target, ch.toLatin1());
    }
};

TEST_F(BarsTest, TheTabRowScrollsUnderFadingOverlaysWithAChevronAtTheActiveEnd) {
    using P = ScrollablePosition;
    ZynTabBarController controller(0);
    ZynTabBar::Props props;
    for (const char* t : {"Inbox", "Today", "Upcoming", "Someday", "Errands", "Work", "Home", "Reading", "Travel"})
        props.tabs.push_back({t});
    props.controller = &controller;
    auto* bar = new ZynTabBar(props, &window);
    bar->setGeometry(0, 0, 300, 40);
    bar->show();
    QApplication::processEvents();
    auto* row = bar->findChild<ScrollableTabBarContent*>();
    ASSERT_NE(row, nullptr);
    kit::ScrollPosition& position = row->view()->position();
    ASSERT_GT(position.maxExtent(), 0);
    // At the start: only the end overlay, carrying the forward chevron; it fades in over 250 ms.
    EXPECT_EQ(row->overlays(), (TabBarOverlays{false, true, P::end}));
    EXPECT_LT(row->overlayOpacity(P::end), 1.0);
    clock.advance(std::chrono::milliseconds(300));
    EXPECT_DOUBLE_EQ(row->overlayOpacity(P::end), 1.0);
    EXPECT_DOUBLE_EQ(row->overlayOpacity(P::start), 0.0);
    ASSERT_NE(row->scrollButton(P::end), nullptr);
    EXPECT_EQ(row->scrollButton(P::start), nullptr);
    const int h = row->height();
    EXPECT_EQ(row->overlay(P::end)->geometry(), QRect(row->width() - 2 * h, 0, 2 * h, h));
    // The cover lets clicks through to the tabs; its chevron scrolls to the end over 250 ms.
    EXPECT_TRUE(row->overlay(P::end)->testAttribute(Qt::WA_TransparentForMouseEvents));
    QWidget* chevron = row->scrollButton(P::end);
    QTest::mouseClick(chevron, Qt::LeftButton, {}, chevron->rect().center());
    clock.advance(std::chrono::milliseconds(100));
    EXPECT_GT(position.pixels(), 0);
    EXPECT_LT(position.pixels(), position.maxExtent());
    clock.advance(std::chrono::milliseconds(200));
    EXPECT_DOUBLE_EQ(position.pixels(), position.maxExtent());
    // At the end: the start overlay with the back chevron; the end one fades out.
    EXPECT_EQ(row->overlays(), (TabBarOverlays{true, false, P::start}));
    clock.advance(std::chrono::milliseconds(300));
    EXPECT_DOUBLE_EQ(row->overlayOpacity(P::end), 0.0);
    EXPECT_DOUBLE_EQ(row->overlayOpacity(P::start), 1.0);
    ASSERT_NE(row->scrollButton(P::start), nullptr);
    EXPECT_EQ(row->scrollButton(P::end), nullptr);
    // The middle, nearer the start: both overlays, the button at the end; a tie gives the end too.
    position.jumpTo(position.maxExtent() / 2);
    EXPECT_EQ(row->overlays(), (TabBarOverlays{true, true, P::end}));
    EXPECT_NE(row->scrollButton(P::end), nullptr);
    EXPECT_EQ(row->scrollButton(P::start), nullptr);
    // The tabs are still there to tap under the row.
    ASSERT_EQ(bar->tiles().size(), 9u);
}

TEST_F(BarsTest, TabsThatFitShowNoOverlay) {
    ZynTabBarController controller(0);
    ZynTabBar::Props props;
    props.tabs = {{"All"}, {"Mine"}};
    props.controller = &controller;
    auto* bar = new ZynTabBar(props, &window);
    bar->setGeometry(0, 0, 600, 40);
    bar->show();
    QApplication::processEvents();
    auto* row = bar->findChild<ScrollableTabBarContent*>();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->overlays(), (TabBarOverlays{false, false, ScrollablePosition::end}));
    EXPECT_EQ(row->scrollButton(ScrollablePosition::end), nullptr);
}

// Owners hand the bar their props again on every change of their models (each key of a search,
// each answer to it). A press that such a call falls between the press and its release still
// selects the tab pressed: the same tabs keep their tiles, where the layout put them; a changed
// count still shows.
TEST_F(BarsTest, APressOnATabHoldsThroughTheOwnersUnchangedProps) {
    ZynTabBarController controller(2);
    ZynTabBar::Props props;
    props.tabs = {TabLabel::search(), {"Lists"}, {"Members", std::nullopt, false, "2"}};
    props.controller = &controller;
    auto* bar = new ZynTabBar(props, &window);
    bar->setGeometry(0, 0, 600, 40);
    bar->show();
    auto subscription = controller.addListener([&] { bar->setProps(props); });
    QApplication::processEvents();
    ASSERT_EQ(bar->tiles().size(), 3u);
    const std::vector<TabTileContainer*> before = bar->tiles();
    const QRect lists = before[1]->geometry();
    QTest::mousePress(before[1], Qt::LeftButton, {}, before[1]->rect().center());
    bar->setProps(props);
    ASSERT_EQ(bar->tiles(), before) << "the same tabs keep their tiles";
    EXPECT_EQ(bar->tiles()[1]->geometry(), lists);
    QTest::mouseRelease(bar->tiles()[1], Qt::LeftButton, {}, bar->tiles()[1]->rect().center());
    EXPECT_EQ(controller.selectedIndex(), 1) << "the press selects the tab pressed";
    props.tabs[1].trailing = "5";
    props.tabs[2].trailing.clear();
    bar->setProps(props);
    QApplication::processEvents();
    ASSERT_EQ(bar->tiles().size(), 3u);
    const auto counted = new TabTileContainer(props.tabs[1], true, {}, &window);
    EXPECT_EQ(bar->tiles()[1]->sizeHint(), counted->sizeHint()) << "a changed count shows";
}

// A tab's trailing count stands 4 after its text in the smaller secondary style: the tab grows by
// it, and it is drawn in the secondary text colour while the text is in the primary one.
TEST_F(BarsTest, ATabsCountFollowsItsTextInTheSecondaryStyle) {
    const QuillaneThemeData theme = QuillaneTheme::of(&window);
    auto* plain = new TabTileContainer(TabLabel{"Members"}, true, {}, &window);
    auto* counted = new TabTileContainer(TabLabel{"Members", std::nullopt, false, "12"}, true, {}, &window);
    const double countWidth = QFontMetricsF(theme.textTheme().metadataSingle.toFont()).horizontalAdvance("12");
    EXPECT_NEAR(counted->sizeHint().width(), plain->sizeHint().width() + 4 + countWidth, 1) << "the tab grows by the gap and the count";
    counted->resize(counted->sizeHint());
    QImage image(counted->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    counted->render(&image);
    // Its last columns hold the count: darkest there is the secondary colour, the text's darker.
    const auto darkest = [&](int from, int to) {
        int best = 255;
        for (int x = from; x < to; ++x)
            for (int y = 0; y < image.height(); ++y) best = std::min(best, qGray(image.pixel(x, y)));
        return best;
    };
    const int right = counted->width() - 12;
    const int countStart = int(right - countWidth);
    EXPECT_NEAR(darkest(countStart, right), qGray(theme.colorScheme().textSecondary.rgb()), 40) << "the count in the secondary colour";
    EXPECT_LT(darkest(12, countStart - 4), darkest(countStart, right)) << "the text in the primary one";
}

TEST_F(BarsTest, TheTabBarGoesIntoSearchAndBackByEscape) {
    ZynTabBarController controller(0);
    ZynTabBar::Props props;
    props.tabs = {{"All"}, {"Mine"}, TabLabel::search()};
    props.controller = &controller;
    props.searchHint = "Search...";
    auto* bar = new ZynTabBar(props, &window);
    bar->setGeometry(0, 0, 600, 40);
    bar->show();
    // The owner listens to the controller and rebuilds the bar.
    auto subscription = controller.addListener([bar] { bar->rebuild(); });
    QStringList page;
    kit::KeyHandlers::on(&window).addShortcut({Qt::Key_Return, Qt::ControlModifier}, [&] { page << "ctrl+enter"; });
    EXPECT_EQ(bar->searchTabIndex(), 2);
    ASSERT_EQ(bar->tiles().size(), 3u);
    QTest::mouseClick(bar->tiles()[1], Qt::LeftButton);
    EXPECT_EQ(controller.selectedIndex(), 1);
    QTest::mouseClick(bar->tiles()[2], Qt::LeftButton);
    ASSERT_TRUE(bar->searchActive());
    AttributedTextField* field = &bar->searchInput()->field();
    EXPECT_EQ(QApplication::focusWidget(), field);
    typeText(field, " milk ");
    QApplication::processEvents();  // the owner's rebuilds keep the input
    EXPECT_EQ(&bar->searchInput()->field(), field);
    EXPECT_EQ(controller.searchTerm(), "milk");  // trimmed
    QTest::keyClick(field, Qt::Key_Return);      // does nothing
    QTest::keyClick(field, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(page, QStringList{"ctrl+enter"});
    EXPECT_TRUE(bar->searchActive());
    // Escape with text clears it and stays; a second Escape leaves to the tab before.
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(controller.searchTerm(), "");
    ASSERT_TRUE(bar->searchActive());
    QTest::keyClick(&bar->searchInput()->field(), Qt::Key_Escape);
    EXPECT_FALSE(bar->searchActive());
    EXPECT_EQ(controller.selectedIndex(), 1);
    EXPECT_EQ(controller.previousSelectedIndex(), 2);
    ASSERT_EQ(bar->tiles().size(), 3u);
    const auto& c = QuillaneThemeData().colorScheme();
    EXPECT_EQ(bar->tiles()[1]->shownBackground(), c.fill);
}

TEST_F(BarsTest, TheActionBarSwapsItsContentAndBack) {
    QStringList calls;
    ActionBar* bar = nullptr;
    ActionBar::Props props;
    props.items.push_back(ActionBarButtonItem{true, [&] { calls << "bold"; }, QuillaneIcons::text_bold});
    UrlField* url = nullptr;
    props.items.push_back(ActionBarTransformItem{false, [&]() -> QWidget* {
                                                     UrlField::Props p;
                                                     p.variant = UrlField::Variant::actionBar;
                                                     p.isEditing = true;
                                                     p.doneLabel = "Done";
                                                     p.onApplyUrl = [&](const QUrl& u) { calls << "apply " + u.toString(); };
                                                     return url = new UrlField(p);
                                                 },
                                                 true});
    props.leading = [] { return new QuillaneIcon({QuillaneIcons::text_bold, 20.0}); };
    props.leadingContentBuilder = [&](std::function<void()> close) -> QWidget* {
        auto* picker = new QWidget;
        QObject::connect(picker, &QObject::objectNameChanged, picker, [close] { close(); });
        return picker;
    };
    props.onLeadingContentOpened = [&] { calls << "opened"; };
    props.onLeadingContentClosed = [&] { calls << "closed"; };
    bar = new ActionBar(props, &window);
    bar->setGeometry(0, 100, 600, 48);
    bar->show();
    ASSERT_NE(bar->leadingButton(), nullptr);
    EXPECT_EQ(bar->height(), 48);
    // The transform item swaps in the URL field, whose back (empty link) brings the items back.
    QWidget* link = nullptr;
    for (auto* w : bar->itemsRow()->findChildren<ZynButton*>()) link = w;  // the last button
    ASSERT_NE(link, nullptr);
    QTest::mouseClick(link, Qt::LeftButton);
    ASSERT_NE(bar->replacement(), nullptr);
    EXPECT_FALSE(bar->itemsRow()->isVisible());
    ASSERT_NE(url, nullptr);
    EXPECT_EQ(&ActionBar::of(url), bar);
    // "example.com:8080" confirmed applies it with https in front and shows the display.
    url->controller()->setText(kit::editor::AttributedText("  example.com:8080 "));
    url->confirm();
    EXPECT_EQ(calls, QStringList{"apply https://example.com:8080"});
    EXPECT_FALSE(url->state().isEditing);
    bar->transformBack();
    EXPECT_EQ(bar->replacement(), nullptr);
    EXPECT_TRUE(bar->itemsRow()->isVisible());
    // The leading content replaces the bar; its close brings the items back, once.
    QTest::mouseClick(bar->leadingButton(), Qt::LeftButton);
    ASSERT_NE(bar->replacement(), nullptr);
    bar->replacement()->setObjectName("close");
    EXPECT_EQ(bar->replacement(), nullptr);
    EXPECT_EQ(calls.mid(1), (QStringList{"opened", "closed"}));
    EXPECT_THROW(ActionBar::of(&window), kit::StateError);
}

TEST_F(BarsTest, TheEditorToolbarsLinkModeAndAttributions) {
    QStringList calls;
    EditorToolbar::Props props;
    props.edge = EditorToolbarEdge::bottomRight;
    props.activeAttributions = {"bold"};
    props.urlPlaceholder = "Enter a URL";
    props.doneLabel = "Done";
    props.onToggleAttribution = [&](const QString& id) { calls << "toggle " + id; };
    props.onApplyUrl = [&](const QUrl& u) { calls << "apply " + u.toString(); };
    props.onRemoveUrl = [&] { calls << "remove"; };
    auto* toolbar = new EditorToolbar(props, &window);
    toolbar->move(10, 10);
    toolbar->show();
    QTest::mouseClick(toolbar->button("italics"), Qt::LeftButton);
    EXPECT_EQ(calls, QStringList{"toggle italics"});
    QTest::mouseClick(toolbar->button("link"), Qt::LeftButton);
    ASSERT_NE(toolbar->urlField(), nullptr);
    EXPECT_TRUE(toolbar->urlField()->state().isEditing);
    auto* field = toolbar->urlField()->findChild<AttributedTextField*>();
    ASSERT_NE(field, nullptr);
    field->setFocus();
    typeText(field, "mailto:anna@example.com");
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(calls.last(), "apply mailto:anna@example.com");
    EXPECT_FALSE(toolbar->urlField()->state().isEditing);
    // Links disabled: the format buttons, whatever was asked.
    props.isLinkEnabled = false;
    props.showUrlToolbar = true;
    toolbar->setProps(props);
    EXPECT_EQ(toolbar->urlField(), nullptr);
    ASSERT_NE(toolbar->button("link"), nullptr);
    EXPECT_FALSE(static_cast<ZynButton*>(toolbar->button("link"))->props().onPressed);
}

TEST_F(BarsTest, TheDropdownMenuCoversTheFieldAndChoosingClosesIt) {
    QStringList calls;
    FormInputDropdown::Props props;
    props.entries = {{std::nullopt, "Daily", std::nullopt, std::nullopt, true, true, [&] { calls << "daily"; }},
                     {std::nullopt, "Weekly", std::nullopt, std::nullopt, true, true, [&] { calls << "weekly"; }},
                     {std::nullopt, "Never", std::nullopt, std::nullopt, false, false, [&] { calls << "never"; }}};
    EXPECT_EQ(dropdownTitle(props.entries), "Daily, Weekly");
    auto* dropdown = new FormInputDropdown(props, &window);
    dropdown->setGeometry(380, 50, 200, 40);  // in the right part of the window
    dropdown->show();
    EXPECT_EQ(dropdown->shownTitleColor(), QuillaneThemeData().colorScheme().textPrimary);
    auto& host = kit::WindowContext::of(&window).overlay();
    QTest::mouseClick(dropdown, Qt::LeftButton);
    ASSERT_NE(dropdown->menu(), nullptr);
    QWidget* menu = dropdown->menu();
    // Right-aligned with the field (+2 for its border), covering it from the top, then moved by
    // (-1, -1) for the border outside it.
    EXPECT_EQ(menu->width(), 202);
    EXPECT_EQ(menu->geometry().left(), 600 - 20 - 202 + 2 - 1);
    EXPECT_EQ(menu->geometry().top(), 50 - 1);
    // It unfolds from its top edge over 80 ms, fading in with the same value.
    auto* effect = qobject_cast<kit::TransformEffect*>(menu->graphicsEffect());
    ASSERT_NE(effect, nullptr);
    ASSERT_TRUE(effect->clipPath().has_value());
    EXPECT_EQ(effect->clipPath()->boundingRect().height(), 0);
    clock.advance(std::chrono::milliseconds(40));
    const QRectF half = effect->clipPath()->boundingRect();
    EXPECT_EQ(half.top(), 0);
    EXPECT_GT(half.height(), 0);
    EXPECT_LT(half.height(), menu->height());
    EXPECT_NEAR(effect->opacity(), half.height() / menu->height(), 1e-9);
    window.grab().save("/tmp/dropdown-unfold-light.png");
    clock.advance(std::chrono::milliseconds(50));
    EXPECT_EQ(menu->graphicsEffect(), nullptr);
    QTest::keyClick(menu, Qt::Key_Escape);
    EXPECT_EQ(host.routeCount(), 0);
    EXPECT_TRUE(calls.isEmpty());
    // Closed at once (no menu for the field), folding away for 80 ms before it goes.
    EXPECT_EQ(dropdown->menu(), nullptr);
    QPointer<QWidget> folding(menu);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(folding);
    effect = qobject_cast<kit::TransformEffect*>(folding->graphicsEffect());
    ASSERT_NE(effect, nullptr);
    clock.advance(std::chrono::milliseconds(40));
    EXPECT_LT(effect->clipPath()->boundingRect().height(), folding->height());
    clock.advance(std::chrono::milliseconds(50));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(folding);
    QTest::mouseClick(dropdown, Qt::LeftButton);
    menu = dropdown->menu();
    ASSERT_NE(menu, nullptr);
    // The rows: the first entry under the title row and divider.
    QWidget* weekly = menu->childAt(menu->width() / 2, 40 + 1 + 4 + 1 + 32 + 16);
    ASSERT_NE(weekly, nullptr);
    QTest::mouseClick(weekly, Qt::LeftButton);
    EXPECT_EQ(calls, QStringList{"weekly"});
    EXPECT_EQ(host.routeCount(), 0);
    // Down and Up walk the entries from the one with the keyboard, passing by the disabled one and
    // stopping at the ends; Return chooses the entry they reached.
    QTest::mouseClick(dropdown, Qt::LeftButton);
    menu = dropdown->menu();
    ASSERT_NE(menu, nullptr);
    QWidget* daily = menu->childAt(menu->width() / 2, 40 + 1 + 4 + 1 + 16);
    weekly = menu->childAt(menu->width() / 2, 40 + 1 + 4 + 1 + 32 + 16);
    ASSERT_NE(daily, nullptr);
    ASSERT_NE(weekly, nullptr);
    ASSERT_NE(daily, weekly);
    daily->setFocus();
    const auto keyboard = [&] { return menu->window()->focusWidget(); };
    const std::vector<std::pair<Qt::Key, QWidget*>> walk = {
        {Qt::Key_Up, daily}, {Qt::Key_Down, weekly}, {Qt::Key_Down, weekly}, {Qt::Key_Up, daily}, {Qt::Key_Down, weekly}};
    for (const auto& [key, reached] : walk) {
        QTest::keyClick(keyboard(), key);
        EXPECT_EQ(keyboard(), reached) << key;
    }
    QTest::keyClick(keyboard(), Qt::Key_Return);
    EXPECT_EQ(calls, (QStringList{"weekly", "weekly"}));
    EXPECT_EQ(host.routeCount(), 0);
    // onShowMenu: called with the entries, no menu.
    int shown = 0;
    props.onShowMenu = [&](const std::vector<FormInputDropdownItem>& entries) { shown = int(entries.size()); };
    dropdown->setProps(props);
    QTest::mouseClick(dropdown, Qt::LeftButton);
    EXPECT_EQ(shown, 3);
    EXPECT_EQ(host.routeCount(), 0);
}

TEST_F(BarsTest, FormSectionsSpaceTheirChildrenAndTheTabHeaderLinks) {
    for (double spacing : {0.0, 16.0}) {
        auto* a = new QWidget;
        auto* b = new QWidget;
        a->setFixedHeight(20);
        b->setFixedHeight(20);
        auto* section = makeFormSection({a, b}, spacing, &window);
        section->setGeometry(0, 0, 300, section->sizeHint().height());
        section->show();
        EXPECT_EQ(b->geometry().top() - a->geometry().bottom() - 1, int(spacing));
        EXPECT_EQ(a->geometry().top(), 24);
        EXPECT_EQ(a->geometry().left(), 12);
        delete section;
    }
    int taps = 0;
    auto* header = makeFormTabHeader("Integrations", "Connect", "Learn more", [&] { ++taps; }, &window);
    header->show();
    QLabel* link = nullptr;
    for (auto* label : header->findChildren<QLabel*>())
        if (label->text().endsWith(QStringLiteral(" ↗"))) link = label;
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->text(), QStringLiteral("Learn more ↗"));
    QTest::mouseClick(link, Qt::LeftButton);
    EXPECT_EQ(taps, 1);
}

}  // namespace
}  // namespace zyn
