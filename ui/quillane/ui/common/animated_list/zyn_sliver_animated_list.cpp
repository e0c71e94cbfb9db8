#include "ui/quillane/ui/common/animated_list/zyn_sliver_animated_list.h"

#include "kit/widgets/frame_scheduler.h"
#include "kit/widgets/sliver/widget/sliver_view.h"
#include "kit/widgets/transform_effect.h"
#include "kit/widgets/window_context.h"
#include "ui/quillane/ui/common/animations/fade_collapse.h"
#include "kit/async/clock.h"
#include "kit/widgets/curves.h"

#include <QCoreApplication>
#include <QEvent>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>
#include <utility>

namespace quillane {

// The ends of the rows' animations, on one timer for the whole list: a change of thousands of
// rows starts thousands of animations, and a timer each made the event loop's timer list the
// work (each timer put in and taken out in order). The ends that are due together run together,
// as one change of the list: one rebuild of the shown rows rather than one per row ended.
class EndedRows : public std::enable_shared_from_this<EndedRows> {
public:
    EndedRows(kit::Clock& clock, kit::TimerFactory& timers, std::function<void(const std::function<void()>&)> together)
        : clock_(clock), timers_(timers), together_(std::move(together)) {}
    ~EndedRows() {
        if (timer_) timer_->cancel();
    }
    kit::Clock& clock() const { return clock_; }
    // `done` at `dueMicros`, unless `run` has gone by then.
    void at(std::int64_t dueMicros, const std::shared_ptr<bool>& run, std::function<void()> done) {
        due_.emplace(dueMicros, Entry{run, std::move(done)});
        arm();
    }

private:
    struct Entry {
        std::weak_ptr<bool> run;
        std::function<void()> done;
    };
    void arm() {
        if (due_.empty()) return;
        const std::int64_t next = due_.begin()->first;
        if (timer_ && armedFor_ <= next) return;
        if (timer_) timer_->cancel();
        armedFor_ = next;
        timer_ = timers_.startTimer(kit::Micros(std::max<std::int64_t>(0, next - clock_.nowMicros())), [this] { fire(); });
    }
    void fire() {
        // An end may take the list, and so this, with it.
        const std::shared_ptr<EndedRows> self = shared_from_this();
        timer_.reset();
        const std::int64_t now = clock_.nowMicros();
        std::vector<Entry> ended;
        while (!due_.empty() && due_.begin()->first <= now) {
            ended.push_back(std::move(due_.begin()->second));
            due_.erase(due_.begin());
        }
        arm();
        together_([&] {
            // An end may have dropped the run of another meanwhile.
            for (const Entry& entry : ended)
                if (!entry.run.expired()) entry.done();
        });
    }

