#pragma once

// The catch-up over every synchronised domain: joining and leaving their channels, requesting
// what each missed and handing it back in one transaction, the steps after a catch-up, the
// signed-in user's set-up and signing out. The domains reach these use cases through small
// interfaces (CatchUpDomain and its siblings) so that each keeps its own event type.
#include "ui/quillane/business_logic/app_state/connection_use_cases.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <vector>

namespace quillane {

class BoxesRepository;
class ErrorReportingService;
class TrackEventUseCase;

// One synchronised domain as the catch-up drives it. requestSyncEvents keeps what the server
// sent until handSyncEventsBack gives it to the domain (and forgets it).
class CatchUpDomain {
public:
    virtual ~CatchUpDomain() = default;
    virtual QCoro::Task<> join() = 0;
    virtual QCoro::Task<> leave() = 0;
    virtual QCoro::Task<> requestSyncEvents() = 0;
    virtual QCoro::Task<> handSyncEventsBack() = 0;
    virtual void resetSyncingStatus() = 0;
};

// A channel that is only joined and left (the integrations').
class CatchUpChannel {
public:
    virtual ~CatchUpChannel() = default;
    virtual QCoro::Task<> join() = 0;
    virtual QCoro::Task<> leave() = 0;
};

// The rich-text synchroniser: joined with the domains, started by the catch-up, stopped on leave.
class CatchUpSynchronizer {
public:
    virtual ~CatchUpSynchronizer() = default;
    virtual QCoro::Task<> join() = 0;
    virtual QCoro::Task<> startSynchronizing() = 0;
    virtual QCoro::Task<> stopSynchronizing() = 0;
};

// What the catch-up drives. A member left empty is a domain this program does not synchronise;
// every order below skips it.
struct CatchUpDomains {
    std::shared_ptr<CatchUpDomain> account;
    std::shared_ptr<CatchUpDomain> attachment;
    std::shared_ptr<CatchUpDomain> box;
    std::shared_ptr<CatchUpDomain> document;
    std::shared_ptr<CatchUpDomain> sidebar;
    std::shared_ptr<CatchUpDomain> task;
    std::shared_ptr<CatchUpDomain> team;
    std::shared_ptr<CatchUpDomain> update;
    std::shared_ptr<CatchUpDomain> collaborators;
    std::shared_ptr<CatchUpChannel> integrations;
    std::shared_ptr<CatchUpSynchronizer> richText;
};

// The domains are gathered on first use: they live in the engine's container, which is filled
// after the connection is configured.
using CatchUpDomainsSource = std::function<std::shared_ptr<CatchUpDomains>()>;

// A step run by name (the name is what a failure is reported under).
struct NamedStep {
    QString name;
    std::function<QCoro::Task<>()> run;
};

// Runs `steps` in order inside one database transaction.
using CatchUpTransaction = std::function<QCoro::Task<>(std::function<QCoro::Task<>()> steps)>;

class ZynJoinChannelsUseCase final : public JoinChannelsUseCase {
public:
    explicit ZynJoinChannelsUseCase(CatchUpDomainsSource domains) : domains_(std::move(domains)) {}
    QCoro::Task<> call() override;

private:
    CatchUpDomainsSource domains_;
};

class ZynLeaveChannelsUseCase final : public LeaveChannelsUseCase {
public:
    explicit ZynLeaveChannelsUseCase(CatchUpDomainsSource domains) : domains_(std::move(domains)) {}
    QCoro::Task<> call() override;

private:
    CatchUpDomainsSource domains_;
};

// Repairs the stored bodies, requests every domain's missing events, starts the rich-text
// synchroniser and hands the results back in one transaction; after a failure every domain's
// syncing status is reset and the failure passes on. Then the post-sync steps, each failure
// reported (["sync with server", <step>]) and passed over.
class ZynSyncWithServerUseCase final : public SyncWithServerUseCase {
public:
    struct Parts {
        CatchUpDomainsSource domains;
        std::function<QCoro::Task<>()> clearInvalidPersistedDeltaDocuments;
        CatchUpTransaction transaction;
        std::vector<NamedStep> postSyncSteps;
        std::shared_ptr<ErrorReportingService> errorReporting;
    };
    explicit ZynSyncWithServerUseCase(Parts parts) : p_(std::move(parts)) {}
    QCoro::Task<> call() override;

private:
    QCoro::Task<> catchUp(const CatchUpDomains& d);
    Parts p_;
};

// Creates the inbox box row (sequence id 0) unless it exists.
class MaybeCreateInboxUseCase {
public:
    explicit MaybeCreateInboxUseCase(std::shared_ptr<BoxesRepository> boxes) : boxes_(std::move(boxes)) {}
    QCoro::Task<> call();

private:
    std::shared_ptr<BoxesRepository> boxes_;
};

// Runs the set-up steps one after another without the caller waiting; a failing step leaves the
// warning breadcrumb "Setup user: failed to perform <step>" and the next one runs.
class ZynSetupUserUseCase final : public SetupUserUseCase {
public:
    ZynSetupUserUseCase(std::vector<NamedStep> steps, std::shared_ptr<ErrorReportingService> errorReporting)
        : steps_(std::make_shared<std::vector<NamedStep>>(std::move(steps))), errorReporting_(std::move(errorReporting)) {}
    void call() override;
    // The same steps, awaited.
    QCoro::Task<> run();

private:
    std::shared_ptr<std::vector<NamedStep>> steps_;
    std::shared_ptr<ErrorReportingService> errorReporting_;
};

// Tracks "Logout" (started, not awaited: a failing track never keeps anyone signed in), then
// signs out.
class TrackedLogoutUseCase final : public LogoutUseCase {
public:
    // `signOut` is the authentication service's logout.
    TrackedLogoutUseCase(std::function<void()> trackLogout, std::function<QCoro::Task<>()> signOut)
        : trackLogout_(std::move(trackLogout)), signOut_(std::move(signOut)) {}
    QCoro::Task<> call() override;

private:
    std::function<void()> trackLogout_;
    std::function<QCoro::Task<>()> signOut_;
};

}  // namespace quillane
