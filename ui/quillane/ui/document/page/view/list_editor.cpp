#include "ui/quillane/ui/document/page/view/list_editor.h"

#include "ui/quillane/ui/document/page/view/list_tutorial_targets.h"
#include "ui/quillane/ui/tutorial/coachmark_conductor.h"
#include "ui/quillane/ui/document/page/view/title_focus_keys.h"

#include "ui/quillane/ui/document/editor/sublist/sublist_node.h"

#include "kit/async/operation_errors.h"

#include "kit/async/detached.h"
#include "kit/editor/model/document_composer.h"
#include "kit/editor/model/editor.h"
#include "kit/editor/model/mutable_document.h"
#include "kit/editor/model/selection_requests.h"
#include "kit/editor/model/text_node.h"
#include "ui/quillane/business_logic/delta_documents/foreground_delta_document.h"
#include "ui/quillane/business_logic/document/models/document_identifier.h"
#include "kit/async/random.h"
#include "ui/quillane/business_logic/document/undo_redo/undo_redo_side_effect_resolver.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/quillane/ui/document/make/make_suggested_prompts.h"
#include "kit/editor/view/document_editor_view.h"
#include "kit/widgets/frame_scheduler.h"
#include "kit/widgets/overlay_host.h"
#include "kit/widgets/window_context.h"
#include "ui/quillane/ui/document/editor/assembly/create_zyn_document_editor.h"
#include "ui/quillane/ui/document/editor/collaboration/realtime_editor_controller.h"
#include "ui/quillane/ui/document/editor/commands/task_item_node_update_handler.h"
#include "ui/quillane/ui/document/editor/content/zyn_document_editor.h"
#include "ui/quillane/ui/document/editor/integrations/zyn_document_editor_integrations.h"
#include "ui/quillane/ui/document/editor/tags/document_editor_tag_delegates.h"
#include "ui/quillane/ui/document/editor/tags/document_editor_tags_plugin.h"
#include "ui/quillane/ui/document/editor/block_type_selection/block_type_selection_menu_controller.h"
#include "ui/quillane/ui/document/editor/tags/view/document_editor_tags_popover.h"
#include "ui/quillane/ui/document/editor/task_item/task_item_node.h"
#include "ui/quillane/ui/document/editor/task_item/task_requests.h"

#include <QApplication>
#include <QDateTime>
#include <QMarginsF>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

#include <map>

#include <algorithm>

