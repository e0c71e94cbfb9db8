/*
 * Builds the gallery pages of fields, popovers, modals, snackbars, bars, coachmarks, forms and
 * scrolling rows, and enters their builders in a table owned by the caller. A builder makes a page
 * widget that provides its own theme and paints its own background, then fills it with components
 * in chosen states. Work that needs a finished layout or a window, such as scroll jumps, snackbars
 * and opening a menu, is put off with timers bound to a widget, so it is dropped when that widget
 * goes. Light and dark builds are separate widgets, but the tab bars share static controllers.
 */
#include "ui/zyn_design/gallery/overlay_pages.h"

#include "ui/zyn_design/gallery/gallery_pages.h"

#include "ui/zyn_design/src/theme/color_scheme.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/input_fields/input_field.h"
#include "ui/zyn_design/src/widgets/modal/modal_dialog.h"
#include "ui/zyn_design/src/widgets/banner/zyn_banner_like.h"
#include "ui/zyn_design/src/widgets/snackbar/zyn_snackbar.h"

#include <QScreen>
#include <QTextStream>
#include <QTimer>

#include "kit/widgets/window_context.h"
#include "ui/zyn_design/src/widgets/action_bar/action_bar.h"
#include "ui/zyn_design/src/widgets/coachmark/coachmark.h"
#include "ui/zyn_design/src/widgets/scroll_fade/scroll_fade.h"
#include "kit/widgets/scroll_view.h"
#include "ui/zyn_design/src/widgets/editor_toolbar/editor_toolbar.h"
#include "ui/zyn_design/src/widgets/form/form_input_checkbox.h"
#include "ui/zyn_design/src/widgets/form/form_input_dropdown.h"
#include "ui/zyn_design/src/widgets/form/form_input_field.h"
#include "ui/zyn_design/src/widgets/form/form_layout.h"
#include "ui/zyn_design/src/widgets/tab_bar/zyn_tab_bar.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "ui/zyn_design/src/widgets/popovers/popover.h"
#include "ui/zyn_design/src/widgets/popovers/popover_tile.h"
#include "ui/zyn_design/src/widgets/popovers/selection_popover.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace zyn::gallery {

namespace {

using kit::editor::AttributedText;
using kit::editor::TextSelection;

// The theme is provided in the constructor, so a builder can call QuillaneTheme::of(page) as soon
// as the page exists, and components can be created with the page as parent right away.
class Canvas final : public QWidget {
public:
    Canvas(bool dark, QWidget* parent) : QWidget(parent) {
        // Only the interface theme follows `dark`; the brightness argument is light in both cases.
        QuillaneTheme::provide(this, themeFor(dark ? InterfaceTheme::dark : InterfaceTheme::light, Brightness::light));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // The colour is looked up at each paint and not stored. The temporary painter ends with
        // the statement, which Qt requires before paintEvent returns.
        QPainter(this).fillRect(rect(), QuillaneTheme::of(this).colorScheme().background);
    }
};

// A decoration drawn as if hovered and/or focused (one window has one focus).
InputFieldDecoration lookOf(bool hovered, bool focused, QString hint = {}) {
    // Both resolvers ignore the hover and focus flags they are called with and hand the captured
    // ones to the default resolvers, so the look stays put whatever the mouse does. The flag `e`
    // is passed through, which lets the disabled field on fieldsPage still be told apart. The
    // captures are by value because the decoration outlives this call.
    auto d = InputFieldDecoration::make();
    d.hintText = std::move(hint);
    d.resolveBackgroundColor = [hovered, focused](const QuillaneThemeData& t, bool e, bool, bool) {
        return InputFieldDecoration::defaultResolveBackgroundColor(t, e, hovered, focused);
    };
    d.resolveBorderColor = [hovered, focused](const QuillaneThemeData& t, bool e, bool, bool) {
        return InputFieldDecoration::defaultResolveBorderColor(t, e, hovered, focused);
    };
    return d;
}

// With no text the controller is left alone, so the field starts out empty and its hint can be
// seen.
InputField* field(QWidget* page, InputFieldDecoration decoration, const QString& text = {}) {
    InputField::Props props;
    props.decoration = std::move(decoration);
    auto* f = new InputField(std::move(props), page);
    if (!text.isEmpty()) {
        f->controller().setText(AttributedText(text));
        // The selection is set after the text because its offset refers to the new text:
        // "Groceries" puts the caret at 9, behind the last letter.
        f->controller().setSelection(TextSelection::collapsed(int(text.size())));
    }
    f->setFixedWidth(320);
    return f;
}

QWidget* fieldsPage(bool dark, QWidget* parent) {
    auto* page = new Canvas(dark, parent);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);
    column->addWidget(galleryCaption("idle, hint", page));
    column->addWidget(field(page, lookOf(false, false, "Enter a name")));
    column->addWidget(galleryCaption("hovered, text", page));
    column->addWidget(field(page, lookOf(true, false), "Groceries"));
    column->addWidget(galleryCaption("focused (look), text", page));
    column->addWidget(field(page, lookOf(false, true), "Weekly review"));
    auto disabled = lookOf(false, false, "Disabled");
    // `disabled` is a local copy of the decoration, so clearing the flag touches no other field on
    // the page.
    disabled.isEnabled = false;
    column->addWidget(galleryCaption("disabled", page));
    column->addWidget(field(page, disabled));
    // The field is created before its caption, but its place on the page follows from the order of
    // the addWidget calls below.
    auto* focused = field(page, InputFieldDecoration::make(), "Real focus shows the caret and clear button");
    column->addWidget(galleryCaption("focused", page));
    column->addWidget(focused);
    // Light and dark pages can stand in one window, where a second request would take the focus
    // away from the first, so only the light page asks for it.
    if (!dark) focused->focusNode().requestFocus();
    return page;
}

