/*
 * Holds the latest users and labels from two watched streams, so that searches answer at once from
 * memory, and turns a finished entry into a chain of service calls. Searches find nothing until
 * initialize() has run and the streams have delivered; dispose() ends both watches. The creations
 * run in free coroutines that own the shared services and their arguments and never touch the view
 * model.
 */
#include "ui/quillane/ui/quick_command/quick_command_view_model.h"

#include "ui/quillane/business_logic/users/user_use_cases.h"
#include "ui/quillane/ipc/ipc_exceptions.h"
#include "ui/quillane/utils/fuzzy_value.h"

#include <QUuid>

#include <utility>

namespace quillane {

namespace {

// The steps after the first, run over the services alone: the view model may be disposed while
// a creation runs, and the creation still finishes.
QCoro::Task<QString> createTaskWith(std::shared_ptr<const QuickCommandViewModel::Services> services, NewTask task,
                                    QString accountId, std::optional<QString> documentId,
                                    std::optional<ForegroundApp> linkedApp) {
    // Registration and lookup fail separately: the lookup is tried even after a failed
    // registration, and only a successful lookup sets externalSource.
    if (linkedApp) {
        try {
            co_await services->registerSourceApp(linkedApp->bundleId, linkedApp->name, linkedApp->icon.value_or(QByteArray()));
        } catch (...) {
            if (services->logFailure) services->logFailure(std::current_exception(), QStringLiteral("registering the linked app ") + linkedApp->bundleId);
        }
        try {
            const QString sourceAppId = co_await services->sourceAppIdOf(linkedApp->bundleId);
            task.externalSource = ExternalSource{sourceAppId, std::nullopt, std::nullopt, std::nullopt};
        } catch (...) {
            if (services->logFailure) services->logFailure(std::current_exception(), QStringLiteral("finding the linked app ") + linkedApp->bundleId);
        }
    }
    const std::optional<QString> assigneeId = task.assigneeId;
    // The window that asked may be gone by now (the quick command hides at Enter): the task is
    // kept here until a helper has it. Its id is made once, so that a helper that died after
    // storing it but before answering is not given a second task by the one that comes next.
    if (!task.id) task.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QString taskId;
    // Only a disconnect starts another round; any other exception leaves the coroutine and reaches
    // whoever awaits it. The task is passed as a copy, so the next round sends the same content
    // under the same id.
    for (;;) {
        try {
            auto creating = services->createTask(task);
            taskId = co_await std::move(creating);
            break;
        } catch (const UnexpectedDisconnectException&) {
        }
    }
    // A loop of its own, so that a disconnect here repeats the placing and not the creation.
    for (;;) {
        try {
            // A given document wins over the inbox, whoever the assignee is. Without one, a task
            // for account "a" assigned to "b" matches neither branch and is placed nowhere here.
            if (documentId) {
                auto adding = services->addToDocument(taskId, *documentId);
                co_await std::move(adding);
            } else if (!assigneeId || *assigneeId == accountId) {
                auto adding = services->addToInbox(taskId);
                co_await std::move(adding);
                // Reached only once addToInbox has succeeded, so a round cut short by a disconnect
                // announces nothing.
                if (services->putInTheInbox) services->putInTheInbox(task, taskId, accountId);
            }
            break;
        } catch (const UnexpectedDisconnectException&) {
        }
    }
    co_return taskId;
}

QCoro::Task<QString> createDocumentWith(std::shared_ptr<const QuickCommandViewModel::Services> services, QString title,
                                        std::optional<QString> emoji) {
    const QString documentId = co_await services->createDocument(std::move(title), std::move(emoji));
    // Starring needs the new id, so the calls run in turn, and the id is handed back only after
    // both have succeeded.
    co_await services->starDocument(documentId);
    co_return documentId;
}

}  // namespace

QuickCommandViewModel::QuickCommandViewModel(Services services)
    : services_(std::make_shared<const Services>(std::move(services))) {}

QuickCommandViewModel::~QuickCommandViewModel() = default;

void QuickCommandViewModel::initialize() {
    // The old watch is cancelled first, so a restart never leaves two listeners filling the same
    // lists.
    usersSubscription_.cancel();
    usersSubscription_ = services_->watchUsers().listen([this](const std::vector<User>& users) {
        // users_ and userNames_ must change together and keep one order: onSearchUsers matches on
        // userNames_[i] and returns users_[i].
        users_ = users;
        // Each name is folded once per list, not once per keystroke.
        userNames_.clear();
        userNames_.reserve(users_.size());
        for (const User& user : users_) userNames_.push_back(FuzzyValue::normalize(displayName(user)));
    });
    labelsSubscription_.cancel();
    labelsSubscription_ = services_->watchLabels().listen([this](const QStringList& labels) {
        labels_ = labels;
        // Listeners hear only of a change between none and some: going from 3 labels to 5 is
        // silent, from 5 to 0 notifies.
        const bool had = std::exchange(hasLabels_, !labels.isEmpty());
        if (had != hasLabels_) notifyListeners();
    });
}

void QuickCommandViewModel::dispose() {
    // The watches end before the base class is disposed, so no late label list calls
    // notifyListeners() on a disposed notifier.
    usersSubscription_.cancel();
    labelsSubscription_.cancel();
    DisposeAwareChangeNotifier::dispose();
}

std::vector<User> QuickCommandViewModel::onSearchUsers(const QString& term) const {
    std::vector<User> found;
    const QString folded = FuzzyValue::normalize(term);
    for (std::size_t i = 0; i < users_.size(); ++i) {
        if (static_cast<int>(found.size()) == kMaxSearchResults) break;
        if (term.isEmpty() || userNames_[i].contains(folded)) found.push_back(users_[i]);
    }
    return found;
}

QStringList QuickCommandViewModel::onSearchLabels(const QString& term, const QStringList& selectedLabels) const {
    QStringList found;
    for (const QString& label : labels_) {
        if (found.size() == kMaxSearchResults) break;
        // Chosen labels are skipped before they count towards the limit: with 25 labels, 3 of them
        // chosen, an empty term still yields 20.
        if (selectedLabels.contains(label)) continue;
        if (term.isEmpty() || FuzzyValue(label).matches(term)) found << label;
    }
    return found;
}

QCoro::Task<QString> QuickCommandViewModel::createTask(QString title, std::optional<QString> assigneeId, QStringList labels,
                                                       std::optional<DueDate> dueDate, bool openedUsingShortcut,
                                                       std::optional<QString> documentId,
                                                       std::optional<ForegroundApp> linkedApp,
                                                       std::optional<ReminderOffset> reminderOffset) {
    NewTask task;
    task.title = std::move(title);
    task.assigneeId = std::move(assigneeId);
    task.labels = std::move(labels);
    task.dueDate = std::move(dueDate);
    task.reminderOffset = std::move(reminderOffset);
    task.scope = openedUsingShortcut ? TaskCreationScope::quickCommandShortcut : TaskCreationScope::quickCommandButton;
    // A plain call, not a coroutine: the account id is read now, and the returned task needs
    // nothing from this object afterwards.
    return createTaskWith(services_, std::move(task), services_->accountId(), std::move(documentId), std::move(linkedApp));
}

QCoro::Task<QString> QuickCommandViewModel::createDocument(QString title, std::optional<QString> emoji) {
    return createDocumentWith(services_, std::move(title), std::move(emoji));
}

}  // namespace quillane