namespace quillane {

using namespace kit::editor;

namespace {

// Where the caret stood in each body when its page went with the helper, and whether the user
// had the keyboard there: the page the helper's return makes again for the body takes them up,
// so the user goes on typing where they were.
struct KeptCaret {
    std::optional<DocumentSelection> selection;
    bool hadKeyboard = false;
    qint64 keptAtMs = 0;
    // The helpers lost by then.
    std::int64_t helpersLost = 0;
};
constexpr qint64 kKeptCaretLifetimeMs = 60'000;
std::map<QString, KeptCaret>& keptCarets() {
    static std::map<QString, KeptCaret> kept;
    return kept;
}

// Whether the keyboard is in `editor` as its window holds it: the window's own focus widget. An
// inactive window keeps it for when it is active again, though QWidget::hasFocus() tells false
// for it meanwhile (the application's focus is in another window or program).
bool holdsWindowKeyboard(const QWidget* editor) {
    const QWidget* top = editor ? editor->window() : nullptr;
    const QWidget* focus = top ? top->focusWidget() : nullptr;
    return focus && (focus == editor || editor->isAncestorOf(focus));
}

// The page's side of task-line edits: each goes to the engine's use case for it.
class ListTaskUpdates final : public TaskItemNodeUpdateHandler {
public:
    ListTaskUpdates(const ListEditor::Services& services, std::shared_ptr<std::vector<User>> users)
        : services_(services), users_(std::move(users)) {}
    void onAssigneeChanged(const std::optional<QString>& assigneeId, const QString& taskId) override {
        if (!services_.setAssignee) return;
        std::optional<User> assignee;
        if (assigneeId) {
            const auto found = std::find_if(users_->begin(), users_->end(), [&](const User& u) { return u.id == *assigneeId; });
            // Someone no longer among the people is assigned nobody.
            if (found == users_->end()) return;
            assignee = *found;
        }
        services_.setAssignee(taskId, assignee);
    }
    void onCompletedChanged(bool completed, const QString& taskId) override {
        if (services_.setCompleted) services_.setCompleted(taskId, completed);
    }
    void onDueDateChanged(const std::optional<DueDate>& dueDate, const QString& taskId) override {
        if (services_.setDueDate) services_.setDueDate(taskId, dueDate);
    }
    void onReminderChanged(const QString& taskId, const std::optional<ReminderOffset>& reminderOffset) override {
        if (services_.setReminder) services_.setReminder(taskId, reminderOffset);
    }
    void onLabelAdded(const QString& taskId, const QString& label) override {
        if (services_.addLabel) services_.addLabel(taskId, label);
    }
    void onLabelRemoved(const QString& taskId, const QString& label) override {
        if (services_.removeLabel) services_.removeLabel(taskId, label);
    }
    void onLabelsCleared(const QString& taskId) override {
        if (services_.clearLabels) services_.clearLabels(taskId);
    }
    void onSeenChanged(const QString& taskId, bool seen) override {
        if (services_.setSeen) services_.setSeen(taskId, seen);
    }
    void onTitleChanged(const QString& taskId, const QString& title) override {
        if (services_.setTitle) services_.setTitle(taskId, title);
    }

private:
    ListEditor::Services services_;
    std::shared_ptr<std::vector<User>> users_;
};

}  // namespace

namespace {

// One holder per id, filled by its watch for as long as the editor lives.
template <class T>
struct HolderWatches {
    using Holder = std::shared_ptr<kit::BehaviorSubject<std::optional<T>>>;
    std::function<kit::Stream<std::optional<T>>(QString)> watch;
    std::map<QString, std::pair<Holder, kit::Subscription>> byId;