// A panel standing in the page (not a route), at the popover width.
PopoverContainer* panel(QWidget* page, QWidget* content, std::optional<RectCornerType> corner = {}) {
    // The content must be set before the height is measured. The box is measured at a width of 320
    // and the container made two pixels larger each way, one for each edge: a box height of 200
    // gives a container of 322 by 202. A fraction in the measured height is cut off by the
    // conversion to int.
    auto* container = new PopoverContainer({std::nullopt, corner, std::nullopt, false, QMarginsF(0, 4, 0, 4)}, page);
    container->setChild(content);
    const int h = int(container->boxHeightForWidth(320));
    container->setFixedSize(322, h + 2);
    return container;
}

// Makes a new tree of rows at each call and returns it without a parent, so the caller must hand
// it to a container. popoversPage and blurPage set it as a panel's child, and interactivePage
// returns it from its popover builder. The handlers do nothing; they are there so that the rows
// count as having an action.
QWidget* menuContent() {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new PopoverTile({.title = "Rename", .icon = QuillaneIcons::pencil, .onTap = [] {}}));
    column->addWidget(new PopoverTile({.title = "Sort by", .info = QString("Due date"), .icon = QuillaneIcons::arrow_up_right,
                                       .onTap = [] {}, .isHighlighted = true, .showNavigationIndicator = true}));
    column->addWidget(new PopoverTile({.title = "Inbox", .isSelected = true, .showSelectionIndicator = true,
                                       .onTap = [] {}, .isActive = true}));
    column->addWidget(new PopoverTile({.title = "Work", .subtitle = QString("12 tasks"), .trailing = QString("⌘1"),
                                       .showSelectionIndicator = true, .onTap = [] {}}));
    // This row has a handler like the others, so `enabled` alone makes the difference in its look.
    column->addWidget(new PopoverTile({.title = "Archived", .enabled = false, .onTap = [] {}}));
    column->addWidget(new PopoverDivider({12, 12, 4, 4}));
    column->addWidget(new PopoverTile({.title = "Delete list", .icon = QuillaneIcons::dismiss, .onTap = [] {},
                                       .isDestructive = true}));
    // The column has no margins, so that rows reach the panel's edges; the button gets its inset
    // of 8 from a widget of its own.
    auto* footer = new QWidget;
    auto* footerLayout = new QVBoxLayout(footer);
    footerLayout->setContentsMargins(8, 8, 8, 8);
    footerLayout->addWidget(new PopoverFooterButton("Clear", [] {}, false));
    column->addWidget(footer);
    return content;
}

