#pragma once

// The task made from content another program shared into this one: the shared text as the
// pending task's title, edited on the shared-content page, then created (and put into the inbox
// unless it is handed to someone else). Widget-free.

#include "kit/async/stream.h"
#include "kit/async/subscription.h"
#include "ui/quillane/business_logic/app_services/link_generators.h"
#include "ui/quillane/business_logic/tasks/models/task_due.h"
#include "ui/quillane/business_logic/tasks/models/task_item_model.h"
#include "ui/quillane/business_logic/tasks/use_cases/create_task_use_case.h"
#include "ui/quillane/database/user.h"
#include "ui/zyn_utils/change_notifier.h"

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>

namespace quillane {

// The pending task of one engine, shared by every shared-content page it shows: it outlives the
// page and is replaced by the next page's initialize.
struct SharedContentPendingTask {
    std::optional<TaskItemModel> task;
};

// A shared text as the application takes it: refused (none) past 10,000 UTF-16 units or when the
// use case refuses it; a link when it is one http(s) address, else text.
std::optional<SharedContentService> acceptSharedText(const QString& text, const IsValidSharedContentUseCase& isValid);

class SharedContentViewModel final : public zyn::DisposeAwareChangeNotifier {
public:
    static constexpr qsizetype maxSharedTextLength = 10'000;

    struct Services {
        SharedContentPendingTask* pending = nullptr;  // the engine's
        std::function<SharedContentService()> sharedContent;
        std::function<QString()> accountId;
        // Without service accounts.
        std::function<kit::Stream<std::vector<User>>()> watchUsers;
        std::function<QCoro::Task<QString>(NewTask)> createTask;
        // Puts the task into the inbox as the user's own doing.
        std::function<QCoro::Task<>(QString taskId)> addToInbox;
        // The title of the page a shared link leads to (none for a page without one; a failed
        // read throws).
        std::function<QCoro::Task<std::optional<QString>>(QString url)> urlTitle;
    };

    explicit SharedContentViewModel(Services services);
    ~SharedContentViewModel() override;

    // A new pending task titled with the shared text; the users watched anew.
    void initialize(std::function<void()> onInitialized = {});
    void dispose() override;

    SharedContentKind mediaType() const { return mediaType_; }
    // The title of the shared link's page, once it has been read; "" until then, for text, and
    // when the page has none or cannot be read.
    const QString& linkTitle() const { return linkTitle_; }
    const std::optional<TaskItemModel>& pendingTask() const { return services_.pending->task; }
    std::optional<User> taskAssignee() const;

    void changeTitle(const QString& title);
    void changeAssignee(const std::optional<User>& user);
    void addLabel(const QString& label);
    void removeLabel(const QString& label);
    void clearLabels();
    void changeReminder(const std::optional<ReminderOffset>& offset);
    void changeDueDate(const std::optional<DueDate>& dueDate);
    // Creates the pending task when its title is not empty (a blank title is kept as it is) and
    // puts it into the inbox unless it is someone else's; true when a task was made.
    QCoro::Task<bool> createTask();

private:
    void change(const std::function<void(TaskItemModel&)>& edit);
    QCoro::Task<> readLinkTitle(QString url, std::uint64_t request);

    Services services_;
    SharedContentKind mediaType_ = SharedContentKind::text;
    QString linkTitle_;
    // Counts the initializations: a title read for an earlier share is dropped.
    std::uint64_t titleRequest_ = 0;
    // Gone with the view model (or its disposal): a title answered later touches nothing.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::map<QString, User> users_;
    kit::Subscription usersListening_;
};

}  // namespace quillane
