// The dictation's failure texts, its breadcrumbs and its opening event.
#include "ui/quillane/business_logic/talk/talk_breadcrumbs.h"
#include "ui/quillane/business_logic/talk/talk_failures.h"

#include "ui/quillane/business_logic/error_reporting/testing/recording_error_reporting_service.h"

#include <gtest/gtest.h>

namespace quillane::talk {
namespace {

// Checks what a dictation leaves behind for people and tools to read: how its failures print,
// which breadcrumbs its logger hands to the error reporting service, and which source name its
// opening analytics event holds. Failures are held as exception pointers, so one can be the cause
// of another and still be described through this helper. The breadcrumb test makes its logger
// calls against a recording service, then compares the records by position, so the calls and the
// expected table must stay in the same order.
QString described(const std::exception_ptr& error) { return kit::describeException(error); }

TEST(TalkFailuresTest, PrintedForms) {
    const auto auth = std::make_exception_ptr(TalkAuthException());
    struct Case {
        std::exception_ptr error;
        QString text;
    };
    // A wrapping failure prints its own name and then the full description of its cause, so the
    // names nest: the auth failure inside the connection failure gives two type names before the
    // message.
    const Case cases[] = {
        {auth, QStringLiteral("TalkAuthException: Failed to get auth token")},
        {std::make_exception_ptr(TalkConnectionFailedException(auth)),
         QStringLiteral("TalkConnectionFailedException: TalkAuthException: Failed to get auth token")},
        {std::make_exception_ptr(TalkSendMessageFailedException(std::make_exception_ptr(kit::StateError(QStringLiteral("closed"))))),
         QStringLiteral("TalkSendMessageFailedException: StateError: closed")},
        {std::make_exception_ptr(TalkTimeoutException()), QStringLiteral("TalkTimeoutException: timed out waiting for response")},
        {std::make_exception_ptr(TalkApiResponseException(QStringLiteral("Quota exceeded"))),
         QStringLiteral("TalkApiResponseException: Quota exceeded")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(described(c.error), c.text);
    // The cause stays reachable for the screens that tell failures apart.
    const TalkConnectionFailedException wrapped(auth);
    // Rethrowing the stored pointer brings back the original type, so a handler can catch
    // TalkAuthException itself instead of searching the printed text.
    EXPECT_THROW(std::rethrow_exception(wrapped.cause()), TalkAuthException);
}

TEST(TalkBreadcrumbLoggerTest, MessagesTypesAndData) {
    testing::RecordingErrorReportingService errors;
    TalkBreadcrumbLogger log(errors);
    log.opened(TalkOpenedSource::document);
    // The call passes just the offset and the trace id; the expected encoding linear16 and sample
    // rate 16000 are filled in on the logger's side.
    log.sessionStarted(-300, QStringLiteral("trace"));
    log.sessionPaused(true);
    // A missing resource id is expected as an explicit null in the data, not as a left-out key.
    log.sessionSubmitted(TalkLocation::inbox, std::nullopt, QStringLiteral("trace"));
    log.sessionFinalized(TalkLocation::list, QStringLiteral("L"), QStringLiteral("trace"));
    log.sessionCancelled(QStringLiteral("trace"));
    log.websocketDisconnected();
    log.microphonePermissionRequested(false);
    struct Expected {
        const char* message;
        const char* type;
        const char* data;  // JSON, "" for none
    };
    const Expected expected[] = {
        {"Talk opened", "lifecycle", R"({"source":"list"})"},
        {"Talk started", "session", R"({"traceId":"trace","encoding":"linear16","sampleRate":16000,"timeOffsetInMinutes":-300})"},
        {"Talk paused", "session", R"({"manual":true})"},
        {"Talk submitted", "session", R"({"traceId":"trace","location":"inbox","resourceId":null})"},
        {"Talk finalized", "session", R"({"traceId":"trace","location":"list","resourceId":"L"})"},
        {"Talk cancelled", "session", R"({"traceId":"trace"})"},
        {"Talk websocket disconnected", "websocket", ""},
        {"Microphone permission requested", "permission", R"({"granted":false})"},
    };
    // This has to stop the test when the counts differ, because the loop below indexes the
    // recorded breadcrumbs by the table's positions.
    ASSERT_EQ(errors.breadcrumbs.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const Breadcrumb& crumb = errors.breadcrumbs[i];
        SCOPED_TRACE(expected[i].message);
        EXPECT_EQ(crumb.message, QString::fromUtf8(expected[i].message));
        EXPECT_EQ(crumb.category, QStringLiteral("talk"));
        EXPECT_EQ(crumb.type, QString::fromUtf8(expected[i].type));
        // The data is compared as dumped text, so the order of keys counts as well as their
        // values. A breadcrumb without data becomes an empty string, which is what the websocket
        // entry expects.
        EXPECT_EQ(crumb.data ? crumb.data->dump() : std::string(), std::string(expected[i].data));
    }
}

TEST(TalkBreadcrumbLoggerTest, SourcesAndTheOpenedEvent) {
    const std::pair<TalkOpenedSource, const char*> sources[] = {
        {TalkOpenedSource::quickCreate, "quick_create"}, {TalkOpenedSource::homeLongPress, "home_long_press"},
        {TalkOpenedSource::document, "list"},            {TalkOpenedSource::task, "task"},
        {TalkOpenedSource::inbox, "inbox"},              {TalkOpenedSource::today, "today"},
        {TalkOpenedSource::quickCommand, "quick_command"}, {TalkOpenedSource::shortcuts, "shortcuts"},
    };
    // The text is not always the enumerator's name: document is reported as "list", so renaming an
    // enumerator must not change what is reported.
    for (const auto& [source, text] : sources)
        EXPECT_EQ(sourceText(source), QString::fromUtf8(text));
    EXPECT_EQ(TalkAnalyticsEvent::opened(TalkOpenedSource::today),
              (AnalyticsEvent{QStringLiteral("Talk opened"), kit::Json{{"source", "today"}}}));
}

}  // namespace
}  // namespace quillane::talk