QWidget* popoversPage(bool dark, QWidget* parent) {
    auto* page = new Canvas(dark, parent);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);
    column->addWidget(galleryCaption("menu rows (corner topLeft)", page));
    column->addWidget(panel(page, menuContent(), RectCornerType::topLeft));
    column->addWidget(galleryCaption("selection popover", page));
    // The items are built as plain data first and moved into the popover at the end, so `config`
    // must not be read after that.
    SelectionPopoverConfig config;
    const char* titles[] = {"Errands", "Home", "Reading", "Work", "Travel", "Garden", "Music", "Health"};
    for (int i = 0; i < 8; ++i) {
        PopoverItemValue v;
        v.id = QString::number(i);
        v.title = titles[i];
        // Two rows start selected, "Home" (1) and "Work" (3), so the page shows more than one
        // selection at a time.
        v.isSelected = i == 1 || i == 3;
        config.items.push_back(v);
        // The divider is an entry of the same list. It follows "Work" at position 4, which moves
        // "Travel" to position 5 while its id stays "4".
        if (i == 3) config.items.push_back(PopoverItemDivider{"d"});
    }
    config.searchHint = "Search labels";
    config.canClear = true;
    config.onClear = [] {};
    config.highlightedIndex = 2;
    // Icons are matched by id and not by position, so the divider does not shift them: "0" is
    // "Errands", "4" is "Travel" and "5" is "Garden". The other ids return nullopt and get no
    // icon.
    config.iconBuilder = [](const QString& id) -> std::optional<QuillaneIconData> {
        if (id == "0" || id == "4") return QuillaneIcons::inbox;
        if (id == "5") return QuillaneIcons::home;
        return std::nullopt;
    };
    auto* selection = new SelectionPopover(std::move(config));
    column->addWidget(panel(page, selection));
    column->addWidget(galleryCaption("sheet headers (titled with Clear and Done; bare handle)", page));
    column->addWidget(new MobilePopoverHeader({.title = "Labels", .onDone = [] {}, .onClear = [] {}}, page));
    column->addWidget(new MobilePopoverHeader({}, page));
    return page;
}

// The window under the scrim of a modal.
class Scrim final : public QWidget {
public:
    Scrim(bool dark, QWidget* parent) : QWidget(parent) {
        QuillaneTheme::provide(this, themeFor(dark ? InterfaceTheme::dark : InterfaceTheme::light, Brightness::light));
    }

protected:
    // The layers are painted from the bottom up: background, bars that stand in for the window's
    // content, then the barrier colour across everything. Painting the barrier earlier would leave
    // the bars undimmed.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), QuillaneTheme::of(this).colorScheme().background);
        // Bars are 16 high and start at 20, 56, 92 and so on, with a gap of 20 between them and 24
        // free at each side. A page narrower than 48 gives a rectangle of negative width.
        for (int y = 20; y < height(); y += 36)
            painter.fillRect(QRect(24, y, width() - 48, 16), QuillaneTheme::of(this).colorScheme().fill);
        // fromRgba keeps the alpha channel of the value; building the colour from its RGB part
        // alone would make the barrier opaque and hide the bars.
        painter.fillRect(rect(), QColor::fromRgba(kModalBarrierColor));
    }
};

// The dialogs are ordinary children in a column and are not opened as routes, so two can be seen
// at once and neither blocks the other. The page itself paints the scrim that would lie behind
// them.
QWidget* modalPage(bool dark, QWidget* parent) {
    auto* page = new Scrim(dark, parent);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(24);
    ModalDialog::Props destructive;
    destructive.title = "Delete list?";
    destructive.description = "\"Groceries\" and its 12 tasks are deleted for everyone in the team.";
    destructive.variant = ModalDialogVariantGeneric{[](bool) {}, QString("Don't show this again")};
    destructive.primaryAction = {"delete_list_modal_primary_action", "Delete", [] {}, true};
    destructive.secondaryAction = {"delete_list_modal_secondary_action", "Cancel", [] {}};
    column->addWidget(new ModalDialog(destructive, page), 0, Qt::AlignHCenter);
    ModalDialog::Props confirm;
    confirm.title = "Delete the team?";
    // This dialog has no description, unlike the one above, so the checkbox variant follows
    // straight after the title.
    confirm.variant = ModalDialogVariantCheckbox{"I understand that every document of the team is deleted", true, [](bool) {}};
    confirm.primaryAction = {"k1", "Continue", [] {}};
    confirm.secondaryAction = {"k2", "Cancel", [] {}};
    column->addWidget(new ModalDialog(confirm, page), 0, Qt::AlignHCenter);
    return page;
}

