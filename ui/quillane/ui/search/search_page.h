#pragma once

// The search page (Ctrl+F): the "Search" toolbar, the search field and, below it, the lists whose
// title holds the term, then the tasks whose title contains it as live rows of the generic task
// list. Without a term, and when nothing matches, a placeholder (a doodle above a text) says so.
// Every change of the text reaches the models at once. Arrow Down with the caret at the end of the
// text moves the keyboard to the first result.

#include "ui/quillane/business_logic/analytics/analytics_event.h"
#include "ui/quillane/ui/search/search_task_list_model.h"
#include "ui/quillane/ui/task_list/task_list_controller.h"
#include "ui/quillane/utils/change_notifier.h"
#include "ui/quillane/utils/hour_cycle.h"

#include <QWidget>

#include <functional>
#include <memory>


namespace kit::editor {
class AttributedTextEditingController;
}

namespace quillane {

class DateTimeRecognizers;
class DocumentSearchResults;
class DocumentSearchViewModel;
class EmojiCatalogue;
class RecentEmoji;
class SearchTermAnalyticsReporter;
class SimpleFormField;

// A doodle centred above a text, filling the room below the field.
class SearchPlaceholder final : public QWidget {
public:
    explicit SearchPlaceholder(QWidget* parent = nullptr);
    // The text and the doodle's resource file.
    void present(const QString& text, const QString& picture);
    const QString& text() const { return text_; }
    const QString& picture() const { return picture_; }
    QSize sizeHint() const override { return {360, 240}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_, picture_;
};
class TaskListView;

class SearchPage final : public QWidget, private ControllerDelegate {
    Q_OBJECT
public:
    struct Services {
        SearchTaskListModel::Services model;
        std::shared_ptr<DateTimeRecognizers> recognizers;
        HourCycle hourCycle = HourCycle::twentyFour;
        std::function<void(bool completed)> onCheckboxSound;
        // The found lists: a new view model per page (none: tasks only), and where a list opens.
        std::function<std::shared_ptr<DocumentSearchViewModel>()> makeDocumentSearch;
        std::function<void(const QString& listId)> openList;
        // The found lists' emoji picker; none: their emoji cannot be changed here.
        std::shared_ptr<const EmojiCatalogue> emojiCatalogue;
        std::shared_ptr<RecentEmoji> recentEmoji;
        // "Search Term Changed" (page "search") once typing pauses; none: not reported.
        std::function<void(AnalyticsEvent)> track;
    };

    SearchPage(Services services, QWidget* parent);
    ~SearchPage() override;

    SimpleFormField* field() const { return field_; }
    // The term's field takes the keyboard (the page shown again while the stack kept it).
    void focusTerm();
    TaskListView* list() const { return list_; }
    // The placeholder's text, shown without a term or without results.
    SearchPlaceholder* placeholder() const { return placeholder_; }
    SearchTaskListModel& model() const { return *model_; }
    DocumentSearchViewModel* documentSearch() const { return documents_.get(); }
    DocumentSearchResults* documentResults() const { return documentResults_; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void sectionItemsDidChange(const SectionId& sectionId) override;
    // Up and Down on a found list, and Up on the first found task: the neighbouring result, or
    // the term above the first one. False when the key is not the page's to move.
    bool moveAmongResults(QWidget* focused, bool up);
    void updatePlaceholder();
    QCoro::Task<bool> confirmDelete();

    std::shared_ptr<SearchTaskListModel> model_;
    std::shared_ptr<DocumentSearchViewModel> documents_;
    DocumentSearchResults* documentResults_ = nullptr;
    ChangeNotifier::ListenerId documentsListening_ = 0;
    std::shared_ptr<TaskListController> controller_;
    TaskListController::Registration registration_;
    std::unique_ptr<kit::editor::AttributedTextEditingController> text_;
    kit::Subscription textListening_;
    SimpleFormField* field_ = nullptr;
    TaskListView* list_ = nullptr;
    SearchPlaceholder* placeholder_ = nullptr;
    std::unique_ptr<SearchTermAnalyticsReporter> reporter_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillane
