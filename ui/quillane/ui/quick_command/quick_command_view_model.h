#pragma once

// The view model behind every quick-create surface (the quick command window, its in-app dialog
// and the quick create forms): the user's people and labels held for the "@" and "#" searches,
// and a finished entry turned into a task (assignee, labels, due date, source application,
// destination) or a starred list. It shows nothing itself.

#include "kit/async/stream.h"
#include "kit/async/subscription.h"
#include "ui/quillane/business_logic/app_services/foreground_app.h"
#include "ui/quillane/business_logic/tasks/use_cases/create_task_use_case.h"
#include "ui/quillane/database/user.h"
#include "ui/zyn_utils/change_notifier.h"

#include <qcoro/qcorotask.h>

#include <QStringList>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quillane {

class QuickCommandViewModel : public zyn::DisposeAwareChangeNotifier {
public:
    // At most this many rows come from a search.
    static constexpr int kMaxSearchResults = 20;

    // What the view model works with; the container fills it from the use cases.
    struct Services {
        // Every user but service accounts, by first then last name, each different list once.
        std::function<kit::Stream<std::vector<User>>()> watchUsers;
        // The label names in use, each different set once.
        std::function<kit::Stream<QStringList>()> watchLabels;
        std::function<QString()> accountId;
        std::function<QCoro::Task<>(QString applicationId, QString name, QByteArray icon)> registerSourceApp;
        std::function<QCoro::Task<QString>(QString applicationId)> sourceAppIdOf;
        std::function<QCoro::Task<QString>(NewTask)> createTask;
        std::function<QCoro::Task<>(QString taskId)> addToInbox;
        std::function<QCoro::Task<>(QString taskId, QString documentId)> addToDocument;
        std::function<QCoro::Task<QString>(std::optional<QString> title, std::optional<QString> emoji)> createDocument;
        std::function<QCoro::Task<>(QString documentId)> starDocument;
        // Told of a task put in the inbox, as made (its id, the account's): the windows show it
        // there while the helper holds it in memory only. None: not told.
        std::function<void(const NewTask& task, const QString& taskId, const QString& accountId)> putInTheInbox;
        // A failure that was handled (logged, not shown).
        std::function<void(std::exception_ptr, QString context)> logFailure;
    };

    explicit QuickCommandViewModel(Services services);
    ~QuickCommandViewModel() override;

    // Starts (or restarts) watching the users and the labels.
    void initialize();
    void dispose() override;

    const std::vector<User>& users() const { return users_; }
    const QStringList& labels() const { return labels_; }
    bool hasLabels() const { return hasLabels_; }

    // At most 20 users whose display name holds the term (case and accents aside), in the
    // watched order; an empty term: the first 20.
    std::vector<User> onSearchUsers(const QString& term) const;
    // At most 20 label names that hold the term and are not chosen yet, in the watched order.
    QStringList onSearchLabels(const QString& term, const QStringList& selectedLabels) const;

    // Creates the task and puts it in its list, else in the inbox unless it is someone else's.
    // A linked app whose source app cannot be registered or found is logged and the task is
    // made without it: what was typed is never lost for it. Yields the task's id.
    QCoro::Task<QString> createTask(QString title, std::optional<QString> assigneeId, QStringList labels,
                                    std::optional<DueDate> dueDate, bool openedUsingShortcut,
                                    std::optional<QString> documentId = std::nullopt,
                                    std::optional<ForegroundApp> linkedApp = std::nullopt,
                                    std::optional<ReminderOffset> reminderOffset = std::nullopt);
    // Creates a list and stars it; yields its id.
    QCoro::Task<QString> createDocument(QString title, std::optional<QString> emoji = std::nullopt);

private:
    std::shared_ptr<const Services> services_;
    kit::Subscription usersSubscription_;
    kit::Subscription labelsSubscription_;
    std::vector<User> users_;
    // users_'s display names, folded as the searches compare them.
    std::vector<QString> userNames_;
    QStringList labels_;
    bool hasLabels_ = false;
};

}  // namespace quillane
