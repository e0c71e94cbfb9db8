/*
 * Gathers two streams and one asynchronous query into state that listeners read back through
 * getters. Log entries pile up in arrival order, while each job list replaces the one before. The
 * subscriptions end on a new initialize, on dispose and on destruction, and every callback checks
 * for disposal before it changes anything.
 */
#include "ui/quillane/ui/dev/debug_view_model.h"

#include "kit/async/detached.h"

namespace quillane {

DebugViewModel::~DebugViewModel() {
    *alive_ = false;
    entriesSubscription_ = {};
    jobsSubscription_ = {};
}

void DebugViewModel::initialize() {
    entriesSubscription_ = {};
    jobsSubscription_ = {};
    if (services_.watchEntries) {
        entriesSubscription_ = services_.watchEntries().listen([this](const DebugLogEntry& entry) {
            if (isDisposed()) return;
            log_.push_back(entry);
            notifyListeners();
        });
    }
    if (services_.watchPendingJobs) {
        jobsSubscription_ = services_.watchPendingJobs().listen([this](const std::vector<PendingJob>& jobs) {
            if (isDisposed()) return;
            jobs_ = jobs;
            notifyListeners();
        });
    }
    if (services_.logDirectory) {
        // The lambda captures nothing and takes everything as parameters: those are copied into
        // the coroutine's frame and survive the suspension, while captures would go with the
        // temporary lambda.
        kit::startDetached([](DebugViewModel* self, std::weak_ptr<bool> alive, Services services) -> QCoro::Task<> {
            const std::optional<QString> directory = co_await services.logDirectory();
            // Expiry is tested first, since `self` may be read only while the model still exists.
            if (alive.expired() || self->isDisposed()) co_return;
            self->directory_ = directory;
            self->notifyListeners();
        }(this, alive_, services_));
    }
}

void DebugViewModel::dispose() {
    entriesSubscription_ = {};
    jobsSubscription_ = {};
    DisposeAwareChangeNotifier::dispose();
}

std::vector<DebugLogEntry> DebugViewModel::entries() const { return {log_.rbegin(), log_.rend()}; }

void DebugViewModel::setTab(DebugTab tab) {
    if (tab == tab_) return;
    tab_ = tab;
    notifyListeners();
}

void DebugViewModel::tapEntry(const DebugLogEntry& entry) {
    // With group "a" highlighted, a tap on an "a" entry clears it, a tap on a "b" entry moves it
    // to "b", and an entry without a group clears it.
    highlighted_ = entry.groupId && entry.groupId != highlighted_ ? entry.groupId : std::nullopt;
    notifyListeners();
}

QString DebugViewModel::copyText() const {
    QString text;
    if (tab_ == DebugTab::log) {
        for (const DebugLogEntry& entry : entries()) text += entry.toString() + QStringLiteral("\n\n");
    } else {
        for (const PendingJob& job : jobs_) text += job.toString() + QStringLiteral("\n\n");
    }
    return text;
}

}  // namespace quillane
