#include "kit/widgets/sliver/widget/sliver_view.h"

#include "kit/async/exception.h"
#include "kit/widgets/frame_scheduler.h"
#include "kit/widgets/pointer.h"
#include "kit/widgets/transform_effect.h"
#include "kit/widgets/window_context.h"

#include <QApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPointer>
#include <QRegion>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace kit::sliver {
namespace {

// The view's scroll bar repaints only when what it shows changes. The range follows every
// layout, and in a list of thousands of rows a row growing in changes it at each frame while the
// handle stays where it stood (a repaint of the bar's whole height, and of the card it stands in,
// at every frame).
class ViewScrollBar final : public QScrollBar {
public:
    using QScrollBar::QScrollBar;

protected:
    void sliderChange(SliderChange change) override {
        const Look now = look();
        const bool same = change != SliderOrientationChange && shown_ && *shown_ == now;
        shown_ = now;
        if (!same) QScrollBar::sliderChange(change);
    }
    // A resize repaints the bar as it now looks; a new style may draw it otherwise.
    void resizeEvent(QResizeEvent* event) override {
        QScrollBar::resizeEvent(event);
        shown_ = look();
    }
    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange) shown_.reset();
        QScrollBar::changeEvent(event);
    }

private:
    // What the bar's drawing reads of its range and value: the handle's place and size, and
    // whether the value stands at either end (the arrows' states).
    struct Look {
        QRect handle;
        bool atMinimum = false;
        bool atMaximum = false;
        bool operator==(const Look&) const = default;
    };
    Look look() const {
        QStyleOptionSlider option;
        initStyleOption(&option);
        return {style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this), value() == minimum(),
                value() == maximum()};
    }
    std::optional<Look> shown_;
};

}  // namespace

WindowSliverEnvironment::WindowSliverEnvironment(WindowContext& context) : QObject(&context), context_(context) {
    log.enabled = [](LogLevel level) { return level >= LogLevel::Warning; };
    log.sink = [this](LogLevel, const std::string& text) {
        context_.log(QStringLiteral("ZynSliverList: ") + QString::fromStdString(text));
    };
}

WindowSliverEnvironment& WindowSliverEnvironment::of(const QWidget* widget) {
    WindowContext& context = WindowContext::of(widget);
    if (auto* env = context.findChild<WindowSliverEnvironment*>(QString(), Qt::FindDirectChildrenOnly)) return *env;
    return *new WindowSliverEnvironment(context);
}

void WindowSliverEnvironment::scheduleLayout(std::function<void()> layout) {
    context_.scheduler().addLayoutCallback(std::move(layout));
}

void WindowSliverEnvironment::addPostFrameCallback(std::function<void()> callback) {
    context_.scheduler().addPostFrameCallback(std::move(callback));
}

void WindowSliverEnvironment::addEndOfFrameCallback(std::function<void()> callback) {
    context_.scheduler().addEndOfFrameCallback(std::move(callback));
}

