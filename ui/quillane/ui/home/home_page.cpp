/*
 * Builds the home page's widget tree and keeps it in step with the route, the view model, the
 * theme and the app lifecycle. The page stack view turns router pages into widgets and hands them
 * to the card row, which sits with the sidebar inside the app layout, itself inside the peek-a-boo
 * layout. Routes go to the view model, whose notifications come back through applyViewModel and
 * are spread over the layout, cards, side pane, offline logic and trampoline. The cover image is
 * added later by setCoverImageViewModel. Destruction runs in a fixed order, because pages use
 * shared state while they go.
 */
#include "ui/quillane/ui/home/home_page.h"

#include "kit/engine/app_lifecycle.h"
#include "kit/router/widget/page_stack_view.h"
#include "kit/widgets/window_context.h"
#include "ui/quillane/ui/app/routes/routes.h"
#include "ui/quillane/ui/app_layout/action_bar_overlay.h"
#include "ui/quillane/ui/app_layout/app_layout.h"
#include "ui/quillane/ui/app_layout/card_layout.h"
#include "ui/quillane/ui/common/cover_image/cover_image_view_model.h"
#include "ui/quillane/ui/common/cover_image/cover_image_selector.h"
#include "ui/quillane/ui/common/cover_image/hero_image.h"
#include "ui/quillane/ui/home/bottom_navigation_bar_scope.h"
#include "ui/quillane/ui/home/home_page_sidebar.h"
#include "ui/quillane/ui/home/home_page_view_model.h"
#include "ui/quillane/ui/home/offline_indicator.h"
#include "ui/quillane/ui/home/route_pages.h"
#include "ui/quillane/ui/home/side_window_pane.h"
#include "ui/quillane/ui/navigation/home_page_route_observer.h"
#include "ui/quillane/ui/onboarding/peek_a_boo/peek_a_boo_layout.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"

#include <QList>
#include <QPainter>
#include <QPointer>

