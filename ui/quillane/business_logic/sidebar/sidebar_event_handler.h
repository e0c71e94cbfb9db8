#pragma once

#include "ui/quillane/business_logic/event_sourcing/event_consistency_checker.h"
#include "ui/quillane/business_logic/event_sourcing/waiting_local_events.h"
#include "ui/quillane/business_logic/sidebar/sidebar_event.h"
#include "ui/quillane/business_logic/sidebar/sidebar_repository.h"

#include <qcoro/qcorotask.h>

#include <memory>

namespace quillane {

class AccountRepository;
class ErrorReportingService;

// The new group list an event makes of `groups`. Fails with kit::StateError "Cannot change
// expanded state of top items group" and "Custom group with <id> not found" (groupMoved).
// An item placed after an item its target group does not hold goes at that group's end.
SidebarGroups applySidebarEvent(const SidebarGroups& groups, const SidebarEvent& event);

// Applies sidebar events to the stored record: the groups in one write, then the sequence id the
// event carries. A server's groupMoved naming a section this sidebar lacks changes no group,
// stores its sequence id and is reported under ["sidebar", "event handler"], so a catch-up does
// not fail on it for ever; the same event made here still fails. A snapshot it takes gets the
// changes made here that still wait to go out (`waiting`, none by default) applied again over
// its groups, in the same write; one that no longer applies there (its section went) is left to
// the server's answer.
class SidebarEventHandler {
public:
    SidebarEventHandler(std::shared_ptr<SidebarRepository> repository, std::shared_ptr<ErrorReportingService> errorReporting,
                        WaitingLocalEvents<SidebarEvent> waiting = {})
        : repository_(std::move(repository)), errorReporting_(std::move(errorReporting)), waiting_(std::move(waiting)) {}
    QCoro::Task<> call(SidebarEvent event) const;

private:
    std::shared_ptr<SidebarRepository> repository_;
    std::shared_ptr<ErrorReportingService> errorReporting_;
    WaitingLocalEvents<SidebarEvent> waiting_;
};

// Completes a local event: the account id as its id (always), as actor and now as time where
// empty.
class SidebarEventDefaultUpdater {
public:
    explicit SidebarEventDefaultUpdater(std::shared_ptr<AccountRepository> accountRepository)
        : accountRepository_(std::move(accountRepository)) {}
    SidebarEvent call(const SidebarEvent& event) const;

private:
    std::shared_ptr<AccountRepository> accountRepository_;
};

// The one sidebar aggregate (the account's) at its stored sequence id; none while signed out.
class SidebarEventReferencesProvider final : public EventReferencesProvider {
public:
    SidebarEventReferencesProvider(std::shared_ptr<SidebarRepository> repository, std::shared_ptr<AccountRepository> accountRepository)
        : repository_(std::move(repository)), accountRepository_(std::move(accountRepository)) {}
    QCoro::Task<std::vector<EventReference>> getReferences() override;

private:
    std::shared_ptr<SidebarRepository> repository_;
    std::shared_ptr<AccountRepository> accountRepository_;
};

// Forgets the sidebar's version (sequence id 0); the groups stay until the next snapshot.
class SidebarDeleter final : public ResourceDeleter {
public:
    SidebarDeleter(std::shared_ptr<SidebarRepository> repository, std::shared_ptr<EventConsistencyChecker> checker)
        : ResourceDeleter(std::move(checker)), repository_(std::move(repository)) {}
    QCoro::Task<> deletePermanently(QString uuid) override;

private:
    std::shared_ptr<SidebarRepository> repository_;
};

}  // namespace quillane
