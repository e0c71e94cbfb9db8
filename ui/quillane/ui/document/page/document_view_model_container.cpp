/*
 * Binds the view model's functions to the engine: each use case or repository is obtained once, up
 * front, and its pointer is copied into the lambdas that need it. The container is not captured,
 * so it is used only during the call. Watches hand on the stream they are given, except the
 * meeting watch, which maps each database row to the page's stub. Commands go through callHeld,
 * which receives the pointer together with the arguments. Two use cases may be absent, and each is
 * handled in its own way.
 */
#include "ui/quillane/ui/document/page/document_view_model.h"

#include "ui/quillane/business_logic/account/account_use_cases.h"
#include "kit/async/detached.h"
#include "kit/async/stream_operators.h"
#include "ui/quillane/business_logic/analytics/track_event_use_case.h"
#include "ui/quillane/business_logic/app_services/small_settings_use_cases.h"
#include "ui/quillane/business_logic/delta_documents/delta_document_read_use_cases.h"
#include "ui/quillane/business_logic/document/repositories/documents_repository.h"
#include "ui/quillane/business_logic/document/use_cases/document_content_use_cases.h"
#include "ui/quillane/business_logic/document/use_cases/document_lifecycle_use_cases.h"
#include "ui/quillane/business_logic/document/use_cases/document_read_use_cases.h"
#include "ui/quillane/business_logic/document/use_cases/document_sharing_use_cases.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/business_logic/sidebar/sidebar_use_cases.h"
#include "ui/quillane/business_logic/teams/use_cases/team_use_cases.h"
#include "ui/quillane/business_logic/users/user_use_cases.h"
#include "ui/quillane/di/di_container.h"
#include "ui/quillane/ui/document/page/document_watches.h"
#include "ui/quillane/ui/document/page/pending_title_sends.h"
#include "ui/quillane/utils/held_call.h"

#include <QDateTime>

#include <chrono>
#include <utility>
#include <variant>