    kit::Clock& clock_;
    kit::TimerFactory& timers_;
    std::function<void(const std::function<void()>&)> together_;
    std::multimap<std::int64_t, Entry> due_;
    std::shared_ptr<kit::Timer> timer_;
    std::int64_t armedFor_ = 0;
};

namespace {

// A row's animation on its window's clock, its end on the list's timer; a run takes the duration
// scaled by the distance, so a row turned back part way returns in part of the time. A run that
// ends at once reports at once.
class TimedRowAnimation final : public RowAnimation {
public:
    TimedRowAnimation(double value, std::int64_t durationMs, std::shared_ptr<EndedRows> ends)
        : ends_(std::move(ends)), durationMs_(durationMs), from_(value), to_(value) {}
    double value() const override {
        if (!run_ || lengthMicros_ <= 0) return to_;
        const double t = std::clamp(double(ends_->clock().nowMicros() - startMicros_) / double(lengthMicros_), 0.0, 1.0);
        return from_ + (to_ - from_) * curve_.transform(t);
    }
    void runTo(double target, std::function<void()> done) override {
        const double start = value();
        run_.reset();
        const std::int64_t durationMs = std::llround(double(durationMs_) * std::abs(target - start));
        from_ = start;
        to_ = target;
        startMicros_ = ends_->clock().nowMicros();
        lengthMicros_ = durationMs * 1000;
        if (durationMs <= 0 || start == target) {
            from_ = target;
            if (done) done();
            return;
        }
        run_ = std::make_shared<bool>(true);
        ends_->at(startMicros_ + lengthMicros_, run_, [this, done = std::move(done)] {
            from_ = to_;
            run_.reset();
            if (done) done();
        });
    }

private:
    std::shared_ptr<EndedRows> ends_;
    std::int64_t durationMs_;
    double from_, to_;
    std::int64_t startMicros_ = 0, lengthMicros_ = 0;
    kit::Curve curve_;
    // The run under way; its end is dropped when it goes (a new run, the animation gone).
    std::shared_ptr<bool> run_;
};

}  // namespace

// The content of one row, faded and shrunk by its animation (1: at rest). `removal` names the
// removal whose content it shows, 0 for a row of the caller's items.
class ZynSliverAnimatedList::Row final : public QWidget {
public:
    Row(QWidget* content, std::shared_ptr<const Opacity> opacity) : opacity_(std::move(opacity)) { setContent(content); }
    QWidget* content() const { return content_; }
    std::uint64_t removal() const { return removal_; }
    // The row's animation is set after (setAnimation): the one it had may have gone.
    void setContent(QWidget* content, std::uint64_t removal = 0) {
        if (content_ != content) {
            delete content_;
            content_ = content;
            content_->setParent(this);
            content_->setGeometry(0, 0, width(), fullHeight(width()));
            content_->show();
            remeasure_ = true;
        }
        removal_ = removal;
    }
    // `sizes`: the row's height follows the animation (else only its opacity does).
    void setAnimation(const RowAnimation* animation, bool sizes = true) {
        animation_ = animation;
        if (sizes != sizes_) {
            sizes_ = sizes;
            remeasure_ = true;
        }
        apply();
    }
    void apply() {
        const double progress = animation_ ? 1 - animation_->value() : 0;
        const double callers = *opacity_ ? std::clamp((*opacity_)(content_), 0.0, 1.0) : 1.0;
        kit::setFadeOpacity(content_, FadeCollapse::opacity(progress) * callers);
        if (std::exchange(remeasure_, false) || progress != progress_) {
            progress_ = progress;
            askForLayout();
        }
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        return static_cast<int>(std::round(fullHeight(width) * FadeCollapse::sizeFactor(progress_, sizes_)));
    }
    QSize sizeHint() const override { return {content_->sizeHint().width(), heightForWidth(width())}; }

protected:
    // The content asked for another size (its height changed): the list measures the row again,
    // and the content takes its new height at once.
    bool event(QEvent* event) override {
        if (event->type() == QEvent::LayoutRequest && content_) {
            content_->setGeometry(0, 0, width(), fullHeight(width()));
            askForLayout();
        }
        return QWidget::event(event);
    }
    // Aligned to the top and clipped at the row's bottom while it shrinks.
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        content_->setGeometry(0, 0, width(), fullHeight(width()));
    }

private:
    // The list measures the row again. Qt tells the parent of a new size only for a shown row in
    // a shown parent; a row the list hid at no height (growing in from there) or the rows of a
    // list hidden meanwhile (a page showing a placeholder in its place) would keep the height
    // last measured, and a row that grew back would stay hidden.
    void askForLayout() {
        updateGeometry();
        if (QWidget* parent = parentWidget(); parent && (isHidden() || !parent->isVisible()))
            QCoreApplication::postEvent(parent, new QEvent(QEvent::LayoutRequest));
    }
    int fullHeight(int width) const { return content_->hasHeightForWidth() ? content_->heightForWidth(width) : content_->sizeHint().height(); }

    std::shared_ptr<const Opacity> opacity_;
    QWidget* content_ = nullptr;
    std::uint64_t removal_ = 0;
    const RowAnimation* animation_ = nullptr;
    bool sizes_ = true;
    double progress_ = 0;
    bool remeasure_ = false;
};

