/*
 * Lays out and paints the sidebar pane: a top bar of window and navigation buttons, a replaceable
 * page and a bottom bar with the create button. Geometry and visibility are both settled in
 * place(), which runs on resize, on hover changes and when the page is swapped. Router changes go
 * through updateHistory, which turns back and forward on or off by setting or emptying their
 * actions. The sidebar page can ask, through dynamic properties, to take the whole pane and frame
 * the bars itself, which changes both layout and background.
 */
#include "ui/quillane/ui/home/home_page_sidebar.h"

#include "kit/router/router.h"
#include "ui/quillane/design_system/components/sidebar/sidebar_pane.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/quillane/ui/home/traffic_lights.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/button/basic_buttons.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "ui/zyn_design/src/widgets/button/zyn_button_style.h"
#include "ui/zyn_design/src/widgets/tooltip/zyn_tooltip.h"

#include <QCursor>
#include <QPoint>
#include <QPainter>
#include <QEnterEvent>

#include <algorithm>

namespace quillane {

namespace {

// The button starts without an action; the constructor and updateHistory fill in onPressed later.
zyn::ZynIconButton* iconButton(const zyn::QuillaneIconData& icon, QWidget* parent) {
    zyn::ZynIconButton::Props props;
    props.icon = icon;
    return new zyn::ZynIconButton(std::move(props), parent);
}

}  // namespace

HomePageSidebar::HomePageSidebar(Props props, QWidget* parent)
    : QWidget(parent), props_(std::move(props)), lights_(new TrafficLights(this)) {
    setObjectName(QStringLiteral("homePageSidebar"));
    setAttribute(Qt::WA_Hover);
    zyn::QuillaneTheme::depend(this, [this] { update(); });
    toggle_ = new zyn::ToggleSidebarButton(props_.onToggleSidebar, this);
    toggle_->setObjectName(QStringLiteral("sidebarToggleButton"));
    search_ = iconButton(zyn::QuillaneIcons::search, this);
    back_ = iconButton(zyn::QuillaneIcons::chevron_left, this);
    forward_ = iconButton(zyn::QuillaneIcons::chevron_right, this);
    // Without a router, search keeps its empty action and no listener is added.
    if (props_.router) {
        kit::router::Router* router = props_.router;
        zyn::ZynIconButton::Props searchProps = search_->props();
        searchProps.onPressed = [router] { router->push(QStringLiteral("/search")); };
        search_->setProps(std::move(searchProps));
        routerListener_ = router->addListener([this] { updateHistory(); });
    }
    // Sets the first state of back and forward; the listener only covers changes from here on.
    updateHistory();

    const AppLocalizations& t = AppLocalizations::current();
    zyn::ZynButton::Props create;
    create.label = t.quickCreateButtonLabel();
    create.icon = zyn::QuillaneIcons::add;
    create.spaceInBetween = 6;
    create.contentPadding = QMarginsF(10, 10, 10, 10);
    create.tooltip = t.quickCommandShortcutKeysOtherPlatforms();
    create.tooltipOffset = 20;
    // A lambda that does nothing still counts as an action, unlike the empty function
    // updateHistory uses to turn a button off.
    create.onPressed = props_.onQuickCommand ? props_.onQuickCommand : std::function<void()>([] {});
    create.style = zyn::PlainZynButtonStyle::make(zyn::ZynButtonVariant::contained);
    create_ = new zyn::ZynButton(std::move(create), this);
    create_->setObjectName(QStringLiteral("quickCommandButton"));

    // Comes last because setSidebarPage runs place(), which reads the create button and the other
    // buttons.
    setSidebarPage(new QWidget(this));
}

HomePageSidebar::~HomePageSidebar() {
    // The listener captures this, and the router can outlive the pane.
    if (props_.router) props_.router->removeListener(routerListener_);
}

void HomePageSidebar::updateHistory() {
    kit::router::Router* router = props_.router;
    const auto set = [](zyn::ZynIconButton* button, std::function<void()> action) {
        // Starts from the button's present props so that its icon and the rest survive; only the
        // action is replaced.
        zyn::ZynIconButton::Props props = button->props();
        props.onPressed = std::move(action);
        button->setProps(std::move(props));
    };
    set(back_, router && router->history().canGoBack() ? std::function<void()>([router] { router->back(); }) : std::function<void()>());
    set(forward_, router && router->history().canGoForward() ? std::function<void()>([router] { router->forward(); })
                                                             : std::function<void()>());
}

void HomePageSidebar::setSidebarPage(QWidget* page) {
    // The pane owns its page and deletes the one it replaces. Passing the same page again keeps
    // it, and null leaves the column empty. With deleteLater, an old page that started the swap
    // can finish its own event first.
    if (page_ && page_ != page) page_->deleteLater();
    page_ = page;
    if (page) {
        page->setParent(this);
        page->show();
    }
    place();
}

void HomePageSidebar::enterEvent(QEnterEvent*) {
    hovered_ = true;
    place();
}

void HomePageSidebar::leaveEvent(QEvent*) {
    // The window buttons lie above the pane while they are over the circles: no exit.
    if (rect().contains(mapFromGlobal(QCursor::pos()))) return;
    hovered_ = false;
    place();
}

void HomePageSidebar::resizeEvent(QResizeEvent*) { place(); }

// A page that never set the property gives an invalid QVariant, which reads as false, so plain
// pages get the column between the bars.
bool HomePageSidebar::pageFramesBars() const { return page_ && page_->property(kSidebarPageFramesBars).toBool(); }

void HomePageSidebar::paintEvent(QPaintEvent*) {
    // The pane's background while docked. A sidebar page that frames the bars itself draws the
    // floating panel round them: the pane then fades to nothing, so that the cards show beside it.
    QColor background = zyn::QuillaneTheme::of(this).colorScheme().backgroundSecondary;
    // At a floating value of 0.25 the background keeps 0.75 of its alpha, and at 1 it is gone. A
    // missing property reads as 0 and leaves the full colour; the clamp catches values outside 0
    // to 1.
    if (pageFramesBars()) background.setAlphaF(background.alphaF() * std::clamp(1 - page_->property(kSidebarPageFloating).toDouble(), 0.0, 1.0));
    if (background.alpha() == 0) return;
    QPainter painter(this);
    painter.fillRect(rect(), background);
}

// The one place that sets positions, so it must run after anything that changes the size, the
// hover state or the page.
void HomePageSidebar::place() {
    const int barMiddle = kTopBarHeight / 2;
    // The window buttons 22 from the left, centred in the 56-high top bar.
    lights_->move(22, barMiddle - TrafficLights::kCircle / 2);
    toggle_->setGeometry(22 + lights_->width() + 14, barMiddle - 16, 32, 32);
    // Goes from right to left, so the row reads search, back, forward. In a pane 300 wide with
    // buttons 32 wide, forward starts at 260, back at 226 and search at 192.
    int x = width() - 8;
    for (zyn::ZynIconButton* button : {forward_, back_, search_}) {
        const QSize size = button->sizeHint();
        x -= size.width();
        button->setGeometry(x, barMiddle - size.height() / 2, size.width(), size.height());
        x -= 2;
    }
    // Hidden buttons keep the geometry just set, so they appear in the right spot on hover.
    for (QWidget* hoverOnly : std::initializer_list<QWidget*>{toggle_, search_, back_, forward_}) hoverOnly->setVisible(hovered_);
    // "Create new" takes the bar's width inside its 16 of padding.
    const int createWidth = std::max(0, width() - 32);
    // New props are set only when the width really changed, as place() also runs on each hover
    // change. A pane 300 wide gives 268.
    if (!create_->props().fixedSize || create_->props().fixedSize->width() != createWidth) {
        zyn::ZynButton::Props props = create_->props();
        props.fixedSize = QSizeF(createWidth, 36);
        create_->setProps(std::move(props));
    }
    create_->setGeometry(16, height() - 16 - 36, createWidth, 36);
    if (pageFramesBars()) {
        // The page takes the whole pane and keeps the bars' room free; the bars stand over it.
        page_->setProperty(kSidebarPageBarRoom, QPoint(kTopBarHeight, kBottomBarHeight));
        // The bars' room is set as a property first, so the page can already read it when this
        // resize reaches it.
        page_->setGeometry(rect());
        // The page is a sibling that now covers the bars, so they have to be raised above it to be
        // seen and clicked.
        for (QWidget* bar : std::initializer_list<QWidget*>{lights_, toggle_, search_, back_, forward_, create_}) bar->raise();
    } else if (page_) {
        // In a pane 800 high the page runs from 56 for 672, ending where the 72 of the bottom bar
        // begin. A pane lower than both bars gives a height of 0.
        page_->setGeometry(0, kTopBarHeight, width(), std::max(0, height() - kTopBarHeight - kBottomBarHeight));
    }
}

}  // namespace quillane
