/*
 * Builds the callbacks through which an editor of a list's body or of a task's notes reaches
 * tasks, attachments, routing, dialogs and the AI writer. Both public functions go through
 * editorServices, which takes use cases from the container and captures them in the callbacks; the
 * one for lists then adds confirmation dialogs and replaces the upload callback with one that also
 * links the attachment to the list. Services taken with get are required, while an if around
 * maybeGet leaves its field at the default when the service is absent. The container, router and
 * lifecycle are captured as plain pointers, so they are not kept alive by the callbacks.
 */
#include "ui/quillane/ui/app/inbox_wiring.h"
#include "ui/quillane/utils/held_call.h"

#include "ui/quillane/ui/tasks/view/task_confirmation_dialogs.h"
#include "ui/quillane/ui/popovers/documents/document_selection_view_model.h"
#include "ui/quillane/ui/popovers/due_date/due_date_selection_view_model.h"
#include "ui/quillane/ui/popovers/labels/label_selection_view_model.h"
#include "ui/quillane/ui/popovers/users/user_selection_view_model.h"

#include "kit/async/detached.h"
#include "kit/async/stream_operators.h"
#include "kit/router/router.h"
#include "ui/quillane/business_logic/account/account_use_cases.h"
#include "ui/quillane/business_logic/analytics/track_event_use_case.h"
#include "kit/editor/model/editor.h"
#include "ui/quillane/business_logic/app_services/cover_image_search.h"
#include "ui/quillane/business_logic/app_services/link_generators.h"
#include "ui/quillane/business_logic/app_services/url_handler.h"
#include "ui/quillane/business_logic/attachments/repositories/attachments_repository.h"
#include "ui/quillane/business_logic/delta_documents/ipc_realtime_document_sync_engine.h"
#include "ui/quillane/business_logic/attachments/use_cases/attachment_use_cases.h"
#include "ui/quillane/business_logic/attachments/use_cases/upload_attachment_use_case.h"
#include "ui/quillane/ui/auto_style_text/auto_style_text_parser.h"
#include "ui/quillane/business_logic/backend/http_interceptors.h"
#include "ui/quillane/business_logic/boxes/task_inbox_use_cases.h"
#include "ui/quillane/business_logic/delta_documents/foreground_delta_document.h"
#include "ui/quillane/business_logic/document/use_cases/document_content_use_cases.h"
#include "ui/quillane/business_logic/document/use_cases/task_deletion_use_cases.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/business_logic/tasks/repositories/tasks_repository.h"
#include "ui/quillane/business_logic/tasks/use_cases/add_new_label_to_task_use_case.h"
#include "ui/quillane/business_logic/tasks/use_cases/change_task_completed_use_case.h"
#include "ui/quillane/business_logic/tasks/use_cases/change_task_due_date_use_case.h"
#include "ui/quillane/business_logic/tasks/use_cases/change_task_seen_use_case.h"
#include "ui/quillane/business_logic/tasks/use_cases/clear_labels_from_task_use_case.h"
#include "ui/quillane/business_logic/tasks/use_cases/create_task_use_case.h"
#include "ui/quillane/business_logic/tasks/use_cases/remove_label_from_task_use_case.h"
#include "ui/quillane/business_logic/tasks/use_cases/search_task_labels_use_case.h"
#include "ui/quillane/business_logic/tasks/use_cases/watch_task_item_models_by_ids_use_case.h"
#include "ui/quillane/business_logic/users/user_use_cases.h"
#include "ui/quillane/business_logic/feature_flags/feature_flag_definitions.h"
#include "ui/quillane/business_logic/feature_flags/feature_flags_cache.h"
#include "ui/quillane/di/di_container.h"
#include "ui/quillane/di/endpoint_url_config.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/quillane/di/registration_rows.h"
#include "ui/quillane/ui/document/make/zynpowers_make_writer.h"
#include "ui/quillane/ui/app/talk_wiring.h"
#include "ui/quillane/ui/task_details/task_title_saver.h"
#include "ui/quillane/ui/tasks/task_sound_effects.h"

#include <QStandardPaths>

namespace quillane {

namespace {

// A task line typed in a list: the task, then its place among the list's tasks (what the list's
// hidden completed tasks are read from); a task's notes have no list to add it to.
QCoro::Task<> createTaskOfLine(std::shared_ptr<CreateTaskUseCase> create, std::shared_ptr<AddTaskIdsToDocumentUseCase> addToList,
                               std::optional<QString> listId, NewTask task) {
    // The list is touched only after create has finished: it receives the id that create returned,
    // and if create throws, nothing is added. The parameters are taken by value because the
    // coroutine frame must own them across this suspension, when the lambda that started it has
    // already returned.
    QString id = co_await create->call(std::move(task));
    if (!addToList || !listId) co_return;
    QStringList ids;
    ids << id;
    // The check above guarantees that listId holds a value before it is dereferenced here.
    co_await addToList->call(*listId, std::move(ids));
}

// The attachment of a pasted or dropped file: recorded, then uploaded by the queue. The line is
// told once it exists, or that it cannot be made (too large, not recorded).
QCoro::Task<> uploadForLine(std::shared_ptr<UploadAttachmentUseCase> upload, std::shared_ptr<AttachmentSource> file, QString attachmentId,
                            std::function<void()> onCreated, std::function<void()> onFailed) {
    UploadAttachmentUseCase::Arguments arguments;
    arguments.attachment = std::move(file);
    arguments.attachmentId = std::move(attachmentId);
    // The reported id is ignored, since the line chose attachmentId itself and passed it in.
    arguments.onCreated = [onCreated](const QString&) {
        if (onCreated) onCreated();
    };
    // The kind of failure is dropped here: the line learns only that its upload failed.
    // uploadToList, in contrast, hands the AttachmentUploadFailure on to the page.
    arguments.onFailed = [onFailed](AttachmentUploadFailure) {
        if (onFailed) onFailed();
    };
    // Awaited inside this coroutine so that its frame, which owns the upload pointer, keeps the
    // use case alive until the call has finished.
    co_await upload->call(std::move(arguments));
}

// A list's attachment, once the upload has recorded it, is added to the list, then the line is
// told; a failure of that is reported and the line is told all the same (its content stays).
QCoro::Task<> addToListThen(std::shared_ptr<AddAttachmentToDocumentUseCase> add, std::shared_ptr<ErrorReportingService> errors, QString listId,
                            QString attachmentId, std::function<void()> onCreated) {
    // The exception is carried out of the catch block so that success and failure share the same
    // ending: report if there is something to report, then call onCreated. Without an error
    // service the failure is dropped, and onCreated still runs.
    std::exception_ptr failure;
    try {
        co_await add->call(std::move(listId), std::move(attachmentId));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && errors) errors->report(failure);
    if (onCreated) onCreated();
}

// The list page's upload: with the list's owner; its failure shows the page's snackbar, and the
// line that asked stays (its own failure callback is not called).
QCoro::Task<> uploadToList(std::shared_ptr<UploadAttachmentUseCase> upload, std::shared_ptr<AddAttachmentToDocumentUseCase> add,
                           std::shared_ptr<ErrorReportingService> errors, QString listId, std::optional<Owner> owner,
                           std::function<void(AttachmentUploadFailure)> onUploadFailed, std::shared_ptr<AttachmentSource> file,
                           QString attachmentId, std::function<void()> onCreated) {
    UploadAttachmentUseCase::Arguments arguments;
    arguments.attachment = std::move(file);
    arguments.attachmentId = std::move(attachmentId);
    arguments.owner = std::move(owner);
    // The order is upload record, then list, then line. With add present, onCreated is handed to
    // addToListThen, which calls it last; without add there is no list step and it is called at
    // once. The list step is detached because this callback is not a coroutine and cannot await
    // it.
    arguments.onCreated = [add, errors, listId, onCreated](const QString& id) {
        if (add) kit::startDetached(addToListThen(add, errors, listId, id, onCreated));
        else if (onCreated) onCreated();
    };
    // The page's callback gets the reason of the failure unchanged; a page that gave no callback
    // hears nothing.
    arguments.onFailed = [onUploadFailed](AttachmentUploadFailure failure) {
        if (onUploadFailed) onUploadFailed(failure);
    };
    co_await upload->call(std::move(arguments));
}

// Awaits the download instead of just returning its task, so that the use case pointer sits in
// this coroutine's frame until the file has arrived. If the call's task were returned directly,
// the lambda's capture would be the only pointer held here, and it could go with the editor in the
// middle of a download.
QCoro::Task<std::optional<AttachmentFileInfo>> downloadHeld(std::shared_ptr<DownloadFileUseCase> download, AttachmentType type) {
    auto file = co_await download->call(std::move(type));
    co_return file;
}

// An attachments table row as the attachment lines show it; a deleted one is none.
std::optional<ZynAttachment> shownAttachment(const std::optional<Attachment>& row) {
    // A missing row and a row with deletedAt set look the same to the line, so the line needs no
    // deleted state of its own.
    if (!row || row->deletedAt) return std::nullopt;
    ZynAttachment shown;
    shown.id = row->id;
    shown.fileName = row->fileName;
    shown.url = row->url;
    shown.mimeType = row->mimeType;
    shown.size = row->size;
    // Metadata is taken over only if it is a JSON object; an array, a string or a JSON null leaves
    // the shown metadata at its default.
    if (row->metadata && row->metadata->is_object()) shown.metadata = *row->metadata;
    shown.uploadState = row->uploadState;
    return shown;
}

// The AI writer's socket client of the endpoint configuration, its frames authenticated with the
// request headers; a frame it cannot handle goes to the error reports.
MakeContext::WriterFactory makeWriterFactory(DIContainer& c) {
    // The address and services are resolved once, when the factory is made, and the returned
    // lambda captures them instead of the container. Each writer it makes later therefore uses the
    // same socket address.
    const QString base = c.get<EndpointUrlConfig>()->zynpowersSocketUrl;
    auto headers = c.get<HttpRequestHeadersGenerator>();
    auto errors = c.maybeGet<ErrorReportingService>();
    return [base, headers, errors](MakeSession& session, const QString& prompt, MakeLocation location, const QString& uuid) {
        ZynpowersMakeWriter::Options options;
        options.socketBaseUrl = base;
        // Passed as a function and not as ready headers, so the writer can have them generated
        // when it needs them instead of using a copy from the time the factory was made.
        options.headers = [headers] { return headers->call(); };
        options.newNodeId = [] { return kit::editor::Editor::newNodeId(); };
        options.reportError = [errors](std::exception_ptr error) {
            if (errors) errors->report(error);
        };
        // Looked up each time a writer is made, so the message follows the localization current at
        // that moment, not the one at the factory's creation.
        options.failedMessage = AppLocalizations::current().lookup(QStringLiteral("makeFailedMessage"));
        return std::make_unique<ZynpowersMakeWriter>(session, prompt, location, uuid, std::move(options));
    };
}

}  // namespace

namespace {

// The editor's services for a list's body or a task's notes (`source`); a task line opens at
// `taskPath` of its id.
ListEditor::Services editorServices(DIContainer& c, kit::router::Router* router, kit::AppLifecycle* lifecycle, const DocumentIdentifier& source,
                                    std::function<QString(const QString& taskId)> taskPath, kit::EngineInstance* engine = nullptr) {
    ListEditor::Services s;
    // One of the two ids is filled in, never both. The same isTask test decides listId further
    // down, and the two have to agree, or a line typed in a task's notes would be added to a list.
    if (source.isTask()) s.taskId = source.id();
    else s.listId = source.id();
    auto account = c.get<GetAccountIdUseCase>();
    // This lambda is itself a coroutine, and its capture lives in the lambda object, not in the
    // coroutine frame. That holds up because the body never suspends after it starts; a co_await
    // added here would first need account copied into a local variable.
    s.accountId = [account]() -> QCoro::Task<std::optional<QString>> { co_return account->call(); };
    auto create = c.get<CreateTaskUseCase>();
    auto addToList = c.get<AddTaskIdsToDocumentUseCase>();
    // Empty for a task's notes, which makes createTaskOfLine stop once the task exists. For the
    // list "L1" and a line whose create returns "T1", it goes on to call addToList with "L1" and a
    // list holding just "T1".
    const std::optional<QString> listId = source.isTask() ? std::nullopt : std::optional<QString>(source.id());
    s.createTask = [create, addToList, listId](QString taskId, QString title, std::optional<QString> assigneeId) {
        NewTask task;
        task.id = std::move(taskId);
        task.title = std::move(title);
        task.assigneeId = std::move(assigneeId);
        task.scope = TaskCreationScope::document;
        // Started without waiting, so the editor goes on at once. The coroutine receives its own
        // copies of the pointers and the list id, and can finish after the editor's services are
        // gone.
        kit::startDetached(createTaskOfLine(create, addToList, listId, std::move(task)));
    };
    auto completed = registrations::buildChangeTaskCompletedUseCase(c);
    s.setCompleted = [completed](QString id, bool done) { startHeld(completed, std::move(id), done); };
    auto titles = c.get<TaskTitleSaver>();
    s.setTitle = [titles, source](QString id, QString title) { titles->saveLater(id, title, source); };
    auto assignee = c.get<ChangeTaskAssigneeUseCase>();
    s.setAssignee = [assignee](QString id, std::optional<User> user) { startHeld(assignee, std::move(id), std::move(user), false); };
    // The due date, label and seen changes below all go through this one sync engine. The use
    // cases made here with make_shared are not taken from the container, so the lambdas that
    // capture them are what keeps them alive between calls.
    auto engineOfTasks = c.get<SyncEngine<TaskEvent>>();
    auto reminder = c.get<ChangeTaskReminderUseCase>();
    // It is given the very reminder use case that setReminder calls below, so both ways of
    // touching a reminder go through one object.
    auto due = std::make_shared<ChangeTaskDueDateUseCase>(c.get<TasksRepository>(), engineOfTasks, c.get<TrackEventUseCase>(), reminder);
    s.setDueDate = [due](QString id, std::optional<DueDate> value) { startHeld(due, std::move(id), std::move(value)); };
    s.setReminder = [reminder](QString id, std::optional<ReminderOffset> offset) { startHeld(reminder, std::move(id), offset); };
    auto addLabel = std::make_shared<AddNewLabelToTaskUseCase>(engineOfTasks);
    s.addLabel = [addLabel](QString id, QString label) { startHeld(addLabel, std::move(id), std::move(label)); };
    auto removeLabel = std::make_shared<RemoveLabelFromTaskUseCase>(engineOfTasks);
    s.removeLabel = [removeLabel](QString id, QString label) { startHeld(removeLabel, std::move(id), std::move(label)); };
    auto clearLabels = std::make_shared<ClearLabelsFromTaskUseCase>(engineOfTasks);
    s.clearLabels = [clearLabels](QString id) { startHeld(clearLabels, std::move(id)); };
    auto seen = std::make_shared<ChangeTaskSeenUseCase>(engineOfTasks);
    s.setSeen = [seen](QString id, bool value) { startHeld(seen, std::move(id), value); };
    auto deleteTasks = c.get<DeleteTasksUseCase>();
    s.deleteTasks = [deleteTasks, source](QStringList ids, QString origin) {
        startHeld(deleteTasks, std::move(ids), std::move(origin), std::optional<DocumentIdentifier>(source));
    };
    if (auto undelete = c.maybeGet<UndeleteTasksUseCase>())
        s.undeleteTasks = [undelete](QStringList ids) { startHeld(undelete, std::move(ids), true); };
    auto models = c.get<WatchTaskItemModelsByIdsUseCase>();
    // The task lines come in document order: the first ones, those on screen when the page
    // opens, get their tasks before the rest of a long list, whose reads (the ids of thousands of
    // lines encoded for five reads) wait until the window has painted the first ones.
    s.engine = engine;
    // afterTheNextFrame runs once, while this lambda is being made, and its result serves each
    // later watch. A task's notes pass no engine, so for them it is called with null.
    s.watchTasksByIds = [models, later = afterTheNextFrame(engine)](QStringList ids) { return models->callFirstRowsFirst(std::move(ids), later); };
    auto users = c.get<WatchAllUsersUseCase>();
    s.watchUsers = [users] { return users->call(); };
    if (auto labels = c.maybeGet<WatchAvailableTaskLabelsUseCase>()) s.watchLabels = [labels] { return labels->call(); };
    if (auto track = c.maybeGet<TrackEventUseCase>()) s.track = [track](AnalyticsEvent event) { startHeld(track, std::move(event)); };
    // A plain pointer, so the container has to outlive the services. makeBody and the popover
    // callbacks look their object up when they are called, not now; openTalk passes the container
    // on in the same way.
    DIContainer* container = &c;
    s.makeBody = [container] { return container->get<ForegroundDeltaDocument>(); };
    // The two helper callbacks are set only when the realtime engine is the IPC one. Casting a
    // null pointer gives null again, so an engine that is not registered skips this block too.
    if (auto ipc = std::dynamic_pointer_cast<IpcRealtimeDocumentSyncEngine>(c.maybeGet<RealtimeDocumentSyncEngine>()))
    {
        s.helperAway = [ipc] { return ipc->helperAway(); };
        s.helpersLost = [ipc] { return ipc->helpersLost(); };
    }
    // The router may be null. Then openTask and closeTaskDetails do nothing, routePath gives an
    // empty string and listenRoute an empty subscription, so callers need no check of their own.
    s.openTask = [router, taskPath](QString taskId) {
        if (router) router->push(taskPath(taskId));
    };
    s.openTalk = [container, router, lifecycle, source](QWidget* context, std::optional<int> index, std::optional<QRectF> line) {
        openTalkOnBody(context, *container, router, lifecycle, source, index, line);
    };
    s.routePath = [router] { return router ? router->location().path : QString(); };
    // Pops one page, and only while the current path contains the task's id: for "T1", the path
    // "/lists/L1/tasks/T1" is popped and "/lists/L1" is left alone. Without the test, closing a
    // task whose details are not open would take the user off another page.
    s.closeTaskDetails = [router](QString taskId) {
        if (router && router->location().path.contains(taskId)) router->pop();
    };
    s.listenRoute = [router](std::function<void()> changed) {
        if (!router) return kit::Subscription();
        // A page's model may outlive the window (a touch menu's actions let go of it late).
        return router->listen(std::move(changed));
    };
    s.errorReporting = c.maybeGet<ErrorReportingService>();
    s.urlHandler = c.maybeGet<UrlHandler>();
    // The task lines' favicons, as the task rows find and fetch theirs.
    s.linkPatterns = c.maybeGet<AutoStyleTextPatterns>();
    if (auto favicons = c.maybeGet<GetFaviconFromUrlUseCase>())
        s.getFavicon = [favicons](QString link) { return favicons->call(std::move(link)); };
    if (auto sounds = c.maybeGet<TaskSoundEffects>())
        s.playCompletionSound = [sounds](bool completed) {
            if (completed) sounds->playTaskCompletedSound();
            else sounds->playTaskUncompletedSound();
        };
    if (auto links = c.maybeGet<UrlGenerator>()) {
        s.taskLink = [links](QString taskId) { return links->getTaskUrl(taskId); };
        s.listLink = [links](QString listId) { return links->getListUrl(listId); };
    }
    s.makeWriterFactory = makeWriterFactory(c);
    // "Diffless Deltas": local changes go out as the deltas they made, not as differences of the
    // whole body.
    if (auto flags = c.maybeGet<FeatureFlagsCache>()) s.difflessDeltas = flags->getValue(feature_flags::difflessDeltas);
    // This form, with no owner and no link to a list, is the one a task's notes keep;
    // listEditorServices overwrites it for a list.
    if (auto upload = c.maybeGet<UploadAttachmentUseCase>())
        s.uploadAttachment = [upload](std::shared_ptr<AttachmentSource> file, QString attachmentId, std::function<void()> onCreated,
                                      std::function<void()> onFailed) {
            return uploadForLine(upload, std::move(file), std::move(attachmentId), std::move(onCreated), std::move(onFailed));
        };
    // Each row the repository emits is passed through shownAttachment, so a deletion reaches the
    // line as an empty value and a restored row as an attachment again.
    if (auto attachments = c.maybeGet<AttachmentsRepository>())
        s.watchAttachment = [attachments](QString attachmentId) {
            return kit::map(attachments->watchAttachmentById(std::move(attachmentId)), &shownAttachment);
        };
    // An attachment line gone from the body (deleted, or emptied as the only line) deletes its
    // attachment everywhere; an undone removal brings it back.
    if (auto remove = c.maybeGet<DeleteAttachmentUseCase>())
        s.deleteAttachment = [remove](QString attachmentId) { startHeld(remove, std::move(attachmentId)); };
    if (auto restore = c.maybeGet<UndeleteAttachmentUseCase>())
        s.undeleteAttachment = [restore](QString attachmentId) { startHeld(restore, std::move(attachmentId)); };
    if (auto download = c.maybeGet<DownloadFileUseCase>())
        s.downloadPastedFile = [download](AttachmentType type) { return downloadHeld(download, std::move(type)); };
    if (auto save = c.maybeGet<DownloadAndSaveAttachmentUseCase>())
        s.downloadAttachment = [save](ZynAttachment attachment) { startHeld(save, std::move(attachment)); };
    // Qt derives both paths from the organization and application names, so these must be set
    // before the services are built.
    s.localFolders = LocalFolders({QStandardPaths::writableLocation(QStandardPaths::AppDataLocation),
                                   QStandardPaths::writableLocation(QStandardPaths::CacheLocation)});
    // The ids change places here: the callback takes the box first, the use case the task first.
    // Both arrive as QString, so the compiler would not notice the parameters being swapped. The
    // box's name is turned into its identifier on the way.
    if (auto addToBox = c.maybeGet<AddTaskToBoxUseCase>())
        s.addTaskToBox = [addToBox](QString boxId, QString taskId) {
            startHeld(addToBox, std::move(taskId), BoxIdentifier::fromName(boxId), ReasonInBox::explicitUserAction);
        };
    // The task lines' popovers take fresh view models of the container's, as the task rows do.
    s.taskLinePopovers.dueDate = [container] { return container->get<DueDateSelectionViewModel>(); };
    s.taskLinePopovers.labels = [container] { return container->get<LabelSelectionViewModel>(); };
    s.taskLinePopovers.users = [container] { return container->get<UserSelectionViewModel>(); };
    s.taskLinePopovers.documents = [container] { return container->get<DocumentSelectionViewModel>(); };
    // Read once, now, and then fixed for these services, whereas the view models above are fetched
    // anew at each call.
    s.taskLinePopovers.hourCycle = HourCycle::of();
    return s;
}

}  // namespace

// Starts from editorServices with the list as the source, then sets the fields that differ for
// lists. The upload callback must be assigned after that call, or the plain one would win. A task
// line opens below its list: the list "L1" and the task "T7" give "/lists/L1/tasks/T7".
ListEditor::Services listEditorServices(DIContainer& c, kit::router::Router* router, kit::AppLifecycle* lifecycle, const QString& listId,
                                        ListUploads uploads, kit::EngineInstance* engine) {
    ListEditor::Services s = editorServices(
        c, router, lifecycle, DocumentIdentifier::document(listId),
        [listId](const QString& taskId) { return QStringLiteral("/lists/") + listId + QStringLiteral("/tasks/") + taskId; }, engine);
    // Copied into each of the three confirmation callbacks, so they do not need the container
    // later. Only lists get these callbacks; the services of a task's notes leave them unassigned.
    const ConfirmationDialog::Services confirmations = ConfirmationDialog::fromContainer(c);
    s.confirmConvertSublist = [confirmations](QWidget* context) {
        return TaskConfirmationDialogs::confirmConvertSublist(context, confirmations);
    };
    s.confirmConvertTask = [confirmations](QWidget* context) { return TaskConfirmationDialogs::confirmConvertTask(context, confirmations); };
    // A count of 1 gets the dialog worded for a single task; any other count, such as 3, goes to
    // the dialog that is told the number.
    s.confirmDeleteTasks = [confirmations](QWidget* context, int count) {
        return count == 1 ? TaskConfirmationDialogs::confirmDeleteTask(context, confirmations)
                          : TaskConfirmationDialogs::confirmDeleteTasks(context, confirmations, count);
    };
    // Only the upload use case is required for this callback. add and errors may be null, which
    // uploadToList and addToListThen check before using them.
    if (auto upload = c.maybeGet<UploadAttachmentUseCase>()) {
        auto add = c.maybeGet<AddAttachmentToDocumentUseCase>();
        auto errors = c.maybeGet<ErrorReportingService>();
        s.uploadAttachment = [upload, add, errors, listId, uploads](std::shared_ptr<AttachmentSource> file, QString attachmentId,
                                                                   std::function<void()> onCreated, std::function<void()>) {
            // The owner is asked for at each upload and not when the services are built, so an
            // owner that becomes known or changes while the page is open is the one used. A page
            // that gave no owner function uploads with none.
            std::optional<Owner> owner = uploads.owner ? uploads.owner() : std::nullopt;
            return uploadToList(upload, add, errors, listId, std::move(owner), uploads.onFailed, std::move(file), std::move(attachmentId),
                                std::move(onCreated));
        };
    }
    return s;
}

// A subtask's path is pagePath with "/tasks/" and the id appended: "/inbox" and "T2" give
// "/inbox/tasks/T2". pagePath must therefore come without a slash at its end. No engine is passed
// on, so the services' engine stays null.
ListEditor::Services taskNotesEditorServices(DIContainer& c, kit::router::Router* router, kit::AppLifecycle* lifecycle, const QString& taskId,
                                             const QString& pagePath) {
    // A subtask opens beside the details that show it.
    return editorServices(c, router, lifecycle, DocumentIdentifier::task(taskId),
                          [pagePath](const QString& subtaskId) { return pagePath + QStringLiteral("/tasks/") + subtaskId; });
}

}  // namespace quillane
