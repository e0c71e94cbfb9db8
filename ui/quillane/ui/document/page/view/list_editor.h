#pragma once

// The body of an open list, or the notes of a task: its editor joined to the live copy of the
// body, its task lines carried to the tasks through the page's services, "@" and "#" on the people
// and labels.

#include "kit/async/stream.h"
#include "kit/async/subscription.h"
#include "ui/quillane/business_logic/analytics/analytics_event.h"
#include "ui/quillane/business_logic/attachments/attachment_values.h"
#include "ui/quillane/business_logic/attachments/zyn_attachment.h"
#include "ui/quillane/business_logic/document/models/document_identifier.h"
#include "ui/quillane/business_logic/document/models/document_values.h"
#include "ui/quillane/business_logic/tasks/models/task_item_model.h"
#include "ui/quillane/business_logic/tasks/models/task_due.h"
#include "ui/quillane/business_logic/tasks/models/task_values.h"
#include "ui/quillane/database/user.h"
#include "ui/quillane/ui/document/make/make_context.h"
#include "ui/quillane/utils/local_folders.h"
#include "ui/quillane/ui/document/editor/view/task_line_popovers.h"

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kit {
class EngineInstance;
}

namespace kit::editor {
class DocumentComposer;
class Editor;
class MutableDocument;
}

