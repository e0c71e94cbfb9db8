/*
 * Tests error reporting across the IPC boundary: a client forwards each call over a channel, a
 * handler on the server side decodes it and calls a recording service, and the test reads what was
 * recorded there. It also checks the conversion between JSON and IPC values that carries the
 * arguments, and that malformed calls come back as errors without reaching the service.
 */
#include "ui/quillane/business_logic/error_reporting/ipc_error_reporting_service.h"
#include "ui/quillane/ipc/ipc_values.h"

#include "ui/quillane/business_logic/error_reporting/testing/recording_error_reporting_service.h"
#include "ui/quillane/ipc/ipc_exceptions.h"
#include "ui/quillane/ipc/tests/ipc_test_support.h"

namespace quillane::testing {
namespace {

// Each sample goes to an IPC value and back and must then dump to the same text. The samples
// include null, empty containers, nesting and 1.0, a double without a fraction.
TEST(IpcValues, JsonCrossesAsStandardValuesAndBack) {
    const kit::Json samples[] = {
        nullptr,
        true,
        kit::Json(-7),
        kit::Json(2.5),
        kit::Json(1.0),
        "text",
        kit::Json::array({1, "a", nullptr, kit::Json::array()}),
        kit::Json{{"z", 1}, {"a", {{"nested", kit::Json::array({1.5})}}}, {"empty", kit::Json::object()}},
    };
    for (const auto& json : samples) {
        const auto back = ipcValueToJson(jsonToIpcValue(json));
        EXPECT_EQ(kit::dumpJson(back), kit::dumpJson(json));
    }
    // A list typed as integers must turn into an ordinary JSON array.
    EXPECT_EQ(ipcValueToJson(IpcValue(std::vector<std::int64_t>{1, 2})), kit::Json::array({1, 2}));
    // JSON object keys are strings, so a map with the integer key 1 has no JSON form and is
    // refused.
    EXPECT_THROW(ipcValueToJson(IpcValue(panecraft::ValueMap{{1, 2}})), kit::FormatException);
    // The largest unsigned 64-bit number lies above the signed range, and must be refused instead
    // of wrapping to -1.
    EXPECT_THROW(jsonToIpcValue(kit::Json(std::numeric_limits<std::uint64_t>::max())), kit::FormatException);
}

class IpcErrorReportingTest : public IpcFixture {
protected:
    // Declared before the handler because members are initialised in order and the handler is
    // given this pointer.
    std::shared_ptr<RecordingErrorReportingService> server = std::make_shared<RecordingErrorReportingService>();
    IpcErrorReportingServiceHandler handler{*server_, server};
};

// Makes every call through the client first and then checks what the recording service holds,
// field by field.
TEST_F(IpcErrorReportingTest, EveryOperationReachesTheServerEnginesService) {
    IpcErrorReportingService client(startClient());
    await(client.init());
    await(client.setUserIdentifier(QStringLiteral("user-1")));
    await(client.clearUserIdentifier());
    await(client.setContext(QStringLiteral("Sync"), kit::Json{{"pending", 3}, {"ok", true}}));
    await(client.logWarning(QStringLiteral("careful"), {"a", "b"}));
    await(client.logException(std::make_exception_ptr(kit::StateError(QStringLiteral("boom"))), QStringLiteral("#0 main"),
                              {"websocket", "push", "409"}));
    // The fraction of .250 shows that milliseconds survive the crossing.
    const auto at = zyn::UtcDateTime::fromIso8601String(QStringLiteral("2026-12-16T10:00:00.250Z"));
    await(client.addBreadcrumb({.message = QStringLiteral("m"),
                                .timestamp = at,
                                .category = QStringLiteral("websocket"),
                                .data = kit::Json{{"event", {{"name", "TaskEvent"}}}},
                                .level = LogLevel::error,
                                .type = QStringLiteral("websocket")}));
    // A breadcrumb with nothing set: its fields must arrive unset, not as empty strings or zeros.
    await(client.addBreadcrumb({}));

    EXPECT_EQ(server->inits, 1);
    // The clear must arrive as a call of its own after the set, not vanish or turn into an empty
    // identifier.
    EXPECT_EQ(server->users, (std::vector<std::optional<QString>>{QStringLiteral("user-1"), std::nullopt}));
    ASSERT_EQ(server->contexts.size(), 1u);
    EXPECT_EQ(server->contexts[0].second, (kit::Json{{"pending", 3}, {"ok", true}}));
    ASSERT_EQ(server->warnings.size(), 1u);
    EXPECT_EQ(server->warnings[0].second, (QStringList{"a", "b"}));
    ASSERT_EQ(server->reports.size(), 1u);
    // The forwarded text is reported as it came, never dropped by type.
    EXPECT_EQ(server->reports[0].exception, QStringLiteral("StateError: boom"));
    EXPECT_EQ(server->reports[0].stackTrace, QStringLiteral("#0 main"));
    EXPECT_EQ(server->reports[0].fingerprint, (QStringList{"websocket", "push", "409"}));
    ASSERT_EQ(server->breadcrumbs.size(), 2u);
    const auto& full = server->breadcrumbs[0];
    EXPECT_EQ(full.message, QStringLiteral("m"));
    EXPECT_EQ(full.timestamp, at);
    EXPECT_EQ(full.category, QStringLiteral("websocket"));
    EXPECT_EQ(full.data, (kit::Json{{"event", {{"name", "TaskEvent"}}}}));
    EXPECT_EQ(full.level, LogLevel::error);
    EXPECT_EQ(full.type, QStringLiteral("websocket"));
    const auto& empty = server->breadcrumbs[1];
    EXPECT_FALSE(empty.message || empty.timestamp || empty.category || empty.data || empty.level || empty.type);
}

// Talks to the channel directly, because the typed client could not send such calls: an unknown
// method, a number for a string, a level of 9, and a map where a list belongs.
TEST_F(IpcErrorReportingTest, UnknownMethodsAndBadArgumentsFailAcrossTheIpc) {
    ClientMethodChannel raw(startClient(), kErrorReportingServiceChannel);
    const struct {
        const char* method;
        IpcValue arguments;
    } bad[] = {
        {"reportEverything", IpcValue()},
        {"setUserIdentifier", panecraft::ValueMap{{"identifier", 5}}},
        {"addBreadcrumb", panecraft::ValueMap{{"level", 9}}},
        {"logWarning", panecraft::ValueMap{{"message", "m"}, {"fingerprint", panecraft::ValueMap{}}}},
    };
    for (const auto& call : bad) {
        try {
            await(raw.invokeMethod(QString::fromLatin1(call.method), call.arguments));
            // Reached only when the call wrongly succeeds; the message names the method that did.
            ADD_FAILURE() << call.method;
        } catch (const RemoteException& e) {
            EXPECT_EQ(e.originalExceptionClass(), QStringLiteral("ArgumentError")) << call.method;
        }
    }
    // The arguments are checked before the service is called, so a refused call leaves nothing
    // recorded.
    EXPECT_TRUE(server->users.empty() && server->breadcrumbs.empty() && server->warnings.empty());
}

}  // namespace
}  // namespace quillane::testing