    Holder holder(const QString& id) {
        auto found = byId.find(id);
        if (found != byId.end()) return found->second.first;
        auto holder = std::make_shared<kit::BehaviorSubject<std::optional<T>>>();
        std::weak_ptr<kit::BehaviorSubject<std::optional<T>>> filled = holder;
        kit::Subscription watching = watch(id).listen([filled](const std::optional<T>& value) {
            if (auto h = filled.lock()) h->add(value);
        });
        byId.emplace(id, std::make_pair(holder, std::move(watching)));
        return holder;
    }
};

}  // namespace

struct ListEditor::AttachmentWatches : HolderWatches<ZynAttachment> {};
struct ListEditor::SublistWatches : HolderWatches<Sublist> {};

namespace {

QSet<QString> setOf(const QStringList& list) { return QSet<QString>(list.begin(), list.end()); }

// A task's notes hold no sublists: creating one does nothing, none may be added or converted to,
// and every other sublist call fails as unsupported.
void refuseSublists(ZynDocumentEditorIntegrations& page) {
    const auto refuse = [] { throw kit::UnsupportedError(QString::fromLatin1(ListEditor::kNoSublistsInTaskNotes)); };
    page.createSublist = [](QString, std::optional<QString>) {};
    page.convertTaskToSublist = [refuse](QString, QString, QString) { refuse(); };
    page.convertSublistToTask = [refuse](QString, QString, QString) { refuse(); };
    page.deleteSublist = [refuse](QString, QString) { refuse(); };
    page.undeleteSublist = [refuse](QString) { refuse(); };
    page.sublistHolder = [refuse](QString) -> SublistHolder {
        refuse();
        return nullptr;
    };
    page.disconnectSublist = [refuse](QString, QString) { refuse(); };
    page.moveSublistToOtherDocument = [refuse](QString, QString, std::optional<int>) { refuse(); };
    page.generateSublistLink = [refuse](QString) -> QString {
        refuse();
        return QString();
    };
    page.mayAddSublist = [](std::optional<QString>) { return false; };
    page.confirmSublistConversion = []() -> QCoro::Task<bool> { co_return false; };
}

// The "/" menu: a task's notes show the sublist entry disabled.
BlockTypeSelectionMenuItemsBuilder blockTypeMenuFor(bool taskNotes) {
    BlockTypeSelectionMenuItemsBuilder builder;
    if (taskNotes) builder.disabledTypes = {BlockType::sublist};
    return builder;
}

}  // namespace

ListEditor::ListEditor(Services services, bool dark, QWidget* parent)
    : QWidget(parent),
      services_(std::move(services)),
      dark_(dark),
      document_(std::make_shared<MutableDocument>(std::vector<NodePtr>{})),
      composer_(std::make_shared<DocumentComposer>()),
      integrations_(std::make_shared<ZynDocumentEditorIntegrations>()) {
    setObjectName(QStringLiteral("listEditor"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);

    const Services& s = services_;
    auto& page = *integrations_;
    const auto accountId = std::make_shared<std::optional<QString>>();
    QPointer<ListEditor> self(this);
    page.onTaskCreated = [create = s.createTask, self](TaskItemNodePtr line) {
        if (create) create(line->taskId(), line->text().text(), line->assigneeId());
        if (self && self->coachmarks_) self->coachmarks_->taskCreated();
    };
    page.watchTasksByIds = s.watchTasksByIds;
    page.deleteTask = [remove = s.deleteTasks](QString taskId, QString origin) {
        if (remove) remove({taskId}, origin);
    };
    page.undeleteTask = [undelete = s.undeleteTasks](QString taskId) {
        if (undelete) undelete({taskId});
    };
    page.currentUserId = [self]() -> std::optional<QString> { return self ? self->accountId_ : std::nullopt; };
    page.authorIsCurrentUser = [self](std::optional<QString> authorId) { return self && self->accountId_ && authorId == self->accountId_; };
    const auto users = knownUsers_;
    page.userById = [users](QString userId) -> std::optional<User> {
        for (const User& user : *users)
            if (user.id == userId) return user;
        return std::nullopt;
    };
    page.trackAnalyticsEvent = s.track;
    page.addTaskToBox = s.addTaskToBox;
    page.completedTasksShown = s.completedTasksShown ? s.completedTasksShown : [] { return true; };
    page.uploadAttachment = s.uploadAttachment;
    page.deleteAttachment = s.deleteAttachment;
    page.undeleteAttachment = s.undeleteAttachment;
    page.downloadPastedFile = s.downloadPastedFile;
    page.downloadAndSaveAttachment = s.downloadAttachment;
    if (s.watchAttachment) {
        attachmentWatches_ = std::make_shared<AttachmentWatches>();
        attachmentWatches_->watch = s.watchAttachment;
        std::weak_ptr<AttachmentWatches> watches = attachmentWatches_;
        page.attachmentHolder = [watches](QString attachmentId) -> AttachmentHolder {
            auto w = watches.lock();
            return w ? w->holder(attachmentId) : nullptr;
        };
    }
    page.openList = s.openList;
    if (!s.taskId) {
        page.createSublist = s.createSublist;
        page.disconnectSublist = s.disconnectSublist;
        page.convertTaskToSublist = s.convertTaskToSublist;
        page.convertSublistToTask = s.convertSublistToTask;
        page.mayAddSublist = s.mayAddSublist;
        page.generateSublistLink = s.listLink;
        if (s.watchSublist) {
            sublistWatches_ = std::make_shared<SublistWatches>();
            sublistWatches_->watch = s.watchSublist;
            std::weak_ptr<SublistWatches> watches = sublistWatches_;
            page.sublistHolder = [watches](QString sublistId) -> SublistHolder {
                auto w = watches.lock();
                return w ? w->holder(sublistId) : nullptr;
            };
        }
    }
    // Turning a sublist line, or a task line with contents, into another block type loses those
    // contents: ask first.
    if (s.confirmConvertSublist || s.confirmConvertTask) {
        page.confirmNodeTypeConversion = [sublist = s.confirmConvertSublist, task = s.confirmConvertTask, self](NodePtr node) -> QCoro::Task<bool> {
            std::function<QCoro::Task<bool>(QWidget*)> confirm;
            if (node && typeid(*node) == typeid(SublistNode)) confirm = sublist;
            else if (const auto* line = dynamic_cast<const TaskItemNode*>(node.get()); line && line->fields().hasContent) confirm = task;
            if (!confirm) co_return true;
            if (!self) co_return false;
            QCoro::Task<bool> asking = confirm(self.data());
            const bool agreed = co_await std::move(asking);
            co_return agreed;
        };
    }
    // Deleting lines that hold tasks with contents asks first: the one task, or all the tasks
    // among the lines once any of them has contents.
    if (s.confirmDeleteTasks) {
        page.confirmNodesDeletion = [confirm = s.confirmDeleteTasks, self](std::vector<NodePtr> nodes) -> QCoro::Task<bool> {
            int tasks = 0;
            bool withContents = false;
            for (const auto& node : nodes)
                if (const auto* line = dynamic_cast<const TaskItemNode*>(node.get())) {
                    ++tasks;
                    withContents = withContents || line->fields().hasContent;
                }
            if (!withContents) co_return true;
            if (!self) co_return false;
            QCoro::Task<bool> asking = confirm(self.data(), nodes.size() == 1 ? 1 : tasks);
            const bool agreed = co_await std::move(asking);
            co_return agreed;
        };
    }
    page.favicon = s.getFavicon;
    page.generateTaskLink = s.taskLink;
    page.generateSublistLink = s.listLink;
    if (s.taskId) refuseSublists(page);

    ZynDocumentEditorSetUp setUp;
    setUp.errorReportingService = s.errorReporting;
    setUp.integrations = integrations_;
    updates_ = std::make_shared<ListTaskUpdates>(services_, knownUsers_);
    setUp.taskItemNodeUpdateHandler = updates_;
    if (!s.taskId) {
        // The tutorial's task steps keep the lines' block types.
        setUp.blockNodeConversion = [self] {
            const std::optional<CoachmarkKey> active = self ? CoachmarkConductor::activeCoachmark(self) : std::nullopt;
            return active == CoachmarkKeys::addYourFirstTask || active == CoachmarkKeys::commitYourFirstTask ||
                   active == CoachmarkKeys::openBlocktypeMenu;
        };
    }
    editor_ = createZynDocumentEditor(composer_, document_, setUp);

    body_ = s.makeBody ? s.makeBody() : nullptr;
    std::weak_ptr<ForegroundDeltaDocument> body = body_;
    RealtimeEditorController::Arguments realtime;
    realtime.document = document_;
    realtime.editor = editor_.get();
    realtime.documentId = documentId();
    realtime.difflessDeltas = s.difflessDeltas;
    // A window behind another keeps its caret with the changes that come meanwhile too: it
    // takes the keys there once it is in front again.
    realtime.editorHasFocus = [self] { return self && self->view_ && holdsWindowKeyboard(self->view_); };
    // An empty body shows one empty draft task line to type into (its node id is its task id);
    // the task is made once the line is written in.
    realtime.createFallbackDocument = [] {
        const QString id = Editor::newNodeId();
        TaskItemFields draft;
        draft.taskId = id;
        draft.draft = true;
        return std::vector<NodePtr>{std::make_shared<TaskItemNode>(id, std::move(draft), AttributedText())};
    };
    realtime.onLocalChange = [body](kit::Delta change) {
        if (auto b = body.lock()) kit::startDetached(b->handleLocalDocumentChanged(std::move(change)));
    };
    realtime.onLocalReplace = [body](kit::Delta document) {
        if (auto b = body.lock()) kit::startDetached(b->onLocalDocumentReplaced(std::move(document)));
    };
    // The whole body after a key leaves once the frame that shows the key is painted, with the
    // keys typed until then; a remote change, an undo step, the keyboard leaving and the page's
    // end hand it on at once.
    realtime.deferLocalReplace = [self](std::function<void()> send) {
        kit::WindowContext* context = self ? kit::WindowContext::find(self) : nullptr;
        if (context) context->scheduler().addPostFrameCallback(std::move(send));
        else send();
    };
    realtime.onUndo = [body] {
        auto b = body.lock();
        return b && b->undo();
    };
    realtime.onRedo = [body] {
        auto b = body.lock();
        return b && b->redo();
    };
    realtime.errorReporting = s.errorReporting;
    realtime.onContentsReplaced = [self] {
        if (self) self->takeUpKeptCaret();
    };
    controller_ = std::make_shared<RealtimeEditorController>(std::move(realtime));
    editor_->prependRequestHandlers({controller_->editGuard()});

    if (body_) {
        UndoRedoSideEffectCallbacks effects;
        effects.onUndeleteTasks = [undelete = s.undeleteTasks](const QSet<QString>& ids) {
            if (undelete) undelete(QStringList(ids.begin(), ids.end()));
        };
        effects.onDeleteTasks = [remove = s.deleteTasks](const QSet<QString>& ids, const QString& label) {
            if (remove) remove(QStringList(ids.begin(), ids.end()), label);
        };
        effects.onUpdateTaskTitle = [title = s.setTitle](const TaskTitleUpdateData& data) {
            if (title) title(data.taskId, data.title);
        };
        effects.onUndeleteAttachments = [restore = s.undeleteAttachment](const QSet<QString>& ids) {
            if (restore)
                for (const QString& id : ids) restore(id);
        };
        effects.onDeleteAttachments = [remove = s.deleteAttachment](const QSet<QString>& ids) {
            if (remove)
                for (const QString& id : ids) remove(id);
        };
        body_->attach(documentId(), controller_, s.onPushRejected, std::make_shared<UndoRedoSideEffectResolver>(effects), s.presentUsersChanged);
    }
    if (s.makeWriterFactory) {
        MakeContext::Options make;
        make.location = s.taskId ? MakeLocation::task : MakeLocation::list;
        make.uuid = s.taskId.value_or(s.listId);
        make.undo = [body] {
            if (auto b = body.lock()) b->undo();
        };
        make.makeWriterFactory = s.makeWriterFactory;
        make.suggestions = std::make_shared<MakeSuggestedPrompts>(AppLocalizations::current(), kit::currentRandom());
        make.placeholderText = AppLocalizations::current().lookup(QStringLiteral("makePlaceholderNodeText"));
        make_ = std::make_shared<MakeContext>(std::move(make));
    }
    if (services_.helpersLost) helpersLostAtStart_ = services_.helpersLost();
    followCaret();
    kit::startDetached(start());
}

ListEditor::~ListEditor() {
    // Kept for the page made next for this body: taken up only when a helper went away since
    // (the page went with it, sometimes just before the window noticed), within a minute.
    if (services_.helpersLost)
        keptCarets()[documentId().topic()] = KeptCaret{lastSelection_, hadKeyboard_ || (view_ && holdsWindowKeyboard(view_)),
                                                       QDateTime::currentMSecsSinceEpoch(), services_.helpersLost()};
    selectionListening_ = {};
    delete view_.data();
    if (make_) make_->dispose();
    if (tags_ && editor_) tags_->detach(*editor_);
    usersListening_ = {};
    labelsListening_ = {};
    attachmentWatches_.reset();
    sublistWatches_.reset();
    if (controller_) controller_->dispose();
    if (body_) body_->detach();
}

ZynDocumentEditor* ListEditor::editorView() const { return view_.data(); }

void ListEditor::followCaret() {
    QPointer<ListEditor> self(this);
    selectionListening_ = composer_->addSelectionListener([self](const std::optional<DocumentSelection>& selection) {
        if (!self) return;
        self->lastSelection_ = selection;
        if (self->view_ && holdsWindowKeyboard(self->view_)) self->hadKeyboard_ = true;
    });
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (!view_) return;
        const bool wasHere = old && (old == view_ || view_->isAncestorOf(old));
        const bool isHere = now && (now == view_ || view_->isAncestorOf(now));
        if (wasHere && !isHere && controller_) controller_->flushLocalChanges();
        if (isHere) hadKeyboard_ = true;
        // The user took the keyboard elsewhere while the page showed; a page hidden with the
        // keyboard (the splash while the helper comes back) leaves it here.
        else if (wasHere && now && isVisible() && !(services_.helperAway && services_.helperAway()) &&
                 !(services_.helpersLost && services_.helpersLost() != helpersLostAtStart_))
            hadKeyboard_ = false;
    });
}

