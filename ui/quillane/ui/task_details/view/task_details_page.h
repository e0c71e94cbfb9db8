#pragma once

// The task details page beside a list, in its least form so far: the completion checkbox and the
// title (saved 400 ms after the last key through the engine's title saver), then who created the
// task and who has access to it. A task that is missing or deleted shows a not-found text, and the
// page comes back when the task does.

#include "ui/quillane/business_logic/tasks/models/task_item_model.h"
#include "ui/quillane/business_logic/tasks/models/task_values.h"
#include "ui/quillane/database/user.h"
#include "ui/quillane/ui/task_details/task_title_saver.h"

#include "kit/async/stream.h"
#include "kit/async/subscription.h"

#include <QHash>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace quillane {

class TaskDetailsPage final : public QWidget {
    Q_OBJECT
public:
    struct Services {
        QString taskId;
        std::function<kit::Stream<std::optional<TaskItemModel>>(QString)> watchTask;
        std::function<kit::Stream<std::vector<User>>()> watchUsers;
        std::function<kit::Stream<std::vector<TaskAccess>>(QString)> watchAccess;
        // Team id to name.
        std::function<kit::Stream<QHash<QString, QString>>()> watchTeamNames;
        std::function<QString()> accountId;
        std::shared_ptr<TaskTitleSaver> titleSaver;
        std::function<QCoro::Task<>(QString, bool)> setCompleted;
    };

    TaskDetailsPage(Services services, QWidget* parent);
    ~TaskDetailsPage() override;

    QLineEdit* titleField() const { return title_; }
    QCheckBox* checkbox() const { return checkbox_; }
    QLabel* authorLine() const { return author_; }
    QLabel* accessLine() const { return access_; }
    // Shown instead of the task while it is missing or deleted.
    QLabel* notFound() const { return notFound_; }

private:
    void taskChanged(const std::optional<TaskItemModel>& task);
    void refreshLines();
    void style();

    Services services_;
    std::optional<TaskItemModel> task_;
    QHash<QString, User> users_;
    QHash<QString, QString> teams_;
    std::optional<std::vector<TaskAccess>> access_list_;
    QWidget* body_ = nullptr;
    QCheckBox* checkbox_ = nullptr;
    QLineEdit* title_ = nullptr;
    QLabel* author_ = nullptr;
    QLabel* access_ = nullptr;
    QLabel* notFound_ = nullptr;
    kit::Subscription taskListening_;
    kit::Subscription usersListening_;
    kit::Subscription accessListening_;
    kit::Subscription teamsListening_;
};

}  // namespace quillane
