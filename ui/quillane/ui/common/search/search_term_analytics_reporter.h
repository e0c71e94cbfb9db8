#pragma once

// Reports that a page's search term changed: one "Search Term Changed" event per pause in typing,
// two seconds after the last change.

#include "kit/async/debouncer.h"
#include "ui/quillane/business_logic/analytics/analytics_event.h"

#include <QString>

#include <functional>

namespace kit {
class TimerFactory;
}

namespace quillane {

class SearchTermAnalyticsReporter {
public:
    static constexpr std::chrono::milliseconds kQuietPeriod{2000};
    using Track = std::function<void(AnalyticsEvent)>;

    // `page`: "all-tasks" for the All tasks tab bar, "search" for the task search. `timers`: the
    // window's (none: the current scope's).
    SearchTermAnalyticsReporter(QString page, Track track, kit::TimerFactory* timers = nullptr);
    ~SearchTermAnalyticsReporter();
    SearchTermAnalyticsReporter(const SearchTermAnalyticsReporter&) = delete;
    SearchTermAnalyticsReporter& operator=(const SearchTermAnalyticsReporter&) = delete;

    // Call on every change of the search term.
    void scheduleSearchTermChangedAnalyticsEvent();

private:
    QString page_;
    Track track_;
    kit::Debouncer debouncer_;
};

}  // namespace quillane
