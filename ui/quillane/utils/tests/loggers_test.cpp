/*
 * Checks that the named logger functions give one logger per registry, placed under the `quillane`
 * root, and that the startup logger stands outside that tree. Both cases build their own
 * registries, so nothing carries over from one to the other. A table pairs accessor functions with
 * full names, and one loop puts every row through the same checks.
 */
#include "ui/quillane/utils/loggers.h"

#include <gtest/gtest.h>

namespace quillane {
namespace {

TEST(LoggersTest, NamedLoggersSitUnderTheApplicationRootOnePerRegistry) {
    // A call through a function pointer has to pass the registry, even though `httpLogger` can
    // also be called without one, as it is further down.
    const std::pair<zyn::Logger& (*)(zyn::LoggerRegistry&), const char*> children[] = {
        {&applicationStateLogger, "quillane.applicationState"},
        {&clearInvalidPersistedDeltaDocumentsUseCaseLogger, "quillane.ClearInvalidPersistedDeltaDocumentsUseCase"},
        {&databaseLogger, "quillane.database"},
        {&deepLinksLogger, "quillane.deepLinks"},
        {&deltaDocumentPersistenceLogger, "quillane.DeltaDocumentPersistence"},
        {&deltaDocumentSynchronizerLogger, "quillane.DeltaDocumentSynchronizer"},
        {&errorReportingServiceLogger, "quillane.errorReportingService"},
        {&eventSourcingLogger, "quillane.eventSourcing"},
        {&httpLogger, "quillane.http"},
        {&integrationsLogger, "quillane.integrations"},
        {&joinChannelsUseCaseLogger, "quillane.JoinChannelsUseCase"},
        {&localNotificationsLogger, "quillane.localNotifications"},
        {&meetingLogger, "quillane.meeting"},
        {&missingEventsRequesterLogger, "quillane.missingEventsRequester"},
        {&navigationLogger, "quillane.navigation"},
        {&pushDeltaDocumentChangeToServerJobLogger, "quillane.PushDeltaDocumentChangeToServerJob"},
        {&pushNotificationsLogger, "quillane.pushNotifications"},
        {&realtimeDocumentSyncEngineLogger, "quillane.RealtimeDocumentSyncEngine"},
        {&routingLogger, "quillane.routing"},
        {&systemAudioLogger, "quillane.systemAudio"},
        {&talkLogger, "quillane.talk"},
        {&zynpowersLogger, "quillane.zynpowers"},
    };
    zyn::LoggerRegistry registry;
    // A second registry lets the loop tell a logger kept per registry from one shared by the whole
    // process.
    zyn::LoggerRegistry other;
    zyn::Logger& root = quillaneRootLogger(registry);
    EXPECT_EQ(root.fullName(), QStringLiteral("quillane"));
    EXPECT_EQ(root.parent(), &registry.root());
    for (const auto& [logger, name] : children) {
        zyn::Logger& child = logger(registry);
        EXPECT_EQ(child.fullName(), QLatin1StringView(name));
        EXPECT_EQ(child.parent(), &root) << name;
        // Compared by address: a new logger built on every call would still pass the name and
        // parent checks.
        EXPECT_EQ(&logger(registry), &child);
        EXPECT_NE(&logger(other), &child);
    }
    {
        // Within the scope, the accessor called without an argument must pick this registry and
        // reach the same object as a lookup by full name.
        zyn::LoggerRegistryScope scope(registry);
        EXPECT_EQ(&httpLogger(), &registry.logger(QStringLiteral("quillane.http")));
    }
}

TEST(LoggersTest, StartupLoggerIsDetachedAtInfo) {
    zyn::LoggerRegistry registry;
    zyn::Logger& startup = startupLogger(registry);
    EXPECT_EQ(startup.fullName(), QStringLiteral("startup"));
    EXPECT_EQ(startup.parent(), nullptr);
    EXPECT_EQ(startup.ownLevel(), zyn::Level::INFO);
    EXPECT_EQ(&startupLogger(registry), &startup);
    // The registry answers the same name with a different logger, so the detached one can't be
    // reached by looking up "startup".
    EXPECT_NE(&registry.logger(QStringLiteral("startup")), &startup);
}

}  // namespace
}  // namespace quillane
