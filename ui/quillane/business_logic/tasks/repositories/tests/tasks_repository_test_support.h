/*
 * Gives repository tests a database file in a temporary folder, ready-made task rows and a
 * blocking way to run coroutines. A test builds rows with taskRow, writes them through store, and
 * calls the repository through run. exec and count bypass the repository and reach the tables by
 * SQL. After a change, pump lets posted events be handled so that watches can report.
 */
#pragma once

#include "kit/async/wait.h"
#include "ui/quillane/business_logic/tasks/repositories/zyn_database_tasks_repository.h"
#include "ui/quillane/database/zyn_database.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace quillane::testing {

inline Task taskRow(const QString& id, const QString& title = QStringLiteral("T")) {
    Task t;
    t.id = id;
    t.ownerId = QStringLiteral("alice");
    t.authorId = QStringLiteral("alice");
    t.title = title;
    t.inceptionAt = zyn::UtcDateTime(2025, 3, 1);
    t.updatedAt = zyn::UtcDateTime(2025, 3, 1);
    // As the table stores them: the three flags default to false.
    t.isSeen = false;
    t.subscribed = false;
    t.hasCompleteAccessInformation = false;
    return t;
}

template <class T>
T run(QCoro::Task<T> task) {
    return kit::runPostedUntilDone(std::move(task), 2000);
}

// A database file in a temporary folder with the bare database form over it.
class TasksDatabaseFixture : public ::testing::Test {
protected:
    // Declaration order matters: database takes its path from dir and inner takes a pointer to
    // database, so destruction runs in reverse.
    QTemporaryDir dir;
    ZynDatabase database{dir.filePath(ZynDatabase::fileName)};
    std::shared_ptr<ZynDatabaseTasksRepository> inner = std::make_shared<ZynDatabaseTasksRepository>(&database);

    void store(std::initializer_list<Task> tasks) {
        for (const auto& t : tasks) run(inner->upsertTask(t));
    }
    void exec(const QString& sql) { database.sql().execute(sql); }
    std::int64_t count(const QString& sql) { return std::get<std::int64_t>(database.sql().select(sql).front().values().front()); }
    static void pump() {
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    }
};

}  // namespace quillane::testing