std::int64_t WindowSliverEnvironment::stopwatchMicros() {
    if (stopwatch_) return stopwatch_();
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The view's viewport talks to the environment of whatever window the view is in at the time.
class SliverScrollView::ForwardingEnvironment final : public SliverEnvironment {
public:
    explicit ForwardingEnvironment(SliverScrollView& view) : view_(view) {
        log.enabled = [this](LogLevel level) { return window().log.on(level); };
        log.sink = [this](LogLevel level, const std::string& text) { window().log.sink(level, text); };
    }
    // Found once per window the view is in: every layout and frame request of the view comes
    // through here.
    WindowSliverEnvironment& window() const {
        const QWidget* root = view_.window();
        if (!environment_ || root != environmentWindow_) {
            environment_ = &WindowSliverEnvironment::of(&view_);
            environmentWindow_ = root;
        }
        return *environment_;
    }
    void scheduleLayout(std::function<void()> layout) override { window().scheduleLayout(std::move(layout)); }
    void addPostFrameCallback(std::function<void()> callback) override { window().addPostFrameCallback(std::move(callback)); }
    void addEndOfFrameCallback(std::function<void()> callback) override { window().addEndOfFrameCallback(std::move(callback)); }
    std::int64_t stopwatchMicros() override { return window().stopwatchMicros(); }
    ZynSliverListLayoutBudget& layoutBudget() override { return window().layoutBudget(); }
    bool& frameBudgetTaken() override { return window().frameBudgetTaken(); }

private:
    SliverScrollView& view_;
    mutable QPointer<WindowSliverEnvironment> environment_;
    mutable QPointer<const QWidget> environmentWindow_;
};

struct SliverScrollView::Row {
    QPointer<QWidget> widget;
    std::unique_ptr<Sliver> sliver;
    PinnedHeaderSliver* header = nullptr;
    BoxRowsSliver* box = nullptr;
    SelfScrollingContent* content = nullptr;
};

SliverGeometry SelfScrollingSliver::performLayout() {
    return solidGeometry(constraints(), std::max(0.0, content_.contentExtent()));
}

WidgetSliverList::WidgetSliverList(SliverScrollView& view, Builder builder, int count)
    : view_(view), builder_(std::move(builder)), count_(count), render_(std::make_unique<RenderZynSliverList>(*this)) {}

WidgetSliverList::~WidgetSliverList() {
    *alive_ = false;
    // The rows that go with the list are parked for nothing: whoever heard of parked rows may be
    // gone before it.
    parked_ = {};
    attached(false);
    render_.reset();
    for (auto& row : pool_) delete row.data();
}

void WidgetSliverList::attached(bool inViewport) {
    attached_ = inViewport;
    auto alive = controllerAlive_.lock();
    if (!controller_ || !alive || !*alive) return;
    if (inViewport) controller_->setDelegate(&render_->extentManager());
    else controller_->unsetDelegate(&render_->extentManager());
}

void WidgetSliverList::setController(ListController* controller) {
    if (auto alive = controllerAlive_.lock(); controller_ && alive && *alive)
        controller_->unsetDelegate(&render_->extentManager());
    controller_ = controller;
    controllerAlive_ = controller ? controller->weakSelf() : std::weak_ptr<ListController*>();
    attached(attached_);
}

void WidgetSliverList::setCount(int count) {
    if (count == count_) return;
    count_ = count;
    render_->markItemsChanged();
}

ItemHost::Handle WidgetSliverList::createItem(int index) {
    if (index < 0 || index >= count_) return nullptr;
    QWidget* row = nullptr;
    while (!row && rebind_ && !pool_.empty()) {
        row = pool_.back().data();
        pool_.pop_back();
    }
    if (row) {
        measured_.erase(row);
        rebind_(row, index);
    } else {
        row = builder_(index);
        if (!row) return nullptr;
    }
    // A row given a parent anew is hidden by Qt: a parked one keeps its own.
    if (row->parentWidget() != view_.content_) row->setParent(view_.content_);
    row->setProperty("sliverIndex", index);
    return row;
}

double WidgetSliverList::layoutItem(Handle item, double crossAxisExtent) {
    auto* row = static_cast<QWidget*>(item);
    const int width = static_cast<int>(crossAxisExtent);
    auto known = measured_.find(row);
    int height = 0;
    if (known != measured_.end() && known->second.first == width) {
        height = known->second.second;
    } else {
        height = std::max(0, row->hasHeightForWidth() ? row->heightForWidth(width) : row->sizeHint().height());
        measured_[row] = {width, height};
    }
    if (row->size() != QSize(width, height)) row->resize(width, height);
    return height;
}

void WidgetSliverList::destroyItem(Handle item) {
    auto* row = static_cast<QWidget*>(item);
    measured_.erase(row);
    row->setProperty("sliverIndex", QVariant());
    if (parks() && !row->testAttribute(Qt::WA_UnderMouse)) {
        park(row);
        pool_.emplace_back(row);
        return;
    }
    row->hide();
    if (rebind_ && !parks()) {
        pool_.emplace_back(row);
        return;
    }
    row->deleteLater();
}

void WidgetSliverList::park(QWidget* row) {
    // Left of the rows, where the view shows nothing of it: moved there, it paints nothing.
    const QPoint aside(-row->width() - 1000, 0);
    if (row->pos() != aside) row->move(aside);
    if (parked_) parked_(row);
}

std::vector<QWidget*> WidgetSliverList::pooled() const {
    std::vector<QWidget*> rows;
    for (const QPointer<QWidget>& row : pool_)
        if (row) rows.push_back(row.data());
    return rows;
}

void WidgetSliverList::keepSpares(bool scrolled, int viewHeight) {
    std::erase_if(pool_, [](const QPointer<QWidget>& row) { return row.isNull(); });
    // The rows built above and below the view: where the list's start or end cuts them on one
    // side, a scroll away from it builds about as many as the other side holds, none leaving.
    int above = 0, below = 0;
    for (const auto& child : render_->children()) {
        if (!child.hasOffset) continue;
        const double top = origin() + child.layoutOffset;
        if (top + child.extent <= 0) ++above;
        else if (top >= viewHeight) ++below;
    }
    // A few more for the notches that bring more rows than they take away (a row cut by the
    // view's edge, rows of other heights); none while every item is built.
    constexpr int kFew = 4, kMost = 64;
    const bool more = count_ > static_cast<int>(render_->children().size() + render_->keptAlive().size());
    spares_ = more ? static_cast<std::size_t>(std::clamp(std::abs(below - above) + kFew, kFew, kMost)) : 0;
    // A scroll keeps what it may use on its way back; other placements only what they ask for.
    const std::size_t keep = scrolled ? std::max<std::size_t>(spares_, kMost) : spares_;
    while (pool_.size() > keep) {
        delete pool_.back().data();
        pool_.pop_back();
    }
    if (scrolled || pool_.size() >= spares_ || sparesPending_) return;
    sparesPending_ = true;
    const std::weak_ptr<bool> alive = alive_;
    QMetaObject::invokeMethod(&view_, [this, alive] {
        if (!alive.expired()) makeSpares();
    }, Qt::QueuedConnection);
}

void WidgetSliverList::makeSpares() {
    sparesPending_ = false;
    if (!parks() || !attached_ || render_->children().empty()) return;
    std::erase_if(pool_, [](const QPointer<QWidget>& row) { return row.isNull(); });
    // Built for an item shown now: the row is rebound before it shows one.
    const int index = render_->children().front().index;
    while (pool_.size() < spares_) {
        QWidget* row = builder_(index);
        if (!row) return;
        row->setParent(view_.content_);
        park(row);
        row->show();
        pool_.emplace_back(row);
    }
}

bool WidgetSliverList::wantsKeepAlive(Handle item) { return keepAlive_ && keepAlive_(static_cast<QWidget*>(item)); }

void WidgetSliverList::setKeepAlive(KeepAlive keepAlive) {
    keepAlive_ = std::move(keepAlive);
    render_->setLayoutKeptAlive(static_cast<bool>(keepAlive_));
    render_->markNeedsLayout();
}

void WidgetSliverList::itemsMoved(const std::function<std::optional<int>(QWidget* row)>& newIndexOf) {
    render_->itemsMoved([&](Handle item) { return newIndexOf(static_cast<QWidget*>(item)); });
    for (const auto& child : render_->children()) static_cast<QWidget*>(child.handle)->setProperty("sliverIndex", child.index);
    for (const auto& [index, child] : render_->keptAlive()) static_cast<QWidget*>(child.handle)->setProperty("sliverIndex", index);
}

QWidget* WidgetSliverList::rowFor(int index) const {
    for (const auto& child : render_->children())
        if (child.index == index) return static_cast<QWidget*>(child.handle);
    if (auto kept = render_->keptAlive().find(index); kept != render_->keptAlive().end())
        return static_cast<QWidget*>(kept->second.handle);
    return nullptr;
}

double WidgetSliverList::origin() const { return render_->paintOffset() - render_->constraints().scrollOffset; }

QRectF WidgetSliverList::itemRect(int index) {
    const double width = view_.rowWidth();
    const double left = view_.marginLeft();
    for (const auto& child : render_->children())
        if (child.index == index && child.hasOffset) return {left, origin() + child.layoutOffset, width, child.extent};
    // The extents follow the count at the next layout.
    const int at = std::clamp(index, 0, render_->extentManager().numberOfItems());
    const double extent = at < render_->extentManager().numberOfItems() ? render_->extentManager().extentOf(at) : 0.0;
    return {left, origin() + render_->offsetForIndex(at), width, extent};
}

std::optional<int> WidgetSliverList::indexAt(double y) {
    const double offset = y - origin();
    if (offset < 0 || count_ == 0) return std::nullopt;
    for (const auto& child : render_->children())
        if (child.hasOffset && offset >= child.layoutOffset && offset < child.end()) return child.index;
    const std::optional<int> index = render_->indexForOffset(offset);
    if (!index || *index >= count_) return std::nullopt;
    return index;
}

SliverScrollView::SliverScrollView(QWidget* parent)
    : QWidget(parent),
      env_(std::make_unique<ForwardingEnvironment>(*this)),
      viewport_(std::make_unique<Viewport>(*env_)),
      content_(new QWidget(this)),
      bar_(new ViewScrollBar(Qt::Vertical, this)) {
    content_->setAttribute(Qt::WA_NoSystemBackground);
    content_->installEventFilter(this);
    bar_->installEventFilter(this);
    // Listening from the start: the pointer's place is known once a layout follows it.
    kit::listenToThePointer();
    bar_->hide();
    bar_->setSingleStep(20);
    connect(bar_, &QScrollBar::valueChanged, this, [this](int value) {
        if (!syncingBar_) viewport_->jumpTo(std::clamp(static_cast<double>(value), 0.0, viewport_->maxScrollExtent()));
    });
    viewport_->addLayoutListener([this] {
        place();
        syncBar();
    });
}

int SliverScrollView::contentWidth() const {
    if (bar_->isHidden()) return width();
    // The bar's width is read once for its style and font: each row placed asks for it, and the
    // bar's size hint builds a style option (a font copied) each time.
    if (barWidth_ < 0) barWidth_ = bar_->sizeHint().width();
    return std::max(0, width() - barWidth_);
}

void SliverScrollView::setVerticalScrollBarPolicy(Qt::ScrollBarPolicy policy) {
    barPolicy_ = policy;
    syncBar();
}

void SliverScrollView::syncBar() {
    const double max = viewport_->maxScrollExtent();
    const bool shown = barPolicy_ == Qt::ScrollBarAlwaysOn || (barPolicy_ == Qt::ScrollBarAsNeeded && max > 0);
    syncingBar_ = true;
    bar_->setRange(0, static_cast<int>(std::ceil(max)));
    bar_->setPageStep(std::max(1, height()));
    bar_->setValue(static_cast<int>(std::lround(viewport_->pixels())));
    syncingBar_ = false;
    if (shown == !bar_->isHidden()) return;
    bar_->setVisible(shown);
    fitContent();
}

void SliverScrollView::setHorizontalMargins(int left, int right) {
    marginLeft_ = std::max(0, left);
    marginRight_ = std::max(0, right);
    fitContent();
}

void SliverScrollView::fitContent() {
    const int w = contentWidth();
    content_->setGeometry(0, 0, w, height());
    bar_->setGeometry(w, 0, width() - w, height());
    bar_->raise();
    for (auto& row : rows_)
        if (row->box && row->widget) row->box->setExtents({measure(row->widget)});
    viewport_->setSize(rowWidth(), height());
}

SliverScrollView::~SliverScrollView() {
    revealDriver_.reset();
    viewport_->setSlivers({});
    for (auto& list : lists_) list->attached(false);
    lists_.clear();
    folds_.clear();
    viewport_.reset();
}

double SliverScrollView::measure(QWidget* widget) const {
    const int w = rowWidth();
    return widget->hasHeightForWidth() ? widget->heightForWidth(w) : widget->sizeHint().height();
}

void SliverScrollView::addFillingBoxRow(QWidget* row) {
    addBoxRow(row);
    rows_.back()->box->setFillsRemaining(true);
}

void SliverScrollView::addBoxRow(QWidget* row) {
    row->setParent(content_);
    auto entry = std::make_unique<Row>();
    entry->widget = row;
    auto box = std::make_unique<BoxRowsSliver>(std::vector<double>{measure(row)});
    entry->box = box.get();
    entry->sliver = std::move(box);
    order_.push_back(entry->sliver.get());
    rows_.push_back(std::move(entry));
    rebuildSegments();
}

void SliverScrollView::addPinnedHeader(QWidget* header, double minExtent, double maxExtent) {
    header->setParent(content_);
    auto entry = std::make_unique<Row>();
    entry->widget = header;
    auto sliver = std::make_unique<PinnedHeaderSliver>(minExtent, maxExtent);
    entry->header = sliver.get();
    entry->sliver = std::move(sliver);
    order_.push_back(entry->sliver.get());
    rows_.push_back(std::move(entry));
    rebuildSegments();
}

Sliver& SliverScrollView::addSelfScrollingRow(QWidget* widget, SelfScrollingContent* content) {
    widget->setParent(content_);
    auto entry = std::make_unique<Row>();
    entry->widget = widget;
    entry->content = content;
    entry->sliver = std::make_unique<SelfScrollingSliver>(*content);
    Sliver& sliver = *entry->sliver;
    order_.push_back(&sliver);
    rows_.push_back(std::move(entry));
    rebuildSegments();
    return sliver;
}

PinnedHeaderSliver* SliverScrollView::pinnedHeaderOf(QWidget* header) const {
    for (const auto& row : rows_)
        if (row->widget == header) return row->header;
    return nullptr;
}

WidgetSliverList& SliverScrollView::addList(WidgetSliverList::Builder builder, int count) {
    lists_.push_back(std::unique_ptr<WidgetSliverList>(new WidgetSliverList(*this, std::move(builder), count)));
    WidgetSliverList& list = *lists_.back();
    order_.push_back(&list.render());
    rebuildSegments();
    list.attached(true);
    return list;
}

SliverScrollView::CollapsibleList SliverScrollView::addCollapsibleList(WidgetSliverList::Builder builder, int count,
                                                                      std::function<SliverCollapsibleTransition::Animation()> animation) {
    lists_.push_back(std::unique_ptr<WidgetSliverList>(new WidgetSliverList(*this, std::move(builder), count)));
    WidgetSliverList& list = *lists_.back();
    auto fold = std::make_unique<SliverCollapsibleTransition>(&list.render(), std::move(animation));
    SliverCollapsibleTransition& transition = *fold;
    folds_[&list] = std::move(fold);
    order_.push_back(&transition);
    rebuildSegments();
    list.attached(true);
    return {list, transition};
}

void SliverScrollView::rebuildSegments() { viewport_->setSlivers(order_); }

Sliver* SliverScrollView::segmentOf(const QWidget* widget) const {
    for (const auto& row : rows_)
        if (row->widget == widget) return row->sliver.get();
    return nullptr;
}

Sliver& SliverScrollView::segmentOf(const WidgetSliverList& list) const {
    if (auto fold = folds_.find(&list); fold != folds_.end()) return *fold->second;
    return *list.render_;
}

void SliverScrollView::removeSegment(Sliver& segment) {
    const auto at = std::find(order_.begin(), order_.end(), &segment);
    if (at == order_.end()) throw StateError(QStringLiteral("The segment is not in this view"));
    order_.erase(at);
    rebuildSegments();
    for (auto row = rows_.begin(); row != rows_.end(); ++row) {
        if ((*row)->sliver.get() != &segment) continue;
        if ((*row)->widget) {
            (*row)->widget->hide();
            (*row)->widget->deleteLater();
        }
        rows_.erase(row);
        return;
    }
    for (auto list = lists_.begin(); list != lists_.end(); ++list) {
        if (&segmentOf(**list) != &segment) continue;
        (*list)->attached(false);
        // The fold goes first: it holds the list's segment as its child.
        folds_.erase(list->get());
        lists_.erase(list);
        return;
    }
}

void SliverScrollView::setSegmentOrder(std::vector<Sliver*> order) {
    std::vector<Sliver*> sortedNew = order, sortedOld = order_;
    std::sort(sortedNew.begin(), sortedNew.end());
    std::sort(sortedOld.begin(), sortedOld.end());
    if (sortedNew != sortedOld) throw StateError(QStringLiteral("A new order of the view's segments must hold the same segments"));
    order_ = std::move(order);
    rebuildSegments();
}

void SliverScrollView::clearSegments() {
    // A reveal under way goes on: it moves the position, which the new segments keep.
    viewport_->setSlivers({});
    order_.clear();
    for (auto& list : lists_) list->attached(false);
    lists_.clear();
    folds_.clear();
    for (auto& row : rows_) {
        if (!row->widget) continue;
        row->widget->hide();
        row->widget->deleteLater();
    }
    rows_.clear();
}

void SliverScrollView::remeasureBoxRows() {
    for (auto& row : rows_)
        if (row->box && row->widget) row->box->setExtents({measure(row->widget)});
}

void SliverScrollView::layoutNow() { viewport_->layoutIfNeeded(); }

void SliverScrollView::scrollBy(double delta) {
    if (delta == 0) return;
    viewport_->jumpTo(std::clamp(viewport_->pixels() + delta, 0.0, viewport_->maxScrollExtent()));
}

void SliverScrollView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitContent();
}