namespace quillane {

class AttachmentSource;
class AutoStyleTextPatterns;
class DocumentEditorBlockTypeTagsDelegate;
class DocumentEditorTagsPlugin;
class TaskItemNodeUpdateHandler;
class DocumentEditorLabelTagsDelegate;
class DocumentEditorUserTagsDelegate;
class ErrorReportingService;
class ListBodyCoachmarks;
class ForegroundDeltaDocument;
class RealtimeEditorController;
class UrlHandler;
class ZynDocumentEditor;
struct ZynDocumentEditorIntegrations;

// The gutter left of the list's text, where the lines' handles and "+" stand (the page's left
// padding): the theme's gutter spacing, room for a 36 wide handle 8 before the text.
inline constexpr qreal kListEditorGutter = 52;

class ListEditor final : public QWidget {
    Q_OBJECT
signals:
    // The body's view scrolled: how far its top has gone up under the page's head.
    void contentScrolled(qreal offset);

public:
    // What the editor asks of the engine; the commands run on after the page has gone.
    struct Services {
        QString listId;
        // Set: the notes of this task instead of a list's body.
        std::optional<QString> taskId;
        std::function<QCoro::Task<std::optional<QString>>()> accountId;
        // A new task line's task (its id, title and assignee).
        std::function<void(QString taskId, QString title, std::optional<QString> assigneeId)> createTask;
        std::function<void(QString taskId, bool completed)> setCompleted;
        std::function<void(QString taskId, QString title)> setTitle;
        std::function<void(QString taskId, std::optional<User> assignee)> setAssignee;
        std::function<void(QString taskId, std::optional<DueDate> dueDate)> setDueDate;
        std::function<void(QString taskId, std::optional<ReminderOffset> offset)> setReminder;
        std::function<void(QString taskId, QString label)> addLabel;
        std::function<void(QString taskId, QString label)> removeLabel;
        std::function<void(QString taskId)> clearLabels;
        std::function<void(QString taskId, bool seen)> setSeen;
        std::function<void(QStringList taskIds, QString origin)> deleteTasks;
        std::function<void(QStringList taskIds)> undeleteTasks;
        std::function<kit::Stream<std::vector<TaskItemModel>>(QStringList taskIds)> watchTasksByIds;
        std::function<kit::Stream<std::vector<User>>()> watchUsers;
        std::function<kit::Stream<TitleSet>()> watchLabels;
        std::function<void(AnalyticsEvent event)> track;
        // The server refused a change of the body sent from here (the body then shows the
        // server's version); none: nothing is shown.
        std::function<void()> onPushRejected;
        // The users who have the body open now, after each change (its presence channel).
        std::function<void(const std::vector<User>& users)> presentUsersChanged;
        // A fresh live copy of a body (one per editor).
        std::function<std::shared_ptr<ForegroundDeltaDocument>()> makeBody;
        std::function<void(QString taskId)> openTask;
        // Talk at a line: the dictation in the window of `context`, growing from the line (window
        // coordinates) and putting its words into this body at `index` (none: talk does
        // nothing here).
        std::function<void(QWidget* context, std::optional<int> index, std::optional<QRectF> lineInWindow)> openTalk;
        // The route's path now, and a listener of its changes (the rows of the task open beside
        // the list are highlighted).
        std::function<QString()> routePath;
        std::function<kit::Subscription(std::function<void()>)> listenRoute;
        std::shared_ptr<ErrorReportingService> errorReporting;
        std::shared_ptr<UrlHandler> urlHandler;
        // The task lines' favicons: what finds a title's links (none: the editor's own) and the
        // favicon's address of a link (none: no favicons).
        std::shared_ptr<const AutoStyleTextPatterns> linkPatterns;
        std::function<QCoro::Task<std::optional<QString>>(QString link)> getFavicon;
        // The web links the task lines' and sublists' "Copy link" copy (none: no such item).
        std::function<QString(QString taskId)> taskLink;
        std::function<QString(QString listId)> listLink;
        // A list's sublist lines (none: a task's notes, which hold none): a new sublist made
        // with its line, whether one more level may be added (false: the page has said why),
        // the sublist's title and emoji as they change, and opening it.
        std::function<void(QString sublistId, std::optional<QString> title)> createSublist;
        // Whether local changes are sent as the deltas the edits made (the "Diffless Deltas" flag).
        bool difflessDeltas = false;
        // Takes a sublist line's list out of this list (the line with it), keeping the sublist.
        std::function<void(QString nodeId, QString sublistId)> disconnectSublist;
        // A task line turned into a sublist line and back: the sublist made (titled as the task)
        // or the task revived, with what the other held.
        std::function<void(QString origin, QString sublistId, QString taskId)> convertTaskToSublist;
        std::function<void(QString origin, QString sublistId, QString taskId)> convertSublistToTask;
        std::function<bool(std::optional<QString> sublistId)> mayAddSublist;
        std::function<kit::Stream<std::optional<Sublist>>(QString sublistId)> watchSublist;
        std::function<void(QString listId)> openList;
        // Arrow up on the body's first line, Backspace at its start: the keyboard goes to the
        // page's title, its start or (atEnd) its end (none: the keys stay in the body).
        std::function<void(bool atEnd)> focusTitle;
        // Whether the page shows completed tasks (a completed line then stays; else it closes
        // before its task is completed). None: shown.
        std::function<bool()> completedTasksShown;
        LocalFolders localFolders;
        // Closes a task's details when the route shows them.
        std::function<void(QString taskId)> closeTaskDetails;
        // Puts a task at the top of a box ("inbox").
        std::function<void(QString boxId, QString taskId)> addTaskToBox;
        // The task lines' popovers' view models (the container's).
        TaskLinePopoverFactories taskLinePopovers;
        // The AI writer's client for a generation; none: "Make:" prompts are not submitted.
        MakeContext::WriterFactory makeWriterFactory;
        // A pasted or dropped file's upload as the attachment of its line: `onCreated` once the
        // attachment exists, `onFailed` when it cannot be made.
        std::function<QCoro::Task<>(std::shared_ptr<AttachmentSource> file, QString attachmentId, std::function<void()> onCreated,
                                    std::function<void()> onFailed)>
            uploadAttachment;
        // Deletes (and brings back) the attachment of an attachment line that left the body.
        std::function<void(QString attachmentId)> deleteAttachment;
        std::function<void(QString attachmentId)> undeleteAttachment;
        // A pasted picture's content (a web or data address, or bytes), or none.
        std::function<QCoro::Task<std::optional<AttachmentFileInfo>>(AttachmentType type)> downloadPastedFile;
        // An attachment line's "Download": fetches the attachment and saves it where the user
        // chooses; none: the line's download does nothing.
        std::function<void(ZynAttachment attachment)> downloadAttachment;
        // Asks before a sublist line becomes another block type (its contents would be lost); none:
        // converts without asking.
        std::function<QCoro::Task<bool>(QWidget* context)> confirmConvertSublist;
        // Asks before a task line that has contents (notes, subtasks, attachments) becomes
        // another block type; none: converts without asking.
        std::function<QCoro::Task<bool>(QWidget* context)> confirmConvertTask;
        // Asks before lines holding tasks with contents are deleted: one task ("Delete this
        // task?") or `count` tasks ("Delete these <count> tasks?"); none: deletes without asking.
        std::function<QCoro::Task<bool>(QWidget* context, int count)> confirmDeleteTasks;
        // The attachment of an attachment line, now and after each change; none while it is unknown.
        std::function<kit::Stream<std::optional<ZynAttachment>>(QString attachmentId)> watchAttachment;
        // The sound of a task line's box checked (true) or unchecked (false).
        std::function<void(bool completed)> playCompletionSound;
        // The editor's view, once made (a page that scrolls the body with its other parts).
        std::function<void(ZynDocumentEditor* editor)> onEditorShown;
        // Whether the helper is away: a page that goes then (with the helper) keeps where the
        // caret stood and whether the user had the keyboard for the page the helper's return
        // makes again for the body. None: never.
        std::function<bool()> helperAway;
        // How many times a helper went away since the window started (none: never).
        std::function<std::int64_t()> helpersLost;
        // The engine whose touch menus a finger held on the text opens; none: no touch menu.
        kit::EngineInstance* engine = nullptr;
    };

    // The error of every sublist call in a task's notes.
    static constexpr const char* kNoSublistsInTaskNotes = "Sublists are not supported in task details.";

    ListEditor(Services services, bool dark, QWidget* parent = nullptr);
    const ZynDocumentEditorIntegrations& integrations() const;
    // What the editor shows: the list's body, or the task's notes.
    DocumentIdentifier documentId() const;
    ~ListEditor() override;

    // None until the signed-in user is known.
    ZynDocumentEditor* editorView() const;
    kit::editor::Editor* editor() const { return editor_.get(); }
    // The page's AI writer (none without a writer factory).
    const std::shared_ptr<MakeContext>& makeContext() const { return make_; }
    const kit::editor::MutableDocument& document() const { return *document_; }
    // What joins the editor to the body's live copy (its contents arrive through it).
    RealtimeEditorController& realtime() const { return *controller_; }
    // The caret at the start of the first line, the keyboard in the editor; false (nothing
    // done) while the body has no line or the editor does not show yet.
    bool focusStart();
    // The caret at the end of the last line, the keyboard in the editor; false as for focusStart.
    bool focusEnd();
    // Enter in the list's title: a new empty task above the first line, unless the body is only
    // one empty task (a new list's), then the caret at the start; false as for focusStart.
    bool focusFirstTask();
    // The editor's view made again in the other brightness over the same document, selection and
    // body (their contents stay shown: nothing waits for the body again), the keyboard kept;
    // `onEditorShown` is told the new view.
    void setDark(bool dark);

private:
    QCoro::Task<> start();
    void showEditor();
    void makeView();
    // Follows where the caret is and whether the user has the keyboard here, so that the page
    // made again for this body (after the helper came back, say) takes both up where they were.
    void followCaret();
    void takeUpKeptCaret();

    Services services_;
    bool dark_ = false;
    std::optional<QString> accountId_;
    std::shared_ptr<kit::editor::MutableDocument> document_;
    std::shared_ptr<kit::editor::DocumentComposer> composer_;
    std::shared_ptr<ZynDocumentEditorIntegrations> integrations_;
    std::unique_ptr<kit::editor::Editor> editor_;
    std::shared_ptr<RealtimeEditorController> controller_;
    std::shared_ptr<ForegroundDeltaDocument> body_;
    std::shared_ptr<DocumentEditorUserTagsDelegate> users_;
    std::shared_ptr<DocumentEditorLabelTagsDelegate> labels_;
    std::shared_ptr<DocumentEditorBlockTypeTagsDelegate> blockTypes_;
    std::shared_ptr<TaskItemNodeUpdateHandler> updates_;
    std::unique_ptr<DocumentEditorTagsPlugin> tags_;
    std::shared_ptr<std::vector<User>> knownUsers_ = std::make_shared<std::vector<User>>();
    kit::Subscription usersListening_;
    kit::Subscription labelsListening_;
    kit::Subscription routeListening_;
    QPointer<ZynDocumentEditor> view_;
    kit::Subscription selectionListening_;
    std::optional<kit::editor::DocumentSelection> lastSelection_;
    // The keyboard was here, last the page showed: a page hidden with it keeps it.
    bool hadKeyboard_ = false;
    bool caretTakenUp_ = false;
    std::int64_t helpersLostAtStart_ = 0;
    QPointer<ListBodyCoachmarks> coachmarks_;
    std::shared_ptr<MakeContext> make_;
    // The attachment lines' holders, one per attachment, each filled by its watch.
    struct AttachmentWatches;
    std::shared_ptr<AttachmentWatches> attachmentWatches_;
    // The sublist lines' holders likewise.
    struct SublistWatches;
    std::shared_ptr<SublistWatches> sublistWatches_;
};

}  // namespace quillane
