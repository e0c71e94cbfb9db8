#pragma once

#include "kit/async/behavior_subject.h"
#include "kit/async/clock.h"
#include "kit/async/stream.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QSocketNotifier;

namespace quillane {

class ZynDatabase;

// What keeps the database from holding what the user does: its file was removed (or replaced)
// under the running helper, it can be read but not written (a read-only folder or mount, a file
// that fails writes), or the disk it is on is full.
enum class StorageProblem { none, cannotWrite, gone, full };
// "none", "cannotWrite", "gone", "full".
QString storageProblemName(StorageProblem problem);
// Fails with a StateError for a name that is no problem's name.
StorageProblem storageProblemFromName(const QString& name);

// Looks at the open database file when started, then kNoticeSettle after the file system last
// told of a change to the file or to its folder's entries (inotify: the file unlinked, renamed or
// its attributes changed; the folder's entries created, removed or renamed; the folder itself
// removed or renamed): a file that is gone from its folder (the folder removed, say) while the connection
// still writes into it, and a connection that SQLite could only open for reading. A healthy file
// is looked at by no timer: the helper wakes for none of it while nothing happens. Every
// kCheckPeriod, on the context's timers, it looks again only while a problem that a look can end
// lasts (a connection open for reading only, a file that could not be written back yet), since
// a mount made writable again tells inotify nothing. Each new problem is reported once as a
// warning with the file's path. A database not open yet is opened (the helper opens it at its
// start anyway); an open that failed for want of writing counts as cannotWrite.
//
// A write the file refuses is a problem at once, not at the next look: full for a full disk,
// cannotWrite for another refusal (read-only, an I/O error); the next write that reaches the file
// ends it. A connection open for reading only is opened again at a look that finds the file and
// its folder writable, which ends its problem. A file removed with its folder is told as gone,
// then written back whole from the connection that still holds it, which ends the problem.
class DatabaseFileWatch {
public:
    static constexpr kit::Micros kCheckPeriod{2'000'000};
    // A notice of the file system is looked into once it has been quiet this long: a folder being
    // removed tells of each entry, and the file written back in the middle of the removal would
    // make the removal fail.
    static constexpr kit::Micros kNoticeSettle{1'000'000};

    explicit DatabaseFileWatch(ZynDatabase& database);
    ~DatabaseFileWatch();
    DatabaseFileWatch(const DatabaseFileWatch&) = delete;
    DatabaseFileWatch& operator=(const DatabaseFileWatch&) = delete;

    void start();
    // Looks now; the problem found.
    StorageProblem check();
    StorageProblem problem() const { return problem_.value().value_or(StorageProblem::none); }
    // The problem now first, then each change.
    kit::Stream<StorageProblem> problems();
    // Run after the database was written back into its folder made again, in the order added:
    // the other files the helper keeps there are written back from what it holds.
    void onWrittenBack(std::function<void()> writeBack) { writeBacks_.push_back(std::move(writeBack)); }

private:
    StorageProblem settle(StorageProblem found);
    // What a look at the file finds now (the problem settled on).
    StorageProblem look();
    void onStorageResult(int code);
    // A connection open for reading only, opened again when its file and folder can be written now.
    bool reopenedWritable();
    // A file removed with its folder (nothing else put in its place): the folder made again, the
    // database written there whole from the open connection, and the connection opened over it.
    bool writtenBack();
    // Watches the file and its folder as they are at their paths now (again after a write-back).
    void watchPaths();
    // The file system told of a change: its events read, a look once it has been quiet.
    void onNotified();
    // The looks on the clock run while a problem that a look may end lasts, and only then.
    void followProblem();

    ZynDatabase& database_;
    kit::BehaviorSubject<StorageProblem> problem_{StorageProblem::none};
    std::shared_ptr<kit::Timer> timer_;
    std::shared_ptr<kit::Timer> noticed_;
    bool started_ = false;
    int inotify_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::vector<std::function<void()>> writeBacks_;
};

}  // namespace quillane