ZynSliverAnimatedList::ZynSliverAnimatedList(kit::sliver::SliverScrollView& view, int initialItemCount, ItemBuilder build, Rebind rebind,
                                             FindChildIndex findChildIndex, AddList addList)
    : view_(&view), build_(std::move(build)), rebind_(std::move(rebind)), findChildIndex_(std::move(findChildIndex)) {
    kit::WindowContext& context = kit::WindowContext::of(&view);
    kit::Clock* clock = &context.clock();
    kit::TimerFactory* timers = &context.timers();
    const std::weak_ptr<bool> alive = alive_;
    ended_ = std::make_shared<EndedRows>(*clock, *timers, [this, alive](const std::function<void()>& ends) {
        if (!alive.expired()) state_->batch(ends);
    });
    state_ = std::make_unique<AnimatedListState>(
        initialItemCount,
        [ended = ended_](double value, std::int64_t durationMs) { return std::make_shared<TimedRowAnimation>(value, durationMs, ended); },
        [this, alive] {
            if (!alive.expired()) refresh();
        });
    // A going row's builder goes with it; a row turned back while coming in shrinks as it goes,
    // like any going row.
    state_->setAnimationEnded([this](const RowAnimation* animation) {
        removals_.erase(animation);
        fadeOnly_.erase(animation);
        if (animationEnded_) animationEnded_();
    });
    state_->setItemsMoved([this](const AnimatedListState::ItemIndexMap& map) {
        if (!moves_) {
            moves_.emplace();
            forEachBuiltRow([this](Row* row, int itemIndex) { (*moves_)[row] = itemIndex; });
        }
        for (auto& [row, index] : *moves_)
            if (index) index = map(*index);
    });
    std::function<QWidget*(int)> builder = [this, alive](int itemIndex) -> QWidget* {
        if (alive.expired()) return new QWidget;
        return makeRow(itemIndex);
    };
    list_ = addList ? &addList(std::move(builder), initialItemCount) : &view.addList(std::move(builder), initialItemCount);
    list_->setRebind([this, alive](QWidget* row, int itemIndex) {
        if (!alive.expired()) bind(static_cast<Row*>(row), itemIndex);
    });
}

ZynSliverAnimatedList::~ZynSliverAnimatedList() { *alive_ = false; }

void ZynSliverAnimatedList::insertItem(int index, std::int64_t durationMs) {
    if (insertionsThisFrame_++ == 0 && view_) {
        const std::weak_ptr<bool> alive = alive_;
        kit::WindowContext::of(view_).scheduler().addEndOfFrameCallback([this, alive] {
            if (!alive.expired()) insertionsThisFrame_ = 0;
        });
    }
    const bool grows = insertionsThisFrame_ <= kGrowingInsertionsPerFrame;
    state_->batch([&] {
        state_->insertItem(index, durationMs);
        const RowAnimation* animation = state_->rowAt(state_->indexToItemIndex(index)).animation;
        if (!grows && animation) fadeOnly_.insert(animation);
    });
}

void ZynSliverAnimatedList::insertItemsAtRest(int index, int count) { state_->insertItemsAtRest(index, count); }

void ZynSliverAnimatedList::setOpacity(Opacity opacity) {
    *opacity_ = std::move(opacity);
    opacityChanged();
}

void ZynSliverAnimatedList::setParking(std::function<void(QWidget* content)> parked) {
    if (!parked) {
        list_->setParking({});
        return;
    }
    // The list's segment may outlive this (its view removes it later).
    list_->setParking([parked = std::move(parked), alive = std::weak_ptr<bool>(alive_)](QWidget* widget) {
        if (alive.expired()) return;
        if (QWidget* content = static_cast<Row*>(widget)->content()) parked(content);
    });
}

void ZynSliverAnimatedList::opacityChanged() {
    forEachBuiltRow([](Row* row, int) { row->apply(); });
}

bool ZynSliverAnimatedList::fadesInOnly(int itemIndex) const {
    const RowAnimation* animation = state_->rowAt(itemIndex).animation;
    return animation && fadeOnly_.count(animation) != 0;
}

void ZynSliverAnimatedList::removeItem(int index, RemovedItemBuilder removed, std::int64_t durationMs) {
    // The builder is known before the rows are rebuilt: the rebuild comes at the end of a batch.
    std::uint64_t serial = nextSerial_++;
    state_->batch([&] {
        const RowAnimation* animation = state_->removeItem(index, std::nullopt, durationMs);
        // An animation that ended at once (no duration) has gone already: nothing builds its row.
        if (state_->isOutgoing(animation)) removals_[animation] = Removal{serial, std::move(removed)};
    });
}

void ZynSliverAnimatedList::removeBuiltItem(int index, std::int64_t durationMs) {
    std::uint64_t serial = nextSerial_++;
    state_->batch([&] {
        // The row of the item now: removals move no row, so it stands at the same item index.
        auto* row = static_cast<Row*>(list_->rowFor(state_->indexToItemIndex(index)));
        const RowAnimation* animation = state_->removeItem(index, std::nullopt, durationMs);
        if (!state_->isOutgoing(animation)) return;
        removals_[animation] = Removal{serial, {}};
        if (row && row->removal() == 0) row->setContent(row->content(), serial);
    });
}