void SliverScrollView::wheelEvent(QWheelEvent* event) {
    // Pixel deltas from touchpads as they come; a wheel notch (120) scrolls three 20 px lines.
    const double delta = !event->pixelDelta().isNull() ? -event->pixelDelta().y() : -event->angleDelta().y() / 2.0;
    scrollBy(delta);
    event->accept();
}

bool SliverScrollView::pixelsMayMove(QRegion& cuts) const {
    if (!plainBackground_ || placedSize_ != content_->size() || !content_->isVisible() || !content_->updatesEnabled()) return false;
    // Widgets of the view over the rows (a drop line) would move with them.
    for (QObject* object : children()) {
        const auto* child = qobject_cast<const QWidget*>(object);
        if (child && child != content_ && child != bar_ && child->isVisible()) return false;
    }
    // What is drawn around the view through an effect reaches the screen as painted only where
    // the effect says so; a scaled or faded picture moves no pixels.
    const std::optional<QRegion> cut = regionCutAround(content_);
    if (!cut) return false;
    cuts += *cut;
    return true;
}

int SliverScrollView::pixelShift(double pixels, QRegion& cuts) const {
    if (!placedPixels_) return 0;
    const double moved = *placedPixels_ - pixels;
    if (moved == 0 || std::floor(moved) != moved || std::abs(moved) >= content_->height()) return 0;
    if (!pixelsMayMove(cuts)) return 0;
    return static_cast<int>(moved);
}