QWidget* snackbarsPage(bool dark, QWidget* parent) {
    auto* page = new Canvas(dark, parent);
    // The size is fixed before the host takes its geometry from page->rect(). The host is in no
    // layout, so it would not follow a later change of the page's size.
    page->setFixedSize(720, 520);
    auto* host = new ZynSnackbarHost({}, page);
    host->setGeometry(page->rect());
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    column->addWidget(galleryCaption("banners: one line with an action and dismiss; two lines", content));
    const auto c = QuillaneTheme::of(page).colorScheme();
    // A widget can have only one parent, so each banner needs an icon of its own; the lambda makes
    // a new one per call.
    auto icon = [] { return new QuillaneIcon({QuillaneIcons::check, 20.0}); };
    column->addWidget(makeZynBanner(icon(), "Tasks you finish move to the bottom.", c.textPrimary, std::nullopt,
                                    ZynBannerAction{std::nullopt, "Got it", [] {}, ZynBannerActionStyle::label},
                                    [] {}, false, content));
    column->addWidget(makeZynBanner(icon(),
                                    "Lists you share show up for everyone in the team, with their tasks, comments "
                                    "and due dates, and anyone can add to them.",
                                    c.textPrimary, std::nullopt, std::nullopt, [] {}, true, content));
    // The stretch takes up the free height, which keeps the banners at the top at their own
    // height.
    column->addStretch(1);
    host->setChild(content);
    // The snackbars are shown once the page stands in its window.
    QTimer::singleShot(0, host, [content] {
        auto show = [&](const QString& message, SnackbarType type, SnackbarPlacement placement,
                        std::vector<ZynSnackbarAction> actions = {}) {
            // `content` is passed as the widget to start from; the host itself is not an argument.
            // `actions` is a by-value parameter, so it can be moved on without copying.
            showSnackbar(content, message, type, std::move(actions), 600000, false, std::nullopt, placement);
        };
        // Five messages go to three placements: two to bottomLeft, two to topRight and one to
        // bottomCenter. The page thus shows both a lone snackbar and several at one place.
        show("Task moved to Inbox", SnackbarType::success, SnackbarPlacement::bottomLeft,
             {{"Undo", std::nullopt, [] {}}});
        show("Could not reach the server. Changes are kept and sent when you are back online.", SnackbarType::error,
             SnackbarPlacement::bottomLeft);
        show("Copied link", SnackbarType::neutral, SnackbarPlacement::topRight,
             {ZynSnackbarIconAction("Open", std::nullopt, [] {}, QuillaneIcons::arrow_up_right)});
        show("Shared with Anna", SnackbarType::success, SnackbarPlacement::topRight,
             {ZynSnackbarIconAction("Undo", QColor::fromRgba(0xFF2590F2), [] {}, QuillaneIcons::arrow_undo)});
        show("Recording", SnackbarType::neutral, SnackbarPlacement::bottomCenter,
             {{"Stop", QColor::fromRgba(0xFFF84F39), [] {}}});
    });
    return page;
}

void say(const QString& line) {
    // Qt::endl flushes the stream, so a program reading the output through a pipe gets each line
    // as it happens and not when a buffer fills.
    QTextStream out(stdout);
    out << line << Qt::endl;
}

// For real input under an X server: a field whose Enter and Escape are logged, and a popover
// button at the right edge whose popover's place is logged (and, with QUILLANE_GALLERY_SHOT set,
// grabbed from the screen once it shows).
QWidget* interactivePage(bool dark, QWidget* parent) {
    auto* page = new Canvas(dark, parent);
    page->setFixedSize(800, 500);
    InputField::Props props;
    props.decoration = InputFieldDecoration::make();
    props.decoration.hintText = "Type and press Enter";
    props.onSubmitted = [](AttributedTextEditingController& c, kit::FocusNode&) { say("submitted: " + c.text().text()); };
    props.onDismissed = [](AttributedTextEditingController&, kit::FocusNode& focus) {
        say("dismissed");
        // Dismissing is logged first and then the focus is given up, so after Escape the field no
        // longer takes keys until it is focused again.
        focus.unfocus();
    };
    auto* field = new InputField(props, page);
    field->setGeometry(16, 16, 320, 40);
    PopoverButton::Props button;
    // The builder receives the PopoverButton it belongs to, and the inner button's handler keeps a
    // reference to it. That is valid as long as the inner button does not outlive its owner.
    button.buttonBuilder = [](PopoverButton& owner) {
        ZynButton::Props b;
        b.label = "Open";
        b.onPressed = [&owner] { owner.open(); };
        return new ZynButton(std::move(b));
    };
    // This is a builder and not a widget, so each call supplies a fresh menu.
    button.popoverBuilder = [] { return menuContent(); };
    button.onClose = [] { say("popover closed"); };
    auto* popover = new PopoverButton(button, page);
    // The left edge is at 800 - 8 - 80 = 712, so the button ends 8 short of the page's right edge.
    // A popover 322 wide has no room to the right of that left edge, which puts the placement
    // rules to the test.
    popover->setGeometry(800 - 8 - 80, 16, 80, 40);
    // `page` is the context of both the connection and the timer. `popover` is its child, so the
    // captured pointers are not used once the page has been deleted.
    QObject::connect(popover, &PopoverButton::openChanged, page, [page, popover](bool open) {
        if (!open) return;
        // The signal comes as the popover opens; the wait gives it time to be laid out and drawn
        // before its geometry is read and the screen is grabbed.
        QTimer::singleShot(300, page, [page, popover] {
            auto& host = kit::WindowContext::of(page).overlay();
            // If the top route has no popover panel, for instance because the popover was closed
            // during the wait, no place is logged, but the screenshot below is still taken.
            if (auto* panel = popoverPanelOf(host.topRoute())) {
                // One pixel is taken off each side to get from the container to the box within: a
                // panel 322 wide is logged as 320, the width used for measuring in panel().
                const QRect box = panel->geometry().adjusted(1, 1, -1, -1);
                // The button's rectangle is mapped to window coordinates, since the delegate below
                // is given the window's size and has to work in the same system.
                const QRect anchor(popover->mapTo(page->window(), QPoint(0, 0)), popover->size());
                // The layout delegate is asked again for the place that belongs to this anchor,
                // window size and box height. Its answer is logged next to the real one as
                // "table", so that the two can be compared.
                const QPointF expected = PopoverLayoutDelegate{QRectF(anchor)}.positionFor(
                    QSizeF(page->window()->size()), box.height());
                say(QStringLiteral("popover at %1,%2 %3x%4; table %5,%6")
                        .arg(box.x()).arg(box.y()).arg(box.width()).arg(box.height())
                        .arg(expected.x()).arg(expected.y()));
            }
            // An unset variable yields an empty string, in which case nothing is grabbed.
            const QString shot = qEnvironmentVariable("QUILLANE_GALLERY_SHOT");
            // The picture is taken from the screen by window id and not by rendering the widget,
            // so it shows what was really displayed. QPixmap::save picks the format from the file
            // name's suffix.
            if (!shot.isEmpty()) page->screen()->grabWindow(page->window()->winId()).save(shot);
        });
    });
    return page;
}