void ZynSliverAnimatedList::moveItem(int from, int to) { state_->moveItem(from, to); }

void ZynSliverAnimatedList::batch(const std::function<void()>& changes) { state_->batch(changes); }

std::optional<int> ZynSliverAnimatedList::findChildIndex(const QString& key) const {
    if (!findChildIndex_) return std::nullopt;
    const std::optional<int> index = findChildIndex_(key);
    if (!index) return std::nullopt;
    return state_->indexToItemIndex(*index);
}

QWidget* ZynSliverAnimatedList::contentAt(int itemIndex) const {
    auto* row = static_cast<Row*>(list_->rowFor(itemIndex));
    return row ? row->content() : nullptr;
}

QWidget* ZynSliverAnimatedList::buildRemoved(const RowAnimation* animation, std::uint64_t& serial) {
    const auto found = removals_.find(animation);
    if (found == removals_.end() || !found->second.build) {
        // An empty row, counted as a removal's: it gets the caller's content once it shows an item.
        serial = found == removals_.end() ? kNoRemoval : found->second.serial;
        return new QWidget;
    }
    serial = found->second.serial;
    return found->second.build();
}

ZynSliverAnimatedList::Row* ZynSliverAnimatedList::makeRow(int itemIndex) {
    const auto shown = state_->rowAt(itemIndex);
    Row* row = nullptr;
    if (shown.outgoing) {
        std::uint64_t serial = 0;
        row = new Row(buildRemoved(shown.animation, serial), opacity_);
        row->setContent(row->content(), serial);
    } else {
        row = new Row(build_(shown.index), opacity_);
    }
    row->setAnimation(shown.animation, !fadeOnly_.count(shown.animation));
    return row;
}

void ZynSliverAnimatedList::bind(Row* row, int itemIndex) {
    const auto shown = state_->rowAt(itemIndex);
    if (shown.outgoing) {
        const auto found = removals_.find(shown.animation);
        if (found == removals_.end() || found->second.serial != row->removal()) {
            std::uint64_t serial = 0;
            QWidget* content = buildRemoved(shown.animation, serial);
            row->setContent(content, serial);
        }
    } else if (row->removal() != 0) {
        row->setContent(build_(shown.index));
    } else {
        switch (rebind_(row->content(), shown.index)) {
        case Rebound::same:
            break;
        case Rebound::changed:
            row->updateGeometry();
            break;
        case Rebound::rebuild:
            row->setContent(build_(shown.index));
            break;
        }
    }
    row->setAnimation(shown.animation, !fadeOnly_.count(shown.animation));
}

void ZynSliverAnimatedList::forEachBuiltRow(const std::function<void(Row*, int)>& visit) const {
    for (const auto& child : list_->render().children())
        if (child.handle) visit(static_cast<Row*>(child.handle), child.index);
    for (const auto& [itemIndex, child] : list_->render().keptAlive())
        if (child.handle) visit(static_cast<Row*>(child.handle), itemIndex);
}

// The rows shift with each change: the built ones show what now stands at their index.
void ZynSliverAnimatedList::refresh() {
    if (!view_) return;
    list_->setCount(state_->itemsCount());
    if (auto moves = std::exchange(moves_, std::nullopt)) {
        list_->itemsMoved([&moves](QWidget* row) -> std::optional<int> {
            const auto found = moves->find(row);
            return found == moves->end() ? std::nullopt : found->second;
        });
    }
    // Rows past a shorter list stay built until the next layout drops them: nothing to show.
    forEachBuiltRow([this](Row* row, int itemIndex) {
        if (itemIndex < state_->itemsCount()) bind(row, itemIndex);
    });
    list_->render().markItemsChanged();
    if (state_->animating() && !ticking_) {
        ticking_ = true;
        tick();
    }
}

void ZynSliverAnimatedList::tick() {
    if (!view_) return;
    forEachBuiltRow([](Row* row, int) { row->apply(); });
    if (!state_->animating()) {
        ticking_ = false;
        return;
    }
    const std::weak_ptr<bool> alive = alive_;
    kit::WindowContext::of(view_).scheduler().addFrameCallback([this, alive](std::int64_t) {
        if (!alive.expired()) tick();
    });
}

}  // namespace quillane
