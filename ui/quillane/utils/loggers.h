/*
 * Declares one accessor per logger, so that callers share names through functions instead of
 * repeating strings. Each takes the registry as its only parameter. The default argument is
 * evaluated anew at every call that omits it, so the same call can reach another registry once the
 * current one changes. Pass a registry explicitly where the logger must come from a particular
 * one.
 */
#pragma once

#include "ui/zyn_logger/logger.h"
#include "ui/zyn_logger/logger_registry.h"

namespace quillane {

// The application's named loggers, each created on first use in the given registry (by default
// the registry of the current engine) and kept for its lifetime. All but startupLogger sit under
// quillaneRootLogger ("quillane").

zyn::Logger& quillaneRootLogger(zyn::LoggerRegistry& registry = zyn::LoggerRegistry::current());
// The defaults stand only in these declarations; C++ does not allow the definitions to repeat
// them. A new accessor needs its declaration with the default here and its name in the definition.
zyn::Logger& applicationStateLogger(zyn::LoggerRegistry& registry = zyn::LoggerRegistry::current());
zyn::Logger& clearInvalidPersistedDeltaDocumentsUseCaseLogger(zyn::LoggerRegistry& registry = zyn::LoggerRegistry::current());
zyn::Logger& databaseLogger(zyn::LoggerRegistry& registry = zyn::LoggerRegistry::current());
zyn::Logger& deepLinksLogger(zyn::LoggerRegistry& registry = zyn::LoggerRegistry::current());
// The reference belongs to the registry it came from. Code that can outlive that registry should
// call the accessor again instead of keeping the reference, which would dangle.
zyn::Logger& deltaDocumentPersistenceLogger(zyn::LoggerRegistry& registry = zyn::LoggerRegistry::current());
zyn::Logger& deltaDocumentSynchronizerLogger(zyn::LoggerRegistry& registry = zyn::LoggerRegistry::current());
zyn::Logger& errorReportingServiceLogger(zyn::LoggerRegistry& registry = zyn::LoggerRegistry::current());
zyn::Logger& eventSourcingLogger(zyn::LoggerRegistry& registry = zyn::LoggerRegistry::current());
zyn::Logger& httpLogger(zyn::LoggerRegistry& registry = zyn::LoggerRegistry::current());
zyn::Logger& integrationsLogger(zyn::LoggerRegistry& registry = zyn::LoggerRegistry::current());
zyn::Logger& joinChannelsUseCaseLogger(zyn::LoggerRegistry& registry = zyn::LoggerRegistry::current());
zyn::Logger& localNotificationsLogger(zyn::LoggerRegistry& registry = zyn::LoggerRegistry::current());
zyn::Logger& meetingLogger(zyn::LoggerRegistry& registry = zyn::LoggerRegistry::current());
zyn::Logger& missingEventsRequesterLogger(zyn::LoggerRegistry& registry = zyn::LoggerRegistry::current());
zyn::Logger& navigationLogger(zyn::LoggerRegistry& registry = zyn::LoggerRegistry::current());
// The logger's text is "quillane.PushDeltaDocumentChangeToServerJob", with a capital P, unlike the
// function's first letter.
zyn::Logger& pushDeltaDocumentChangeToServerJobLogger(zyn::LoggerRegistry& registry = zyn::LoggerRegistry::current());
zyn::Logger& pushNotificationsLogger(zyn::LoggerRegistry& registry = zyn::LoggerRegistry::current());
zyn::Logger& realtimeDocumentSyncEngineLogger(zyn::LoggerRegistry& registry = zyn::LoggerRegistry::current());
zyn::Logger& routingLogger(zyn::LoggerRegistry& registry = zyn::LoggerRegistry::current());
zyn::Logger& systemAudioLogger(zyn::LoggerRegistry& registry = zyn::LoggerRegistry::current());
zyn::Logger& talkLogger(zyn::LoggerRegistry& registry = zyn::LoggerRegistry::current());
zyn::Logger& zynpowersLogger(zyn::LoggerRegistry& registry = zyn::LoggerRegistry::current());
// "startup": detached (no parent, own level INFO), for the start-up trace.
zyn::Logger& startupLogger(zyn::LoggerRegistry& registry = zyn::LoggerRegistry::current());

}  // namespace quillane