QWidget* barsPage(bool dark, QWidget* parent) {
    auto* page = new Canvas(dark, parent);
    page->setFixedWidth(560);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);
    column->addWidget(galleryCaption("tab bar", page));
    // The bars are given pointers to the controllers and live on after this function returns, so
    // the controllers are static. Every build of the page uses the same ones: the light and dark
    // bars share their selected tab.
    static ZynTabBarController controllers[2] = {ZynTabBarController(1), ZynTabBarController(2)};
    ZynTabBar::Props tabs;
    tabs.tabs = {{"All"}, {"Assigned to me"}, {"Today", QuillaneIcons::check}, TabLabel::search()};
    tabs.controller = &controllers[0];
    tabs.searchHint = "Search...";
    column->addWidget(new ZynTabBar(tabs, page));
    column->addWidget(galleryCaption("tab bar, searching", page));
    // `searching` is a copy of the props above and differs only in its controller; without a
    // second one both bars would show the same tab.
    auto searching = tabs;
    searching.controller = &controllers[1];
    // Tabs count from zero, so 3 is the search tab at the end of the list. It is set at each
    // build, because the static controller may hold another index from earlier use.
    controllers[1].setSelectedIndex(3);
    column->addWidget(new ZynTabBar(searching, page));
    column->addWidget(galleryCaption("tab bar, too many tabs: at the start, and scrolled to the middle", page));
    // As with `controllers`, these must outlive the function; one per bar keeps the two crowded
    // bars independent of each other.
    static ZynTabBarController many[2] = {ZynTabBarController(0), ZynTabBarController(2)};
    for (int i = 0; i < 2; ++i) {
        ZynTabBar::Props crowded;
        for (const char* t : {"Inbox", "Today", "Upcoming", "Someday", "Errands", "Work", "Home", "Reading", "Travel"})
            crowded.tabs.push_back({t});
        crowded.controller = &many[i];
        auto* bar = new ZynTabBar(crowded, page);
        // Nine tabs do not fit in 360, which forces the bar into its scrolling form.
        bar->setFixedWidth(360);
        column->addWidget(bar);
        if (i == 1) {
            // The scroll extent is known only after layout, so the jump waits for the event loop.
            // If the bar holds no scrolling row, findChild returns null and nothing happens. An
            // extent of 300 gives 300 / 2 - 20 = 130.
            QTimer::singleShot(0, bar, [bar] {
                if (auto* row = bar->findChild<ScrollableTabBarContent*>())
                    row->view()->position().jumpTo(row->view()->position().maxExtent() / 2 - 20);
            });
        }
    }
    column->addWidget(galleryCaption("action bar (leading button, selected bold)", page));
    ActionBar::Props bar;
    // The items differ in one respect each: bold is the selected one, the transform item makes its
    // own content, and copy has an empty handler where the other buttons have one that does
    // nothing.
    bar.items = {ActionBarButtonItem{true, [] {}, QuillaneIcons::text_bold},
                 ActionBarButtonItem{false, [] {}, QuillaneIcons::text_italic},
                 ActionBarButtonItem{false, [] {}, QuillaneIcons::text_strikethrough},
                 ActionBarTransformItem{false, [] { return new QWidget; }, true},
                 ActionBarButtonItem{false, {}, QuillaneIcons::copy}};
    bar.leading = [] { return new QuillaneIcon({QuillaneIcons::text_bold, 20.0}); };
    bar.leadingContentBuilder = [](std::function<void()>) { return new QWidget; };
    column->addWidget(new ActionBar(bar, page));
    column->addWidget(galleryCaption("editor toolbar: format mode (edge bottomLeft), URL display, URL editing", page));
    EditorToolbar::Props format;
    format.activeAttributions = {"bold"};
    format.isLinkActive = true;
    // The row with a stretch keeps the toolbar at its own width; put straight into the column it
    // would be pulled across the page. The two toolbars below get the same effect from
    // Qt::AlignLeft.
    auto* row = new QHBoxLayout;
    row->addWidget(new EditorToolbar(format, page));
    row->addStretch(1);
    column->addLayout(row);
    // The three toolbars build on one another: `display` starts as a copy of `format`, and
    // `editing` as a copy of `display`. A change to `format` above therefore reaches all three.
    EditorToolbar::Props display = format;
    display.edge = EditorToolbarEdge::topRight;
    display.showUrlToolbar = true;
    display.url = QUrl("https://quillane.app/docs/links");
    display.doneLabel = "Done";
    column->addWidget(new EditorToolbar(display, page), 0, Qt::AlignLeft);
    EditorToolbar::Props editing = display;
    // showUrlToolbar is still set from the copy; clearing the URL is what turns the display of a
    // link into the entry of one.
    editing.url.reset();
    editing.urlPlaceholder = "Enter a URL";
    column->addWidget(new EditorToolbar(editing, page), 0, Qt::AlignLeft);
    column->addWidget(galleryCaption("form fields: error with message, success", page));
    FormInputField::Props error;
    error.primaryLabel = "E-mail";
    error.tertiaryLabel = "This is not an e-mail address";
    error.variant = FormInputFieldVariant::error;
    error.hintText = "name@example.com";
    column->addWidget(new FormInputField(error, page));
    FormInputField::Props success;
    success.primaryLabel = "Name";
    success.variant = FormInputFieldVariant::success;
    success.hintText = "Your name";
    column->addWidget(new FormInputField(success, page));
    return page;
}

