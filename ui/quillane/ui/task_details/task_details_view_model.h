#pragma once

// What the task details page shows of one task, without widgets: the task, the people and teams
// of the account, the labels in use, the task's parents, who has access, its chat messages and the
// app it was captured from. Every watch is started by initialize and ended by dispose; listeners
// are told after each update and never after dispose. A new one per page (a container factory).

#include "kit/async/stream.h"
#include "kit/async/subscription.h"
#include "ui/quillane/business_logic/attachments/zyn_attachment.h"
#include "ui/quillane/business_logic/messages/chat_message.h"
#include "ui/quillane/business_logic/tasks/models/task_item_model.h"
#include "ui/quillane/business_logic/tasks/models/task_values.h"
#include "ui/quillane/database/source_app.h"
#include "ui/quillane/database/user.h"
#include "ui/quillane/ui/task_details/task_details_values.h"
#include "ui/zyn_utils/change_notifier.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quillane {

class TaskDetailsViewModel final : public zyn::DisposeAwareChangeNotifier {
public:
    // The watches and lookups, each optional (a missing one never updates).
    struct Services {
        std::function<kit::Stream<std::optional<TaskItemModel>>(QString)> watchTask;
        std::function<kit::Stream<std::vector<User>>()> watchUsers;
        // Team id to name.
        std::function<kit::Stream<QHash<QString, QString>>()> watchTeamNames;
        std::function<kit::Stream<QStringList>()> watchLabels;
        std::function<kit::Stream<std::vector<TaskParentModel>>(QString)> watchParents;
        std::function<kit::Stream<std::vector<TaskAccess>>(QString)> watchAccess;
        std::function<kit::Stream<std::vector<ChatMessage>>(QString)> watchMessages;
        std::function<kit::Stream<std::vector<ZynAttachment>>(QString)> watchAttachments;
        std::function<QString()> accountId;
        // Fails for a source app nobody knows.
        std::function<QCoro::Task<SourceApp>(QString)> getSourceApp;
        std::function<QCoro::Task<>(QString taskId)> markAllMessagesRead;
        std::function<QCoro::Task<>(QString taskId, QString message, std::optional<QStringList> mentioned)> sendMessage;
        std::function<QCoro::Task<>(QString taskId, QString messageId)> deleteMessage;
    };

    // Whether the page should scroll to the newest message: not armed until the page consumed a
    // request once (the first messages on opening scroll nothing), then every update requests.
    enum class ScrollRequest { notArmed, armed, requested };

    explicit TaskDetailsViewModel(Services services);
    ~TaskDetailsViewModel() override;

    // Once per instance. `onTaskFoundChanged` hears, on every task update, whether the task
    // exists (false while it is missing or deleted; the values stay on its last model).
    void initialize(QString taskId, std::function<void(bool found)> onTaskFoundChanged);
    void dispose() override;

    const QString& taskId() const { return taskId_; }
    // The task is known, the users have been read once, and the messages list exists.
    bool loaded() const;
    const std::optional<TaskItemModel>& task() const { return task_; }
    const QHash<QString, User>& users() const { return users_; }
    const QHash<QString, QString>& teamNames() const { return teams_; }
    const QSet<QString>& labels() const { return labels_; }
    const std::vector<TaskParentModel>& parents() const { return parents_; }
    const std::optional<std::vector<TaskAccess>>& access() const { return access_; }
    // Audio messages carry their recording's metadata and URL once its attachment is known.
    std::vector<ChatMessage> messages() const;
    ScrollRequest scrollRequest() const { return scrollRequest_; }
    // The app the task was captured from, for its latest update.
    const std::optional<SourceApp>& sourceApp() const { return sourceApp_; }

    std::optional<User> currentUser() const;
    std::optional<User> taskAssignee() const;
    std::optional<QString> taskAuthorFirstName() const;
    TaskAccessLines accessLines() const;
    std::vector<User> searchUsers(const QString& query) const;
    QStringList searchLabels(const QString& query) const;

    // Sends without waiting and asks the page to scroll to it.
    void sendChatMessage(const QString& message, std::optional<QStringList> mentionedUuids);
    void deleteMessage(const QString& messageId);
    // The page scrolled to the newest message.
    void newMessageRead();

private:
    void taskChanged(std::optional<TaskItemModel> task);
    void lookUpSourceApp(QString sourceAppId, std::uint64_t update);
    void messagesChanged(std::vector<ChatMessage> messages);
    // Audio messages with their recordings' metadata and URLs, as far as the recordings are known.
    std::vector<ChatMessage> withRecordings(std::vector<ChatMessage> messages) const;
    void recordingsChanged();

    Services services_;
    QString taskId_;
    QString accountId_;
    bool initialized_ = false;
    std::function<void(bool)> onTaskFoundChanged_;
    std::optional<TaskItemModel> task_;
    std::uint64_t taskUpdate_ = 0;
    std::optional<SourceApp> sourceApp_;
    QHash<QString, User> users_;
    bool usersKnown_ = false;
    QHash<QString, QString> teams_;
    QSet<QString> labels_;
    std::vector<TaskParentModel> parents_;
    std::optional<std::vector<TaskAccess>> access_;
    std::optional<std::vector<ChatMessage>> messages_;
    // The texts of the last messages update, to drop an update equal to it.
    std::optional<QStringList> lastMessages_;
    // The last messages update as it came (before its recordings were merged).
    std::vector<ChatMessage> delivered_;
    QHash<QString, ZynAttachment> attachments_;
    ScrollRequest scrollRequest_ = ScrollRequest::notArmed;
    // Ends with this object: asynchronous answers check it before touching anything.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    kit::Subscription taskListening_;
    kit::Subscription labelsListening_;
    kit::Subscription usersListening_;
    kit::Subscription teamsListening_;
    kit::Subscription parentsListening_;
    kit::Subscription messagesListening_;
    kit::Subscription attachmentsListening_;
    kit::Subscription accessListening_;
};

}  // namespace quillane
