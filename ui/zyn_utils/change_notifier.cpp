/*
 * Keeps listeners in the order added, under ids that count up and are not reused after removal,
 * and notifies from a copy of the list so that a listener may add, remove or dispose during the
 * call.
 */
#include "ui/zyn_utils/change_notifier.h"

#include <algorithm>

namespace zyn {

ChangeNotifier::ListenerId ChangeNotifier::addListener(Listener listener) {
    const ListenerId id = nextId_++;
    listeners_.push_back({id, std::make_shared<const Listener>(std::move(listener))});
    return id;
}

void ChangeNotifier::removeListener(ListenerId id) {
    // An unknown id removes nothing.
    std::erase_if(listeners_, [id](const Entry& entry) { return entry.id == id; });
}

bool ChangeNotifier::contains(ListenerId id) const {
    return std::any_of(listeners_.begin(), listeners_.end(),
                       [id](const Entry& entry) { return entry.id == id; });
}

void ChangeNotifier::notifyListeners() {
    // The copy shares ownership of the functions, so a listener that removes itself stays alive
    // until its call returns.
    const std::vector<Entry> snapshot = listeners_;
    for (const Entry& entry : snapshot) {
        if (contains(entry.id)) (*entry.listener)();
    }
}

void ChangeNotifier::dispose() { listeners_.clear(); }

void DisposeAwareChangeNotifier::notifyListeners() {
    if (disposed_) return;
    ChangeNotifier::notifyListeners();
}

void DisposeAwareChangeNotifier::dispose() {
    disposed_ = true;
    ChangeNotifier::dispose();
}

}  // namespace zyn
