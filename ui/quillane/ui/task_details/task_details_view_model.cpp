/*
 * Folds the watches of one task into plain fields and notifies listeners as updates arrive.
 * initialize starts the watches, each callback replaces or merges its own part of the state, and
 * the getters derive people, access lines and search results from it when called. Two paths do
 * more than store: chat messages are kept both as delivered and with recordings merged in, and
 * source app lookups run detached, matched by number to the task update that started them.
 * initialize comes first and runs once; dispose cancels the watches and expires the token that
 * late lookups check.
 */
#include "ui/quillane/ui/task_details/task_details_view_model.h"

#include "kit/async/detached.h"
#include "kit/async/exception.h"
#include "kit/json/json.h"
#include "ui/quillane/database/message_type.h"

#include <utility>

namespace quillane {

TaskDetailsViewModel::TaskDetailsViewModel(Services services) : services_(std::move(services)) {}

TaskDetailsViewModel::~TaskDetailsViewModel() = default;

void TaskDetailsViewModel::initialize(QString taskId, std::function<void(bool found)> onTaskFoundChanged) {
    // Thrown before any field is touched, so a second call leaves the running watches and the task
    // id as they are.
    if (initialized_) throw kit::StateError(QStringLiteral("The task details view model is initialised once"));
    initialized_ = true;
    // Read once: currentUser, accessLines and searchUsers go on using this id for the life of the
    // object.
    accountId_ = services_.accountId ? services_.accountId() : QString();
    taskId_ = std::move(taskId);
    onTaskFoundChanged_ = std::move(onTaskFoundChanged);
    // An empty list, not an unset one: loaded() asks only for a value here, so the page need not
    // wait for the first messages update.
    messages_ = std::vector<ChatMessage>{};
    notifyListeners();
    if (services_.watchTask)
        taskListening_ = services_.watchTask(taskId_).listen([this](std::optional<TaskItemModel> task) { taskChanged(std::move(task)); });
    if (services_.watchLabels)
        labelsListening_ = services_.watchLabels().listen([this](QStringList labels) {
            labels_ = QSet<QString>(labels.cbegin(), labels.cend());
            notifyListeners();
        });
    if (services_.watchUsers)
        usersListening_ = services_.watchUsers().listen([this](std::vector<User> users) {
            // Each update is the whole list, so a user missing from it is forgotten. Attachments
            // below are merged instead.
            users_.clear();
            for (User& user : users) users_.insert(user.id, std::move(user));
            usersKnown_ = true;
            notifyListeners();
        });
    if (services_.watchTeamNames)
        teamsListening_ = services_.watchTeamNames().listen([this](QHash<QString, QString> teams) {
            teams_ = std::move(teams);
            notifyListeners();
        });
    if (services_.watchParents)
        parentsListening_ = services_.watchParents(taskId_).listen([this](std::vector<TaskParentModel> parents) {
            parents_ = std::move(parents);
            notifyListeners();
        });
    // Before the messages, so that recordings already known enrich the first messages update.
    if (services_.watchAttachments)
        attachmentsListening_ = services_.watchAttachments(taskId_).listen([this](std::vector<ZynAttachment> attachments) {
            // Attachments gone from the update keep their last value: a message may still name it.
            for (ZynAttachment& attachment : attachments) attachments_.insert(attachment.id, std::move(attachment));
            recordingsChanged();
        });
    if (services_.watchMessages)
        messagesListening_ = services_.watchMessages(taskId_).listen([this](std::vector<ChatMessage> messages) { messagesChanged(std::move(messages)); });
    if (services_.watchAccess)
        accessListening_ = services_.watchAccess(taskId_).listen([this](std::vector<TaskAccess> access) {
            access_ = std::move(access);
            notifyListeners();
        });
    // Detached, so initialize returns without waiting for the write.
    if (services_.markAllMessagesRead) kit::startDetached(services_.markAllMessagesRead(taskId_));
}

void TaskDetailsViewModel::dispose() {
    // The watches end first, so none of them can call back in while the rest shuts down. Resetting
    // the token then stops lookups that are still waiting, which no subscription covers.
    for (kit::Subscription* listening : {&taskListening_, &labelsListening_, &usersListening_, &teamsListening_, &parentsListening_,
                                         &messagesListening_, &attachmentsListening_, &accessListening_})
        listening->cancel();
    alive_.reset();
    DisposeAwareChangeNotifier::dispose();
}

void TaskDetailsViewModel::taskChanged(std::optional<TaskItemModel> task) {
    const bool found = task && !task->deletedAt;
    // Runs before task_ is replaced, so a callback that reads task() still sees the previous
    // model.
    if (onTaskFoundChanged_) onTaskFoundChanged_(found);
    if (!found) return;
    // Counts found tasks without a source too. If update 1 names an app and update 2 has none, the
    // answer for 1 finds 1 != 2 and cannot bring the old app back after the reset below.
    const std::uint64_t update = ++taskUpdate_;
    task_ = std::move(task);
    if (task_->externalSource)
        lookUpSourceApp(task_->externalSource->sourceAppId, update);
    else
        sourceApp_.reset();
    notifyListeners();
}

void TaskDetailsViewModel::lookUpSourceApp(QString sourceAppId, std::uint64_t update) {
    if (!services_.getSourceApp) return;
    // The coroutine tests this token before it reads through self; in the other order it would
    // read a destroyed object when the page closes during a lookup.
    std::weak_ptr<int> alive = alive_;
    // A copy travels with the coroutine, so the function and whatever it captured stay alive until
    // the lookup ends, even after services_ is gone.
    auto lookUp = services_.getSourceApp;
    // Everything is passed as a parameter because a coroutine frame keeps its parameters, while
    // captures would die with this temporary lambda at the end of the statement.
    kit::startDetached([](TaskDetailsViewModel* self, std::weak_ptr<int> alive, std::function<QCoro::Task<SourceApp>(QString)> lookUp,
                          QString id, std::uint64_t update) -> QCoro::Task<> {
        std::optional<SourceApp> app;
        try {
            QCoro::Task<SourceApp> looking = lookUp(std::move(id));
            app = co_await std::move(looking);
        } catch (...) {
            // An unknown source app leaves the shown one as it is.
            co_return;
        }
        // An answer for an older update of the task is dropped: a later lookup decides.
        if (alive.expired() || update != self->taskUpdate_) co_return;
        self->sourceApp_ = std::move(app);
        self->notifyListeners();
    }(this, std::move(alive), std::move(lookUp), std::move(sourceAppId), update));
}

void TaskDetailsViewModel::messagesChanged(std::vector<ChatMessage> messages) {
    // Messages have no value equality; their text forms carry every field.
    QStringList texts;
    texts.reserve(qsizetype(messages.size()));
    for (const ChatMessage& message : messages) texts << message.toString();
    // lastMessages_ is unset until the first update, so that one always passes, even when it is
    // empty.
    if (lastMessages_ && texts == *lastMessages_) return;
    lastMessages_ = std::move(texts);
    // Kept without recordings so that each merge starts from the message's own values. If a
    // recording later loses its URL, the message's own mediaUrl shows again.
    delivered_ = std::move(messages);
    messages_ = withRecordings(delivered_);
    if (scrollRequest_ != ScrollRequest::notArmed) scrollRequest_ = ScrollRequest::requested;
    notifyListeners();
}

std::vector<ChatMessage> TaskDetailsViewModel::withRecordings(std::vector<ChatMessage> messages) const {
    for (ChatMessage& message : messages) {
        if (message.messageType != MessageType::audio || !message.attachmentId) continue;
        const auto attachment = attachments_.constFind(*message.attachmentId);
        if (attachment == attachments_.cend()) continue;
        // Metadata is replaced whenever the recording is known, but the URL only when the
        // recording has one.
        message.metadata = kit::dumpJsonText(attachment->metadata);
        if (attachment->url) message.mediaUrl = attachment->url;
    }
    return messages;
}

void TaskDetailsViewModel::recordingsChanged() {
    // A recording read after its message (the two watches answer in any order) shows at once:
    // waiting for the next messages update left the message unplayable until another came.
    if (!messages_) return;
    // lastMessages_ and scrollRequest_ stay untouched: the first holds the texts as delivered, and
    // no new message has arrived to scroll to.
    std::vector<ChatMessage> merged = withRecordings(delivered_);
    QStringList before, after;
    for (const ChatMessage& message : *messages_) before << message.toString();
    for (const ChatMessage& message : merged) after << message.toString();
    if (before == after) return;
    messages_ = std::move(merged);
    notifyListeners();
}

std::vector<ChatMessage> TaskDetailsViewModel::messages() const { return messages_.value_or(std::vector<ChatMessage>{}); }

bool TaskDetailsViewModel::loaded() const {
    // The users' first answer, even an empty one: a database that holds nobody yet (before the
    // account's own row arrives) must not keep the page blank.
    return task_.has_value() && usersKnown_ && messages_.has_value();
}

std::optional<User> TaskDetailsViewModel::currentUser() const {
    const auto user = users_.constFind(accountId_);
    if (user == users_.cend()) return std::nullopt;
    return *user;
}

// Empty in three cases: no task yet, nobody assigned, or an assignee the users list does not hold.
std::optional<User> TaskDetailsViewModel::taskAssignee() const {
    if (!task_ || !task_->assigneeId) return std::nullopt;
    const auto user = users_.constFind(*task_->assigneeId);
    if (user == users_.cend()) return std::nullopt;
    return *user;
}

std::optional<QString> TaskDetailsViewModel::taskAuthorFirstName() const {
    if (!task_) return std::nullopt;
    // The namespace is needed, because the plain name would find this member and hide the free
    // function.
    return quillane::taskAuthorFirstName(task_->authorId, users_);
}

TaskAccessLines TaskDetailsViewModel::accessLines() const { return taskAccessLines(access_, users_, teams_, accountId_); }

std::vector<User> TaskDetailsViewModel::searchUsers(const QString& query) const {
    // QHash gives its values in no fixed order; the order of the result comes from
    // searchTaskDetailsUsers.
    std::vector<User> all;
    all.reserve(std::size_t(users_.size()));
    for (const User& user : users_) all.push_back(user);
    return searchTaskDetailsUsers(all, accountId_, query);
}

QStringList TaskDetailsViewModel::searchLabels(const QString& query) const { return searchTaskDetailsLabels(labels_, query); }

void TaskDetailsViewModel::sendChatMessage(const QString& message, std::optional<QStringList> mentionedUuids) {
    // Before the first task update there is no model, so the id given to initialize is used.
    if (services_.sendMessage) kit::startDetached(services_.sendMessage(task_ ? task_->id : taskId_, message, std::move(mentionedUuids)));
    // Requested from any state, even notArmed: the user's own message scrolls although the page
    // never consumed a request.
    scrollRequest_ = ScrollRequest::requested;
    notifyListeners();
}

void TaskDetailsViewModel::deleteMessage(const QString& messageId) {
    // messages_ is not edited here; the list changes only when the messages watch delivers again.
    if (services_.deleteMessage) kit::startDetached(services_.deleteMessage(taskId_, messageId));
}

// Notifies nobody, so calling it while handling a notification starts no further round.
void TaskDetailsViewModel::newMessageRead() { scrollRequest_ = ScrollRequest::armed; }

}  // namespace quillane
