#pragma once

// An animated list in a segment of a scrolling view (`WidgetSliverList`): a row inserted fades
// and grows in, a row removed stays shown, built by the builder its removal gave, while it fades
// and shrinks away; the list maps between the caller's indices, which leave the going rows out,
// and its rows' item indices. Only the rows in view are built (and those the list keeps alive);
// built rows follow their items through insertions, moves and rows gone, and are rebound to what
// stands at their index after each change.

#include "ui/quillane/ui/common/animated_list/animated_list_state.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace kit::sliver {
class SliverScrollView;
class WidgetSliverList;
}  // namespace kit::sliver

namespace quillane {

class EndedRows;

class ZynSliverAnimatedList {
public:
    // Of the insertions in one frame of the window, the first ten grow to their height as they
    // fade in; the others fade in at their full height (the count starts over after each frame).
    static constexpr int kGrowingInsertionsPerFrame = 10;

    // The content of the row at the caller's index.
    using ItemBuilder = std::function<QWidget*(int index)>;
    // Makes content built for some row show the row at the caller's index: it showed that
    // already, it changed (its height is then measured again), or it cannot (the row gets new
    // content from the builder, the old content deleted).
    enum class Rebound { same, changed, rebuild };
    using Rebind = std::function<Rebound(QWidget* content, int index)>;
    // The content a going row shows.
    using RemovedItemBuilder = std::function<QWidget*()>;
    // The caller's index of the row with this key, or none.
    using FindChildIndex = std::function<std::optional<int>(const QString& key)>;

    // Puts the list's segment into the view (none: `addList`, at the end); a folding section
    // gives a `CollapsibleSliver`'s list.
    using AddList = std::function<kit::sliver::WidgetSliverList&(std::function<QWidget*(int)> builder, int count)>;

    ZynSliverAnimatedList(kit::sliver::SliverScrollView& view, int initialItemCount, ItemBuilder build, Rebind rebind,
                          FindChildIndex findChildIndex = {}, AddList addList = {});
    ~ZynSliverAnimatedList();
    ZynSliverAnimatedList(const ZynSliverAnimatedList&) = delete;
    ZynSliverAnimatedList& operator=(const ZynSliverAnimatedList&) = delete;

    // Starts the insertion of a row at the caller's index (growing, or past the frame's tenth
    // only fading in).
    void insertItem(int index, std::int64_t durationMs = AnimatedListState::kInsertDurationMs);
    // `count` rows at the caller's index, shown whole at once.
    void insertItemsAtRest(int index, int count);
    // Starts the removal of the row at the caller's index; `removed` builds what it shows while
    // it goes. A row still coming in turns back from where it is.
    void removeItem(int index, RemovedItemBuilder removed, std::int64_t durationMs);
    // Starts the removal of the row at the caller's index, which keeps showing the content it
    // has while it goes; a row not built now shows nothing rather than being built to go.
    void removeBuiltItem(int index, std::int64_t durationMs);
    // The row at `from` shows at `to` (its place once moved) at once, its animation with it.
    void moveItem(int from, int to);
    // Runs the changes with one rebuild of the rows at their end.
    void batch(const std::function<void()>& changes);

    // The item index (going rows counted) of the row with this key: the callback's index
    // converted, none when it knows none.
    std::optional<int> findChildIndex(const QString& key) const;
    const AnimatedListState& state() const { return *state_; }
    kit::sliver::WidgetSliverList& list() const { return *list_; }
    // The content the built row at the item index shows, none when that row is not built.
    QWidget* contentAt(int itemIndex) const;
    // Whether the row at the item index comes in at its full height (only fading in).
    bool fadesInOnly(int itemIndex) const;
    // The caller's opacity over each row's own (a dimming, a fade while a drag runs), drawn with
    // the row's animation in the one effect of its content (effects never nest): answered for
    // a content; `opacityChanged` applies it to the built rows anew.
    using Opacity = std::function<double(QWidget* content)>;
    void setOpacity(Opacity opacity);
    void opacityChanged();
    // The rows collected stay shown, parked aside for the rows built next (see
    // `WidgetSliverList::setParking`): `parked` hears of the content of each, which then shows no
    // item until rebound (a going row's too).
    void setParking(std::function<void(QWidget* content)> parked);
    // Told each time a row has ended growing in or going away (the row's state is settled once
    // the event loop has run on).
    void setAnimationEnded(std::function<void()> ended) { animationEnded_ = std::move(ended); }

private:
    class Row;
    // The serial of a going row's content built without a builder.
    static constexpr std::uint64_t kNoRemoval = ~std::uint64_t(0);
    struct Removal {
        std::uint64_t serial;
        RemovedItemBuilder build;
    };
    Row* makeRow(int itemIndex);
    void bind(Row* row, int itemIndex);
    QWidget* buildRemoved(const RowAnimation* animation, std::uint64_t& serial);
    // The built rows (kept-alive ones too) with their item indices.
    void forEachBuiltRow(const std::function<void(Row*, int itemIndex)>& visit) const;
    void refresh();
    void tick();

    QPointer<kit::sliver::SliverScrollView> view_;
    ItemBuilder build_;
    Rebind rebind_;
    FindChildIndex findChildIndex_;
    kit::sliver::WidgetSliverList* list_ = nullptr;
    // Before the state: the rows' animations report their ends through it.
    std::shared_ptr<EndedRows> ended_;
    std::unique_ptr<AnimatedListState> state_;
    // The builders of the going rows by their animation; a serial per removal tells a row
    // whether it shows this removal's content.
    std::unordered_map<const RowAnimation*, Removal> removals_;
    std::uint64_t nextSerial_ = 1;
    // The insertions since the window's last frame ended, and those of the rows coming in at
    // their full height.
    int insertionsThisFrame_ = 0;
    // Since the last rebuild: where each row built then now stands (none: its item has gone), so
    // that built rows follow their items and keep their content.
    std::optional<std::unordered_map<QWidget*, std::optional<int>>> moves_;
    std::unordered_set<const RowAnimation*> fadeOnly_;
    // Shared with the rows, which outlive no list.
    std::shared_ptr<Opacity> opacity_ = std::make_shared<Opacity>();
    bool ticking_ = false;
    std::function<void()> animationEnded_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillane
