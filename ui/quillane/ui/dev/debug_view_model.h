#pragma once

#include "kit/async/stream.h"
#include "kit/async/subscription.h"
#include "ui/quillane/business_logic/debug_log/debug_log_entry.h"
#include "ui/quillane/business_logic/debug_log/pending_job.h"
#include "ui/zyn_utils/change_notifier.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <vector>

namespace quillane {

enum class DebugTab { log, pendingJobs };

// The debug page's state: every debug-log entry received (the server engine replays all since it
// started), kept whole and shown newest first; the pending jobs as last listed; the log folder once
// known; the selected tab and the highlighted group. No widgets.
class DebugViewModel final : public zyn::DisposeAwareChangeNotifier {
public:
    struct Services {
        std::function<kit::Stream<DebugLogEntry>()> watchEntries;
        std::function<kit::Stream<std::vector<PendingJob>>()> watchPendingJobs;
        std::function<QCoro::Task<std::optional<QString>>()> logDirectory;
    };
    explicit DebugViewModel(Services services) : services_(std::move(services)) {}
    ~DebugViewModel() override;

    // Subscribes to both streams (an earlier subscription goes first) and asks once for the folder.
    void initialize();
    void dispose() override;

    // Newest first.
    std::vector<DebugLogEntry> entries() const;
    // Oldest first, as received: a view that showed the first n shows the rest by appending them.
    const std::vector<DebugLogEntry>& log() const { return log_; }
    const std::vector<PendingJob>& pendingJobs() const { return jobs_; }
    const std::optional<QString>& logDirectory() const { return directory_; }

    DebugTab tab() const { return tab_; }
    void setTab(DebugTab tab);
    // A click on a log row: its group highlighted; a click on a row of the highlighted group, or on
    // a row without a group, clears the highlight.
    void tapEntry(const DebugLogEntry& entry);
    const std::optional<QString>& highlightedGroup() const { return highlighted_; }

    // What "Copy" puts on the clipboard: the selected tab's items in the order shown, each as its
    // text form followed by a line break and an empty line; "" without items.
    QString copyText() const;

private:
    Services services_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::vector<DebugLogEntry> log_;
    std::vector<PendingJob> jobs_;
    std::optional<QString> directory_;
    DebugTab tab_ = DebugTab::log;
    std::optional<QString> highlighted_;
    kit::Subscription entriesSubscription_;
    kit::Subscription jobsSubscription_;
};

}  // namespace quillane
