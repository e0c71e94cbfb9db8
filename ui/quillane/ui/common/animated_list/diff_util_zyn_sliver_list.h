#pragma once

// The rows of a list of item keys in a segment of a scrolling view (`ZynSliverAnimatedList`),
// animated by the difference between one list and the next: new rows fade and grow in, removed
// rows keep their old item while they fade and shrink away (400 ms each), moved items show at
// their new place at once. Only the rows in view are built.

#include "ui/quillane/ui/common/animated_list/zyn_sliver_animated_list.h"

#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace quillane {

class DiffUtilZynSliverList {
public:
    static constexpr std::int64_t kInsertDurationMs = AnimatedListState::kInsertDurationMs;
    static constexpr std::int64_t kRemoveDurationMs = DiffUtilListState::kRemoveDurationMs;
    // The content of the row for an item, and its rebinding to another item, false where it
    // cannot (none, or false: a row shown for another item gets new content from the builder).
    using ItemBuilder = std::function<QWidget*(const QString& item)>;
    using Rebind = std::function<bool(QWidget* content, const QString& item)>;

    DiffUtilZynSliverList(kit::sliver::SliverScrollView& view, std::vector<QString> items, ItemBuilder build, Rebind rebind,
                          ZynSliverAnimatedList::AddList addList = {});
    DiffUtilZynSliverList(const DiffUtilZynSliverList&) = delete;
    DiffUtilZynSliverList& operator=(const DiffUtilZynSliverList&) = delete;

    const std::vector<QString>& items() const { return items_; }
    // The content the built row of an item shows (its going row's while it goes), none when no
    // built row shows it.
    QWidget* contentFor(const QString& item) const;
    void setItems(std::vector<QString> items);
    // The rows collected stay shown, parked aside for the rows built next
    // (`ZynSliverAnimatedList::setParking`); `parked` hears of each content, which shows no item
    // until it is rebound. Needs a rebind.
    void setParking(std::function<void(QWidget* content)> parked);
    // The items from `at` to `at + removed` replaced by `put` (none of them among the others):
    // those go and these come in as setItems would animate them, the other items not looked at.
    void replaceItems(std::size_t at, std::size_t removed, const std::vector<QString>& put);
    // `put` (none of them among the items) at `at`, shown whole at once, as a list's tasks
    // arriving after its first ones.
    void insertItemsAtRest(std::size_t at, const std::vector<QString>& put);
    const AnimatedListState& state() const { return animated_->state(); }
    ZynSliverAnimatedList& animatedList() const { return *animated_; }
    kit::sliver::WidgetSliverList& list() const { return animated_->list(); }

private:
    QWidget* build(const QString& item);

    std::vector<QString> items_;
    ItemBuilder build_;
    Rebind rebind_;
    // The item each built row's content shows, so that a rebinding to the same item measures
    // nothing again; a content leaves it when destroyed.
    std::shared_ptr<std::unordered_map<const QWidget*, QString>> shownAlive_ = std::make_shared<std::unordered_map<const QWidget*, QString>>();
    std::unordered_map<const QWidget*, QString>& shown_ = *shownAlive_;
    std::unique_ptr<ZynSliverAnimatedList> animated_;
};

}  // namespace quillane
