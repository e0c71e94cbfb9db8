/*
 * Ties each accessor to a fixed logger name and asks the given registry for that name on every
 * call. Nothing is stored here: the registry hands out the reference, so two registries are asked
 * separately for the same name. The dotted names go through one helper, while the start-up logger
 * takes another way into the registry.
 */
#include "ui/quillane/utils/loggers.h"

namespace quillane {
namespace {

// Wraps the literal in a Latin-1 view without copying it, so names passed here must stay within
// Latin-1 and end with a null.
zyn::Logger& named(zyn::LoggerRegistry& registry, const char* name) {
    return registry.logger(QLatin1StringView(name));
}

}  // namespace

zyn::Logger& quillaneRootLogger(zyn::LoggerRegistry& registry) { return named(registry, "quillane"); }
zyn::Logger& applicationStateLogger(zyn::LoggerRegistry& registry) { return named(registry, "quillane.applicationState"); }
// The part after the dot does not follow from the function's name by one rule: here it starts with
// a capital, as in a class name, while "quillane.applicationState" starts small. Renaming a
// function therefore leaves its logger name as it was, and anything that selects loggers by text
// depends on the literal.
zyn::Logger& clearInvalidPersistedDeltaDocumentsUseCaseLogger(zyn::LoggerRegistry& registry) { return named(registry, "quillane.ClearInvalidPersistedDeltaDocumentsUseCase"); }
zyn::Logger& databaseLogger(zyn::LoggerRegistry& registry) { return named(registry, "quillane.database"); }
zyn::Logger& deepLinksLogger(zyn::LoggerRegistry& registry) { return named(registry, "quillane.deepLinks"); }
zyn::Logger& deltaDocumentPersistenceLogger(zyn::LoggerRegistry& registry) { return named(registry, "quillane.DeltaDocumentPersistence"); }
zyn::Logger& deltaDocumentSynchronizerLogger(zyn::LoggerRegistry& registry) { return named(registry, "quillane.DeltaDocumentSynchronizer"); }
zyn::Logger& errorReportingServiceLogger(zyn::LoggerRegistry& registry) { return named(registry, "quillane.errorReportingService"); }
zyn::Logger& eventSourcingLogger(zyn::LoggerRegistry& registry) { return named(registry, "quillane.eventSourcing"); }
zyn::Logger& httpLogger(zyn::LoggerRegistry& registry) { return named(registry, "quillane.http"); }
zyn::Logger& integrationsLogger(zyn::LoggerRegistry& registry) { return named(registry, "quillane.integrations"); }
zyn::Logger& joinChannelsUseCaseLogger(zyn::LoggerRegistry& registry) { return named(registry, "quillane.JoinChannelsUseCase"); }
zyn::Logger& localNotificationsLogger(zyn::LoggerRegistry& registry) { return named(registry, "quillane.localNotifications"); }
zyn::Logger& meetingLogger(zyn::LoggerRegistry& registry) { return named(registry, "quillane.meeting"); }
zyn::Logger& missingEventsRequesterLogger(zyn::LoggerRegistry& registry) { return named(registry, "quillane.missingEventsRequester"); }
zyn::Logger& navigationLogger(zyn::LoggerRegistry& registry) { return named(registry, "quillane.navigation"); }
zyn::Logger& pushDeltaDocumentChangeToServerJobLogger(zyn::LoggerRegistry& registry) { return named(registry, "quillane.PushDeltaDocumentChangeToServerJob"); }
zyn::Logger& pushNotificationsLogger(zyn::LoggerRegistry& registry) { return named(registry, "quillane.pushNotifications"); }
zyn::Logger& realtimeDocumentSyncEngineLogger(zyn::LoggerRegistry& registry) { return named(registry, "quillane.RealtimeDocumentSyncEngine"); }
zyn::Logger& routingLogger(zyn::LoggerRegistry& registry) { return named(registry, "quillane.routing"); }
zyn::Logger& systemAudioLogger(zyn::LoggerRegistry& registry) { return named(registry, "quillane.systemAudio"); }
zyn::Logger& talkLogger(zyn::LoggerRegistry& registry) { return named(registry, "quillane.talk"); }
zyn::Logger& zynpowersLogger(zyn::LoggerRegistry& registry) { return named(registry, "quillane.zynpowers"); }

// Uses detached instead of logger, and a name without the "quillane." prefix, so settings made on
// the root logger are not inherited here.
zyn::Logger& startupLogger(zyn::LoggerRegistry& registry) {
    return registry.detached(QStringLiteral("startup"));
}

}  // namespace quillane
