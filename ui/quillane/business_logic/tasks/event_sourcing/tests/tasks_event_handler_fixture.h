/*
 * Applies task events through the real handler to a real database file in a temporary directory,
 * so a test can read back the rows an event left. An event goes through apply into the handler,
 * which writes through the stores, while task, count and message read the same database directly.
 * Every coroutine is driven to its end by run, so a call has finished before the next line of a
 * test. The two consistency checkers are shared with the deleters, which lets a test seed a
 * sequence id and see whether a deletion forgets it. The signed-in account is set before each test
 * body.
 */
#pragma once

#include "ui/quillane/business_logic/account/zyn_account_repository.h"
#include "ui/quillane/business_logic/settings/testing/memory_preferences_store.h"
#include "ui/quillane/business_logic/tasks/event_sourcing/tasks_event_handler.h"
#include "ui/quillane/business_logic/tasks/repositories/zyn_database_tasks_repository.h"

#include "kit/async/wait.h"
#include "ui/quillane/database/named_queries.h"
#include "ui/quillane/database/update.h"
#include "ui/quillane/database/zyn_database.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace quillane::testing {

inline const QString kMe = QStringLiteral("me");

// A UTC time in March 2025, so at(5) is 5 March at 00:00 and at(5, 12) is noon that day.
inline DateTime at(int day, int hour = 0) { return DateTime(zyn::UtcDateTime(2025, 3, day, hour)); }

// A task row as the table stores one made by kMe, with sequence id 5.
inline Task storedTask(const QString& id) {
    Task t;
    t.id = id;
    t.sequenceId = 5;
    t.ownerId = kMe;
    t.authorId = kMe;
    t.title = QStringLiteral("Stored");
    t.inceptionAt = at(1);
    t.updatedAt = at(1);
    // Set rather than left empty, so that a test can tell a cleared reminder from one nobody
    // touched.
    t.reminderOffsetInMinutes = 30;
    t.isSeen = false;
    t.subscribed = false;
    t.hasCompleteAccessInformation = true;
    return t;
}

// The real stores over a database file, the signed-in account kMe, and the handler over them.
class TasksEventHandlerFixture : public ::testing::Test {
protected:
    template <class T>
    T run(QCoro::Task<T> task) {
        return kit::runPostedUntilDone(std::move(task), 2000);
    }
    void apply(const TaskEvent& event) { run(handler.call(event)); }
    std::optional<Task> task(const QString& id) { return run(tasks->getTaskById(id)); }
    // Expects a query whose first column is an integer and that returns at least one row, as
    // count(*) does even over an empty table.
    std::int64_t count(const QString& sql) { return std::get<std::int64_t>(database.sql().select(sql).front().values().front()); }
    std::optional<Message> message(const QString& uuid) {
        const auto rows = database.sql().select(QStringLiteral("SELECT * FROM messages WHERE uuid = ?1"), {uuid});
        if (rows.empty()) return std::nullopt;
        return Message::fromRow(rows.front());
    }
    // An activity-feed entry of a new message in task taskId.
    void storeFeedEntry(const QString& id, const QString& taskId, const QString& messageId) {
        // The task and message ids live inside the JSON of the type, not in columns of their own,
        // so queries for them go through json_extract.
        Update update{id, 1,
                      UpdateType::fromJson({{"runtimeType", "UpdateNewMessage"},
                                            {"taskId", taskId},
                                            {"actorId", "bob"},
                                            {"text", "hi"},
                                            {"messageId", messageId}}),
                      false, zyn::UtcDateTime(2025, 3, 1), std::nullopt, std::nullopt};
        database.insertRow(queries::insertUpdate, update.toColumns());
    }
    void storeNotes(const QString& taskId) {
        database.sql().execute(QStringLiteral("INSERT INTO delta_documents (parent_id, parent_type, version, contents) VALUES (?1, 'task', 1, '[]')"),
                               {taskId});
    }

    // Events are compared with this account to decide what counts as mine, and without it those
    // comparisons throw.
    void SetUp() override { account->setAccountId(kMe); }

    // Declared before the database, whose path it supplies, and therefore destroyed after it.
    QTemporaryDir dir;
    ZynDatabase database{dir.filePath(ZynDatabase::fileName)};
    std::shared_ptr<ZynAccountRepository> account = std::make_shared<ZynAccountRepository>(
        AccountSharedPreferences(std::make_shared<StreamingPreferences>(std::make_shared<MemoryPreferencesStore>())));
    std::shared_ptr<TasksRepository> tasks = std::make_shared<ZynDatabaseTasksRepository>(&database);
    std::shared_ptr<MessagesStore> messages = std::make_shared<ZynDatabaseMessagesStore>(&database);
    std::shared_ptr<EventConsistencyChecker> taskChecker = std::make_shared<EventConsistencyChecker>();
    std::shared_ptr<EventConsistencyChecker> updateChecker = std::make_shared<EventConsistencyChecker>();
    std::shared_ptr<UpdateDeleter> updates = std::make_shared<UpdateDeleter>(updateChecker, &database);
    std::shared_ptr<TaskDeleter> deleter = std::make_shared<TaskDeleter>(
        taskChecker, tasks, std::make_shared<DeltaDocumentPersistence>(std::make_shared<ZynDatabaseDeltaDocumentsRepository>(&database), nullptr), updates);
    TasksEventHandler handler{deleter, account, tasks, messages, updates};
};

}  // namespace quillane::testing
