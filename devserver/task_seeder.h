#pragma once

#include <QString>

#include <cstdint>

namespace kit {
class SqlDatabase;
}

namespace devserver {

class AccountStore;

struct SeededTasks {
    QString userId;
    std::int64_t tasks = 0;
    std::int64_t events = 0;
};

// Writes `count` tasks of the account of `email` (made when missing) straight into the event
// store, in one transaction: each a valid history with real ULIDs and sequence ids from 1 (a
// created event, then a label added when `labels` is above 0, the titles "Label 1" to
// "Label <labels>" taken in turn), as if the user had pushed them. With `inInbox` each task is
// also added to the account's Inbox box at its top as it is made (the box's own history, as the
// app adds a new task there), so the last seeded task comes first. With `due` (a date,
// "YYYY-MM-DD") every task is made due that day. Fast enough for 100,000.
SeededTasks seedTasks(kit::SqlDatabase& db, AccountStore& accounts, const QString& email, std::int64_t count,
                      std::int64_t labels, bool inInbox = false, const QString& due = QString());

struct SeededList {
    QString userId;
    QString listId;
    std::int64_t tasks = 0;
    std::int64_t events = 0;
};

// Writes a list of the account of `email` (made when missing) whose body holds `lines` task
// lines, in one transaction, as the app leaves a list it typed them into: the list's history (its
// creation with `title`, then each task added to it), each task's own (created with the title
// "Task line <n>", its line's text), the body's first version (one insert of every line, each
// with its node id and task id) and the list first in the sidebar's top items (added after what the
// sidebar's history holds, with no item to follow).
SeededList seedList(kit::SqlDatabase& db, AccountStore& accounts, const QString& email, std::int64_t lines, const QString& title);

}  // namespace devserver
