/*
 * Derives what a list page shows from the documents repository, the sync engines and the sidebar,
 * and builds the AI writer's analytics events. The watch calls only compose stream operators over
 * those sources, so a change there flows through to the listener and nothing is kept in the use
 * case between calls. Printing is the one action: it awaits the short link first and then either
 * hands an address to the URL handler or reports through the snackbar callback.
 */
#include "ui/quillane/business_logic/document/use_cases/document_read_use_cases.h"

#include "kit/async/stream_operators.h"
#include "ui/quillane/business_logic/app_services/url_handler.h"
#include "ui/quillane/business_logic/backend/zyn_backend.h"
#include "ui/quillane/business_logic/backend/zyn_backend_answers.h"
#include "ui/quillane/business_logic/collaborators/collaborators_service.h"
#include "ui/quillane/business_logic/sidebar/sidebar_repository.h"
#include "ui/quillane/l10n/app_localizations.h"

#include <algorithm>

namespace quillane {

namespace {

// One unfinished source is enough to keep the page loading, and a source that has not started
// counts as unfinished. Any other status counts as finished, whatever its outcome, and an empty
// vector gives false.
bool stillLoading(const std::vector<SyncingStatus>& statuses) {
    return std::any_of(statuses.begin(), statuses.end(),
                       [](SyncingStatus status) { return status == SyncingStatus::syncing || status == SyncingStatus::initial; });
}

// The values while `test` holds and the first one for which it fails; then done.
template <class T, class Pred>
kit::Stream<T> takeThroughFirstFailing(const kit::Stream<T>& source, Pred test) {
    // The value is added before it is tested, so the failing one still reaches the listener: with
    // a test for true, the values true, true, false, true come out as true, true, false.
    return kit::detail::transform<T>(source, [test] {
        return [test](kit::StreamSink<T>& sink, const T& value) {
            sink.add(value);
            if (!test(value)) sink.close();
        };
    });
}

// An address alone is not enough: an attachment that has a url but whose upload state is not
// success still gives no cover.
std::optional<CoverImage> coverImageOf(const std::optional<ZynAttachment>& attachment) {
    if (!attachment || !attachment->url) return std::nullopt;
    if (!std::holds_alternative<AttachmentUploadSuccess>(attachment->uploadState.cases())) return std::nullopt;
    return CoverImage{attachment->id, *attachment->url};
}

}  // namespace

QCoro::Task<std::optional<CoverImage>> GetCoverImageByDocumentIdUseCase::call(QString documentId) const {
    co_return coverImageOf(co_await documents_->getCoverImageByDocumentId(std::move(documentId)));
}

kit::Stream<std::optional<CoverImage>> WatchCoverImageByDocumentIdUseCase::call(QString documentId) const {
    return kit::map(documents_->watchCoverImageByDocumentId(std::move(documentId)), coverImageOf);
}

kit::Stream<bool> WatchDocumentLoadingStateUseCase::call() const {
    auto statuses = kit::combineLatest(std::vector<kit::Stream<SyncingStatus>>{tasks_->syncingStatus(), documents_->syncingStatus(),
                                                                             account_->syncingStatus(), collaborators_->syncingStatus()});
    auto loading = kit::map(statuses, stillLoading);
    // Closing at the first false means a later sync cannot put the page back into loading. Repeats
    // are dropped outside that step, so true, true, false reaches the page as true, false.
    return kit::distinct(takeThroughFirstFailing(loading, [](bool value) { return value; }));
}

kit::Stream<QStringList> WatchFilteredTaskIdsInDocumentUseCase::call(QString documentId) const {
    // Only the flag passes on, without repeats, so another change to the list, such as a new
    // title, does not restart the watch of completed tasks below.
    auto shows = kit::distinct(kit::map(documents_->watchDocumentById(documentId), [](const std::optional<Document>& document) {
        return document && document->showCompletedTasks.value_or(false);
    }));
    // The lambda holds its own shared pointer rather than `this`, so the stream may outlive the
    // use case object.
    auto documents = documents_;
    return kit::switchMap(shows, [documents, documentId](bool showsCompleted) {
        // An empty list is delivered rather than nothing, which clears the ids sent while
        // completed tasks were hidden.
        if (showsCompleted) return kit::Stream<QStringList>::value({});
        return documents->watchCompletedTaskIdsByParentDocumentId(documentId);
    });
}

kit::Stream<DocumentStarState> WatchDocumentStarStateUseCase::call(QString documentId) const {
    // The first matching item settles the answer, so a list in two groups is starred just once,
    // and sidebar changes that leave this answer alone are not passed on.
    return kit::distinct(kit::map(sidebar_->watchSidebarGroups(), [documentId](const SidebarGroups& groups) {
        for (const auto& group : SidebarGroupsExtension::whereNotInLastViewedGroup(groups)) {
            for (const auto& item : group.items) {
                if (item.documentId() == documentId) return DocumentStarState::starred;
            }
        }
        return DocumentStarState::unstarred;
    }));
}

QCoro::Task<> PrintDocumentUseCase::call(QString documentId, ShowErrorSnackbar showSnackbar) const {
    // Stays empty when the request or the reading of its answer throws, so those failures share
    // the snackbar path at the end.
    std::optional<QUrl> url;
    try {
        const auto response = co_await backend_->shortLinkListListUuidGet(documentId);
        url = shortLinkToOpen(response);
    } catch (...) {
        url.reset();
    }
    if (url) {
        try {
            urlHandler_->openUrl(url->toString());
        } catch (...) {
            // A page the system cannot open is not the caller's failure.
        }
        // Also reached after openUrl has thrown, so the snackbar is left to the case without an
        // address.
        co_return;
    }
    // Calling an empty std::function would throw, hence the check.
    if (showSnackbar) showSnackbar(AppLocalizations::current().printDocumentErrorMessage());
}

// Everything but `list` is named "task", so a new enumerator needs its own branch here; the
// trigger overload works the same way.
QString nameOf(MakeLocation location) { return location == MakeLocation::list ? QStringLiteral("list") : QStringLiteral("task"); }
QString nameOf(MakeTrigger trigger) {
    return trigger == MakeTrigger::bottomNavigationBar ? QStringLiteral("bottomNavigationBar") : QStringLiteral("button");
}
QString toString(MakeLocation location) { return QStringLiteral("MakeLocation.") + nameOf(location); }
QString toString(MakeTrigger trigger) { return QStringLiteral("MakeTrigger.") + nameOf(trigger); }

namespace {

// Shared by the events that carry a location and no trigger. The name is read as Latin-1, so it
// must not hold UTF-8 text beyond ASCII.
AnalyticsEvent atLocation(const char* name, MakeLocation location) {
    kit::Json properties = kit::Json::object();
    properties["location"] = nameOf(location);
    return {QString::fromLatin1(name), properties};
}

}  // namespace

AnalyticsEvent MakeAnalyticsEvent::commandInitialized(MakeLocation location, MakeTrigger trigger) {
    kit::Json properties = kit::Json::object();
    properties["trigger"] = nameOf(trigger);
    properties["location"] = nameOf(location);
    return {QStringLiteral("Make Command Initialized"), properties};
}
AnalyticsEvent MakeAnalyticsEvent::makeSubmitted(MakeLocation location) { return atLocation("Make Submitted", location); }
AnalyticsEvent MakeAnalyticsEvent::makeAborted(MakeLocation location) { return atLocation("Make Aborted", location); }
AnalyticsEvent MakeAnalyticsEvent::makeUndone(MakeLocation location) { return atLocation("Make Undone", location); }

}  // namespace quillane
