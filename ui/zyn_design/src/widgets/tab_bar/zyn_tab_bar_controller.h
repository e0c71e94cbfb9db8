#pragma once

#include "kit/async/subscription.h"
#include "kit/editor/model/listener_list.h"

#include <QMarginsF>
#include <QString>

#include <optional>

namespace zyn {

// The tab bar's selection and search state. Listeners are told synchronously. The controller
// knows nothing of the tabs (no range checks); its owner creates and disposes it.
class ZynTabBarController {
public:
    explicit ZynTabBarController(int initialIndex = 0)
        : selectedIndex_(initialIndex), previousSelectedIndex_(initialIndex) {}

    int selectedIndex() const { return selectedIndex_; }
    int previousSelectedIndex() const { return previousSelectedIndex_; }
    const QString& searchTerm() const { return searchTerm_; }

    // A new value remembers the old one as the previous selection and notifies; the current
    // value changes nothing.
    void setSelectedIndex(int index);
    // Swaps the selection with the previous one when they differ.
    void revertToPreviousSelection();
    // The trimmed term of the search input.
    void updateSearchTerm(const QString& term);

    kit::Subscription addListener(std::function<void()> listener) { return listeners_.add(std::move(listener)); }

private:
    int selectedIndex_;
    int previousSelectedIndex_;
    QString searchTerm_;
    kit::editor::ListenerList<> listeners_;
};

// The horizontal padding of the tab at `index` of `count`: h = gap / 2 on the sides that meet
// a neighbour (the first tab none on the left, even when it is the only one; the last none on
// the right).
QMarginsF tabOuterPadding(int index, int count, double gapBetweenTabs);

enum class ScrollablePosition { start, end };

// Which fading overlays the scrolling row shows at offset `pixels` of `maxExtent`, and which
// end carries the scroll button. Nothing shows while the row fits (or is not measured).
struct TabBarOverlays {
    bool start = false;
    bool end = false;
    ScrollablePosition active = ScrollablePosition::end;
    friend bool operator==(const TabBarOverlays&, const TabBarOverlays&) = default;
};
TabBarOverlays tabBarOverlays(std::optional<double> pixels, double maxExtent);

}  // namespace zyn