QRect SliverScrollView::rectOf(const Row& row) const {
    const Sliver& s = *row.sliver;
    const SliverGeometry& g = s.geometry();
    if (row.header) return {0, static_cast<int>(s.paintOffset()), contentWidth(), static_cast<int>(row.header->currentExtent())};
    if (row.content) {
        // Over the visible part only; the content scrolls by what lies above it.
        const int top = static_cast<int>(std::floor(s.paintOffset()));
        const double fraction = s.paintOffset() - top;
        return {marginLeft_, top, rowWidth(), static_cast<int>(std::ceil(g.paintExtent + fraction))};
    }
    return {marginLeft_, static_cast<int>(s.paintOffset() - s.constraints().scrollOffset), rowWidth(), static_cast<int>(g.scrollExtent)};
}

QRect SliverScrollView::rectOf(const WidgetSliverList& list, const RenderZynSliverList::Child& child) const {
    return {marginLeft_, static_cast<int>(std::lround(list.origin() + child.layoutOffset)), rowWidth(), static_cast<int>(child.extent)};
}

std::vector<SliverScrollView::Placement> SliverScrollView::placements() const {
    std::vector<Placement> out;
    for (const auto& row : rows_)
        if (row->widget) out.push_back({row->widget, rectOf(*row), row->sliver->geometry().visible});
    for (const auto& list : lists_) {
        RenderZynSliverList& render = list->render();
        // The rows of a folded list are hidden, those of a running fold clipped: neither shows
        // as it stood.
        bool shown = true;
        if (auto fold = folds_.find(list.get()); fold != folds_.end()) {
            const SliverCollapsibleTransition& t = *fold->second;
            shown = t.geometry().visible && t.child() && !t.clipsWhilePainting();
        }
        for (const auto& child : render.children()) out.push_back({static_cast<QWidget*>(child.handle), rectOf(*list, child), shown});
        for (const auto& [index, child] : render.keptAlive())
            out.push_back({static_cast<QWidget*>(child.handle), rectOf(*list, child), shown && child.hasOffset});
    }
    return out;
}

