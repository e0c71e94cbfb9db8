#include "ui/quillane/ui/common/animated_list/animated_list_state.h"

#include "kit/delta/list_diff.h"

#include <algorithm>
#include <utility>

namespace quillane {

AnimatedListState::AnimatedListState(int initialItemCount, Animations animations, std::function<void()> rebuild)
    : itemsCount_(initialItemCount), animations_(std::move(animations)), rebuild_(std::move(rebuild)) {}

AnimatedListState::~AnimatedListState() { *alive_ = false; }

int AnimatedListState::indexToItemIndex(int index) const {
    int itemIndex = index;
    for (const auto& item : outgoing_) {
        if (item.itemIndex > itemIndex) break;
        ++itemIndex;
    }
    return itemIndex;
}

int AnimatedListState::itemIndexToIndex(int itemIndex) const {
    int index = itemIndex;
    for (const auto& item : outgoing_) {
        if (item.itemIndex >= itemIndex) break;
        --index;
    }
    return index;
}

AnimatedListState::Row AnimatedListState::rowAt(int itemIndex) const {
    for (const auto& item : outgoing_) {
        if (item.itemIndex == itemIndex) return Row{true, -1, item.removedItem, item.animation.get()};
    }
    Row row{false, itemIndexToIndex(itemIndex), std::nullopt, nullptr};
    for (const auto& item : incoming_) {
        if (item.itemIndex == itemIndex) row.animation = item.animation.get();
    }
    return row;
}

void AnimatedListState::addSorted(Actives& list, Active item) {
    const auto at = std::upper_bound(list.begin(), list.end(), item.itemIndex, [](int k, const Active& a) { return k < a.itemIndex; });
    list.insert(at, std::move(item));
}

AnimatedListState::Actives::iterator AnimatedListState::find(Actives& list, const RowAnimation* animation) {
    return std::find_if(list.begin(), list.end(), [&](const Active& a) { return a.animation.get() == animation; });
}

void AnimatedListState::insertItem(int index, std::int64_t durationMs) {
    const int k = indexToItemIndex(index);
    for (auto* list : {&incoming_, &outgoing_}) {
        for (auto& item : *list) {
            if (item.itemIndex >= k) ++item.itemIndex;
        }
    }
    std::shared_ptr<RowAnimation> animation = animations_(0, durationMs);
    RowAnimation* raw = animation.get();
    addSorted(incoming_, Active{animation, k, std::nullopt});
    ++itemsCount_;
    notifyMoved([k](int i) { return std::optional(i >= k ? i + 1 : i); });
    changed();
    // The finished row is found by its animation: later changes may have moved its index.
    raw->runTo(1, [this, raw, alive = std::weak_ptr<bool>(alive_)] {
        if (alive.expired()) return;
        const auto item = find(incoming_, raw);
        if (item == incoming_.end()) return;
        incoming_.erase(item);
        // The row is at rest now: it no longer reads the animation, which goes.
        changed();
    });
}

bool AnimatedListState::isOutgoing(const RowAnimation* animation) const {
    return std::any_of(outgoing_.begin(), outgoing_.end(), [&](const Active& a) { return a.animation.get() == animation; });
}

bool AnimatedListState::isIncoming(const RowAnimation* animation) const {
    return std::any_of(incoming_.begin(), incoming_.end(), [&](const Active& a) { return a.animation.get() == animation; });
}

const RowAnimation* AnimatedListState::removeItem(int index, std::optional<QString> removedItem, std::int64_t durationMs) {
    const int k = indexToItemIndex(index);
    std::shared_ptr<RowAnimation> animation;
    const auto coming = std::find_if(incoming_.begin(), incoming_.end(), [&](const Active& a) { return a.itemIndex == k; });
    if (coming != incoming_.end()) {
        animation = coming->animation;
        incoming_.erase(coming);
    } else {
        animation = animations_(1, durationMs);
    }
    RowAnimation* raw = animation.get();
    addSorted(outgoing_, Active{animation, k, std::move(removedItem)});
    changed();
    raw->runTo(0, [this, raw, alive = std::weak_ptr<bool>(alive_)] {
        if (alive.expired()) return;
        const auto item = find(outgoing_, raw);
        if (item == outgoing_.end()) return;
        const int gone = item->itemIndex;
        outgoing_.erase(item);
        for (auto* list : {&incoming_, &outgoing_}) {
            for (auto& other : *list) {
                if (other.itemIndex > gone) --other.itemIndex;
            }
        }
        --itemsCount_;
        notifyMoved([gone](int i) { return i == gone ? std::optional<int>() : std::optional<int>(i > gone ? i - 1 : i); });
        changed();
    });
    return raw;
}

void AnimatedListState::moveItem(int from, int to) {
    const int k = indexToItemIndex(from);
    const auto moving = std::find_if(incoming_.begin(), incoming_.end(), [&](const Active& a) { return a.itemIndex == k; });
    std::optional<Active> moved;
    if (moving != incoming_.end()) {
        moved = *moving;
        incoming_.erase(moving);
    }
    for (auto* list : {&incoming_, &outgoing_}) {
        for (auto& item : *list) {
            if (item.itemIndex > k) --item.itemIndex;
        }
    }
    // The place once the row is out: outgoing rows keep theirs.
    const int target = indexToItemIndex(to);
    for (auto* list : {&incoming_, &outgoing_}) {
        for (auto& item : *list) {
            if (item.itemIndex >= target) ++item.itemIndex;
        }
    }
    if (moved) {
        moved->itemIndex = target;
        addSorted(incoming_, std::move(*moved));
    }
    notifyMoved([k, target](int i) {
        if (i == k) return std::optional(target);
        const int out = i > k ? i - 1 : i;
        return std::optional(out >= target ? out + 1 : out);
    });
    changed();
}

void AnimatedListState::batch(const std::function<void()>& changes) {
    ++batching_;
    try {
        changes();
    } catch (...) {
        --batching_;
        throw;
    }
    if (--batching_ == 0 && std::exchange(pendingRebuild_, false)) rebuild_();
}

void AnimatedListState::changed() {
    if (batching_ > 0) {
        pendingRebuild_ = true;
    } else {
        rebuild_();
    }
}

DiffUtilListState::DiffUtilListState(std::vector<QString> items, AnimatedListState::Animations animations, std::function<void()> rebuild)
    : items_(std::move(items)), list_(static_cast<int>(items_.size()), std::move(animations), std::move(rebuild)) {}

void applyListDifference(const std::vector<QString>& old, const std::vector<QString>& now, const ListDifferenceSteps& steps) {
    for (const auto& update : kit::diffLists(old, now)) {
        const int position = static_cast<int>(update.position);
        switch (update.kind) {
        case kit::ListUpdate::Kind::Remove:
            for (qsizetype i = 0; i < update.count; ++i) steps.remove(position, old[static_cast<std::size_t>(position + i)]);
            break;
        case kit::ListUpdate::Kind::Insert:
            for (qsizetype i = 0; i < update.count; ++i) steps.insert(position + static_cast<int>(i));
            break;
        case kit::ListUpdate::Kind::Move:
            steps.move(position, static_cast<int>(update.to));
            break;
        }
    }
}

void DiffUtilListState::setItems(std::vector<QString> items) {
    const std::vector<QString> old = std::move(items_);
    items_ = std::move(items);
    // One rebuild for the whole change.
    list_.batch([&] {
        applyListDifference(old, items_,
                            {.remove = [&](int position, const QString& item) { list_.removeItem(position, item, kRemoveDurationMs); },
                             .insert = [&](int position) { list_.insertItem(position); },
                             // Rows at rest are rebuilt by index from the new items, so a moved
                             // item shows at its new place at once; the rows' animations follow
                             // the move, as the later updates count it done.
                             .move = [&](int from, int to) { list_.moveItem(from, to); }});
    });
}

}  // namespace quillane
