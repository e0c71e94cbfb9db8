#pragma once

// The bookkeeping of an animated list, without widgets: rows being inserted fade in where they
// go, rows being removed stay shown until their animation ends. Item indices count every shown
// row, the caller's indices leave the outgoing rows out; the list maps between the two.

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace quillane {

// One row's animation, 0 (gone) to 1 (shown).
class RowAnimation {
public:
    virtual ~RowAnimation() = default;
    virtual double value() const = 0;
    // Runs to `target`; `done` is called once it gets there, unless a later run replaced it.
    virtual void runTo(double target, std::function<void()> done) = 0;
};

class AnimatedListState {
public:
    static constexpr std::int64_t kInsertDurationMs = 400;
    using Animations = std::function<std::shared_ptr<RowAnimation>(double value, std::int64_t durationMs)>;

    // What the row at an item index shows.
    struct Row {
        bool outgoing = false;
        int index = -1;  // the caller's index (not outgoing)
        std::optional<QString> removedItem;  // outgoing: the item it shows, none for an empty row
        const RowAnimation* animation = nullptr;  // none: at rest, fully shown
    };

    // `rebuild` is called after every change of the shown rows, also when a row comes to rest
    // (the animation a row showed then goes).
    AnimatedListState(int initialItemCount, Animations animations, std::function<void()> rebuild);
    ~AnimatedListState();
    AnimatedListState(const AnimatedListState&) = delete;
    AnimatedListState& operator=(const AnimatedListState&) = delete;

    int itemsCount() const { return itemsCount_; }
    // Whether a row is still coming in or going out.
    bool animating() const { return !actives_.empty(); }
    int indexToItemIndex(int index) const;
    int itemIndexToIndex(int itemIndex) const;
    Row rowAt(int itemIndex) const;

    void insertItem(int index, std::int64_t durationMs = kInsertDurationMs);
    // `count` rows at the caller's index, at rest (shown whole at once, no animation).
    void insertItemsAtRest(int index, int count);
    // A row still coming in turns back from where it is. The animation of the going row, which
    // it keeps until it is gone (none for an index past the rows).
    const RowAnimation* removeItem(int index, std::optional<QString> removedItem, std::int64_t durationMs);
    // Whether `animation` is that of a row going out now, or of one coming in.
    bool isOutgoing(const RowAnimation* animation) const;
    bool isIncoming(const RowAnimation* animation) const;
    // The row at `from` goes to `to` (its place once moved) at once; a row coming in keeps its
    // animation, and the animations of the rows around follow their rows.
    void moveItem(int from, int to);
    // Runs the changes with one rebuild at their end.
    void batch(const std::function<void()>& changes);
    // Told of each change that moves rows between item indices (an insertion, a move, a going
    // row gone), before its rebuild: where the row at an item index before it stands after it
    // (none for the row gone).
    using ItemIndexMap = std::function<std::optional<int>(int itemIndex)>;
    void setItemsMoved(std::function<void(const ItemIndexMap&)> itemsMoved) { itemsMoved_ = std::move(itemsMoved); }

    // A count of the rows and chunks the list has stepped over while answering and changing: a
    // change or a look-up costs about the square root of the rows shown, never all of them.
    std::uint64_t stepsTaken() const { return steps_; }
    // Told when an animation leaves the list: its row at rest, or gone, or (a row coming in turned
    // back) coming in no more. It is still alive while told.
    void setAnimationEnded(std::function<void(const RowAnimation*)> ended) { ended_ = std::move(ended); }

private:
    // The shown rows in order, in chunks of at most kChunkMax: a change shifts one chunk's rows,
    // not the whole list. A row at rest has no animation.
    struct Slot {
        const RowAnimation* animation = nullptr;
        bool outgoing = false;
    };
    struct Chunk {
        std::vector<Slot> rows;
        int outgoing = 0;
    };
    static constexpr std::size_t kChunkMax = 256;
    struct Active {
        std::shared_ptr<RowAnimation> animation;
        std::optional<QString> removedItem;
        bool outgoing = false;
        Chunk* chunk = nullptr;
    };
    // Where an item index stands: its chunk, the place in it, and the chunk's first item index
    // and the going rows before it.
    struct Place {
        std::size_t chunk;
        std::size_t offset;
        int start;
        int outgoingBefore;
    };
    // Chunk `c`'s first item index and the going rows before it (valid up to `starts_.size()`).
    void indexChunks() const;
    Place locate(int itemIndex) const;
    // The place of the `index`-th row not going out (`index` below the count of such rows).
    Place locateStaying(int index) const;
    int itemIndexOf(const RowAnimation* animation) const;
    void insertSlot(int itemIndex, Slot slot);
    Slot eraseSlot(int itemIndex);
    void touched(std::size_t chunk) const;
    void ended(const RowAnimation* animation) {
        if (ended_) ended_(animation);
    }
    void changed();

    int itemsCount_;
    int outgoingCount_ = 0;
    std::vector<std::unique_ptr<Chunk>> chunks_;
    std::unordered_map<const RowAnimation*, Active> actives_;
    mutable std::vector<std::pair<int, int>> starts_;
    mutable std::uint64_t steps_ = 0;
    Animations animations_;
    std::function<void()> rebuild_;
    std::function<void(const ItemIndexMap&)> itemsMoved_;
    std::function<void(const RowAnimation*)> ended_;
    void notifyMoved(const ItemIndexMap& map) {
        if (itemsMoved_) itemsMoved_(map);
    }
    int batching_ = 0;
    bool pendingRebuild_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The steps that take a list of item keys from one list to the next, by the list difference
// (`kit::diffLists`: Myers with moves, batched, from the end towards the start): each step's
// position counts the steps before it done, and no step changes the list before the place it
// works at, so a removal's old item is the old list's at its position.
struct ListDifferenceSteps {
    std::function<void(int position, const QString& oldItem)> remove;
    std::function<void(int position)> insert;
    std::function<void(int from, int to)> move;
};
void applyListDifference(const std::vector<QString>& old, const std::vector<QString>& now, const ListDifferenceSteps& steps);

// The rows of a list of items, animated by the difference between one list and the next: the
// removed rows show their old items while they go, the inserted ones come in, moved ones show at
// their new place at once.
class DiffUtilListState {
public:
    static constexpr std::int64_t kRemoveDurationMs = 400;

    DiffUtilListState(std::vector<QString> items, AnimatedListState::Animations animations, std::function<void()> rebuild);

    const std::vector<QString>& items() const { return items_; }
    AnimatedListState& list() { return list_; }
    const AnimatedListState& list() const { return list_; }
    void setItems(std::vector<QString> items);

private:
    std::vector<QString> items_;
    AnimatedListState list_;
};

}  // namespace quillane
