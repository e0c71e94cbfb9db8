/*
 * Joins the talk dialogs to the engine's container and opens them. The make functions assemble
 * view models from use cases, and talkContainerServices packs factories for them together with
 * navigation, tracking and language into one value for a dialog. Both open functions refuse a
 * second dialog, fill in the options from their starting point and start the dialog without
 * waiting for it. The factories keep plain pointers to the container and the router, so these must
 * outlive any dialog opened here.
 */
#include "ui/quillane/ui/app/talk_wiring.h"
#include "ui/quillane/utils/held_call.h"

#include "ui/quillane/business_logic/account/account_use_cases.h"
#include "ui/quillane/business_logic/app_services/small_settings_use_cases.h"
#include "ui/quillane/business_logic/app_services/wakelock_service.h"
#include "ui/quillane/business_logic/document/models/document_identifier.h"
#include "ui/quillane/business_logic/document/repositories/documents_repository.h"
#include "ui/quillane/business_logic/document/use_cases/document_read_use_cases.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/business_logic/meetings/meeting_session.h"
#include "ui/quillane/business_logic/meetings/meetings_repository.h"
#include "ui/quillane/business_logic/microphone/microphone_use_cases.h"
#include "ui/quillane/business_logic/realtime/ipc_quillane_user_socket.h"
#include "ui/quillane/business_logic/talk/talk_breadcrumbs.h"
#include "ui/quillane/business_logic/talk/talk_repository.h"
#include "ui/quillane/business_logic/talk/talk_session.h"
#include "ui/quillane/business_logic/tasks/repositories/tasks_repository.h"
#include "ui/quillane/business_logic/tasks/use_cases/watch_task_by_id_use_case.h"
#include "ui/quillane/di/di_container.h"
#include "ui/quillane/ui/popovers/documents/document_selection_view_model.h"
#include "ui/quillane/ui/talk/meeting_view_model.h"
#include "ui/quillane/ui/talk/talk_content_presentation.h"
#include "ui/quillane/ui/talk/talk_language_selection_view_model.h"
#include "ui/quillane/ui/talk/talk_setup_view_model.h"
#include "ui/quillane/ui/talk/talk_view_model.h"
#include "ui/quillane/ui/talk/view/anchored_talk_dialog.h"
#include "ui/quillane/business_logic/analytics/track_event_use_case.h"
#include "kit/async/detached.h"
#include "kit/router/router.h"

#include <QLocale>
#include <QPointer>

