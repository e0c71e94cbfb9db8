#pragma once

#include "kit/async/behavior_subject.h"
#include "kit/async/clock.h"
#include "kit/async/stream.h"

#include <QString>

#include <memory>

namespace quillane {

class ZynDatabase;

// What keeps the database from holding what the user does: its file was removed (or replaced)
// under the running helper, or it can be read but not written (a read-only folder or mount).
enum class StorageProblem { none, cannotWrite, gone };
// "none", "cannotWrite", "gone".
QString storageProblemName(StorageProblem problem);
// Fails with a StateError for a name that is no problem's name.
StorageProblem storageProblemFromName(const QString& name);

// Looks at the open database file when started and then every kCheckPeriod, on the context's
// timers: a file that is gone from its folder (the folder removed, say) while the connection
// still writes into it, and a connection that SQLite could only open for reading. Each new
// problem is reported once as a warning with the file's path. A database not open yet is opened
// (the helper opens it at its start anyway); an open that failed for want of writing counts as
// cannotWrite.
class DatabaseFileWatch {
public:
    static constexpr kit::Micros kCheckPeriod{2'000'000};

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

private:
    StorageProblem settle(StorageProblem found);

    ZynDatabase& database_;
    kit::BehaviorSubject<StorageProblem> problem_{StorageProblem::none};
    std::shared_ptr<kit::Timer> timer_;
};

}  // namespace quillane
