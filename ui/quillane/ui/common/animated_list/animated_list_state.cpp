/*
 * Keeps the shown rows in chunks and maps between item indices and the caller's indices. Inserting
 * or removing a row changes its slot, asks for a rebuild and then starts the animation, whose end
 * puts the row at rest or takes it out. actives_ owns the animations in use and names the chunk of
 * each, while starts_ caches where chunks begin and is cut back when rows change. setItems turns
 * the difference between two lists into such steps within one batch.
 */
#include "ui/quillane/ui/common/animated_list/animated_list_state.h"

#include "kit/delta/list_diff.h"

#include <algorithm>
#include <utility>

namespace quillane {

AnimatedListState::AnimatedListState(int initialItemCount, Animations animations, std::function<void()> rebuild)
    : itemsCount_(std::max(0, initialItemCount)), animations_(std::move(animations)), rebuild_(std::move(rebuild)) {
    // Chunks start at most half full, leaving room for insertions before one has to split: 300
    // rows become 128, 128 and 44. An empty list has no chunks.
    for (int left = itemsCount_; left > 0;) {
        const int take = std::min(left, int(kChunkMax / 2));
        auto chunk = std::make_unique<Chunk>();
        chunk->rows.resize(std::size_t(take));
        chunks_.push_back(std::move(chunk));
        left -= take;
    }
}

// Animation callbacks hold a weak pointer to alive_. Being the last member declared, it is
// destroyed first, so a callback running during or after the teardown returns without touching the
// list.
AnimatedListState::~AnimatedListState() { *alive_ = false; }

// Extends starts_ from its first missing entry, each summed from the chunk before. With 128 rows
// in chunk 0, 3 of them going, chunk 1 gets (128, 3).
void AnimatedListState::indexChunks() const {
    while (starts_.size() < chunks_.size()) {
        const std::size_t c = starts_.size();
        if (c == 0) {
            starts_.emplace_back(0, 0);
        } else {
            const Chunk& before = *chunks_[c - 1];
            starts_.emplace_back(starts_[c - 1].first + int(before.rows.size()), starts_[c - 1].second + before.outgoing);
        }
        ++steps_;
    }
}

// The chunk's own entry depends only on the chunks before it, so it stays; later entries are
// dropped and summed again at the next look-up.
void AnimatedListState::touched(std::size_t chunk) const { starts_.resize(std::min(starts_.size(), chunk + 1)); }

AnimatedListState::Place AnimatedListState::locate(int itemIndex) const {
    indexChunks();
    // The last chunk starting at or before the item index (no chunk is empty).
    const auto after = std::upper_bound(starts_.begin(), starts_.end(), itemIndex, [](int k, const std::pair<int, int>& s) { return k < s.first; });
    const std::size_t c = std::size_t(after - starts_.begin()) - 1;
    ++steps_;
    return Place{c, std::size_t(itemIndex - starts_[c].first), starts_[c].first, starts_[c].second};
}

// A chunk whose rows are all going has the same count of staying rows before it as the chunk that
// follows, so taking the last match passes over it.
AnimatedListState::Place AnimatedListState::locateStaying(int index) const {
    indexChunks();
    // The chunk holding it: the last whose staying rows before it are at most `index`.
    const auto after = std::upper_bound(starts_.begin(), starts_.end(), index,
                                        [](int k, const std::pair<int, int>& s) { return k < s.first - s.second; });
    const std::size_t c = std::size_t(after - starts_.begin()) - 1;
    const Chunk& chunk = *chunks_[c];
    int left = index - (starts_[c].first - starts_[c].second);
    std::size_t offset = std::size_t(left);
    // Without going rows the offset is `left` itself. Otherwise staying rows are counted off: for
    // going, staying, going, staying and left = 1, the loop stops at offset 3. Only the
    // precondition on `index` bounds it.
    if (chunk.outgoing != 0) {
        for (offset = 0;; ++offset) {
            ++steps_;
            if (chunk.rows[offset].outgoing) continue;
            if (left-- == 0) break;
        }
    }
    ++steps_;
    return Place{c, offset, starts_[c].first, starts_[c].second};
}

int AnimatedListState::indexToItemIndex(int index) const {
    if (index < 0) return index;
    // Past the staying rows, the going ones all count as before the place: with 5 rows, 2 of them
    // going, index 3 becomes 5, the end of the list.
    if (index >= itemsCount_ - outgoingCount_) return index + outgoingCount_;
    const Place place = locateStaying(index);
    return place.start + int(place.offset);
}

int AnimatedListState::itemIndexToIndex(int itemIndex) const {
    if (itemIndex <= 0) return itemIndex;
    if (itemIndex >= itemsCount_) return itemIndex - outgoingCount_;
    const Place place = locate(itemIndex);
    const Chunk& chunk = *chunks_[place.chunk];
    int going = place.outgoingBefore;
    if (chunk.outgoing != 0) {
        for (std::size_t i = 0; i < place.offset; ++i) going += chunk.rows[i].outgoing ? 1 : 0;
        steps_ += place.offset;
    }
    return itemIndex - going;
}

AnimatedListState::Row AnimatedListState::rowAt(int itemIndex) const {
    if (itemIndex < 0 || itemIndex >= itemsCount_) return Row{false, itemIndexToIndex(itemIndex), std::nullopt, nullptr};
    const Place place = locate(itemIndex);
    const Chunk& chunk = *chunks_[place.chunk];
    const Slot& slot = chunk.rows[place.offset];
    if (slot.outgoing) return Row{true, -1, actives_.at(slot.animation).removedItem, slot.animation};
    int going = place.outgoingBefore;
    if (chunk.outgoing != 0) {
        for (std::size_t i = 0; i < place.offset; ++i) going += chunk.rows[i].outgoing ? 1 : 0;
        steps_ += place.offset;
    }
    return Row{false, itemIndex - going, std::nullopt, slot.animation};
}

// The animation's entry names its chunk, so only that chunk's rows are searched; the walk over the
// chunks finds where it begins.
int AnimatedListState::itemIndexOf(const RowAnimation* animation) const {
    const Chunk* chunk = actives_.at(animation).chunk;
    indexChunks();
    for (std::size_t c = 0; c < chunks_.size(); ++c) {
        ++steps_;
        if (chunks_[c].get() != chunk) continue;
        const auto& rows = chunk->rows;
        const auto at = std::find_if(rows.begin(), rows.end(), [&](const Slot& s) { return s.animation == animation; });
        steps_ += std::size_t(at - rows.begin());
        return starts_[c].first + int(at - rows.begin());
    }
    return -1;
}

// A slot with an animation needs its entry in actives_ beforehand, as its chunk is written there.
// An index at or past the end appends.
void AnimatedListState::insertSlot(int itemIndex, Slot slot) {
    Place place{0, 0, 0, 0};
    if (chunks_.empty()) {
        chunks_.push_back(std::make_unique<Chunk>());
    } else if (itemIndex >= itemsCount_) {
        indexChunks();
        place = Place{chunks_.size() - 1, chunks_.back()->rows.size(), starts_.back().first, starts_.back().second};
    } else {
        place = locate(itemIndex);
    }
    Chunk* chunk = chunks_[place.chunk].get();
    chunk->rows.insert(chunk->rows.begin() + long(place.offset), slot);
    steps_ += chunk->rows.size() - place.offset;
    if (slot.outgoing) {
        ++chunk->outgoing;
        ++outgoingCount_;
    }
    if (slot.animation) actives_.at(slot.animation).chunk = chunk;
    ++itemsCount_;
    touched(place.chunk);
    if (chunk->rows.size() <= kChunkMax) return;
    // Too long: its second half becomes a chunk of its own.
    auto next = std::make_unique<Chunk>();
    // At 257 rows, 128 stay and 129 move on.
    const auto half = chunk->rows.begin() + long(chunk->rows.size() / 2);
    next->rows.assign(half, chunk->rows.end());
    chunk->rows.erase(half, chunk->rows.end());
    for (const Slot& moved : next->rows) {
        if (moved.outgoing) ++next->outgoing;
        if (moved.animation) actives_.at(moved.animation).chunk = next.get();
    }
    chunk->outgoing -= next->outgoing;
    steps_ += next->rows.size();
    // Only the unique_ptrs shift here. The chunks keep their addresses, so the chunk pointers in
    // actives_ stay valid.
    chunks_.insert(chunks_.begin() + long(place.chunk) + 1, std::move(next));
}

// Leaves actives_ alone: moveItem puts the same slot back, and a finished removal erases the entry
// itself.
AnimatedListState::Slot AnimatedListState::eraseSlot(int itemIndex) {
    const Place place = locate(itemIndex);
    Chunk& chunk = *chunks_[place.chunk];
    const Slot slot = chunk.rows[place.offset];
    chunk.rows.erase(chunk.rows.begin() + long(place.offset));
    steps_ += chunk.rows.size() - place.offset + 1;
    if (slot.outgoing) {
        --chunk.outgoing;
        --outgoingCount_;
    }
    --itemsCount_;
    // locate relies on no chunk being empty. The chunk's own starts_ entry goes too: had it been
    // the last chunk, that entry would name one that no longer exists.
    if (chunk.rows.empty()) {
        chunks_.erase(chunks_.begin() + long(place.chunk));
        starts_.resize(std::min(starts_.size(), place.chunk));
    } else {
        touched(place.chunk);
    }
    return slot;
}

void AnimatedListState::insertItem(int index, std::int64_t durationMs) {
    const int k = std::min(std::max(0, indexToItemIndex(index)), itemsCount_);
    std::shared_ptr<RowAnimation> animation = animations_(0, durationMs);
    RowAnimation* raw = animation.get();
    actives_[raw] = Active{std::move(animation), std::nullopt, false, nullptr};
    insertSlot(k, Slot{raw, false});
    notifyMoved([k](int i) { return std::optional(i >= k ? i + 1 : i); });
    changed();
    // The finished row is found by its animation: later changes may have moved its index.
    raw->runTo(1, [this, raw, alive = std::weak_ptr<bool>(alive_)] {
        if (alive.expired()) return;
        const auto item = actives_.find(raw);
        // A row removed in the meantime is going out, and the removal's callback deals with it.
        if (item == actives_.end() || item->second.outgoing) return;
        const Place place = locate(itemIndexOf(raw));
        chunks_[place.chunk]->rows[place.offset].animation = nullptr;
        // The row is at rest now: it no longer reads the animation, which goes.
        ended(raw);
        actives_.erase(item);
        changed();
    });
}

// The rows go in as one block, so a single map covers them: with 3 rows at item index 2, the row
// at 2 moves to 5 and those at 0 and 1 stay.
void AnimatedListState::insertItemsAtRest(int index, int count) {
    if (count <= 0) return;
    const int k = std::min(std::max(0, indexToItemIndex(index)), itemsCount_);
    for (int i = 0; i < count; ++i) insertSlot(k + i, Slot{});
    notifyMoved([k, count](int i) { return std::optional(i >= k ? i + count : i); });
    changed();
}

bool AnimatedListState::isOutgoing(const RowAnimation* animation) const {
    const auto found = actives_.find(animation);
    return found != actives_.end() && found->second.outgoing;
}

bool AnimatedListState::isIncoming(const RowAnimation* animation) const {
    const auto found = actives_.find(animation);
    return found != actives_.end() && !found->second.outgoing;
}

const RowAnimation* AnimatedListState::removeItem(int index, std::optional<QString> removedItem, std::int64_t durationMs) {
    const int k = indexToItemIndex(index);
    if (k < 0 || k >= itemsCount_) return nullptr;
    const Place place = locate(k);
    Chunk& chunk = *chunks_[place.chunk];
    Slot& slot = chunk.rows[place.offset];
    RowAnimation* raw = nullptr;
    if (slot.animation) {
        // Coming in: it turns back from where it is.
        Active& active = actives_.at(slot.animation);
        raw = active.animation.get();
        // Told while the entry still counts as incoming. The same animation then runs back from
        // its present value, so durationMs plays no part in this branch.
        ended(raw);
        active.outgoing = true;
        active.removedItem = std::move(removedItem);
    } else {
        std::shared_ptr<RowAnimation> animation = animations_(1, durationMs);
        raw = animation.get();
        actives_[raw] = Active{std::move(animation), std::move(removedItem), true, &chunk};
    }
    slot = Slot{raw, true};
    // The row keeps its place until its animation ends, so no item index moves and no map is sent
    // yet. The caller's indices after it drop by one at once.
    ++chunk.outgoing;
    ++outgoingCount_;
    touched(place.chunk);
    changed();
    raw->runTo(0, [this, raw, alive = std::weak_ptr<bool>(alive_)] {
        if (alive.expired()) return;
        const auto item = actives_.find(raw);
        if (item == actives_.end() || !item->second.outgoing) return;
        // Found before the entry is erased, as itemIndexOf reads the row's chunk from it.
        const int gone = itemIndexOf(raw);
        ended(raw);
        eraseSlot(gone);
        actives_.erase(item);
        notifyMoved([gone](int i) { return i == gone ? std::optional<int>() : std::optional<int>(i > gone ? i - 1 : i); });
        changed();
    });
    return raw;
}

// From 0 to 2 in A, B, C: A comes out, the target in B, C is 2, and the result is B, C, A. The map
// gives 0 to 2, 1 to 0 and 2 to 1.
void AnimatedListState::moveItem(int from, int to) {
    const int k = indexToItemIndex(from);
    if (k < 0 || k >= itemsCount_) return;
    const Slot moving = eraseSlot(k);
    // The place once the row is out: going rows keep theirs.
    const int target = std::min(std::max(0, indexToItemIndex(to)), itemsCount_);
    insertSlot(target, moving);
    notifyMoved([k, target](int i) {
        if (i == k) return std::optional(target);
        const int out = i > k ? i - 1 : i;
        return std::optional(out >= target ? out + 1 : out);
    });
    changed();
}

// Batches nest: only the outermost end rebuilds, and only if a change asked for it. After an
// exception the depth is restored without a rebuild.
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

namespace {

// One list inside the other in order, as when a filter narrows or widens: the items of the longer
// one left out of the shorter are its only difference, found in one pass (the full difference
// costs the list's length for each item that differs). None when neither holds the other.
std::optional<std::vector<std::size_t>> leftOut(const std::vector<QString>& longer, const std::vector<QString>& shorter) {
    std::vector<std::size_t> out;
    std::size_t j = 0;
    for (std::size_t i = 0; i < longer.size(); ++i) {
        if (j < shorter.size() && longer[i] == shorter[j]) ++j;
        else out.push_back(i);
        // More left out than the lengths differ by means some item of the shorter list has no
        // match. The subtraction is unsigned, so `longer` must be at least as long as `shorter`.
        if (out.size() > longer.size() - shorter.size()) return std::nullopt;
    }
    if (j != shorter.size()) return std::nullopt;
    return out;
}

}  // namespace

void applyListDifference(const std::vector<QString>& old, const std::vector<QString>& now, const ListDifferenceSteps& steps) {
    if (old.size() >= now.size()) {
        if (const auto removed = leftOut(old, now)) {
            // From the end: each removal leaves the places before it as they were.
            for (auto i = removed->rbegin(); i != removed->rend(); ++i) steps.remove(int(*i), old[*i]);
            return;
        }
    } else if (const auto inserted = leftOut(now, old)) {
        // From the end: the place of each is its place in the new list less the insertions
        // before it, which are not made yet.
        for (std::size_t k = inserted->size(); k-- > 0;) steps.insert(int((*inserted)[k] - k));
        return;
    }
    for (const auto& update : kit::diffLists(old, now)) {
        const int position = static_cast<int>(update.position);
        switch (update.kind) {
        case kit::ListUpdate::Kind::Remove:
            // Each removal brings the next row to the same position, so only the old item's index
            // advances: two rows at 4 are removed at 4 and 4, with old[4] and old[5].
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
    // The old items stay alive here for the removals, which show them while they go. items_ is
    // replaced before the batch, so the rebuild at its end reads the new list.
    const std::vector<QString> old = std::move(items_);
    items_ = std::move(items);
    // One rebuild for the whole change.
    list_.batch([&] {
        // The steps' positions suit the caller's indices: a removed row stops counting at once,
        // though it is shown until its animation ends. Equal lists give no steps and so no
        // rebuild.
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
