/*
 * Holds the edits to a task that is not created yet, starting with the shared text as its title.
 * The task lives in services_.pending, and the change methods go through change(), which edits it
 * and notifies the listeners. initialize() starts a new round, which may also read a link's title
 * and follow the user list in the background; createTask() sends a copy of the pending task.
 */
#include "ui/quillane/ui/shared_content/shared_content_view_model.h"

#include "kit/async/clock.h"
#include "kit/async/detached.h"

#include <QUrl>

namespace quillane {

// The length is checked first, on the untrimmed text, and a text of exactly the maximum passes.
// Trimming only serves to tell the kind: a lone web link with blanks around it is a url, while a
// link with words beside it or with an ftp scheme is text. The result keeps the text as it came.
std::optional<SharedContentService> acceptSharedText(const QString& text, const IsValidSharedContentUseCase& isValid) {
    if (text.size() > SharedContentViewModel::maxSharedTextLength) return std::nullopt;
    const QString trimmed = text.trimmed();
    const QUrl url(trimmed, QUrl::StrictMode);
    const bool link = !trimmed.contains(QLatin1Char(' ')) && url.isValid() && !url.host().isEmpty() &&
                      (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
    const SharedContentKind kind = link ? SharedContentKind::url : SharedContentKind::text;
    if (!isValid.call(text, kind)) return std::nullopt;
    return SharedContentService{text, kind};
}

SharedContentViewModel::SharedContentViewModel(Services services) : services_(std::move(services)) {}

SharedContentViewModel::~SharedContentViewModel() = default;

void SharedContentViewModel::initialize(std::function<void()> onInitialized) {
    const SharedContentService shared = services_.sharedContent ? services_.sharedContent() : SharedContentService{};
    mediaType_ = shared.kind;
    TaskItemModel task;
    task.createdAt = zyn::UtcDateTime::fromMicrosecondsSinceEpoch(kit::currentClock().nowMicros());
    task.isSeen = true;
    // Must come before changeTitle(), which edits the pending task only if there is one.
    services_.pending->task = task;
    linkTitle_.clear();
    // Each round gets a new number, so a title asked for in round 1 is dropped if it arrives in
    // round 2.
    const std::uint64_t request = ++titleRequest_;
    changeTitle(shared.text);
    if (mediaType_ == SharedContentKind::url && services_.urlTitle) kit::startDetached(readLinkTitle(shared.text.trimmed(), request));
    // A repeated initialize() must not leave two subscriptions feeding users_.
    usersListening_.cancel();
    if (services_.watchUsers)
        usersListening_ = services_.watchUsers().listen([this](const std::vector<User>& users) {
            std::map<QString, User> byId;
            for (const User& user : users) byId.emplace(user.id, user);
            users_ = std::move(byId);
            notifyListeners();
        });
    if (onInitialized) onInitialized();
}

void SharedContentViewModel::dispose() {
    usersListening_.cancel();
    // Ends a title read still under way: readLinkTitle() finds its weak_ptr expired and touches no
    // member.
    alive_.reset();
    DisposeAwareChangeNotifier::dispose();
}

QCoro::Task<> SharedContentViewModel::readLinkTitle(QString url, std::uint64_t request) {
    const std::weak_ptr<bool> alive = alive_;
    std::optional<QString> title;
    try {
        title = co_await services_.urlTitle(std::move(url));
    } catch (const std::exception&) {
        // Unread (refused, too large, timed out): the link itself stays what the page shows.
        co_return;
    }
    // The expiry test stands first, because titleRequest_ may be read only while the model is
    // alive.
    if (alive.expired() || request != titleRequest_ || !title || title->isEmpty()) co_return;
    linkTitle_ = *title;
    notifyListeners();
}

// Looks the id up in users_ at each call, so it gives none until the user list has arrived, even
// for an id already set.
std::optional<User> SharedContentViewModel::taskAssignee() const {
    const std::optional<TaskItemModel>& task = pendingTask();
    if (!task || !task->assigneeId) return std::nullopt;
    auto it = users_.find(*task->assigneeId);
    if (it == users_.end()) return std::nullopt;
    return it->second;
}

// Listeners are told even when there is no pending task and nothing was edited.
void SharedContentViewModel::change(const std::function<void(TaskItemModel&)>& edit) {
    if (services_.pending->task) edit(*services_.pending->task);
    notifyListeners();
}

void SharedContentViewModel::changeTitle(const QString& title) {
    change([&](TaskItemModel& t) { t.title = title; });
}

void SharedContentViewModel::changeAssignee(const std::optional<User>& user) {
    change([&](TaskItemModel& t) { t.assigneeId = user ? std::optional<QString>(user->id) : std::nullopt; });
}

void SharedContentViewModel::addLabel(const QString& label) {
    change([&](TaskItemModel& t) { t.labels.append(label); });
}

void SharedContentViewModel::removeLabel(const QString& label) {
    change([&](TaskItemModel& t) { t.labels.removeOne(label); });
}

void SharedContentViewModel::clearLabels() {
    change([](TaskItemModel& t) { t.labels.clear(); });
}

void SharedContentViewModel::changeReminder(const std::optional<ReminderOffset>& offset) {
    change([&](TaskItemModel& t) { t.reminderOffset = offset; });
}

// Due and repetition are set together, so removing the date also removes its repetition.
void SharedContentViewModel::changeDueDate(const std::optional<DueDate>& dueDate) {
    change([&](TaskItemModel& t) {
        t.due = dueDate ? std::optional<TaskDue>(dueDate->due) : std::nullopt;
        t.repetition = dueDate ? dueDate->repetition : std::nullopt;
    });
}

QCoro::Task<bool> SharedContentViewModel::createTask() {
    const QString me = services_.accountId ? services_.accountId() : QString();
    // A copy, because the pending task can be edited while the calls below are waited for.
    const std::optional<TaskItemModel> task = pendingTask();
    if (!task || task->title.isEmpty() || !services_.createTask) co_return false;
    NewTask made;
    made.title = task->title;
    made.assigneeId = task->assigneeId;
    made.labels = task->labels;
    made.dueDate = DueDate::fromDueAndRepetition(task->due, task->repetition);
    made.reminderOffset = task->reminderOffset;
    made.scope = TaskCreationScope::sharedContent;
    const QString id = co_await services_.createTask(std::move(made));
    // A task given to someone else skips the inbox: with account "u1", assignee "u2" returns here,
    // while "u1" or nobody goes on to addToInbox.
    if (task->assigneeId && *task->assigneeId != me) co_return true;
    if (services_.addToInbox) co_await services_.addToInbox(id);
    co_return true;
}

}  // namespace quillane
