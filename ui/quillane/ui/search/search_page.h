#pragma once

// The search page (Ctrl+F): the "Search" toolbar, the search field and, below it, the tasks whose
// title contains the term as live rows of the generic task list. Without a term, and when nothing
// matches, a placeholder text says so. Every change of the text reaches the model at once.

#include "ui/quillane/ui/search/search_task_list_model.h"
#include "ui/quillane/ui/task_list/task_list_controller.h"
#include "ui/quillane/utils/hour_cycle.h"

#include <QWidget>

#include <functional>
#include <memory>

class QLabel;

namespace kit::editor {
class AttributedTextEditingController;
}

namespace quillane {

class DateTimeRecognizers;
class SimpleFormField;
class TaskListView;

class SearchPage final : public QWidget, private ControllerDelegate {
    Q_OBJECT
public:
    struct Services {
        SearchTaskListModel::Services model;
        std::shared_ptr<DateTimeRecognizers> recognizers;
        HourCycle hourCycle = HourCycle::twentyFour;
        std::function<void(bool completed)> onCheckboxSound;
    };

    SearchPage(Services services, QWidget* parent);
    ~SearchPage() override;

    SimpleFormField* field() const { return field_; }
    TaskListView* list() const { return list_; }
    // The placeholder's text, shown without a term or without results.
    QLabel* placeholder() const { return placeholder_; }
    SearchTaskListModel& model() const { return *model_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void sectionItemsDidChange(const SectionId& sectionId) override;
    void stylePlaceholder();
    void updatePlaceholder();
    QCoro::Task<bool> confirmDelete();

    std::shared_ptr<SearchTaskListModel> model_;
    std::shared_ptr<TaskListController> controller_;
    TaskListController::Registration registration_;
    std::unique_ptr<kit::editor::AttributedTextEditingController> text_;
    kit::Subscription textListening_;
    SimpleFormField* field_ = nullptr;
    TaskListView* list_ = nullptr;
    QLabel* placeholder_ = nullptr;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillane
