#pragma once

// The quick command's content without its widgets: what the result area serves (the action rows,
// the people found by "@", the labels found by "#", or the recognised due date), the highlighted
// row, what Enter, Tab and Escape do, and what an opening of the window starts and ends. The
// entry widget feeds it the text field's token, text and due-date events and gives it the few
// edits it makes to the field; the host gives the searches and the actions.

#include "kit/async/stream.h"
#include "kit/async/subscription.h"
#include "ui/quillane/business_logic/app_services/foreground_app.h"
#include "ui/quillane/business_logic/tasks/models/task_due.h"
#include "ui/quillane/database/user.h"
#include "ui/quillane/ui/quick_command/quick_command_controller.h"
#include "ui/zyn_utils/change_notifier.h"

#include <qcoro/qcorotask.h>

#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quillane {

// What the result area serves.
enum class TokenSelectionType { none, user, label, dueDate };

// The rows offered while nothing is being searched, in their order.
enum class QuickCommandAction { createTask, createList, talk, meetingSummaries, removeLinkedApp };

class QuickCommandContentController : public zyn::DisposeAwareChangeNotifier {
public:
    // The message a newer opening fails the older opening's completion with.
    static const QString& replacedOpeningMessage();

    struct Host {
        std::function<bool()> hasLabels;
        std::function<QStringList(const QString& term, const QStringList& selectedLabels)> searchLabels;
        std::function<std::vector<User>(const QString& term)> searchUsers;
        std::function<void(QString title, std::optional<QString> assigneeId, QStringList labels, std::optional<DueDate> dueDate,
                           std::optional<ForegroundApp> linkedApp, bool openedUsingShortcut)>
            createTask;
        // Optional: offers "Create list"; called with the typed text.
        std::function<QCoro::Task<>(QString text)> createList;
        // Optional: offers "Talk".
        std::function<void()> openTalk;
        // Optional: offers the meeting row while `meetingSummariesFlag` is on.
        std::function<void()> openMeetingSummaries;
        bool meetingSummariesFlag = false;
        std::function<void()> dismiss;
        // The error reports' breadcrumb.
        std::function<void(const QString&)> addBreadcrumb;
    };

    // The edits the content makes to its text field.
    struct Field {
        // Ends the token being typed; its text stays as plain text.
        std::function<void()> clearComposingToken;
        // Deletes the token being typed and its text.
        std::function<void()> deleteComposingToken;
        // Removes the recognised due-date phrase from the text.
        std::function<void()> removeComposingDueDate;
        // Withdraws the due-date offer; the text stays.
        std::function<void()> cancelDueDateComposing;
        // Empties the text and its selection.
        std::function<void()> clear;
        // Puts a collapsed caret at the end of the text when there is no caret, and takes focus.
        std::function<void()> focusWithCaret;
    };

    QuickCommandContentController(Host host, Field field);
    ~QuickCommandContentController() override;

    // Follows the window's openings and hidings (the dialog has neither).
    void listen(kit::Stream<ShowQuickCommandEvent> shows, kit::Stream<HideQuickCommandEvent> hides);
    void dispose() override;

    // The text field's events.
    void onTextChanged(const QString& text);
    void onTokenStarted(QChar trigger, const QString& text);
    void onTokenChanged(QChar trigger, const QString& text);
    void onTokenCancelled(QChar trigger);
    void onDueDateRecognised(std::optional<DueDate> dueDate);

    // Keys; true when the content handled the key.
    void moveUp();
    void moveDown();
    bool enter();
    bool tab();
    bool escape();
    // Escape that nothing in the field took: ends the opening and tells the host.
    void dismiss();
    // A click on an action row.
    void clickAction(int index);
    // A click on a result row (its index in the result area).
    void clickResult(int index);

    void onShow(ShowQuickCommandEvent event);
    void onHide();

    TokenSelectionType selectionType() const { return selectionType_; }
    int highlightedIndex() const { return highlightedIndex_; }
    std::vector<QuickCommandAction> actions() const;
    const std::vector<User>& userResults() const { return userResults_; }
    const QStringList& labelResults() const { return labelResults_; }
    bool createNewLabel() const { return createNewLabel_; }
    const QString& searchTerm() const { return searchTerm_; }
    const QString& text() const { return text_; }
    const std::optional<User>& assignee() const { return assignee_; }
    const QStringList& labels() const { return labels_; }
    const std::optional<DueDate>& dueDate() const { return dueDate_; }
    const std::optional<DueDate>& recognisedDueDate() const { return recognised_; }
    const std::optional<ForegroundApp>& linkedApp() const { return linkedApp_; }
    bool openedUsingShortcut() const { return openedUsingShortcut_; }
    bool hasLabels() const { return host_.hasLabels && host_.hasLabels(); }
    bool meetingSummariesEnabled() const { return host_.openMeetingSummaries && host_.meetingSummariesFlag; }

private:
    void updateUserSearch();
    void updateLabelSearch();
    bool hasRows() const;
    int rowCount() const;
    bool selectHighlighted();
    // Selects the highlighted result, else ends a person search that found nobody; true when
    // either happened.
    bool selectOrEndEmptyPersonSearch();
    void selectUser(const User& user);
    void selectLabel(const QString& label);
    void takeAction(int index);
    void close();
    static QCoro::Task<> createListThenClose(std::weak_ptr<bool> alive, QuickCommandContentController* self, QString text);

    Host host_;
    Field field_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    kit::Subscription shows_;
    kit::Subscription hides_;
    std::optional<QChar> tokenTrigger_;
    std::optional<ForegroundApp> linkedApp_;
    TokenSelectionType selectionType_ = TokenSelectionType::none;
    std::vector<User> userResults_;
    std::optional<User> assignee_;
    QStringList labels_;
    QStringList labelResults_;
    std::optional<DueDate> dueDate_;
    std::optional<DueDate> recognised_;
    int highlightedIndex_ = 0;
    bool createNewLabel_ = false;
    QString text_;
    QString searchTerm_;
    std::optional<kit::Completer<void>> pending_;
    bool openedUsingShortcut_ = false;
};

}  // namespace quillane