void ListEditor::takeUpKeptCaret() {
    // Once, at the first body shown in a view.
    if (caretTakenUp_ || !editor_ || !view_ || !view_->view() || document_->isEmpty()) return;
    caretTakenUp_ = true;
    auto& kept = keptCarets();
    const auto found = kept.find(documentId().topic());
    if (found == kept.end()) return;
    const KeptCaret caret = found->second;

    kept.erase(found);
    if (QDateTime::currentMSecsSinceEpoch() - caret.keptAtMs > kKeptCaretLifetimeMs) return;
    if (!services_.helpersLost || services_.helpersLost() <= caret.helpersLost) return;
    const auto inDocument = [&](const DocumentPosition& p) { return document_->nodeById(p.nodeId) != nullptr; };
    if (caret.selection && inDocument(caret.selection->base) && inDocument(caret.selection->extent)) {
        editor_->execute(EditRequests{std::make_shared<ClearComposingRegionRequest>(),
                                      std::make_shared<ChangeSelectionRequest>(*caret.selection, SelectionChangeType::expandSelection,
                                                                               SelectionReason::userInteraction)});
    } else if (caret.hadKeyboard) {
        // The line it stood on is gone (an empty body's line is made anew): the end of the body.
        focusEnd();
    }
    if (caret.hadKeyboard) {
        // A window behind another takes no focus change now (it is given back once the window is
        // in front): the keyboard is this editor's all the same, also for the next page.
        view_->view()->setFocus(Qt::OtherFocusReason);
        hadKeyboard_ = true;
    }
}

