/*
 * Builds the conversation commands as a map from method name to coroutine. Each handler reads its
 * fields from the JSON, resolves what it needs from the container when it runs, awaits it and
 * answers with an empty JSON value. The two watches differ in that their results come later, as
 * separate lines through the print callback. Their subscriptions sit in one vector shared by both
 * handlers, so they last as long as a copy of those handlers does.
 */
#include "ui/quillane/di/run_app/e2e_chat_probe.h"

// First: it orders the IPC's headers before the message row's.
#include "ui/quillane/business_logic/messages/use_cases/message_use_cases.h"

#include "kit/async/exception.h"
#include "ui/quillane/di/di_container.h"

#include <vector>

namespace quillane {

namespace {

// An absent or null key gives an empty list, so a caller that must tell "not given" from "empty"
// has to look for the key first. One entry that is not a text fails the whole list: ["a", 3]
// throws, and the error carries the full value.
QStringList probeTexts(const kit::Json& command, const char* key) {
    QStringList texts;
    const auto found = command.find(key);
    if (found == command.end() || found->is_null()) return texts;
    if (!found->is_array()) throw kit::ArgumentError(QString::fromStdString(found->dump()), QString::fromLatin1(key), QStringLiteral("Expected a list of texts"));
    for (const auto& text : *found) {
        if (!text.is_string()) throw kit::ArgumentError(QString::fromStdString(found->dump()), QString::fromLatin1(key), QStringLiteral("Expected a list of texts"));
        texts << QString::fromStdString(text.get<std::string>());
    }
    return texts;
}

// None becomes an explicit null, so the key stays in the row.
kit::Json optionalText(const std::optional<QString>& text) { return text ? kit::Json(text->toStdString()) : kit::Json(nullptr); }

// Keeps the order of the messages. The list starts as an array, so an empty conversation prints []
// and not null.
kit::Json chatJson(const std::vector<ChatMessage>& messages) {
    kit::Json list = kit::Json::array();
    for (const ChatMessage& m : messages) {
        list.push_back(kit::Json::object({{"id", m.id.toStdString()},
                                          {"message", m.message.toStdString()},
                                          {"displayName", m.displayName.toStdString()},
                                          {"authorId", m.authorId.toStdString()},
                                          {"isAuthorCurrentUser", m.isAuthorCurrentUser},
                                          {"read", m.read},
                                          {"attachmentId", optionalText(m.attachmentId)}}));
    }
    return list;
}

// The watches the commands started, kept while the window runs.
using Watches = std::vector<kit::Subscription>;

}  // namespace

// The handlers hold a bare pointer to the container, which must outlive them. Their captures live
// in the closure and not in the coroutine frame, so the map's entry must also stay in place until
// a running command has finished.
ProbeCommands chatProbeCommands(DIContainer& container) {
    DIContainer* c = &container;
    const auto watches = std::make_shared<Watches>();
    ProbeCommands commands;
    commands["sendMessage"] = [c](kit::Json command, ProbePrint) -> QCoro::Task<kit::Json> {
        const QString taskId = probeText(command, "taskId");
        const QString text = probeText(command, "text");
        const std::optional<QString> messageId = probeOptionalText(command, "messageId");
        std::optional<QStringList> mentioned;
        // Three cases come down to two: without the key `mentioned` stays none, while null and []
        // both give a present but empty list.
        if (command.contains("mentionedIds")) mentioned = probeTexts(command, "mentionedIds");
        // The window's use case, with the command's message id when it names one.
        const SendMessageUseCase send = messageId ? SendMessageUseCase(c->get<SyncEngine<TaskEvent>>(), [id = *messageId] { return id; })
                                                  : *c->get<SendMessageUseCase>();
        co_await send.call(taskId, text, mentioned);
        co_return kit::Json();
    };
    commands["deleteMessage"] = [c](kit::Json command, ProbePrint) -> QCoro::Task<kit::Json> {
        const auto remove = c->get<DeleteMessageUseCase>();
        co_await remove->call(probeText(command, "taskId"), probeText(command, "messageId"));
        co_return kit::Json();
    };
    commands["markAllMessagesRead"] = [c](kit::Json command, ProbePrint) -> QCoro::Task<kit::Json> {
        const auto mark = c->get<MarkAllMessagesForTaskAsReadUseCase>();
        co_await mark->call(probeText(command, "taskId"));
        co_return kit::Json();
    };
    commands["watchMessages"] = [c, watches](kit::Json command, ProbePrint print) -> QCoro::Task<kit::Json> {
        const QString taskId = probeText(command, "taskId");
        const std::string chat = taskId.toStdString();
        watches->push_back(c->get<WatchMessagesForTaskIdUseCase>()->call(taskId).listen(
            [print, chat](const std::vector<ChatMessage>& messages) {
                print(kit::Json::object({{"chat", chat}, {"messages", chatJson(messages)}}));
            },
            [print, chat](std::exception_ptr error) {
                // The watch can fail after its command was answered, so the failure goes out as a
                // line with the chat's id and not as the answer's error.
                print(kit::Json::object({{"chat", chat}, {"error", kit::describeException(error).toStdString()}}));
            }));
        co_return kit::Json();
    };
    commands["watchUnreadCounts"] = [c, watches](kit::Json command, ProbePrint print) -> QCoro::Task<kit::Json> {
        // Without "taskIds" the list is empty and the watch still starts.
        const QStringList taskIds = probeTexts(command, "taskIds");
        // A failure prints "unread" as null beside "error", so the key is there in both kinds of
        // line.
        watches->push_back(c->get<MessagesRepository>()->watchUnreadMessageCountsForTaskIds(taskIds).listen(
            [print](const BulkMessageData<std::int64_t>& counts) {
                // Starts as an object, so a change without counts prints {} and not null.
                kit::Json unread = kit::Json::object();
                for (const auto& [taskId, count] : counts.dataByTaskId) unread[taskId.toStdString()] = count;
                print(kit::Json::object({{"unread", unread}}));
            },
            [print](std::exception_ptr error) { print(kit::Json::object({{"unread", nullptr}, {"error", kit::describeException(error).toStdString()}})); }));
        co_return kit::Json();
    };
    return commands;
}

}  // namespace quillane