namespace quillane {

namespace {

// The bottom bar content a route's page registers under its path, for the pages that have one:
// a list's block toolbar (type document), the task lists' and the All lists page's bars. The task
// details register their own toolbar (type task details; it only cross-fades with a list's).
std::optional<BottomBarContentBuilder> pageBottomBarContent(const QString& kind) {
    // The list bar animates by what was there before: it fades over an existing bar and slides in
    // when there was none.
    if (kind == page_kind::list) {
        return [] {
            GlobalBottomNavigationBarContent content;
            content.type = BottomBarContentType::document;
            content.animation = [](std::optional<BottomBarContentType> previous) {
                return previous ? BottomBarContentAnimation::fade : BottomBarContentAnimation::slide;
            };
            return content;
        };
    }
    // These pages register a default-constructed content, so type and animation keep their
    // defaults.
    if (kind == page_kind::inbox || kind == page_kind::today || kind == page_kind::allTasks || kind == page_kind::allLists)
        return [] { return GlobalBottomNavigationBarContent{}; };
    // Without a value the page maker registers nothing for the page, as for a task details page,
    // which brings its own toolbar.
    return std::nullopt;
}

}  // namespace

// The order of construction matters: the bar scope exists before pages are made, the cards before
// the presenter and the layout use them, and the view model listener comes after the widgets that
// applyViewModel dereferences.
HomePageContainer::HomePageContainer(std::shared_ptr<HomePageViewModel> viewModel, kit::router::Router& router,
                                     HomePageRouteObserver* observer, kit::AppLifecycle* lifecycle, QWidget* parent,
                                     TrampolineServices trampoline, RoutePageMaker makePage)
    : QWidget(parent), viewModel_(std::move(viewModel)), router_(router), observer_(observer), lifecycle_(lifecycle) {
    setObjectName(QStringLiteral("homePage"));
    viewModel_->initialize();
    std::weak_ptr<bool> alive = alive_;
    HomePageViewModel* model = viewModel_.get();
    // The listener holds a bare pointer to the view model, so the destructor has to remove it
    // before the view model goes.
    if (observer_) routeListener_ = observer_->addListener([model](const kit::router::RouteData& route) { model->routeChanged(route); });
    // Replays the route already on top, so the title and list id do not have to wait for the next
    // navigation. Without an observer this is the one time the view model learns the route.
    if (!router_.pages().empty()) model->routeChanged(router_.pages().back().data);

    // The home bar's content for the sidebar and updates routes (the compact layout's own bar).
    const BottomBarContentBuilder homeBar = [] { return GlobalBottomNavigationBarContent{}; };
    // Has to be in place before the page stack view below, whose maker registers bar contents for
    // the pages it makes.
    bottomBars_ = std::make_unique<GlobalBottomNavigationBarScope>(
        this, std::map<QString, BottomBarContentBuilder>{{QStringLiteral("/sidebar"), homeBar}, {QStringLiteral("/updates"), homeBar}});

    HomePageSidebar::Props sidebarProps;
    sidebarProps.router = &router_;
    sidebarProps.onToggleSidebar = [model] { model->toggleSidebarVisibility(); };
    sidebar_ = new HomePageSidebar(std::move(sidebarProps), this);
    const QColor background = zyn::QuillaneTheme::of(this).colorScheme().backgroundSecondary;
    CardLayout::Props cardProps{kSidebarWidth, 10, 10, true, model->showCoverImage(), background, {}, {}};
    kit::router::Router* stackRouter = &router_;
    // Back to the first cards: the second page of the stack on top in two columns with more than
    // one page, else the first.
    cardProps.onSpineTap = [stackRouter](bool singleColumn) {
        // The bottom router page is not counted. With four pages stack is 3, so two columns pass 2
        // and a single column passes 1; with two pages stack is 1 and both pass 1. An empty router
        // counts as 0 instead of wrapping round below zero.
        const std::size_t stack = stackRouter->pages().empty() ? 0 : stackRouter->pages().size() - 1;
        stackRouter->popUntilIndex(!singleColumn && stack > 1 ? 2 : 1);
    };
    cards_ = new CardLayout(std::move(cardProps), this);
    pages_ = new kit::router::PageStackView(router_, 1, [makePage = std::move(makePage)](const kit::router::Page& page, QWidget* parent) {
        QWidget* made = makePage ? makePage(page, parent) : nullptr;
        if (!made) made = makeRoutePage(page, parent);
        // Placed under the home page's bottom bars' scope: the page registers its bar content.
        if (auto content = pageBottomBarContent(page.kind)) registerBottomNavigationBarContent(made, page.data.path, std::move(*content));
        return made;
    }, this);
    // The stack view takes no room of its own: it follows the router and makes the pages, while
    // the presenter below puts them on screen as cards.
    pages_->setFixedSize(0, 0);
    // The removed widgets travel with the new cards in one call, so the card row learns of both
    // sides of a change together.
    pages_->setPresenter([this](const std::vector<kit::router::PageStackView::Entry>& entries, std::vector<QWidget*> removed) {
        std::vector<CardLayout::Card> cards;
        for (const auto& entry : entries) cards.push_back(CardLayout::Card{entry.page.name, entry.widget});
        cards_->setCards(std::move(cards), std::move(removed));
    });
    badge_ = new OfflineIndicatorBadge(this);
    // The change callback reads offline_, which is assigned only after this constructor call has
    // returned, so it must not run from inside it. The first state is read directly below.
    offline_ = std::make_unique<OfflineIndicatorLogic>(
        std::chrono::seconds(10), kit::WindowContext::of(this).timers(), [model] { return model->isOffline(); },
        [this] { return !lifecycle_ || lifecycle_->state() == kit::AppLifecycleState::resumed; },
        [this, alive] {
            if (!alive.expired()) badge_->setShown(offline_->showOfflineIndicator());
        });
    badge_->setShown(offline_->showOfflineIndicator());
    if (lifecycle_) {
        lifecycleListener_ = lifecycle_->addListener([this, alive](kit::AppLifecycleState state) {
            if (alive.expired()) return;
            // Lifecycle states other than paused and resumed leave the offline logic untouched.
            if (state == kit::AppLifecycleState::paused) offline_->onPause();
            else if (state == kit::AppLifecycleState::resumed) offline_->onResume();
        });
    }

    AppLayout::Props props;
    props.autoHide = model->autoHideSidebar();
    props.forceHide = model->forceHideSidebar();
    props.background = background;
    // The pane sits in an action-bar overlay, which views inside it find.
    props.sidebar = new ActionBarOverlay(sidebar_, this);
    props.content = cards_;
    props.offlineIndicator = badge_;
    // The flag flips at once without a notification: the layout gets it right away.
    props.onToggleAutoHide = [this, alive] {
        if (alive.expired()) return;
        viewModel_->toggleAutoHideSidebar();
        applyViewModel();
    };
    layout_ = new AppLayout(std::move(props), this);
    PeekABooLayout::Props peekProps;
    peekProps.child = layout_;
    peek_ = new PeekABooLayout(std::move(peekProps), this);
    // The card row spans the area beside and under the sidebar, so its left padding has to follow
    // the sidebar's width whenever the layout changes it.
    layout_->onDimensionsChanged([this](AppLayoutDimensions dimensions) {
        CardLayout::Props next = cards_->props();
        next.paddingLeft = dimensions.sidebarWidth;
        cards_->setProps(next);
    });
    {
        // Sets the padding once from the layout's present width, so the first picture does not
        // depend on a change being reported.
        CardLayout::Props next = cards_->props();
        next.paddingLeft = layout_->dimensions().sidebarWidth;
        cards_->setProps(next);
    }
    // Made before the listener below is added, since applyViewModel calls update on it without a
    // null check.
    trampoline_ = new SnackBarTrampoline(this, *viewModel_, std::move(trampoline));
    viewModel_->addListener([this, alive] {
        if (!alive.expired()) applyViewModel();
    });
    // A theme change touches more than the painted background: the layout and the cards hold
    // copies of the colour in their props, and the cover depends on the theme's brightness.
    zyn::QuillaneTheme::depend(this, [this] {
        const QColor colour = zyn::QuillaneTheme::of(this).colorScheme().backgroundSecondary;
        AppLayout::Props next = layout_->props();
        next.background = colour;
        layout_->setProps(next);
        CardLayout::Props cards = cards_->props();
        cards.background = colour;
        cards_->setProps(cards);
        refreshCover();
        update();
    });
}

// Takes effect once: a null model, or a second one after the first, is ignored. It builds the hero
// image and the side pane, so both accessors answer null until then.
void HomePageContainer::setCoverImageViewModel(std::shared_ptr<CoverImageViewModel> model) {
    if (cover_ || !model) return;
    cover_ = std::move(model);
    // The pages below (their settings' cover selector) reach it.
    provideCoverImageViewModel(this, cover_);
    hero_ = new HeroImage;
    // The spine peeks with the same cover picture behind it.
    QPointer<HeroImage> hero(hero_);
    CardLayout::Props withCover = cards_->props();
    // The card row may ask for the picture after the hero image is gone; the QPointer then yields
    // an empty image.
    withCover.spineImage = [hero] { return hero ? hero->image() : QImage(); };
    // Its back button rests on the picture's dominant colour.
    withCover.spineColor = [cover = std::weak_ptr<CoverImageViewModel>(cover_)]() -> std::optional<QColor> {
        const auto shown = cover.lock();
        return shown ? shown->dominantColor() : std::nullopt;
    };
    cards_->setProps(withCover);
    hero_->setOnImageChanged([this, alive = std::weak_ptr<bool>(alive_)] {
        if (!alive.expired()) cards_->spineImageChanged();
    });
    SideWindowPane::Props paneProps;
    HomePageViewModel* viewModel = viewModel_.get();
    paneProps.showCoverImage = [viewModel] { return viewModel->showCoverImage(); };
    paneProps.toggleShowCoverImage = [viewModel] { viewModel->toggleShowCoverImage(); };
    // The pane is a child of the card row and is given the page settings host, which therefore has
    // to outlive it.
    pane_ = new SideWindowPane(pageSettings_, hero_, std::move(paneProps), cards_);
    pane_->setPaneKey(paneKey());
    cards_->setSecondaryItem(pane_);
    // The path is remembered because a theme change asks for the cover again without a route at
    // hand.
    coverPath_ = routePath();
    cover_->initialize(zyn::QuillaneTheme::of(this).brightness(), coverPath_, {});
    std::weak_ptr<bool> alive = alive_;
    cover_->addListener([this, alive] {
        // The dominant colour can change along with the URL, so the spine is told as well as the
        // hero image.
        if (alive.expired()) return;
        hero_->setUrl(cover_->displayedUrl());
        cards_->spineImageChanged();
    });
    if (observer_) {
        coverRouteListener_ = observer_->addListener([this, alive](const kit::router::RouteData& route) {
            if (alive.expired()) return;
            coverPath_ = route.request.path;
            refreshCover();
        });
    }
    // The listener covers later changes; this shows the cover the model already has.
    hero_->setUrl(cover_->displayedUrl());
}

QString HomePageContainer::paneKey() const {
    // With neither id nor title the key is empty. That happens briefly in the view model's
    // routeChanged, which clears both and notifies before it sets the new title.
    return viewModel_->documentId().value_or(viewModel_->title().value_or(QString()));
}

QString HomePageContainer::routePath() const {
    if (router_.pages().empty()) return QString();
    return router_.pages().back().data.request.path;
}

void HomePageContainer::refreshCover() {
    // Does nothing before a cover model is set, so the theme callback can call it at any time.
    if (cover_) cover_->updatePredefinedCoverImage(zyn::QuillaneTheme::of(this).brightness(), coverPath_);
}

void HomePageContainer::leave() { pages_->stopFollowing(); }

// Read from the stack view itself, so there is no second flag to keep in step with leave().
bool HomePageContainer::isLeaving() const { return !pages_->isFollowing(); }

// The order here is a rule: first the parts that listen, then the widgets, then the models and
// hosts those widgets use.
HomePageContainer::~HomePageContainer() {
    *alive_ = false;
    // The trampoline was given a reference to the view model, so it goes while that still exists.
    delete trampoline_;
    if (observer_) observer_->removeListener(routeListener_);
    if (observer_ && coverRouteListener_) observer_->removeListener(coverRouteListener_);
    if (lifecycle_) lifecycle_->removeListener(lifecycleListener_);
    // The page views go with the card row; the stack view stops listening first.
    delete pages_;
    delete pane_;
    // The rest of the content (the cards and the pages in them) goes now, while the view model,
    // the settings host and the bottom bars its pages stop using as they go are still here: Qt
    // deletes a widget's children only after its members.
    const QList<QWidget*> children = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    // Deleting one child can take another with it. The QPointers turn null in that case, and
    // deleting null does nothing.
    const QList<QPointer<QWidget>> content(children.begin(), children.end());
    for (const QPointer<QWidget>& child : content) delete child.data();
    // Disposed only now, when no page or pane is left that could still hand over or read a
    // settings panel.
    pageSettings_.dispose();
    viewModel_->dispose();
    if (cover_) cover_->dispose();
}

// Pushes the view model's present state into the widgets. It runs on each notification and
// directly after the auto-hide toggle, which does not notify.
void HomePageContainer::applyViewModel() {
    AppLayout::Props props = layout_->props();
    props.autoHide = viewModel_->autoHideSidebar();
    props.forceHide = viewModel_->forceHideSidebar();
    layout_->setProps(std::move(props));
    CardLayout::Props cards = cards_->props();
    const QString spineTitle = viewModel_->title().value_or(QStringLiteral("Go Home"));
    // Most notifications concern neither the cover flag nor the title, so the cards get new props
    // only when one of them differs.
    if (cards.heroFlag != viewModel_->showCoverImage() || cards.spineTitle != spineTitle) {
        cards.heroFlag = viewModel_->showCoverImage();
        cards.spineTitle = spineTitle;
        cards_->setProps(cards);
    }
    if (pane_) {
        pane_->setPaneKey(paneKey());
        pane_->refresh();
    }
    offline_->onViewModelChanged();
    trampoline_->update();
}

void HomePageContainer::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), zyn::QuillaneTheme::of(this).colorScheme().backgroundSecondary);
}

// Only the outermost layout is sized here; the app layout, the sidebar and the cards lie inside
// it.
void HomePageContainer::resizeEvent(QResizeEvent*) { peek_->setGeometry(rect()); }

}  // namespace quillane