std::unordered_set<const QWidget*> SliverScrollView::carryMovedRows() {
    std::unordered_set<const QWidget*> carried;
    QRegion cuts;
    if (!pixelsMayMove(cuts)) return carried;
    const std::vector<Placement> targets = placements();
    std::unordered_map<const QWidget*, const Placement*> targetOf;
    for (const Placement& target : targets) targetOf[target.widget] = &target;
    // A row shown before and after in view, of the same size and without a mask, moved up or
    // down (a row kept alive far away moves as it would). Qt would move the pixels of an opaque
    // or native row once more itself.
    const QRect view = content_->rect();
    const auto moves = [&view](const Placement& target) -> int {
        const QWidget* row = target.widget;
        if (!target.shown || !row->isVisible() || !row->mask().isEmpty() || row->testAttribute(Qt::WA_UpdatesDisabled) ||
            row->testAttribute(Qt::WA_OpaquePaintEvent) || row->autoFillBackground() || row->testAttribute(Qt::WA_NativeWindow))
            return 0;
        const QRect now = row->geometry();
        if (now.size() != target.rect.size() || now.x() != target.rect.x() || !(now.intersects(view) || target.rect.intersects(view))) return 0;
        return target.rect.y() - now.y();
    };
    // The distance the lowest moved row moves: the rows from there on moved together.
    int distance = 0, lowest = 0;
    for (const Placement& target : targets) {
        const int moved = moves(target);
        if (moved != 0 && (distance == 0 || target.widget->y() > lowest)) {
            distance = moved;
            lowest = target.widget->y();
        }
    }
    if (distance == 0 || std::abs(distance) >= content_->height()) return carried;
    int top = content_->height();
    for (const Placement& target : targets)
        if (moves(target) == distance) top = std::min(top, target.widget->y());
    // The band from where the first of them goes to the view's bottom. Moving down, the first
    // row's top strip is left out: the row above has grown over it already (the layout resizes
    // the rows), and Qt moves no pixels it has to paint again. That strip is painted instead.
    const QRect band = QRect(0, top + distance, content_->width(), content_->height()) & content_->rect();
    if (band.isEmpty()) return carried;
    // What else the band holds: a widget that stays as it is would move with the pixels; where one
    // that changes stood, its pixels moved along are painted again.
    QRegion stale;
    for (QObject* object : content_->children()) {
        auto* child = qobject_cast<QWidget*>(object);
        if (!child || child->isWindow() || !child->isVisible()) continue;
        const auto found = targetOf.find(child);
        if (found != targetOf.end() && moves(*found->second) == distance) {
            carried.insert(child);
            continue;
        }
        const QRect now = child->geometry();
        if (!now.intersects(band)) continue;
        const bool changes = found != targetOf.end() && (!found->second->shown || found->second->rect != now);
        if (!changes) {
            carried.clear();
            return carried;
        }
        stale += (now & band).translated(0, distance);
    }
    // All of the band is painted instead when some of it waits to be painted.
    movePaintedPixels(content_, distance, cuts, band);
    if (!stale.isEmpty()) content_->update(stale & content_->rect());
    return carried;
}

