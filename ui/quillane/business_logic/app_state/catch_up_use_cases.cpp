/*
 * Drives the synchronised domains through joining, leaving and catching up, and runs the named
 * step lists that follow. The channel and sync calls gather the domains afresh, turn them into a
 * list in a fixed order that skips empty members, and await one domain at a time. A catch-up first
 * requests events from the whole list and only then hands them back, so no domain applies its
 * events while another's are still to be requested. A failure while joining, leaving or catching
 * up ends the call, whereas a failing post-sync or set-up step lets the next one run.
 */
#include "ui/quillane/business_logic/app_state/catch_up_use_cases.h"

#include "kit/async/detached.h"
#include "kit/async/exception.h"
#include "ui/quillane/business_logic/boxes/boxes_repository.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/utils/loggers.h"

namespace quillane {

namespace {

// The domains in the order their channels are joined and left, and their events requested.
std::vector<CatchUpDomain*> engineOrder(const CatchUpDomains& d) {
    // The returned pointers own nothing: the CatchUpDomains passed in has to outlive the list.
    // Collaborators are left out here, and callers run them after these eight.
    std::vector<CatchUpDomain*> order;
    for (const auto& domain : {d.account, d.attachment, d.box, d.document, d.sidebar, d.task, d.team, d.update}) {
        if (domain) order.push_back(domain.get());
    }
    return order;
}

// The account first (the others' rows refer to it), then the collaborators, then the rest.
std::vector<CatchUpDomain*> handBackOrder(const CatchUpDomains& d) {
    std::vector<CatchUpDomain*> order;
    for (const auto& domain : {d.account, d.collaborators, d.attachment, d.task, d.box, d.document, d.sidebar, d.team, d.update}) {
        if (domain) order.push_back(domain.get());
    }
    return order;
}

// The nine domains that have a syncing status, collaborators included. The integrations channel
// and the rich-text synchroniser have none to reset.
std::vector<CatchUpDomain*> resetOrder(const CatchUpDomains& d) {
    std::vector<CatchUpDomain*> order;
    for (const auto& domain : {d.account, d.attachment, d.box, d.collaborators, d.document, d.sidebar, d.task, d.team, d.update}) {
        if (domain) order.push_back(domain.get());
    }
    return order;
}

// Never returns null: an unset source, or one that yields null, gives an empty set, for which the
// loops below do nothing.
std::shared_ptr<CatchUpDomains> gather(const CatchUpDomainsSource& source) {
    auto domains = source ? source() : nullptr;
    return domains ? domains : std::make_shared<CatchUpDomains>();
}

}  // namespace

QCoro::Task<> ZynJoinChannelsUseCase::call() {
    joinChannelsUseCaseLogger().info(QStringLiteral("Joining channels..."));
    // Held for the whole coroutine, since the raw pointers in `engines` are used across
    // suspensions.
    const auto d = gather(domains_);
    const auto engines = engineOrder(*d);
    for (auto* engine : engines) co_await engine->join();
    if (d->collaborators) co_await d->collaborators->join();
    if (d->integrations) co_await d->integrations->join();
    if (d->richText) co_await d->richText->join();
    joinChannelsUseCaseLogger().info(QStringLiteral("Join channels completed."));
}

QCoro::Task<> ZynLeaveChannelsUseCase::call() {
    const auto d = gather(domains_);
    const auto engines = engineOrder(*d);
    for (auto* engine : engines) co_await engine->leave();
    if (d->collaborators) co_await d->collaborators->leave();
    if (d->integrations) co_await d->integrations->leave();
    if (d->richText) co_await d->richText->stopSynchronizing();
}

QCoro::Task<> ZynSyncWithServerUseCase::catchUp(const CatchUpDomains& d) {
    const auto engines = engineOrder(d);
    // Nothing is handed back until every request has succeeded, so a failed request leaves the
    // stored data as it was.
    for (auto* engine : engines) co_await engine->requestSyncEvents();
    if (d.collaborators) co_await d.collaborators->requestSyncEvents();
    if (d.richText) co_await d.richText->startSynchronizing();

    const auto handBack = handBackOrder(d);
    if (p_.transaction) {
        // Named: a temporary inside the awaited expression would be destroyed twice.
        std::function<QCoro::Task<>()> steps = [handBack]() -> QCoro::Task<> {
            // `handBack` is captured by copy, but a coroutine lambda reads its captures from the
            // closure, so the transaction must keep `steps` alive until the returned task has
            // finished.
            for (auto* domain : handBack) co_await domain->handSyncEventsBack();
        };
        auto handing = p_.transaction(std::move(steps));
        co_await std::move(handing);
    } else {
        for (auto* domain : handBack) co_await domain->handSyncEventsBack();
    }
}

QCoro::Task<> ZynSyncWithServerUseCase::call() {
    const auto d = gather(p_.domains);
    // Runs outside the try: a failure here leaves at once without a status reset, as no events
    // have been requested yet.
    if (p_.clearInvalidPersistedDeltaDocuments) co_await p_.clearInvalidPersistedDeltaDocuments();

    std::exception_ptr failure;
    try {
        co_await catchUp(*d);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // Resets every present domain, also those the failed catch-up had not reached.
        for (auto* domain : resetOrder(*d)) domain->resetSyncingStatus();
        // The post-sync steps below therefore run only after a catch-up that succeeded.
        std::rethrow_exception(failure);
    }

    for (const auto& step : p_.postSyncSteps) {
        std::exception_ptr stepFailure;
        try {
            co_await step.run();
        } catch (...) {
            // Kept for later because C++ allows no co_await inside a catch handler, and reporting
            // is awaited.
            stepFailure = std::current_exception();
        }
        if (stepFailure && p_.errorReporting) {
            const QStringList fingerprint{QStringLiteral("sync with server"), step.name};
            const QString noStack;
            auto reporting = p_.errorReporting->logException(stepFailure, noStack, fingerprint);
            co_await std::move(reporting);
        }
    }
}

QCoro::Task<> MaybeCreateInboxUseCase::call() { co_await boxes_->insertOrIgnore(BoxIdentifier::inbox, 0); }

// Returns to the caller at the first suspension of run(); the remaining steps go on detached.
void ZynSetupUserUseCase::call() { kit::startDetached(run()); }

QCoro::Task<> ZynSetupUserUseCase::run() {
    // Held by the running set-up, so that it finishes even when the use case goes first.
    const auto steps = steps_;
    // Copied for the same reason as the steps: after a suspension `this` may be gone, so the loop
    // touches no members.
    const auto errorReporting = errorReporting_;
    for (const auto& step : *steps) {
        std::exception_ptr failure;
        try {
            co_await step.run();
        } catch (...) {
            failure = std::current_exception();
        }
        // Without error reporting a failure is dropped, and the loop goes on as after a success.
        if (!failure || !errorReporting) continue;
        Breadcrumb crumb;
        crumb.message = QStringLiteral("Setup user: failed to perform ") + step.name;
        crumb.category = QStringLiteral("SetupUserUseCase");
        crumb.level = LogLevel::warning;
        kit::Json data = kit::Json::object();
        data["error"] = kit::describeException(failure).toStdString();
        crumb.data = std::move(data);
        auto adding = errorReporting->addBreadcrumb(std::move(crumb));
        co_await std::move(adding);
    }
}

QCoro::Task<> TrackedLogoutUseCase::call() {
    // Tracking may be left unset, but `signOut_` may not: calling an empty std::function throws
    // std::bad_function_call.
    if (trackLogout_) trackLogout_();
    co_await signOut_();
}

}  // namespace quillane