namespace quillane {

namespace {

// What a dictation and a meeting recording share: the settings, the connection, the languages.
talk::TalkBaseViewModel::Collaborators talkBaseCollaborators(DIContainer& c) {
    // The use cases are fetched once and captured by value, so these callbacks keep working on the
    // same objects and never return to the container.
    auto getDialogs = c.get<GetDoNotShowAgainDialogsUseCase>();
    auto addDialog = c.get<AddDoNotShowAgainDialogUseCase>();
    auto wakelock = c.get<ToggleWakelockUseCase>();
    auto watchSettings = c.get<WatchAccountSettingsUseCase>();
    auto changeSettings = c.get<ChangeAccountSettingsUseCase>();
    auto connection = c.get<WatchConnectionStateForUiUseCase>();
    auto languages = c.get<talk::WatchAvailableTalkLanguagesUseCase>();
    return talk::TalkBaseViewModel::Collaborators{
        c.get<talk::TalkBreadcrumbLogger>(),
        [getDialogs] { return getDialogs->call(); },
        [addDialog](DoNotShowAgainDialogType type) { return addDialog->call(type); },
        [wakelock](bool enable) { return wakelock->call(enable); },
        [watchSettings] { return watchSettings->call(); },
        [changeSettings](QString code) {
            // Only the language code is filled in; the other arguments keep their default values.
            ChangeAccountSettingsUseCase::Arguments arguments;
            arguments.talkLanguageCode = std::move(code);
            return changeSettings->call(std::move(arguments));
        },
        [connection] { return connection->call(); },
        [languages] { return languages->call(); },
    };
}

}  // namespace

// The microphone use cases are resolved now and shared by all of this view model's dictations,
// while the session is resolved at the moment one is asked for. The container must therefore live
// as long as the view model.
std::shared_ptr<talk::TalkViewModel> makeTalkViewModel(DIContainer& c) {
    using talk::TalkViewModel;
    auto start = c.get<StartMicrophoneStreamUseCase>();
    auto pause = c.get<PauseMicrophoneStreamUseCase>();
    auto resume = c.get<ResumeMicrophoneStreamUseCase>();
    auto stop = c.get<StopMicrophoneStreamUseCase>();
    // Each session asks the engine's container for a new one.
    DIContainer* engine = &c;
    // The braces fill the struct by position, so the order here has to follow the order of its
    // members. The document and task lookups are built directly on their repositories instead of
    // being fetched from the container.
    TalkViewModel::Dictation dictation{
        c.get<ErrorReportingService>(),
        [engine] { return engine->get<talk::TalkSession>(); },
        TalkViewModel::Microphone{
            [start] { return start->call(); },
            {[pause] { return pause->call(); }, [resume] { return resume->call(); }, [stop] { return stop->call(); }},
        },
        std::make_shared<GetDocumentUseCase>(c.get<DocumentsRepository>()),
        std::make_shared<GetTaskByIdUseCase>(c.get<TasksRepository>()),
    };
    return std::make_shared<TalkViewModel>(talkBaseCollaborators(c), std::move(dictation));
}

// Follows the same pattern as makeTalkViewModel: the watch use case is captured once, and the
// session is fetched through the container pointer each time the callback runs.
std::shared_ptr<talk::MeetingViewModel> makeMeetingViewModel(DIContainer& c) {
    DIContainer* engine = &c;
    auto watch = c.get<WatchDocumentMeetingUseCase>();
    talk::MeetingViewModel::Meetings meetings{
        c.get<ErrorReportingService>(),
        [engine] { return engine->get<meetings::MeetingSession>(); },
        [watch](QString listId) { return watch->call(std::move(listId)); },
    };
    return std::make_shared<talk::MeetingViewModel>(talkBaseCollaborators(c), std::move(meetings));
}

std::shared_ptr<talk::TalkSetupViewModel> makeTalkSetupViewModel(DIContainer& c) {
    // Analytics is the one optional entry, fetched with maybeGet, while the others are fetched
    // with get. The braces fill the struct by position, so a new entry has to go where its member
    // stands.
    return std::make_shared<talk::TalkSetupViewModel>(talk::TalkSetupViewModel::Collaborators{
        c.get<talk::TalkBreadcrumbLogger>(),
        c.maybeGet<TrackEventUseCase>(),
        c.get<CheckMicrophonePermissionUseCase>(),
        c.get<RequestMicrophonePermissionUseCase>(),
        c.get<OpenMicrophoneAppSettingsUseCase>(),
        c.get<CheckSystemAudioPermissionUseCase>(),
        c.get<RequestSystemAudioPermissionUseCase>(),
        c.get<OpenSystemAudioAppSettingsUseCase>(),
        c.get<WatchSystemAudioPermissionUseCase>(),
        c.get<GetDoNotShowAgainDialogsUseCase>(),
        c.get<AddDoNotShowAgainDialogUseCase>(),
    });
}

namespace {

// The system locale's language subtag, deprecated codes replaced by their current ones.
QString systemLanguageCode() {
    // Cuts at the first underscore, then at the first hyphen: "pt_BR" becomes "pt", and "iw_IL"
    // becomes "iw" and then "he" below. The code isn't checked against a list, so Qt's name "C"
    // for a plain locale comes out as "c".
    QString code = QLocale::system().name().section(QLatin1Char('_'), 0, 0).section(QLatin1Char('-'), 0, 0).toLower();
    if (code == QStringLiteral("iw")) return QStringLiteral("he");
    if (code == QStringLiteral("in")) return QStringLiteral("id");
    if (code == QStringLiteral("ji")) return QStringLiteral("yi");
    return code;
}

}  // namespace

// Router and lifecycle are passed on as plain pointers and not owned. The view-model factories ask
// the container only when called, so building this value creates none of them yet.
talk::TalkContainerServices talkContainerServices(DIContainer& c, kit::router::Router* router, kit::AppLifecycle* lifecycle) {
    talk::TalkContainerServices s;
    DIContainer* engine = &c;
    s.makeViewModel = [engine] { return engine->get<talk::TalkViewModel>(); };
    s.makeMeetingViewModel = [engine] { return engine->get<talk::MeetingViewModel>(); };
    s.makeSetupViewModel = [engine] { return engine->get<talk::TalkSetupViewModel>(); };
    s.errors = c.get<ErrorReportingService>();
    s.makeDocumentsViewModel = [engine] { return engine->get<DocumentSelectionViewModel>(); };
    s.makeLanguagesViewModel = [engine] {
        // Put together here from two use cases, unlike the other view models, which the container
        // supplies whole.
        return std::make_shared<talk::TalkLanguageSelectionViewModel>(engine->get<talk::FetchAvailableTalkLanguagesUseCase>(),
                                                                      engine->get<talk::WatchAvailableTalkLanguagesUseCase>());
    };
    auto track = c.maybeGet<TrackEventUseCase>();
    // Without a tracking use case the callback is still set and simply does nothing, so whoever
    // calls it needn't test for it.
    s.track = [track](AnalyticsEvent event) {
        if (track) startHeld(track, std::move(event));
    };
    s.breadcrumbs = c.get<talk::TalkBreadcrumbLogger>();
    // With the current path at "/inbox", the route "tasks/7" is pushed as "/inbox/tasks/7", while
    // "/tasks/7" is pushed unchanged. Without a router the request is dropped.
    s.openRoute = [router](const QString& route) {
        if (!router) return;
        // "tasks/<id>" opens beside the current page.
        if (route.startsWith(QLatin1Char('/')))
            router->push(route);
        else
            router->push(router->location().path + QLatin1Char('/') + route);
    };
    s.lifecycle = lifecycle;
    // Read once here, so a change of the system language shows only in services built afterwards.
    s.systemLanguageCode = systemLanguageCode();
    return s;
}

void openTalkFromShell(QWidget* context, DIContainer& c, kit::router::Router* router, kit::AppLifecycle* lifecycle,
                       talk::TalkOpenedSource source, talk::TalkMode mode) {
    // Asking for a dialog while one is open does nothing: the open one keeps its target and
    // options.
    if (!context || talk::isTalkDialogOpen(context)) return;
    talk::TalkDialogOptions options;
    options.source = source;
    options.mode = mode;
    // The target is taken from the page shown at this moment. Without a router there is none.
    options.initialTarget = router ? talk::talkTargetFromRoute(router->location().path) : std::nullopt;
    // On a list page the dialog is tied to that list and closes on success. For any other target,
    // or none, the target stays changeable and success is told by a snackbar. The optional is
    // tested first because dereferencing an empty one is undefined.
    const bool list = options.initialTarget && std::holds_alternative<talk::ListTargetIdentifier>(*options.initialTarget);
    options.fixedTarget = list;
    options.successBehavior = list ? talk::TalkSuccessBehavior::closeDialog : talk::TalkSuccessBehavior::showSnackbar;
    // The call returns while the dialog is still running, and its result isn't passed back to the
    // caller.
    kit::startDetached(talk::showTalkDialog(context, std::move(options), talkContainerServices(c, router, lifecycle)));
}

void openTalkOnBody(QWidget* context, DIContainer& c, kit::router::Router* router, kit::AppLifecycle* lifecycle, const DocumentIdentifier& body,
                    std::optional<int> index, std::optional<QRectF> from, BodyTalkOpener opener) {
    if (!context || talk::isTalkDialogOpen(context)) return;
    talk::TalkDialogOptions options;
    options.source = body.isTask() ? talk::TalkOpenedSource::task : talk::TalkOpenedSource::document;
    // An empty rectangle option leaves the dialog without an anchor.
    options.anchorRect = from;
    // Blur and the dialog's own snackbar host go together: both are on when the bar button opened
    // it and off for any other opener.
    options.blurBackground = opener == BodyTalkOpener::barButton;
    options.includeSnackbarHost = opener == BodyTalkOpener::barButton;
    if (body.isTask())
        options.initialTarget = talk::TaskTargetIdentifier{body.id(), index};
    else
        options.initialTarget = talk::ListTargetIdentifier{body.id(), index};
    // Holds for tasks and lists alike, whereas openTalkFromShell fixes only a list target.
    options.fixedTarget = true;
    options.successBehavior = talk::TalkSuccessBehavior::closeDialog;
    kit::startDetached(talk::showTalkDialog(context, std::move(options), talkContainerServices(c, router, lifecycle)));
}

}  // namespace quillane
