#include "ui/quillane/ui/sidebar/widgets/sidebar_page.h"

#include "ui/quillane/design_system/components/sidebar/sidebar_pane.h"

#include "kit/widgets/window_context.h"
#include "ui/quillane/database/document.h"
#include "ui/quillane/ui/common/drag_and_drop/drop_aids.h"

#include "kit/async/clock.h"
#include "kit/async/detached.h"
#include "kit/router/router.h"
#include "kit/widgets/animated_value.h"
#include "kit/widgets/backdrop.h"
#include "kit/widgets/color_math.h"
#include "kit/widgets/curves.h"
#include "kit/widgets/scroll_view.h"
#include "kit/widgets/sliver/widget/sliver_view.h"
#include "ui/quillane/business_logic/sidebar/sidebar_use_cases.h"
#include "ui/quillane/design_system/components/sidebar/sidebar_tile.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/quillane/ui/navigation/home_page_route_observer.h"
#include "ui/quillane/ui/navigation/navigation_operations.h"
#include "ui/quillane/ui/navigation/paths.h"
#include "ui/quillane/ui/sidebar/sidebar_view_model.h"
#include "ui/quillane/ui/sidebar/widgets/editable_label.h"
#include "ui/quillane/ui/sidebar/widgets/sidebar_menu_style.h"
#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"
#include "ui/quillane/ui/sidebar/widgets/sidebar_groups.h"
#include "ui/quillane/ui/sidebar/widgets/sidebar_item_tile.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/banner/zyn_banner_like.h"
#include "ui/zyn_design/src/widgets/snackbar/zyn_snackbar.h"
#include "ui/zyn_native_extensions/long_press_handler.h"

#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QMargins>
#include <QDynamicPropertyChangeEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QRect>
#include <QShowEvent>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

namespace quillane {
namespace {

constexpr int kFloatingMargin = 6;
constexpr double kFloatingRadius = 16;
constexpr double kBlurRadius = 80;
constexpr std::int64_t kFrameMs = 175;

// The empty space below the groups, down to the column's bottom: a secondary click there, or a
// finger held there (with an engine), offers to create a section.
class SectionFiller final : public QWidget {
public:
    // `height`: how tall it stands in the column now.
    SectionFiller(std::function<void()> create, std::function<int()> height, kit::EngineInstance* engine, QWidget* parent)
        : QWidget(parent), create_(std::move(create)), height_(std::move(height)) {
        setObjectName(QStringLiteral("sidebarFiller"));
        if (!engine) return;
        QPointer<SectionFiller> self(this);
        auto* touch = followSidebarTouchMenu(*engine, this, [self]() -> std::shared_ptr<const zyn::Menu> {
            if (!self) return nullptr;
            return sidebarContextMenu(entries(), self->chooser());
        }, QMargins());
        // What lifts is the 6 high gap at its top, its own preview: not the whole empty column.
        touch->setLiftBuilder([](QWidget& host) { return zyn::TouchMenuDetector::pictureOf(host, QRect(0, 0, host.width(), 6)); });
        touch->setPreviewBuilder({});
    }
    QSize sizeHint() const override { return {0, height_ ? height_() : 14}; }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override {
        event->accept();
        openSidebarContextMenu(this, event->globalPos(), entries(), chooser());
    }

private:
    static std::vector<SidebarMenuEntry> entries() {
        return {{AppLocalizations::current().sidebarOptionCreateGroup(), false, zyn::QuillaneIcons::add}};
    }
    // Runs a copy: the filler may be built again while the menu is open.
    std::function<void(std::size_t)> chooser() const {
        return [create = create_](std::size_t) {
            if (create) create();
        };
    }