void SliverScrollView::moveCarried(QWidget* row, const QRect& rect) {
    // Qt asks the row's host to paint where a moved row stood and the row where it goes, unless
    // updates are off for both: the pixels are where they go already.
    content_->setAttribute(Qt::WA_UpdatesDisabled, true);
    row->setAttribute(Qt::WA_UpdatesDisabled, true);
    row->setGeometry(rect);
    row->setAttribute(Qt::WA_UpdatesDisabled, false);
    content_->setAttribute(Qt::WA_UpdatesDisabled, false);
}

void SliverScrollView::place() {
    const double pixels = viewport_->pixels();
    const bool scrolled = placedPixels_ && *placedPixels_ != pixels;
    QRegion cuts;
    const int shift = pixelShift(pixels, cuts);
    placedPixels_ = pixels;
    placedSize_ = content_->size();
    // The rows follow the move, so those already where the layout has them are not painted again.
    if (shift != 0) movePaintedPixels(content_, shift, cuts);
    // Rows moved up or down within the view (a row above grows or shrinks) move their pixels.
    const std::unordered_set<const QWidget*> carried = shift == 0 ? carryMovedRows() : std::unordered_set<const QWidget*>();
    const auto setGeometry = [&](QWidget* widget, const QRect& rect) {
        if (carried.count(widget)) moveCarried(widget, rect);
        else widget->setGeometry(rect);
    };
    const int w = rowWidth();
    for (const auto& row : rows_) {
        if (!row->widget) continue;
        const Sliver& s = *row->sliver;
        setGeometry(row->widget, rectOf(*row));
        row->widget->setVisible(s.geometry().visible);
        if (row->header) {
            row->widget->raise();
        } else if (row->content) {
            const double fraction = s.paintOffset() - std::floor(s.paintOffset());
            row->content->setContentScroll(s.constraints().scrollOffset - fraction);
        }
    }
    for (const auto& list : lists_) {
        RenderZynSliverList& render = list->render();
        // A folding list shows only within its segment's painted part, nothing while folded.
        std::optional<std::pair<double, double>> clip;
        if (auto fold = folds_.find(list.get()); fold != folds_.end()) {
            const SliverCollapsibleTransition& t = *fold->second;
            if (!t.geometry().visible || !t.child()) {
                for (const auto& child : render.children()) static_cast<QWidget*>(child.handle)->hide();
                for (const auto& [index, child] : render.keptAlive()) static_cast<QWidget*>(child.handle)->hide();
                continue;
            }
            if (t.clipsWhilePainting()) clip = std::make_pair(t.paintOffset(), t.paintOffset() + t.geometry().paintExtent);
        }
        const auto placeRow = [&](const RenderZynSliverList::Child& child) {
            auto* rowWidget = static_cast<QWidget*>(child.handle);
            const QRect r = rectOf(*list, child);
            setGeometry(rowWidget, r);
            if (clip) {
                const int top = std::max(r.top(), static_cast<int>(std::floor(clip->first)));
                const int bottom = std::min(r.top() + r.height(), static_cast<int>(std::ceil(clip->second)));
                if (bottom <= top) {
                    rowWidget->hide();
                    return;
                }
                if (top > r.top() || bottom < r.top() + r.height()) rowWidget->setMask(QRegion(0, top - r.top(), w, bottom - top));
                else rowWidget->clearMask();
            } else if (!rowWidget->mask().isEmpty()) {
                rowWidget->clearMask();
            }
            rowWidget->show();
        };
        for (const auto& child : render.children()) placeRow(child);
        // Kept-alive rows stand where the list has them, outside the view: shown (a hidden
        // widget would give up the keyboard) yet not seen.
        for (const auto& [index, child] : render.keptAlive()) {
            if (child.hasOffset) placeRow(child);
            else static_cast<QWidget*>(child.handle)->hide();
        }
    }
    for (const auto& row : rows_)
        if (row->header && row->widget) row->widget->raise();
    for (const auto& list : lists_)
        if (list->parks()) list->keepSpares(scrolled, content_->height());
    // Over a plain background Qt repaints what the placement moved, showed or hid; otherwise
    // the whole view, which may paint what lies behind the rows.
    if (!plainBackground_) update();
    followPointerSoon();
}