// Stripes behind a blurred, translucent popover panel.
class StripeCanvas final : public QWidget {
public:
    StripeCanvas(bool dark, QWidget* parent) : QWidget(parent) {
        QuillaneTheme::provide(this, themeFor(dark ? InterfaceTheme::dark : InterfaceTheme::light, Brightness::light));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const auto c = QuillaneTheme::of(this).colorScheme();
        painter.fillRect(rect(), c.background);
        const QColor colors[] = {c.purple, c.green, c.blue, accentRed()};
        // Stripes 12 wide start every 24, so background shows between them. The colours repeat
        // after four: x = 96 is stripe 4, and 4 % 4 = 0 gives purple again.
        for (int x = 0, i = 0; x < width(); x += 24, ++i) painter.fillRect(QRect(x, 0, 12, height()), colors[i % 4]);
    }
};

// This page has no layout; the container is placed by hand over the stripes, which have to lie
// behind it for the blur to be visible.
QWidget* blurPage(bool dark, QWidget* parent) {
    auto* page = new StripeCanvas(dark, parent);
    page->setFixedSize(400, 300);
    // Unlike panel(), this passes a translucent background and sets the flag after it to true.
    // With an opaque background the stripes would not show through.
    auto* container = new PopoverContainer(
        {std::nullopt, RectCornerType::topLeft, QuillaneTheme::of(page).colorScheme().backgroundTranslucent, true,
         QMarginsF(0, 4, 0, 4)},
        page);
    container->setChild(menuContent());
    // The height is measured after the child is set, as in panel(). Across, 39 + 322 + 39 fills
    // the page's 400, and with a one-pixel edge the box itself starts at 40.
    container->setGeometry(39, 39, 322, int(container->boxHeightForWidth(320)) + 2);
    return page;
}