bool ListEditor::focusStart() {
    if (!editor_ || !view_ || !view_->view() || document_->isEmpty()) return false;
    const QString first = document_->firstNode()->id();
    editor_->execute(EditRequests{std::make_shared<ClearComposingRegionRequest>(),
                                  std::make_shared<CollapseSelectionRequest>(DocumentSelection::collapsed(textPosition(first, 0)))});
    view_->view()->setFocus(Qt::OtherFocusReason);
    return true;
}

bool ListEditor::focusEnd() {
    return editor_ && view_ && view_->view() && view_->placeSelectionAtLastNode();
}

bool ListEditor::focusFirstTask() {
    if (!editor_ || !view_ || !view_->view() || document_->isEmpty()) return false;
    const NodePtr first = document_->firstNode();
    const auto* task = dynamic_cast<const TaskItemNode*>(first.get());
    const bool onlyAnEmptyTask = document_->nodeCount() == 1 && task && task->text().text().isEmpty();
    if (!onlyAnEmptyTask) editor_->execute(EditRequests{std::make_shared<AddNewTaskRequest>(Editor::newNodeId(), std::nullopt, first->id())});
    return focusStart();
}

const ZynDocumentEditorIntegrations& ListEditor::integrations() const { return *integrations_; }

DocumentIdentifier ListEditor::documentId() const {
    return services_.taskId ? DocumentIdentifier::task(*services_.taskId) : DocumentIdentifier::document(services_.listId);
}

