/*
 * Each write to the messages table runs inside the database's locked section; inserts and updates
 * pass their columns as a Companion, while deletes run a named query.
 */
#include "ui/quillane/business_logic/messages/messages_store.h"

#include "ui/quillane/database/companion.h"
#include "ui/quillane/database/named_queries.h"
#include "ui/quillane/database/zyn_database.h"

namespace quillane {

namespace {

constexpr queries::NamedQuery deleteMessageByUuid{"deleteMessageByUuid", "DELETE FROM messages WHERE uuid = ?1", nullptr, 0,
                                                 queries::QueryKind::remove, "messages"};

}  // namespace

QCoro::Task<> ZynDatabaseMessagesStore::insertMessage(Message message) {
    const auto row = Companion::of(QStringLiteral("messages"), message.toColumns());
    co_await database_->sql().locked([&] { database_->insert(row, ZynDatabase::InsertMode::insertOrIgnore); });
}

QCoro::Task<> ZynDatabaseMessagesStore::updateMessage(QString messageId, ColumnValue<std::int64_t>, QString,
                                                      ColumnValue<QString> dismissChoice, ColumnValue<bool> read) {
    auto changes = Companion::of(QStringLiteral("messages"));
    // Presence and value are separate: an absent read leaves its column untouched, a present but
    // empty one writes NULL. With read false and dismissChoice absent, only read changes.
    if (read.isPresent()) changes.set(QStringLiteral("read"), read.value() ? kit::SqlValue(*read.value()) : kit::sqlNull());
    if (dismissChoice.isPresent()) {
        changes.set(QStringLiteral("dismiss_choice"), dismissChoice.value() ? kit::SqlValue(*dismissChoice.value()) : kit::sqlNull());
    }
    // With neither present there is nothing to set, so the lock is not taken.
    if (changes.columnValues().empty()) co_return;
    // The lambda's references stay valid across the wait because changes and the by-value
    // messageId live in the coroutine's frame.
    co_await database_->sql().locked([&] { database_->update(changes, {{QStringLiteral("uuid"), messageId}}); });
}

QCoro::Task<> ZynDatabaseMessagesStore::deleteMessage(QString messageId) {
    // A uuid without a row deletes nothing.
    co_await database_->sql().locked([&] { database_->write(deleteMessageByUuid, {messageId}); });
}

}  // namespace quillane