QWidget* formsPage(bool dark, QWidget* parent) {
    auto* page = new Canvas(dark, parent);
    page->setFixedWidth(520);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);
    column->addWidget(makeFormTabHeader("Integrations", "Connect the tools you already use.", "Learn more", [] {}, page));
    // The header, the row and the two checkboxes are collected first, because makeFormSection
    // takes its children as one list, in display order.
    auto* a = makeFormGroupHeader("Notifications", "What Quillane tells you about, and when.", nullptr, page);
    auto* b = makeFormInputRow("Daily summary", "A short list of today's tasks at 8:00.", new FormInputCheckbox({"", true}), page);
    auto* c = new FormInputCheckbox({"Play a sound when a task is done", false}, page);
    auto* d = new FormInputCheckbox({"Disabled but checked", true, false}, page);
    column->addWidget(makeFormSection({a, b, c, d}, 16, page));
    FormInputDropdown::Props repeat;
    repeat.entries = {{std::nullopt, "Every day", std::nullopt, std::nullopt, false, true, [] {}},
                      {std::nullopt, "Every week", QString("on Monday"), std::nullopt, true, true, [] {}},
                      {std::nullopt, "Every month", std::nullopt, std::nullopt, false, true, [] {}},
                      {std::nullopt, "Custom", std::nullopt, std::nullopt, false, false, [] {}}};
    auto* dropdown = new FormInputDropdown(repeat, page);
    column->addWidget(dropdown);
    // There are no entries here, so the dropdown has nothing to show but its placeholder.
    FormInputDropdown::Props empty;
    empty.placeholder = "Choose a language";
    column->addWidget(new FormInputDropdown(empty, page));
    // This leaves empty height at the bottom of the page, where the menu opened below has room to
    // extend.
    column->addSpacing(120);
    // The delay lets the page be shown and laid out before the menu is placed against the
    // dropdown. Side by side, only the light page opens its menu; the dark one shows the dropdown
    // closed.
    if (!dark) QTimer::singleShot(100, dropdown, [dropdown] { dropdown->openMenu(); });
    return page;
}

QWidget* coachmarkPage(bool dark, QWidget* parent) {
    auto* page = new Canvas(dark, parent);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);
    Coachmark::Props props;
    props.alignment = CoachmarkAlignment::bottomLeft;
    props.title = "Plan your day";
    props.progress = std::pair{2, 6};
    props.subtitle = "Drag tasks into Today, or press T on a task to move it there.";
    props.hint = "Try one of these:";
    // Suggestions are any components: pills and a key symbol.
    for (const char* suggestion : {"Call Anna", "Buy milk", "Book flights"}) props.actions.push_back(coachmarkSuggestion(suggestion, [] {}));
    // The loop above has already added three entries, so begin() + 1 is a valid place. The order
    // becomes "Call Anna", the Enter key, "Buy milk", "Book flights". The entries are functions
    // that make a widget, not widgets.
    props.actions.insert(props.actions.begin() + 1, [] { return new CoachmarkKeySymbol("Enter", QuillaneIcons::key_return); });
    auto* a = new Coachmark(props, page);
    // Fixing the bubble at its size hint keeps the column from stretching it to the page's width.
    // The hint is read after construction, when the props are already in place.
    a->setFixedSize(a->sizeHint());
    column->addWidget(a);
    // Tutorial text with an embedded key symbol, in the bubble's dark theme.
    auto* keys = new QWidget(page);
    // This strip provides a theme of its own, which is dark on the light page too. It is provided
    // before the key symbols are created with `keys` as their parent.
    QuillaneTheme::provide(keys, themeFor(InterfaceTheme::dark, Brightness::dark));
    auto* keyRow = new QHBoxLayout(keys);
    keyRow->setContentsMargins(12, 8, 12, 8);
    keyRow->setSpacing(6);
    auto* press = new QLabel("Then press", keys);
    QPalette pal = press->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    press->setPalette(pal);
    keyRow->addWidget(press);
    keyRow->addWidget(new CoachmarkKeySymbol(QString(), QuillaneIcons::key_return, keys));
    keyRow->addWidget(new CoachmarkKeySymbol("Enter", QuillaneIcons::key_return, keys));
    keyRow->addStretch(1);
    // A plain child widget does not paint its palette's Window colour by itself; without this flag
    // the colour set below would not appear and the white text would stand on the page's
    // background.
    keys->setAutoFillBackground(true);
    QPalette kp = keys->palette();
    kp.setColor(QPalette::Window, QColor::fromRgba(0xFF6B66DA));
    keys->setPalette(kp);
    keys->setFixedWidth(272);
    column->addWidget(keys);
    Coachmark::Props corner;
    corner.alignment = CoachmarkAlignment::topRight;
    corner.title = "Lists";
    corner.progress = std::pair{5, 6};
    auto* b = new Coachmark(corner, page);
    b->setFixedSize(b->sizeHint());
    // The alignment puts this bubble at the right side of the column, while the others start at
    // the left.
    column->addWidget(b, 0, Qt::AlignRight);
    return page;
}