QCoro::Task<> ListEditor::start() {
    QPointer<ListEditor> self(this);
    std::optional<QString> accountId;
    if (services_.accountId) {
        auto asking = services_.accountId();
        accountId = co_await std::move(asking);
    }
    if (!self) co_return;
    accountId_ = accountId;
    showEditor();
}

void ListEditor::showEditor() {
    const auto users = knownUsers_;
    QPointer<Editor> editor = editor_.get();
    users_ = std::make_shared<DocumentEditorUserTagsDelegate>(accountId_.value_or(QString()), [editor](const QString& taskId, const User& user) {
        // The task line's assignee changes through the editor, which tells the page.
        if (!editor) return;
        for (const auto& node : editor->document().nodes()) {
            const auto* line = dynamic_cast<const TaskItemNode*>(node.get());
            if (line && line->taskId() == taskId)
                executeIfAlive(editor, EditRequests{std::make_shared<ChangeTaskAssigneeRequest>(line->id(), user.id)});
        }
    });
    labels_ = std::make_shared<DocumentEditorLabelTagsDelegate>([editor](const QString& taskId, const QString& label) {
        if (!editor) return;
        for (const auto& node : editor->document().nodes()) {
            const auto* line = dynamic_cast<const TaskItemNode*>(node.get());
            if (line && line->taskId() == taskId) executeIfAlive(editor, EditRequests{std::make_shared<AddLabelToTaskRequest>(line->id(), label)});
        }
    });
    if (services_.watchUsers) {
        std::weak_ptr<DocumentEditorUserTagsDelegate> delegate = users_;
        QPointer<ListEditor> self(this);
        usersListening_ = services_.watchUsers().listen([users, delegate, self](const std::vector<User>& latest) {
            *users = latest;
            if (auto d = delegate.lock()) d->setUsers(latest);
            // Task lines built before these users were known show their assignees' initials now.
            if (self && self->view_ && self->view_->view()) {
                kit::editor::DocumentEditorView* lines = self->view_->view();
                lines->refreshNodes(lines->builtNodeIds());
            }
        });
    }
    if (services_.watchLabels) {
        std::weak_ptr<DocumentEditorLabelTagsDelegate> delegate = labels_;
        labelsListening_ = services_.watchLabels().listen([delegate](const TitleSet& titles) {
            if (auto d = delegate.lock()) d->setLabels(setOf(titles.titles()));
        });
    }
    const auto integrations = integrations_;
    blockTypes_ = std::make_shared<DocumentEditorBlockTypeTagsDelegate>(
        blockTypeMenuFor(services_.taskId.has_value()), [integrations](NodePtr node) -> QCoro::Task<std::optional<bool>> {
            if (!integrations->confirmNodeTypeConversion) co_return true;
            QCoro::Task<bool> asking = integrations->confirmNodeTypeConversion(std::move(node));
            const bool agreed = co_await std::move(asking);
            co_return agreed;
        });
    // "/talk" on a line: the dictation from that line.
    QPointer<ListEditor> talking(this);
    blockTypes_->registerOnTalkSelectedCallback([talking](const QString& nodeId) {
        if (talking && talking->view_) talking->view_->openTalkAt(nodeId);
    });
    tags_ = std::make_unique<DocumentEditorTagsPlugin>(
        DocumentEditorTagsPlugin::Delegates{{tagRuleAt(), users_}, {tagRuleHash(), labels_}, {tagRuleSlash(), blockTypes_}});
    tags_->attach(*editor_);
    makeView();
}

