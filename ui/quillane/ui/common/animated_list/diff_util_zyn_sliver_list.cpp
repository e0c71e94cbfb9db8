#include "ui/quillane/ui/common/animated_list/diff_util_zyn_sliver_list.h"

#include "kit/widgets/frame_scheduler.h"
#include "kit/widgets/sliver/widget/sliver_view.h"
#include "kit/widgets/transform_effect.h"
#include "kit/widgets/window_context.h"
#include "ui/quillane/ui/common/animations/fade_collapse.h"
#include "ui/quillane/ui/common/animations/timed_animation.h"

#include <QResizeEvent>

#include <cmath>

namespace quillane {
namespace {

// A row's animation on its window's clock and timers; a run takes the duration scaled by the
// distance, so a row turned back part way returns in part of the time.
class TimedRowAnimation final : public RowAnimation {
public:
    TimedRowAnimation(double value, std::int64_t durationMs, kit::Clock& clock, kit::TimerFactory& timers)
        : animation_(value, durationMs, clock, timers) {}
    double value() const override { return animation_.value(); }
    void runTo(double target, std::function<void()> done) override { animation_.animateTo(target, -1, {}, std::move(done)); }

private:
    TimedAnimation animation_;
};

}  // namespace

// The content of one item, faded and shrunk by its row's animation (1: at rest).
class DiffUtilZynSliverList::Row final : public QWidget {
public:
    explicit Row(QWidget* content) : content_(content) {
        content_->setParent(this);
        content_->show();
    }
    QWidget* content() const { return content_; }
    const QString& item() const { return item_; }
    void setItem(const QString& item) { item_ = item; }
    void setAnimation(const RowAnimation* animation) {
        animation_ = animation;
        apply();
    }
    void apply() {
        const double progress = animation_ ? 1 - animation_->value() : 0;
        kit::setFadeOpacity(content_, FadeCollapse::opacity(progress));
        if (progress != progress_) {
            progress_ = progress;
            updateGeometry();
        }
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return static_cast<int>(std::round(fullHeight(width) * FadeCollapse::sizeFactor(progress_))); }
    QSize sizeHint() const override { return {content_->sizeHint().width(), heightForWidth(width())}; }

protected:
    // Aligned to the top and clipped at the row's bottom while it shrinks.
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        content_->setGeometry(0, 0, width(), fullHeight(width()));
    }

private:
    int fullHeight(int width) const { return content_->hasHeightForWidth() ? content_->heightForWidth(width) : content_->sizeHint().height(); }

    QWidget* content_;
    QString item_;
    const RowAnimation* animation_ = nullptr;
    double progress_ = 0;
};

DiffUtilZynSliverList::DiffUtilZynSliverList(kit::sliver::SliverScrollView& view, std::vector<QString> items, ItemBuilder build, Rebind rebind)
    : view_(&view), build_(std::move(build)), rebind_(std::move(rebind)) {
    kit::WindowContext& context = kit::WindowContext::of(&view);
    kit::Clock* clock = &context.clock();
    kit::TimerFactory* timers = &context.timers();
    const int count = static_cast<int>(items.size());
    const std::weak_ptr<bool> alive = alive_;
    state_ = std::make_unique<DiffUtilListState>(
        std::move(items),
        [clock, timers](double value, std::int64_t durationMs) { return std::make_shared<TimedRowAnimation>(value, durationMs, *clock, *timers); },
        [this, alive] {
            if (!alive.expired()) refresh();
        });
    list_ = &view.addList(
        [this, alive](int itemIndex) -> QWidget* {
            if (alive.expired()) return new QWidget;
            return makeRow(itemIndex);
        },
        count);
    list_->setRebind([this, alive](QWidget* row, int itemIndex) {
        if (!alive.expired()) bind(static_cast<Row*>(row), itemIndex);
    });
}

DiffUtilZynSliverList::~DiffUtilZynSliverList() { *alive_ = false; }

QString DiffUtilZynSliverList::itemShownAt(const AnimatedListState::Row& shown) const {
    if (shown.outgoing) return shown.removedItem.value_or(QString());
    if (shown.index >= 0 && shown.index < static_cast<int>(state_->items().size())) return state_->items()[static_cast<std::size_t>(shown.index)];
    return {};
}

DiffUtilZynSliverList::Row* DiffUtilZynSliverList::makeRow(int itemIndex) {
    const auto shown = state_->list().rowAt(itemIndex);
    const QString item = itemShownAt(shown);
    auto* row = new Row(build_(item));
    row->setItem(item);
    row->setAnimation(shown.animation);
    return row;
}

void DiffUtilZynSliverList::bind(Row* row, int itemIndex) {
    const auto shown = state_->list().rowAt(itemIndex);
    const QString item = itemShownAt(shown);
    if (item != row->item()) {
        rebind_(row->content(), item);
        row->setItem(item);
        row->updateGeometry();
    }
    row->setAnimation(shown.animation);
}

void DiffUtilZynSliverList::setItems(std::vector<QString> items) { state_->setItems(std::move(items)); }

// The rows shift with each change: the built ones show what now stands at their index.
void DiffUtilZynSliverList::refresh() {
    if (!view_) return;
    list_->setCount(state_->list().itemsCount());
    for (const auto& child : list_->render().children()) {
        if (child.handle) bind(static_cast<Row*>(child.handle), child.index);
    }
    list_->render().markItemsChanged();
    if (state_->list().animating() && !ticking_) {
        ticking_ = true;
        tick();
    }
}

void DiffUtilZynSliverList::tick() {
    if (!view_) return;
    for (const auto& child : list_->render().children()) {
        if (child.handle) static_cast<Row*>(child.handle)->apply();
    }
    if (!state_->list().animating()) {
        ticking_ = false;
        return;
    }
    const std::weak_ptr<bool> alive = alive_;
    kit::WindowContext::of(view_).scheduler().addFrameCallback([this, alive](std::int64_t) {
        if (!alive.expired()) tick();
    });
}

}  // namespace quillane
