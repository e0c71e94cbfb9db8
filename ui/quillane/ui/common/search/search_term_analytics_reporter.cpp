/*
 * Passes the debouncer a closure that builds the event and hands it to the tracker; the destructor
 * disposes the debouncer because that closure holds `this`.
 */
#include "ui/quillane/ui/common/search/search_term_analytics_reporter.h"

namespace quillane {

SearchTermAnalyticsReporter::SearchTermAnalyticsReporter(QString page, Track track, kit::TimerFactory* timers)
    : page_(std::move(page)), track_(std::move(track)), debouncer_(kQuietPeriod, timers) {}

SearchTermAnalyticsReporter::~SearchTermAnalyticsReporter() { debouncer_.dispose(); }

void SearchTermAnalyticsReporter::scheduleSearchTermChangedAnalyticsEvent() {
    debouncer_.call([this] { track_(SearchTermChangedAnalyticsEvent::forPage(page_)); });
}

}  // namespace quillane
