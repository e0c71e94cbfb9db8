#pragma once

#include "ui/quillane/di/di_configuration.h"
#include "ui/quillane/di/di_container.h"

#include <array>
#include <memory>

namespace quillane {

class EventConsistencyChecker;

// The synchronised domains, in the order their consistency checkers are made.
enum class SyncDomain { account, attachment, box, document, sidebar, task, team, update };

// What initializeDIContainer keeps for the builders: the role configuration and one consistency
// checker per synchronised domain, given to that domain's sync engine and deleters only.
struct DIContainerState {
    DIConfiguration configuration;
    bool pushMessagingSupported = false;
    std::array<std::shared_ptr<EventConsistencyChecker>, 8> checkers;

    const std::shared_ptr<EventConsistencyChecker>& checker(SyncDomain domain) const { return checkers[std::size_t(domain)]; }
};

// Fills an engine's container once at start-up. Registering builds nothing but the checkers;
// the rows are the same in both roles and differ only through the configuration. A row whose
// configuration field is empty fails on request with DependencyException "<field> is not set in
// the <server|client> configuration". The rows go in this order: infrastructure, repositories
// and services; the first run of use cases; the second run of use cases; the view models; the
// REST clients and observers that close the sequence.
void initializeDIContainer(DIContainer& container, DIConfiguration configuration, bool pushMessagingSupported);

}  // namespace quillane
