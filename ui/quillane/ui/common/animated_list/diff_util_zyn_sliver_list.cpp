#include "ui/quillane/ui/common/animated_list/diff_util_zyn_sliver_list.h"

#include "kit/widgets/sliver/widget/sliver_view.h"

#include <algorithm>

namespace quillane {
DiffUtilZynSliverList::DiffUtilZynSliverList(kit::sliver::SliverScrollView& view, std::vector<QString> items, ItemBuilder build, Rebind rebind,
                                             ZynSliverAnimatedList::AddList addList)
    : items_(std::move(items)), build_(std::move(build)), rebind_(std::move(rebind)) {
    animated_ = std::make_unique<ZynSliverAnimatedList>(
        view, static_cast<int>(items_.size()),
        [this](int index) { return this->build(items_.at(static_cast<std::size_t>(index))); },
        [this](QWidget* content, int index) {
            const QString& item = items_.at(static_cast<std::size_t>(index));
            QString& shown = shown_[content];
            if (shown == item) return ZynSliverAnimatedList::Rebound::same;
            if (!rebind_ || !rebind_(content, item)) return ZynSliverAnimatedList::Rebound::rebuild;
            shown = item;
            return ZynSliverAnimatedList::Rebound::changed;
        },
        [this](const QString& key) -> std::optional<int> {
            const auto found = std::find(items_.begin(), items_.end(), key);
            if (found == items_.end()) return std::nullopt;
            return static_cast<int>(found - items_.begin());
        },
        std::move(addList));
}

void DiffUtilZynSliverList::setParking(std::function<void(QWidget* content)> parked) {
    if (!parked) {
        animated_->setParking({});
        return;
    }
    animated_->setParking([this, parked = std::move(parked)](QWidget* content) {
        // It shows no item now: the next item it is bound to is told to it, the same as before too.
        shown_.erase(content);
        parked(content);
    });
}

QWidget* DiffUtilZynSliverList::contentFor(const QString& item) const {
    QWidget* found = nullptr;
    const auto consider = [&](int itemIndex) {
        QWidget* content = animated_->contentAt(itemIndex);
        const auto shown = content ? shown_.find(content) : shown_.end();
        if (shown == shown_.end() || shown->second != item) return;
        // A row showing the item now wins over one still going with it.
        if (!found || !animated_->state().rowAt(itemIndex).outgoing) found = content;
    };
    for (const auto& child : list().render().children()) consider(child.index);
    for (const auto& [itemIndex, child] : list().render().keptAlive()) consider(itemIndex);
    return found;
}

QWidget* DiffUtilZynSliverList::build(const QString& item) {
    QWidget* content = build_(item);
    shown_[content] = item;
    const std::weak_ptr<std::unordered_map<const QWidget*, QString>> shown = shownAlive_;
    QObject::connect(content, &QObject::destroyed, [shown, content] {
        if (auto items = shown.lock()) items->erase(content);
    });
    return content;
}

void DiffUtilZynSliverList::replaceItems(std::size_t at, std::size_t removed, const std::vector<QString>& put) {
    const auto from = items_.begin() + std::ptrdiff_t(at);
    items_.insert(items_.erase(from, from + std::ptrdiff_t(removed)), put.begin(), put.end());
    animated_->batch([&] {
        // From the end: each removal leaves the places before it as they were; then each new
        // item at its place, the ones before it made.
        for (std::size_t i = removed; i-- > 0;) animated_->removeBuiltItem(int(at + i), kRemoveDurationMs);
        for (std::size_t i = 0; i < put.size(); ++i) animated_->insertItem(int(at + i), kInsertDurationMs);
    });
}

void DiffUtilZynSliverList::insertItemsAtRest(std::size_t at, const std::vector<QString>& put) {
    at = std::min(at, items_.size());
    items_.insert(items_.begin() + std::ptrdiff_t(at), put.begin(), put.end());
    animated_->insertItemsAtRest(int(at), int(put.size()));
}

void DiffUtilZynSliverList::setItems(std::vector<QString> items) {
    const std::vector<QString> old = std::move(items_);
    items_ = std::move(items);
    // The rows are rebuilt once, at the end, from the new items.
    animated_->batch([&] {
        applyListDifference(old, items_,
                            {.remove = [&](int position, const QString&) { animated_->removeBuiltItem(position, kRemoveDurationMs); },
                             .insert = [&](int position) { animated_->insertItem(position, kInsertDurationMs); },
                             // Rows at rest are rebuilt by index from the new items, so a moved
                             // item shows at its new place at once; the rows' animations follow
                             // the move, as the later updates count it done.
                             .move = [&](int from, int to) { animated_->moveItem(from, to); }});
    });
}

}  // namespace quillane