void SliverScrollView::followPointerSoon() {
    // Rows moved under a resting pointer hear no enter or leave from the window system: once the
    // layout has settled, the one now under the pointer is entered and the one that moved away left.
    if (followPending_ || !underMouse()) return;
    followPending_ = true;
    QMetaObject::invokeMethod(this, [this] {
        followPending_ = false;
        followPointer();
    }, Qt::QueuedConnection);
}

void SliverScrollView::followPointer() {
    if (!isVisible() || !underMouse() || QGuiApplication::mouseButtons() != Qt::NoButton || kit::lastPointerWasFinger()) return;
    const std::optional<QPoint> heard = kit::lastHeardPointerPosition();
    const QPoint global = heard ? *heard : QCursor::pos();
    // Within this window: a window over it would have taken the pointer from the view. (Which
    // window is at a point is a round trip to the window system.)
    QWidget* top = window();
    const QPoint inTop = top->mapFromGlobal(global);
    QWidget* now = top->rect().contains(inTop) ? top->childAt(inTop) : nullptr;
    if (now && now != content_ && !content_->isAncestorOf(now)) now = nullptr;
    // The innermost widget of the rows that heard the pointer enter last.
    QWidget* was = content_->testAttribute(Qt::WA_UnderMouse) ? content_ : nullptr;
    while (was) {
        QWidget* inner = nullptr;
        for (QObject* child : was->children()) {
            auto* widget = qobject_cast<QWidget*>(child);
            if (widget && !widget->isWindow() && widget->testAttribute(Qt::WA_UnderMouse)) inner = widget;
        }
        if (!inner) break;
        was = inner;
    }
    if (!was || was == now || (!now && was == content_)) return;
    // Left up to the widget holding both (the content when the pointer is off the rows), entered
    // from there down.
    QWidget* common = content_;
    for (QWidget* at = now; at && at != content_; at = at->parentWidget())
        if (at == was || at->isAncestorOf(was)) {
            common = at;
            break;
        }
    for (QWidget* at = was; at && at != common; at = at->parentWidget()) {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(at, &leave);
    }
    QList<QWidget*> entered;
    for (QWidget* at = now; at && at != common; at = at->parentWidget()) entered.prepend(at);
    for (QWidget* at : entered) {
        QEnterEvent enter(at->mapFromGlobal(QPointF(global)), at->window()->mapFromGlobal(QPointF(global)), QPointF(global));
        QCoreApplication::sendEvent(at, &enter);
    }
}

bool SliverScrollView::eventFilter(QObject* watched, QEvent* event) {
    // What the bar's width follows.
    if (watched == bar_) {
        switch (event->type()) {
        case QEvent::StyleChange:
        case QEvent::FontChange:
        case QEvent::Polish:
        case QEvent::ScreenChangeInternal:
            barWidth_ = -1;
            break;
        default:
            break;
        }
    }
    // A row may have asked for a new layout (its size hint changed; Qt also posts this when rows
    // are shown or hidden): the built rows are measured again, and a layout follows only when a
    // height changed.
    if (watched == content_ && event->type() == QEvent::LayoutRequest) {
        bool changed = false;
        for (auto& list : lists_) {
            for (auto& [row, known] : list->measured_) {
                const int height = std::max(0, row->hasHeightForWidth() ? row->heightForWidth(known.first)
                                                                       : row->sizeHint().height());
                if (height == known.second) continue;
                known.second = height;
                changed = true;
            }
        }
        if (changed) viewport_->markNeedsLayout();
    }
    return QWidget::eventFilter(watched, event);
}

double SliverScrollView::pinnedObstruction() const {
    double bottom = 0;
    for (const auto& row : rows_) {
        if (!row->header || !row->widget || row->widget->isHidden()) continue;
        const QRect g = row->widget->geometry();
        if (g.top() <= bottom + 0.5) bottom = std::max(bottom, static_cast<double>(g.bottom() + 1));
    }
    return bottom;
}

void SliverScrollView::reveal(QWidget* descendant, const QRectF& rect, std::int64_t durationMs) {
    if (!descendant || !isAncestorOf(descendant)) return;
    for (const auto& row : rows_) {
        if (row->header && row->widget && (row->widget == descendant || row->widget->isAncestorOf(descendant))) {
            return;  // pinned: always in view
        }
    }
    const QPointF topLeft = QPointF(descendant->mapTo(this, rect.topLeft().toPoint())) +
                            (rect.topLeft() - QPointF(rect.topLeft().toPoint()));
    const double top = topLeft.y(), bottom = top + rect.height();
    const double start = pinnedObstruction(), end = height();
    double delta = 0;
    if (top < start) delta = top - start;                                          // before: its top to the start
    else if (bottom > end) delta = std::min(bottom - end, top - start);            // after: its bottom to the end
    if (delta == 0) return;
    animateTo(viewport_->pixels() + delta, durationMs, curves::easeInOut());
}

void SliverScrollView::animateTo(double offset, std::int64_t durationMs, Curve curve) {
    const double target = std::clamp(offset, 0.0, std::max(0.0, viewport_->maxScrollExtent()));
    if (durationMs <= 0) {
        if (revealDriver_) revealDriver_->stop();
        viewport_->jumpTo(target);
        return;
    }
    if (!revealDriver_) {
        revealDriver_ = AnimationDriver::unbounded(this);
        revealDriver_->addListener([this] { viewport_->jumpTo(revealDriver_->value()); });
    }
    revealDriver_->stop();
    revealDriver_->setValue(viewport_->pixels());
    revealDriver_->animateTo(target, durationMs, std::move(curve));
}

void animateToItem(ListController& controller, SliverScrollView& view, int index, double alignment,
                   std::function<std::int64_t(double)> durationMicros, std::function<Curve(double)> curve) {
    ExtentManager* manager = controller.attachedManager();
    if (!manager) throw StateError(QStringLiteral("The list controller is not bound to a list"));
    auto animation = std::make_shared<AnimateToItem>(*manager, view.viewport(), index, alignment);
    const std::int64_t duration = std::max<std::int64_t>(1, durationMicros(animation->estimatedDistance()));
    const Curve easing = curve(animation->estimatedDistance());
    WindowContext& context = WindowContext::of(&view);
    QPointer<WindowContext> guard(&context);
    const std::int64_t start = context.nowMicros();
    auto step = std::make_shared<std::function<void(std::int64_t)>>();
    // The step holds itself only through the scheduler's queue; it is released once done.
    *step = [animation, guard, start, duration, easing, weakStep = std::weak_ptr(step)](std::int64_t now) {
        const double linear = std::clamp(static_cast<double>(now - start) / static_cast<double>(duration), 0.0, 1.0);
        const double t = linear >= 1 ? 1.0 : easing.transform(linear);
        if (!animation->tick(t) || linear >= 1 || !guard) return;
        if (auto next = weakStep.lock()) guard->scheduler().addFrameCallback([next](std::int64_t at) { (*next)(at); });
    };
    context.scheduler().addFrameCallback([step](std::int64_t at) { (*step)(at); });
}

}  // namespace kit::sliver

#include "moc_sliver_view.cpp"
