#pragma once

#include "ui/quillane/database/job.h"
#include "ui/quillane/database/task.h"
#include "ui/quillane/database/update.h"
#include "ui/quillane/database/user.h"
#include "ui/quillane/database/zyn_database.h"

#include <optional>

namespace quillane {

// The named statements that take or give whole rows, typed. The whole-row writes leave out the
// row's empty optional fields, so those columns take their DEFAULT or NULL.
std::int64_t upsertTask(ZynDatabase& db, const Task& task);
void upsertUser(ZynDatabase& db, const User& user);
void insertTeam(ZynDatabase& db, const Team& team);
void insertUpdate(ZynDatabase& db, const Update& update);
// Fails on a job id that is stored already.
void insertJob(ZynDatabase& db, const Companion& job);
// The job queued first.
std::optional<Job> getOldestJob(ZynDatabase& db);

}  // namespace quillane