    std::function<void()> create_;
    std::function<int()> height_;
};

// The column's scroll indicator: a thin rounded thumb along the right edge, shown while the
// pointer is over the sidebar and there is more to scroll to; it takes no input (wheel and
// touchpad scroll the column).
class ScrollThumb final : public QWidget {
public:
    explicit ScrollThumb(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("sidebarScrollThumb"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // Where the thumb stands: the shown part of the column (offset, view height, max offset).
    void setMetrics(double offset, double view, double max) {
        const double total = view + max;
        if (max <= 0 || total <= 0) {
            track_ = QRectF();
        } else {
            const double length = std::max(24.0, view * view / total);
            const double top = (view - length) * std::clamp(offset / max, 0.0, 1.0);
            track_ = QRectF(width() - 5, top + 2, 3, length - 4);
        }
        update();
    }
    QRectF thumb() const { return track_; }

protected:
    void paintEvent(QPaintEvent*) override {
        if (track_.isEmpty()) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor colour = zyn::QuillaneTheme::of(this).colorScheme().textSecondary;
        colour.setAlphaF(0.35);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawRoundedRect(track_, 1.5, 1.5);
    }

private:
    QRectF track_;
};

void activateLayouts(QWidget* root);

// A group's box row: as tall as its rows will stand, which are built the first time it shows
// (or when asked), so a long column builds only what has come into view.
class LazyGroupRow final : public QWidget {
public:
    LazyGroupRow(int height, std::function<QWidget*(QWidget* parent)> build, std::function<void(QWidget*)> built, QWidget* parent)
        : QWidget(parent), height_(height), build_(std::move(build)), built_(std::move(built)) {}
    // Built, as tall as its rows stand now (a row fading in or out changes it).
    QSize sizeHint() const override { return {0, rows_ ? rows_->sizeHint().height() : height_}; }
    QSize minimumSizeHint() const override { return sizeHint(); }
    bool isBuilt() const { return rows_ != nullptr; }
    void ensureBuilt() {
        if (rows_ || !build_) return;
        auto build = std::move(build_);
        rows_ = build(this);
        if (!rows_) return;
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(rows_);
        rows_->show();
        // Placed now, not when the posted layout request comes: a press already queued with
        // the rebuild that made this row reaches the row's tiles where they show.
        activateLayouts(this);
        if (built_) built_(rows_);
    }

protected:
    void showEvent(QShowEvent* event) override {
        QWidget::showEvent(event);
        ensureBuilt();
    }

private:
    int height_;
    std::function<QWidget*(QWidget*)> build_;
    std::function<void(QWidget*)> built_;
    QWidget* rows_ = nullptr;
};

}  // namespace

SidebarPage::SidebarPage(std::shared_ptr<SidebarViewModel> viewModel, kit::router::Router* router, Props props, QWidget* parent)
    : QWidget(parent), viewModel_(std::move(viewModel)), router_(router), props_(props) {
    setObjectName(QStringLiteral("sidebarPage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (props_.topBar) column->addWidget(props_.topBar);
    scroll_ = new kit::sliver::SliverScrollView(this);
    scroll_->setObjectName(QStringLiteral("sidebarScroll"));
    column->addWidget(scroll_, 1);
    if (props_.bottomBar) column->addWidget(props_.bottomBar);
    thumb_ = new ScrollThumb(this);
    thumb_->hide();
    scroll_->viewport().addLayoutListener([this] { updateDividers(); });
    scroll_->viewport().addScrollListener([this] { updateDividers(); });
    std::weak_ptr<bool> alive = alive_;
    modelListener_ = viewModel_->addListener([this, alive] {
        if (alive.expired()) return;
        if (const auto& titles = viewModel_->titleOnlyChanges()) scheduleTitles(*titles);
        else scheduleRebuild();
    });
    if (router_) {
        routerListener_ = router_->addListener([this, alive] {
            if (!alive.expired()) scheduleRebuild();
        });
    }
    // The rows take their colours when built: a theme change builds them again.
    zyn::QuillaneTheme::depend(this, [this, alive] {
        if (!alive.expired()) scheduleRebuild();
    });
    rebuild();
}

SidebarPage::~SidebarPage() {
    *alive_ = false;
    if (settle_) settle_->cancel();
    dragScroller_.reset();
    viewModel_->removeListener(modelListener_);
    if (router_) router_->removeListener(routerListener_);
}

void SidebarPage::setConfiguration(SidebarConfiguration configuration) {
    if (configuration == configuration_) return;
    const bool onlyHover = configuration.activeGroupIdentifier == configuration_.activeGroupIdentifier &&
                           configuration.highlightedItemId == configuration_.highlightedItemId;
    configuration_ = std::move(configuration);
    // A list to point out (a new one stands first): the column goes to its top.
    if (configuration_.highlightedItemId) scrollToTopPending_ = true;
    if (onlyHover) applyHover();
    else scheduleRebuild();
}

void SidebarPage::applyHover() {
    for (const auto& widget : hoverOnly_)
        if (widget) widget->setVisible(configuration_.isSidebarHovered || widget->property("keepShown").toBool());
    if (thumb_) thumb_->setVisible(configuration_.isSidebarHovered && maxScrollOffset() > 0);
}

QRectF SidebarPage::scrollThumb() const {
    auto* thumb = static_cast<ScrollThumb*>(thumb_.data());
    return thumb && thumb->isVisible() ? thumb->thumb() : QRectF();
}

void SidebarPage::handleCreateSidebarGroupOption() {
    editingGroupId_ = viewModel_->createGroup();
    scheduleRebuild();
}

void SidebarPage::dragMovedOver(QPoint globalPosition) {
    if (!dragScroller_) {
        std::weak_ptr<bool> alive = alive_;
        kit::sliver::Viewport* viewport = &scroll_->viewport();
        DragScrollerModel::Position position;
        position.attached = [alive] { return !alive.expired(); };
        position.pixels = [viewport] { return viewport->pixels(); };
        position.maxScrollExtent = [viewport] { return viewport->maxScrollExtent(); };
        position.jumpTo = [viewport](double pixels) { viewport->jumpTo(pixels); };
        dragScroller_ = std::make_unique<DragScrollerModel>(std::move(position), 75, 75, &kit::WindowContext::of(this).timers());
    }
    const QWidget* viewport = scroll_;
    dragScroller_->dragOver(QPointF(viewport->mapFromGlobal(globalPosition)), QSizeF(viewport->size()));
}

void SidebarPage::dragEnded() {
    if (dragScroller_) dragScroller_->stop();
}

void SidebarPage::holdRows() { ++holds_; }

void SidebarPage::releaseRows() {
    if (holds_ > 0 && --holds_ == 0) scheduleRebuild();
}

SidebarRowsHold::SidebarRowsHold(QWidget* inside) {
    for (QWidget* widget = inside; widget; widget = widget->parentWidget()) {
        if (auto* page = dynamic_cast<SidebarPage*>(widget)) {
            page->holdRows();
            page_ = page;
            return;
        }
    }
}

SidebarRowsHold::~SidebarRowsHold() {
    if (auto* page = dynamic_cast<SidebarPage*>(page_.data())) page->releaseRows();
}

SidebarPressHold::~SidebarPressHold() { end(); }

void SidebarPressHold::start(QWidget* inside) {
    end();
    hold_ = std::make_unique<SidebarRowsHold>(inside);
    check_ = kit::WindowContext::of(inside).timers().startPeriodic(std::chrono::milliseconds(250), [this] {
        if (QGuiApplication::mouseButtons() == Qt::NoButton) end();
    });
}

void SidebarPressHold::end() {
    if (check_) check_->cancel();
    check_.reset();
    hold_.reset();
}

void SidebarPage::scheduleRebuild() {
    fullPending_ = true;
    post();
}

void SidebarPage::scheduleTitles(const QSet<QString>& documentIds) {
    pendingTitles_ += documentIds;
    post();
}

bool SidebarPage::patchTitles() {
    for (const QString& id : std::as_const(pendingTitles_)) {
        const Document* row = viewModel_->document(id);
        if (!row) return false;
        for (const auto& tile : tilesById_.value(id)) {
            if (!tile) return false;
            tile->updateTitle(row->title, row->emoji);
        }
    }
    pendingTitles_.clear();
    return true;
}

void SidebarPage::post() {
    if (rebuildPosted_) return;
    rebuildPosted_ = true;
    std::weak_ptr<bool> alive = alive_;
    QMetaObject::invokeMethod(
        this,
        [this, alive] {
            if (alive.expired()) return;
            rebuildPosted_ = false;
            rebuild();
        },
        Qt::QueuedConnection);
}

namespace {

// The widgets of type T below `root`, in creation order (the views here carry no meta-object
// of their own, so findChildren cannot tell them apart).
template <class T>
QList<T*> descendantsOf(const QWidget* root) {
    QList<T*> found;
    if (!root) return found;
    for (QWidget* widget : root->findChildren<QWidget*>())
        if (auto* typed = dynamic_cast<T*>(widget)) found << typed;
    return found;
}

// Lays out `root` and everything below it now, top down, shown or not.
void activateLayouts(QWidget* root) {
    if (QLayout* layout = root->layout()) {
        // A hidden widget's new size reaches its layout only once it shows.
        layout->invalidate();
        layout->activate();
    }
    for (QWidget* child : root->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) activateLayouts(child);
}

}  // namespace

QList<SidebarItemTile*> SidebarPage::tiles() const {
    QList<SidebarItemTile*> found;
    for (const auto& row : rows_) found += descendantsOf<SidebarItemTile>(row);
    return found;
}

int SidebarPage::builtGroups() const {
    int built = 0;
    for (const auto& row : rows_)
        if (auto* lazy = dynamic_cast<LazyGroupRow*>(row.data()); lazy && lazy->isBuilt()) ++built;
    return built;
}

double SidebarPage::scrollOffset() const { return scroll_->viewport().pixels(); }
double SidebarPage::maxScrollOffset() const { return scroll_->viewport().maxScrollExtent(); }

void SidebarPage::jumpTo(double offset) {
    scroll_->viewport().jumpTo(std::clamp(offset, 0.0, std::max(0.0, maxScrollOffset())));
    scroll_->layoutNow();
}

void SidebarPage::groupBuilt(QWidget* rows) {
    for (SidebarItemTile* tile : descendantsOf<SidebarItemTile>(rows))
        if (const auto id = tile->item().identifier.documentId()) tilesById_[*id].append(tile);
    applyHover();
}

void SidebarPage::rebuild() {
    // A menu or a drag keeps the rows it runs over: the last hold's end asks for the rebuild.
    if (built_ && holdsRows()) return;
    // Titles alone changed: drawn again in their rows (an edit in progress keeps its text).
    if (built_ && !fullPending_) {
        if (patchTitles()) return;
        fullPending_ = true;
    }
    // A title being edited keeps its row: the edit ends first (and asks for the rebuild).
    for (const auto& row : rows_)
        for (auto* label : descendantsOf<EditableLabel>(row))
            if (label->isEditing()) return;
    QPointer<QWidget> revealEditing;
    // The old rows go once the event loop runs (the caller may stand in one); the position stays.
    scroll_->clearSegments();
    rows_.clear();
    hoverOnly_.clear();
    tilesById_.clear();
    fullPending_ = false;
    pendingTitles_.clear();
    built_ = true;
    int above = 0;
    const auto addRow = [this, &above](QWidget* row) {
        scroll_->addBoxRow(row);
        rows_.append(row);
        above += row->sizeHint().height();
    };

    if (viewModel_->hasSidebarGroups()) {
        SidebarGroupsBuilder builder;
        builder.viewModel = viewModel_.get();
        builder.configuration = configuration_;
        builder.editingGroupId = editingGroupId_;
        kit::router::Router* router = router_;
        builder.tileContext.viewModel = viewModel_.get();
        builder.tileContext.configuration = configuration_;
        builder.tileContext.engine = props_.engine;
        builder.tileContext.currentPath = [router] { return router ? router->location().path : QString(); };
        builder.tileContext.open = [router](const QString& path) {
            if (!router) return;
            if (pathStartsWithBottomNavigationBarRootRoute(path)) router->replace(QLatin1Char('/') + path);
            else router->push(QLatin1Char('/') + path);
        };
        builder.tileContext.onRemoved = [router](const QString& id) {
            if (router) maybeDeselectDocumentBeingRemoved(id, *router);
        };
        std::weak_ptr<bool> alive = alive_;
        builder.createSection = [this, alive] {
            if (!alive.expired()) handleCreateSidebarGroupOption();
        };
        builder.editingDone = [this, alive](const QString& groupId) {
            if (alive.expired()) return;
            if (editingGroupId_ == groupId) editingGroupId_.reset();
            scheduleRebuild();
        };
        builder.rebuild = [this, alive] {
            if (!alive.expired()) scheduleRebuild();
        };
        builder.tileContext.onEditingDone = builder.rebuild;
        builder.hoverOnly = &hoverOnly_;
        // Recent keeps the rows it showed while a list opened from it is shown: it does not
        // reorder under the user.
        if (const auto& recent = viewModel_->lastViewed()) {
            if (!viewModel_->userOpenedRecentListId() || !recentShown_) recentShown_ = recent->items;
        } else {
            recentShown_.reset();
        }
        if (recentShown_) builder.recentItems = &*recentShown_;

        // The pages, Recent and the header: one row, built now and made inside the view, so the
        // rows read the window's theme as they are built.
        auto* head = new QWidget(scroll_);
        head->setObjectName(QStringLiteral("sidebarContent"));
        builder.parent = head;
        auto* column = new QVBoxLayout(head);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addSpacing(Routing::inAppNavigationButtonsEnabled ? 12 : 10);
        column->addWidget(builder.topGroup());
        column->addSpacing(6);
        if (viewModel_->lastViewed()) {
            column->addSpacing(6);
            column->addWidget(builder.lastViewedGroup());
            column->addSpacing(6);
        }
        column->addSpacing(2);
        column->addWidget(builder.listsHeader());
        addRow(head);
        groupBuilt(head);

        // The sections and standalone favourites, each built as it comes into view; the one
        // whose title starts in editing, and those showing the list to highlight or the open
        // list of the active group (which scroll themselves into view), at once.
        const auto& highlighted = configuration_.highlightedItemId;
        // The list the route shows ("/lists/<id>").
        std::optional<QString> current;
        if (router_) {
            const QString path = router_->location().path;
            const QString prefix = QLatin1Char('/') + Paths::list(QString());
            if (path.startsWith(prefix)) current = path.mid(prefix.size()).section(u'/', 0, 0);
        }
        const auto& active = configuration_.activeGroupIdentifier;
        QWidget* editingRow = nullptr;
        // Lists whose space went off since the last build fade out (built still for it); those
        // whose space came on fade in.
        // (A member: the groups built later read it through their copy of the builder.)
        QSet<QString>& going = fadingOut_;
        going.clear();
        for (const QString& id : std::as_const(shownLists_))
            if (const auto item = viewModel_->itemForStandaloneList(id); item && item->isHidden) going.insert(id);
        builder.fadingOut = &going;
        const auto plans = builder.customGroupPlans();
        QSet<QString> shownNow, every;
        for (const auto& plan : plans)
            for (const QString& id : plan.documentIds) shownNow.insert(id);
        shownNow -= going;
        SidebarGroupsBuilder all = builder;
        all.everyListStands = true;
        for (const auto& plan : all.customGroupPlans())
            for (const QString& id : plan.documentIds) every.insert(id);
        fadingIn_ = shownNow & hiddenLists_;
        shownLists_ = shownNow;
        hiddenLists_ = every - shownNow;
        // A section going hidden fades its header with its rows; one coming back fades it in.
        QSet<QString> hiddenSections;
        for (const auto& record : viewModel_->customSidebarGroups()) {
            if (!record.identifier.customId()) continue;
            const auto group = viewModel_->groupForIdentifier(record.identifier);
            if (group && group->isHidden) hiddenSections.insert(record.id);
        }
        sectionsFadingOut_.clear();
        sectionsFadingIn_.clear();
        for (const auto& plan : plans) {
            if (!plan.record.identifier.customId()) continue;
            if (hiddenSections.contains(plan.record.id) && !hiddenSections_.contains(plan.record.id)) sectionsFadingOut_.insert(plan.record.id);
            if (!hiddenSections.contains(plan.record.id) && hiddenSections_.contains(plan.record.id)) sectionsFadingIn_.insert(plan.record.id);
        }
        hiddenSections_ = hiddenSections;
        for (const auto& plan : plans) {
            std::weak_ptr<bool> alive = alive_;
            auto* row = new LazyGroupRow(
                plan.height,
                [builder, plan](QWidget* parent) {
                    SidebarGroupsBuilder local = builder;
                    local.parent = parent;
                    return local.build(plan);
                },
                [this, alive](QWidget* rows) {
                    if (!alive.expired()) groupBuilt(rows);
                },
                scroll_);
            row->setObjectName((plan.record.identifier.customId() ? QStringLiteral("sidebarSectionRow:") : QStringLiteral("sidebarStandaloneRow:")) +
                               plan.record.id);
            addRow(row);
            const bool editing = plan.record.identifier.customId() && editingGroupId_ == plan.record.id;
            const bool shows = [&](const std::optional<QString>& id) { return id && plan.documentIds.contains(*id); }(highlighted);
            const bool activeHere = active && *active == plan.record.identifier && current && plan.documentIds.contains(*current);
            if (editing || shows || activeHere) row->ensureBuilt();
            if (editing) editingRow = row;
        }
        above += 8;
        // A section just made comes into view with its title in editing, its bottom at the
        // column's bottom edge at most (once, on the build that first shows it).
        if (editingRow && revealedEditing_ != editingGroupId_) {
            revealedEditing_ = editingGroupId_;
            revealEditing = editingRow;
        }
    }
    // Down to the column's bottom (at least the 8 below the groups and 6 to click in).
    const int heightAbove = above;
    kit::sliver::SliverScrollView* view = scroll_;
    auto* filler = new SectionFiller([this] { handleCreateSidebarGroupOption(); },
                                     [view, heightAbove] { return std::max(14, view->height() - heightAbove); }, props_.engine, scroll_);
    scroll_->addBoxRow(filler);
    rows_.append(filler);
    applyHover();
    scroll_->layoutNow();
    updateDividers();
    // To the top over 300 ms, easing out.
    if (std::exchange(scrollToTopPending_, false) && !rows_.isEmpty()) scroll_->animateTo(0, 300, kit::curves::easeOut());
    if (revealEditing) scroll_->reveal(revealEditing, QRectF(revealEditing->rect()), 200);
    startFades();
    revealSelected();
}

namespace {

// A section header's fade (the rows' own), living with the header.
class HeaderFade final : public QObject {
public:
    HeaderFade(QWidget* header, bool out, std::function<void()> changed)
        : QObject(header), fade_(startSidebarRowFade(header, header->sizeHint().height(), out, std::move(changed), true)) {}

private:
    std::unique_ptr<kit::AnimatedValue<double>> fade_;
};

}  // namespace

void SidebarPage::startFades() {
    if (fadingOut_.isEmpty() && fadingIn_.isEmpty() && sectionsFadingOut_.isEmpty() && sectionsFadingIn_.isEmpty()) return;
    std::weak_ptr<bool> alive = alive_;
    const auto step = [this, alive] {
        if (alive.expired()) return;
        scroll_->remeasureBoxRows();
        scroll_->layoutNow();
    };
    for (SidebarItemTile* tile : tiles()) {
        const auto id = tile->item().identifier.documentId();
        if (!id) continue;
        if (fadingOut_.contains(*id)) tile->fadeCollapse(true, step);
        else if (fadingIn_.contains(*id)) tile->fadeCollapse(false, step);
    }
    for (const auto& row : rows_) {
        if (!row) continue;
        for (QWidget* host : row->findChildren<QWidget*>()) {
            if (!host->objectName().startsWith(QStringLiteral("sidebarSection:"))) continue;
            const QString id = host->objectName().mid(int(std::char_traits<char>::length("sidebarSection:")));
            const bool out = sectionsFadingOut_.contains(id);
            if (!out && !sectionsFadingIn_.contains(id)) continue;
            for (QWidget* header : host->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
                if (header->objectName() == QStringLiteral("sidebarSectionHeader")) new HeaderFade(header, out, step);
        }
    }
    sectionsFadingIn_.clear();
    // Once faded out, the rows go with the next build.
    if (!fadingOut_.isEmpty())
        settle_ = kit::WindowContext::of(this).timers().startTimer(std::chrono::milliseconds(320), [this, alive] {
            if (!alive.expired()) scheduleRebuild();
        });
    fadingIn_.clear();
}

void SidebarPage::revealSelected() {
    const auto& active = configuration_.activeGroupIdentifier;
    SidebarItemTile* selected = nullptr;
    if (active && !active->is<SidebarGroupIdentifier::LastViewed>()) {
        for (SidebarItemTile* tile : tiles())
            if (tile->isSelected() && tile->group() == *active) {
                selected = tile;
                break;
            }
    }
    if (!selected) {
        revealed_.reset();
        return;
    }
    const QString key = active->toString() + u'|' + sidebarItemPath(selected->item().identifier);
    if (revealed_ == key) return;
    revealed_ = key;
    // A row out of view is hidden, and its rows' layouts wait for it to show: placed now, so the
    // row is revealed where it will stand.
    for (const auto& row : rows_) {
        if (row && row->isAncestorOf(selected)) activateLayouts(row);
    }
    kit::revealInAncestors(selected, QRectF(selected->rect()), 200);
}

void SidebarPage::updateDividers() {
    const double offset = scrollOffset(), max = maxScrollOffset();
    if (auto* thumb = static_cast<ScrollThumb*>(thumb_.data())) {
        thumb->setGeometry(scroll_->geometry());
        thumb->setMetrics(offset, scroll_->height(), max);
        thumb->setVisible(configuration_.isSidebarHovered && max > 0);
        thumb->raise();
    }
    const bool top = offset > 0;
    const bool bottom = offset < max;
    if (top == showTopDivider_ && bottom == showBottomDivider_) return;
    showTopDivider_ = top;
    showBottomDivider_ = bottom;
    update();
}

bool SidebarPage::eventFilter(QObject* watched, QEvent* event) { return QWidget::eventFilter(watched, event); }

void SidebarPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The column at its new height at once (the rows that come into view are built now, not a
    // frame later).
    scroll_->layoutNow();
    updateDividers();
}

void SidebarPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    scroll_->layoutNow();
    updateDividers();
}

void SidebarPage::setBackground(QColor color, double radius) {
    if (color == background_ && radius == radius_) return;
    background_ = color;
    radius_ = radius;
    update();
}

void SidebarPage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath frame;
    frame.addRoundedRect(QRectF(rect()), radius_, radius_);
    painter.fillPath(frame, background_);
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QColor divider = zyn::QuillaneTheme::of(this).colorScheme().fill;
    const QRect area = scroll_->geometry();
    if (showTopDivider_) painter.fillRect(QRect(area.left(), area.top(), area.width(), 1), divider);
    if (showBottomDivider_) painter.fillRect(QRect(area.left(), area.bottom(), area.width(), 1), divider);
}

// --- the container ---------------------------------------------------------------------------

SidebarPageContainer::SidebarPageContainer(std::shared_ptr<SidebarViewModel> viewModel, Services services, SidebarPage::Props props,
                                           QWidget* parent)
    : QWidget(parent), viewModel_(std::move(viewModel)), services_(services) {
    setObjectName(QStringLiteral("sidebarPageContainer"));
    setAttribute(Qt::WA_Hover);
    std::weak_ptr<bool> alive = alive_;
    viewModel_->initialize([this, alive](IllegalSublistMoveReason reason) {
        if (!alive.expired()) showIllegalMove(reason);
    });
    if (services_.routeObserver) {
        SidebarViewModel* model = viewModel_.get();
        routeListener_ = services_.routeObserver->addListener([model](const kit::router::RouteData& route) { model->onRouteChanged(route); });
    }
    blur_ = new kit::BackdropBlur(kit::BackdropBlur::Props{}, this);
    blur_->hide();
    page_ = new SidebarPage(viewModel_, services_.router, props, this);
    floating_ = std::make_unique<kit::AnimatedValue<double>>(this, kFrameMs, kit::curves::easeInOut(), [this] { applyFrame(); });
    blurRadius_ = std::make_unique<kit::AnimatedValue<double>>(this, kFrameMs, kit::curves::easeInOut(), [this] { applyFrame(); });
    // The first build runs the blur from the other end.
    const bool floating = viewModel_->autoHideSidebarEnabled();
    floating_->setTarget(floating ? 1 : 0);
    blurRadius_->setTarget(floating ? 0 : kBlurRadius);
    blurRadius_->setTarget(floating ? kBlurRadius : 0);
    modelListener_ = viewModel_->addListener([this, alive] {
        if (alive.expired()) return;
        const bool now = viewModel_->autoHideSidebarEnabled();
        floating_->setTarget(now ? 1 : 0);
        blurRadius_->setTarget(now ? kBlurRadius : 0);
    });
    // It draws the floating panel round the pane's bars too, when a pane gives it their room.
    setProperty(kSidebarPageFramesBars, true);
    updateConfiguration();
    applyFrame();
}

SidebarPageContainer::~SidebarPageContainer() {
    *alive_ = false;
    if (services_.routeObserver) services_.routeObserver->removeListener(routeListener_);
    viewModel_->removeListener(modelListener_);
    // The page goes first: it listens to the view model.
    delete page_;
    viewModel_->dispose();
}

double SidebarPageContainer::floatingProgress() const { return floating_->value(); }
double SidebarPageContainer::blurRadius() const { return blurRadius_->value(); }

std::optional<double> SidebarPageContainer::blurSigma(double radius) {
    if (radius < 1) return std::nullopt;
    return radius * 0.57735 + 0.5;
}

bool SidebarPageContainer::onActiveSidebarGroupNotification(const ActiveSidebarGroupNotification& notification) {
    activeGroupIdentifier_ = notification.groupIdentifier;
    updateConfiguration();
    return true;
}

void SidebarPageContainer::updateConfiguration() {
    SidebarConfiguration configuration;
    configuration.isSidebarHovered = hovered_;
    configuration.activeGroupIdentifier = activeGroupIdentifier_;
    if (services_.highlight && services_.highlight->highlightedItemId()) {
        configuration.highlightedItemId = services_.highlight->highlightedItemId();
        services_.highlight->clearHighlightedItemId();
    }
    page_->setConfiguration(std::move(configuration));
}

void SidebarPageContainer::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    hovered_ = true;
    updateConfiguration();
}

void SidebarPageContainer::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    hovered_ = false;
    updateConfiguration();
}

void SidebarPageContainer::applyFrame() {
    const double t = floating_->value();
    const int margin = qRound(kFloatingMargin * t);
    const QRect inner = rect().adjusted(margin, margin, -margin, -margin);
    page_->setGeometry(inner);
    // The pane's bars stand over the panel's ends; the column keeps clear of them.
    const QPoint bars = property(kSidebarPageBarRoom).toPoint();
    page_->setContentsMargins(0, std::max(0, bars.x() - margin), 0, std::max(0, bars.y() - margin));
    if (property(kSidebarPageFloating).toDouble() != t) {
        setProperty(kSidebarPageFloating, t);
        if (parentWidget()) parentWidget()->update();
    }
    const auto& colours = zyn::QuillaneTheme::of(this).colorScheme();
    page_->setBackground(kit::lerpValue(kit::withOpacity(colours.backgroundTranslucent, 0), colours.backgroundTranslucent, t), kFloatingRadius * t);
    const auto sigma = blurSigma(blurRadius_->value());
    if (sigma) {
        QPainterPath clip;
        clip.addRoundedRect(QRectF(0, 0, inner.width(), inner.height()), kFloatingRadius * t, kFloatingRadius * t);
        blur_->setGeometry(inner);
        // A wide blur keeps no detail a full-size picture would add: a quarter-size one costs a
        // sixteenth of the memory and time (a half-size one a quarter, for the narrower ones the
        // animation passes through on its way to none).
        const double scale = *sigma >= 8 ? 0.25 : 0.5;
        blur_->setProps(kit::BackdropBlur::Props{*sigma, kit::BackdropBlend::source, clip, 1, scale});
        blur_->show();
        blur_->lower();
    } else {
        blur_->hide();
    }
    update();
}

void SidebarPageContainer::resizeEvent(QResizeEvent*) { applyFrame(); }

bool SidebarPageContainer::event(QEvent* event) {
    // The pane named its bars' room (or another): the column keeps clear of it at once.
    if (event->type() == QEvent::DynamicPropertyChange &&
        static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == kSidebarPageBarRoom)
        applyFrame();
    return QWidget::event(event);
}

void SidebarPageContainer::paintEvent(QPaintEvent*) {
    // Floating, a 1-pixel border in the divider colour just outside the page's edge.
    const double t = floating_->value();
    if (t <= 0) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto& colours = zyn::QuillaneTheme::of(this).colorScheme();
    const double margin = kFloatingMargin * t;
    const QRectF frame = QRectF(rect()).adjusted(margin - 0.5, margin - 0.5, 0.5 - margin, 0.5 - margin);
    painter.setPen(QPen(kit::lerpValue(QColor(Qt::transparent), colours.fill, t), 1));
    painter.drawRoundedRect(frame, kFloatingRadius * t + 0.5, kFloatingRadius * t + 0.5);
}

void SidebarPageContainer::showIllegalMove(IllegalSublistMoveReason reason) {
    zyn::ZynSnackbarProps props;
    props.badgeColor = QColor::fromRgba(0xFFF84F39);
    props.message = illegalSublistMoveMessage(reason);
    zyn::ZynBannerLike* snackbar = zyn::makeZynSnackbar(props, this);
    snackbar->setObjectName(QStringLiteral("sidebarIllegalMoveSnackbar"));
    snackbar->setAccessibleName(props.message);
    zyn::ZynSnackbarHost::showZynSnackbar(this, snackbar, zyn::ZynSnackbarHost::ShowOptions{});
}

}  // namespace quillane
