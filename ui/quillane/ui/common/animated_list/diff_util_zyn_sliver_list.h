#pragma once

// The rows of a list of item keys in a segment of a scrolling view (`WidgetSliverList`), animated
// by the difference between one list and the next: new rows fade and grow in, removed rows
// keep their old item while they fade and shrink away (400 ms each), moved items show at their
// new place at once. Only the rows in view are built.

#include "ui/quillane/ui/common/animated_list/animated_list_state.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace kit::sliver {
class SliverScrollView;
class WidgetSliverList;
}  // namespace kit::sliver

namespace quillane {

class DiffUtilZynSliverList {
public:
    // The content of the row for an item, and its rebinding to another item.
    using ItemBuilder = std::function<QWidget*(const QString& item)>;
    using Rebind = std::function<void(QWidget* content, const QString& item)>;

    DiffUtilZynSliverList(kit::sliver::SliverScrollView& view, std::vector<QString> items, ItemBuilder build, Rebind rebind);
    ~DiffUtilZynSliverList();
    DiffUtilZynSliverList(const DiffUtilZynSliverList&) = delete;
    DiffUtilZynSliverList& operator=(const DiffUtilZynSliverList&) = delete;

    void setItems(std::vector<QString> items);
    const DiffUtilListState& state() const { return *state_; }
    kit::sliver::WidgetSliverList& list() const { return *list_; }

private:
    class Row;
    QString itemShownAt(const AnimatedListState::Row& shown) const;
    Row* makeRow(int itemIndex);
    void bind(Row* row, int itemIndex);
    void refresh();
    void tick();

    QPointer<kit::sliver::SliverScrollView> view_;
    ItemBuilder build_;
    Rebind rebind_;
    kit::sliver::WidgetSliverList* list_ = nullptr;
    std::unique_ptr<DiffUtilListState> state_;
    bool ticking_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillane
