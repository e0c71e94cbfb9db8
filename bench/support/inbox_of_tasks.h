#pragma once

// A 10,000-task Inbox for the benchmarks: titles of one to three lines' worth of words, a due
// date on every second task and labels on every third, answered by a model whose edits go
// nowhere, shown in the real task list of a themed window whose timers run on a clock that never
// moves (no flush runs while measuring).

#include "kit/async/fake_clock.h"
#include "ui/quillane/ui/due_date/due_date_match_finder.h"
#include "ui/quillane/ui/task_list/task_list_controller.h"
#include "ui/quillane/ui/task_list/view/task_list_view.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/theme/quillane_theme_data.h"

#include <QApplication>
#include <QSize>
#include <QStringList>
#include <QWidget>

#include <array>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace bench {

using namespace quillane;

inline constexpr int kInboxTasks = 10'000;

inline std::vector<TaskItemModel> makeInboxTasks() {
    std::mt19937 random(60);
    static const QStringList words{"buy", "milk", "call", "the", "plumber", "about", "kitchen", "sink", "review", "draft",
                                   "before", "friday", "book", "flights", "for", "summer", "water", "plants", "pay", "rent"};
    std::vector<TaskItemModel> tasks;
    tasks.reserve(kInboxTasks);
    const zyn::LocalDate today = zyn::LocalDate::today();
    for (int i = 0; i < kInboxTasks; ++i) {
        TaskItemModel t;
        t.id = QStringLiteral("task-%1").arg(i);
        // One to three lines' worth: 5, 14 or 24 words.
        const int count = std::array{5, 14, 24}[random() % 3];
        QStringList title;
        for (int w = 0; w < count; ++w) title << words[int(random() % words.size())];
        t.title = title.join(QLatin1Char(' '));
        if (i % 3 == 0) t.labels = {QStringLiteral("errand"), QStringLiteral("home")};
        if (i % 2 == 0) t.due = TaskDue::date(today.addDays(int(random() % 20) - 5));
        tasks.push_back(std::move(t));
    }
    return tasks;
}

// The Inbox's answers over a fixed list of tasks; its edits go nowhere.
class BenchInboxModel final : public TaskListModel {
public:
    explicit BenchInboxModel(std::vector<TaskItemModel> tasks) {
        for (auto& t : tasks) {
            order_.push_back(t.id);
            tasks_.emplace(t.id, std::move(t));
        }
    }
    std::vector<Section> getSections() const override { return {Section{SectionId{QStringLiteral("_inbox")}, QString()}}; }
    std::vector<QString> getTasksForSection(const SectionId& id) const override {
        return id.id == QLatin1String("_inbox") ? order_ : std::vector<QString>{};
    }
    std::optional<TaskItemModel> getTask(const QString& id) const override {
        const auto it = tasks_.find(id);
        if (it == tasks_.end()) return std::nullopt;
        return it->second;
    }
    TaskItemModel createPlaceholderTask(const QString& id) const override {
        TaskItemModel t;
        t.id = id;
        return t;
    }
    std::optional<User> getUserById(const QString&) const override { return std::nullopt; }
    bool sectionHeadersEnabled() const override { return false; }
    bool supportsPlaceholder() const override { return true; }
    TaskSectionDropMode sectionDropMode() const override { return TaskSectionDropMode::item; }
    bool supportsTaskRemoval() const override { return true; }
    PlaceholderSlot placeholderSlot() const override { return PlaceholderSlot::none; }
    bool isInbox() const override { return true; }
    QCoro::Task<> persistTask(TaskItemModel) override { co_return; }
    QCoro::Task<> setTitle(QString, QString) override { co_return; }
    QCoro::Task<> setCompleted(QString, bool) override { co_return; }
    QCoro::Task<> changeTaskDueDate(QString, std::optional<DueDate>) override { co_return; }
    QCoro::Task<> changeTaskReminder(QString, std::optional<ReminderOffset>) override { co_return; }
    QCoro::Task<> changeTaskAssignee(QString, std::optional<User>) override { co_return; }
    QCoro::Task<> addLabelToTask(QString, QString) override { co_return; }
    QCoro::Task<> removeLabelFromTask(QString, QString) override { co_return; }
    QCoro::Task<> clearTasksLabels(QString) override { co_return; }
    QCoro::Task<> deleteTask(QString, QString) override { co_return; }
    void removeTaskFromList(const QString&) override {}
    void markTaskAsSeen(const QString&) override {}
    void openTaskDetails(const QString&) override {}

private:
    std::vector<QString> order_;
    std::map<QString, TaskItemModel> tasks_;
};

// Our side: the Inbox's list in a themed window, its timers on a clock that never moves (no
// flush runs while measuring).
struct InboxListWindow {
    kit::FakeClock clock;
    QWidget window;
    std::shared_ptr<BenchInboxModel> model = std::make_shared<BenchInboxModel>(makeInboxTasks());
    std::shared_ptr<TaskListController> controller;
    TaskListView* view = nullptr;

    explicit InboxListWindow(QSize size = QSize(800, 600)) {
        window.resize(size);
        zyn::QuillaneTheme::provide(&window, zyn::QuillaneThemeData());
        controller = TaskListController::create({&clock, nullptr, [n = 0]() mutable { return QStringLiteral("p%1").arg(++n); }});
        controller->setModel(model);
        TaskListView::Props props;
        props.controller = controller;
        props.recognizers = std::make_shared<DateTimeRecognizers>();
        view = new TaskListView(std::move(props), &window);
        view->setGeometry(QRect(QPoint(0, 0), size));
        window.show();
        QApplication::processEvents();
    }
    ~InboxListWindow() {
        delete view;
        controller->dispose();
    }
};

}  // namespace bench