namespace quillane {


namespace {

// A UTC value converts directly; any other alternative goes through its SQL text, parsed as an ISO
// date with milliseconds. Text that does not parse yields an invalid QDateTime, not an exception,
// and text without an offset is read as local time.
QDateTime coreDateTimeOf(const DateTime& value) {
    if (const auto* utc = std::get_if<zyn::UtcDateTime>(&value)) return utc->toCoreUtc();
    return QDateTime::fromString(converters::dateTimeToSql(value), Qt::ISODateWithMs);
}

}  // namespace

MeetingStub meetingStubOf(const DocumentMeeting& meeting) {
    MeetingStub stub;
    stub.id = meeting.id;
    stub.documentId = meeting.documentId;
    stub.startedAt = coreDateTimeOf(meeting.startedAt);
    // secsTo compares instants, so start and finish may be in different time zones. It counts
    // whole seconds: a start at 10:00:00 and a finish at 10:45:30 give 2730. A finish before the
    // start gives a negative length, and an invalid time on either side gives 0.
    if (meeting.finishedAt) stub.duration = std::chrono::seconds(stub.startedAt.secsTo(coreDateTimeOf(*meeting.finishedAt)));
    return stub;
}

DocumentViewModel::Collaborators DocumentViewModel::fromContainer(DIContainer& container,
                                                                  std::shared_ptr<PendingTitleSends> titleSends) {
    auto accountId = container.get<GetAccountIdOrNullUseCase>();
    auto documents = container.get<DocumentsRepository>();
    auto star = container.get<WatchDocumentStarStateUseCase>();
    // Built here over the same repository that the document watches use, not taken from the
    // container. The shared pointer lets the lambda below keep it alive after this function
    // returns.
    auto filtered = std::make_shared<WatchFilteredTaskIdsInDocumentUseCase>(documents);
    auto users = container.get<WatchAllUsersUseCase>();
    auto spaces = container.get<WatchDisabledSpacesUseCase>();
    auto loading = container.get<WatchDocumentLoadingStateUseCase>();
    auto teams = container.get<WatchTeamsForCurrentUserUseCase>();
    auto forest = container.get<WatchDocumentsForestUseCase>();
    auto access = container.get<RequestDocumentAccessUseCase>();
    auto title = container.get<UpdateDocumentTitleUseCase>();
    // May come back null, unlike the lookups around it that use get, so the pointer is tested
    // before a function is bound to it.
    auto emoji = container.maybeGet<UpdateDocumentEmojiUseCase>();
    auto showCompleted = container.get<UpdateDocumentShowCompletedTasksUseCase>();
    auto starDocument = container.get<StarDocumentUseCase>();
    auto unstarDocument = container.get<UnstarDocumentUseCase>();
    auto errors = container.get<ErrorReportingService>();
    auto incomplete = container.get<MarkTasksInDocumentIncompleteUseCase>();
    auto track = container.maybeGet<TrackEventUseCase>();
    auto print = container.get<PrintDocumentUseCase>();
    auto remove = container.get<DeleteDocumentUseCase>();
    auto leave = container.get<LeaveDocumentUseCase>();
    Collaborators c;
    // Wraps a plain call in a task to fit the member's type. Captures live in the closure and not
    // in the coroutine frame, so the pointer is read before any suspension; a co_await placed
    // ahead of that read would require the closure to outlive the wait.
    c.accountId = [accountId]() -> QCoro::Task<std::optional<QString>> { co_return accountId->call(); };
    c.watchDocument = [documents](const QString& id) { return documents->watchDocumentById(id); };
    c.watchDocumentsByIds = [documents](const QStringList& ids) { return documents->watchDocumentsByIds(ids); };
    c.watchStarState = [star](const QString& id) { return star->call(id); };
    c.watchFilteredTaskIds = [filtered](const QString& id) { return filtered->call(id); };
    c.watchAllUsers = [users] { return users->call(); };
    c.watchSubscriberIds = [documents](const QString& id) { return documents->watchAllDocumentUserSubscriberIds(id); };
    c.watchDisabledSpaces = [spaces] { return spaces->call(); };
    c.watchLoading = [loading] { return loading->call(); };
    c.watchParentId = [documents](const QString& id) { return documents->watchParentDocumentIdBySublistId(id); };
    c.watchTeams = [teams] { return teams->call(); };
    c.watchForest = [forest] { return forest->call(); };
    // The meeting recorded into the list, as the helper's database has it.
    c.watchMeeting = [documents](const QString& id) {
        // The return type is spelled out because the two branches return nullopt and a
        // MeetingStub, from which no common type can be deduced. A missing row passes through as
        // nullopt, so the page also learns when the meeting goes away.
        return kit::map(documents->watchMeetingByDocumentId(id), [](const std::optional<DocumentMeeting>& meeting) -> std::optional<MeetingStub> {
            if (!meeting) return std::nullopt;
            return meetingStubOf(*meeting);
        });
    };
    // The lambda's parameters end when it returns, but the task may go on, so they are moved into
    // callHeld with a copy of the pointer instead of being captured by reference. The commands
    // below follow the same pattern.
    c.requestAccess = [access](QString id, QString token) { return callHeld(access, std::move(id), std::move(token)); };
    c.updateTitle = [title](QString id, QString value) { return callHeld(title, std::move(id), std::move(value)); };
    // Without the use case the member stays an empty function, so its caller must test it before
    // calling.
    if (emoji) c.updateEmoji = [emoji](QString id, QString value) { return callHeld(emoji, std::move(id), std::move(value)); };
    c.updateShowCompletedTasks = [showCompleted](QString id, bool shown) { return callHeld(showCompleted, std::move(id), shown); };
    c.star = [starDocument](QString id) { return callHeld(starDocument, std::move(id)); };
    c.unstar = [unstarDocument](QString id) { return callHeld(unstarDocument, std::move(id)); };
    c.markTasksIncomplete = [incomplete](QString id) { return callHeld(incomplete, std::move(id)); };
    // This member is set even when tracking is absent and then does nothing, so callers need no
    // test. The member returns void, so the task is started detached and nobody waits for it.
    c.track = [track](const QString& name) {
        if (track) kit::startDetached(callHeld(track, AnalyticsEvent{name, std::nullopt}));
    };
    c.print = [print](QString id, std::function<void(const QString&)> showError) { return callHeld(print, std::move(id), std::move(showError)); };
    c.deleteDocument = [remove](QString id, QString origin) { return callHeld(remove, std::move(id), std::move(origin)); };
    c.leave = [leave](QString id) { return callHeld(leave, std::move(id)); };
    c.reportError = [errors](std::exception_ptr error) { errors->report(std::move(error)); };
    // Shared, not created here: a send scheduled through one page stays in this object for as long
    // as another holder, such as the window, keeps it.
    c.titleSends = std::move(titleSends);
    return c;
}

}  // namespace quillane