void ListEditor::setDark(bool dark) {
    if (dark == dark_) return;
    dark_ = dark;
    // Before the signed-in user is known there is no view yet: it is made in the new brightness.
    if (!view_) return;
    const QWidget* focus = QApplication::focusWidget();
    const bool focused = focus && (focus == view_ || view_->isAncestorOf(focus));
    // The old view goes first: going, it unhooks the AI writer from the editor, which the new one
    // hooks again.
    routeListening_ = {};
    delete coachmarks_.data();
    view_->handOverToNextView();
    // A popover or dialog open from the lines (the keyboard away in it) gives the keyboard back
    // to the new view when it closes.
    if (kit::WindowContext* context = kit::WindowContext::find(this)) {
        const QPointer<ListEditor> self(this);
        context->overlay().handFocusBackToReplacement(view_, [self]() -> QWidget* {
            return self && self->view_ ? self->view_->view() : nullptr;
        });
    }
    delete view_.data();
    makeView();
    if (focused && view_->view()) view_->view()->setFocus(Qt::OtherFocusReason);
}

void ListEditor::makeView() {
    ZynDocumentEditor::Props props;
    props.editor = editor_.get();
    props.document = document_;
    props.composer = composer_;
    props.documentId = documentId();
    props.integrations = integrations_;
    props.blockTypeMenuItemsBuilder = blockTypeMenuFor(services_.taskId.has_value());
    props.taskItemNodeUpdateHandler = updates_;
    {
        // The tutorial's key limits come first.
        QPointer<ListEditor> self(this);
        props.leadingKeyboardActions.push_back([self](kit::editor::EditorViewContext&, const kit::editor::KeyEvent& key) {
            return self && self->coachmarks_ ? self->coachmarks_->limitKey(key) : kit::editor::ExecutionInstruction::continueExecution;
        });
    }
    for (auto& action : controller_->keyboardActions()) props.leadingKeyboardActions.push_back(std::move(action));
    if (services_.focusTitle) {
        // Not while a menu of the editor's takes the arrows.
        QPointer<ListEditor> self(this);
        const auto menuOpen = [self] {
            if (!self || !self->view_) return false;
            const auto* tags = self->view_->tagsPopover();
            return (tags && tags->isShown()) || self->view_->blockTypeMenuController().isVisible();
        };
        const auto focusTitle = services_.focusTitle;
        props.trailingKeyboardActions.push_back(arrowUpAtFirstLineMovesFocusToTitle([focusTitle] { focusTitle(false); }, menuOpen));
        props.trailingKeyboardActions.push_back(backspaceAtStartOfFirstNodeMovesFocusToEndOfTitle([focusTitle] { focusTitle(true); }));
    }
    props.tagsPlugin = tags_.get();
    if (!services_.taskId) {
        // While the tutorial shows a coachmark, the rows keep to what it asks for.
        QPointer<ListEditor> self(this);
        props.coachmarkActive = [self] { return self && CoachmarkConductor::activeCoachmark(self).has_value(); };
    }
    props.urlHandler = services_.urlHandler;
    props.linkPatterns = services_.linkPatterns;
    props.errorReporting = services_.errorReporting;
    props.openTask = services_.openTask;
    if (services_.openTalk) {
        props.openTalk = [self = QPointer<ListEditor>(this), open = services_.openTalk](std::optional<int> index, std::optional<QRectF> line) {
            if (self) open(self, index, line);
        };
    }
    props.routePath = services_.routePath;
    props.localFolders = services_.localFolders;
    props.taskLinePopovers = services_.taskLinePopovers;
    props.recognizeDueDates = true;
    props.closeTaskDetails = services_.closeTaskDetails;
    props.dark = dark_;
    // The page's left padding is the lines' gutter.
    props.documentPadding = QMarginsF(kListEditorGutter, 16, 0, 12);
    // The page fills its background in one colour behind the lines.
    props.plainBackground = true;
    props.makeContext = make_;
    props.playCompletionSound = services_.playCompletionSound;
    props.engine = services_.engine;
    view_ = new ZynDocumentEditor(std::move(props), this);
    layout()->addWidget(view_);
    view_->show();
    // A list's body holds the tutorial's task steps.
    if (!services_.taskId && view_->view()) {
        const QPointer<ZynDocumentEditor> shown = view_;
        coachmarks_ = new ListBodyCoachmarks(view_->view(), editor_.get(), [shown] {
            if (!shown || !shown->view()) return;
            shown->view()->refreshNodes(shown->view()->builtNodeIds());
            shown->refreshRows();
        });
    }
    if (kit::editor::DocumentEditorView* lines = view_->view())
        connect(lines, &kit::editor::DocumentEditorView::scrollOffsetChanged, this, &ListEditor::contentScrolled);
    if (services_.listenRoute) {
        const QPointer<ZynDocumentEditor> shown = view_;
        routeListening_ = services_.listenRoute([shown] {
            if (shown) shown->refreshRows();
        });
    }
    if (services_.onEditorShown) services_.onEditorShown(view_);
    // The body may have come before the view.
    takeUpKeptCaret();
}

}  // namespace quillane

#include "moc_list_editor.cpp"