// A row that scrolls sideways with faded ends, at its start, middle and end; and the gradient
// overflow hints of a toolbar row.
QWidget* scrollHintsPage(bool dark, QWidget* parent) {
    auto* page = new Canvas(dark, parent);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    // One row is built for each scroll position, given as a share of the extent, so the fade can
    // be seen with content hidden on one side or on both.
    for (double at : {0.0, 0.5, 1.0}) {
        auto* chips = new QWidget;
        auto* row = new QHBoxLayout(chips);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        for (const char* text : {"Inbox", "Today", "Upcoming", "Someday", "Errands", "Work", "Home", "Reading"}) {
            ZynButton::Props b;
            b.label = text;
            b.onPressed = [] {};
            b.borderRadius = 999;
            b.style = PlainZynButtonStyle::make(ZynButtonVariant::contained);
            row->addWidget(new ZynButton(std::move(b)));
        }
        // The size is taken once all buttons are in the layout. Fixing it keeps the row at its
        // full length, so that it overflows the view and does not get squeezed into it.
        chips->setFixedSize(chips->sizeHint());
        auto* view = new kit::BoxScrollView(kit::ScrollAxis::horizontal);
        view->setContent(chips);
        auto* fade = new ScrollFade(view, 32);
        // The fade is limited to 300, which is the width the row scrolls within, and takes its
        // height from the chips, whose size has to be fixed by now.
        fade->setFixedSize(300, chips->height());
        column->addWidget(fade);
        // The extent depends on the laid-out width, so the jump waits for the event loop. With an
        // extent of 400, `at` = 0.5 scrolls to 200. Both captures are by value, as the loop
        // variable is gone by then.
        QTimer::singleShot(0, view, [view, at] { view->position().jumpTo(view->position().maxExtent() * at); });
    }
    for (double at : {0.0, 1.0}) {
        auto* chips = new QWidget;
        auto* row = new QHBoxLayout(chips);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        for (const char* text : {"Bold", "Italic", "Strike", "Link", "Heading", "Quote", "Code"}) {
            ZynButton::Props b;
            b.label = text;
            b.onPressed = [] {};
            row->addWidget(new ZynButton(std::move(b)));
        }
        chips->setFixedSize(chips->sizeHint());
        // The page's own background is passed as the colour, so that the gradient runs out into
        // the page without a visible edge.
        GradientOverflow* hinted = makeGradientOverflowRow(chips, {120, 0, 120}, QuillaneTheme::of(page).colorScheme().background);
        hinted->setFixedWidth(300);
        column->addWidget(hinted);
        // The function returns the outer widget and not the scroll view, so the view is reached as
        // the parent of `chips`. This relies on makeGradientOverflowRow placing the row directly
        // in a BoxScrollView.
        auto* view = qobject_cast<kit::BoxScrollView*>(chips->parentWidget());
        QTimer::singleShot(0, view, [view, at] { view->position().jumpTo(view->position().maxExtent() * at); });
    }
    column->addStretch(1);
    return page;
}

}  // namespace

// emplace leaves an existing entry as it is, so a page already registered under one of these names
// is kept. The map orders its pages by name; the order of these lines has no effect. Nothing is
// built until an entry is called.
void addOverlayPages(std::map<QString, std::function<QWidget*(bool, QWidget*)>>& table) {
    table.emplace(QStringLiteral("fields"), fieldsPage);
    table.emplace(QStringLiteral("popovers"), popoversPage);
    table.emplace(QStringLiteral("modal"), modalPage);
    table.emplace(QStringLiteral("snackbars"), snackbarsPage);
    table.emplace(QStringLiteral("interactive"), interactivePage);
    table.emplace(QStringLiteral("bars"), barsPage);
    table.emplace(QStringLiteral("coachmark"), coachmarkPage);
    table.emplace(QStringLiteral("blur"), blurPage);
    table.emplace(QStringLiteral("forms"), formsPage);
    table.emplace(QStringLiteral("scrollhints"), scrollHintsPage);
}

}  // namespace zyn::gallery
