/*
 * Turns the events of a dictation into breadcrumbs for the error reporting service, and its
 * opening into an analytics event. The public methods choose a message, a type and a small JSON
 * payload, then go through leave(), which sets the shared category and hands the crumb over
 * without waiting. The service is held by reference, so it must outlive the logger.
 */
#include "ui/quillane/business_logic/talk/talk_breadcrumbs.h"

#include "kit/async/detached.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"

namespace quillane::talk {
namespace {

// The shared payload of submitted and finalized, so both crumbs carry the same keys and can be
// matched by traceId.
kit::Json located(TalkLocation location, const std::optional<QString>& resourceId, const QString& traceId) {
    kit::Json data = kit::Json::object();
    data["traceId"] = traceId.toStdString();
    data["location"] = toString(location).toStdString();
    // A missing id is written as an explicit null, which keeps the key present in the payload.
    data["resourceId"] = resourceId ? kit::Json(resourceId->toStdString()) : kit::Json(nullptr);
    return data;
}

}  // namespace

QString sourceText(TalkOpenedSource source) {
    switch (source) {
    case TalkOpenedSource::quickCreate: return QStringLiteral("quick_create");
    case TalkOpenedSource::homeLongPress: return QStringLiteral("home_long_press");
    // The text differs from the enumerator here: document is reported as "list".
    case TalkOpenedSource::document: return QStringLiteral("list");
    case TalkOpenedSource::task: return QStringLiteral("task");
    case TalkOpenedSource::inbox: return QStringLiteral("inbox");
    case TalkOpenedSource::today: return QStringLiteral("today");
    case TalkOpenedSource::quickCommand: return QStringLiteral("quick_command");
    case TalkOpenedSource::shortcuts: return QStringLiteral("shortcuts");
    }
    // Reached only with a value outside the enumerators; the result is then a null string. Without
    // a default label, compilers can warn when a new enumerator has no case.
    return {};
}

AnalyticsEvent TalkAnalyticsEvent::opened(TalkOpenedSource source) {
    return AnalyticsEvent{QStringLiteral("Talk opened"), kit::Json{{"source", sourceText(source).toStdString()}}};
}

// A null data means a crumb without a payload, as the two websocket events use it; crumb.data then
// stays unset.
void TalkBreadcrumbLogger::leave(const QString& message, const QString& type, kit::Json data) {
    Breadcrumb crumb;
    crumb.message = message;
    crumb.category = QStringLiteral("talk");
    crumb.type = type;
    if (!data.is_null())
        crumb.data.emplace(std::move(data));
    // Detached, so callers are not held up and do not learn whether the crumb was stored.
    kit::startDetached(errors_.addBreadcrumb(std::move(crumb)));
}

void TalkBreadcrumbLogger::opened(TalkOpenedSource source) {
    leave(QStringLiteral("Talk opened"), QStringLiteral("lifecycle"), kit::Json{{"source", sourceText(source).toStdString()}});
}

void TalkBreadcrumbLogger::closed(TalkOpenedSource source) {
    leave(QStringLiteral("Talk closed"), QStringLiteral("lifecycle"), kit::Json{{"source", sourceText(source).toStdString()}});
}

void TalkBreadcrumbLogger::sessionStarted(std::int64_t timeOffsetInMinutes, const QString& traceId) {
    kit::Json data = kit::Json::object();
    data["traceId"] = traceId.toStdString();
    // Encoding and rate are fixed texts here, and ClientMessageMapper writes its own constants to
    // the wire; a change to the audio format has to be made in both places.
    data["encoding"] = "linear16";
    data["sampleRate"] = 16000;
    data["timeOffsetInMinutes"] = timeOffsetInMinutes;
    leave(QStringLiteral("Talk started"), QStringLiteral("session"), std::move(data));
}

void TalkBreadcrumbLogger::sessionPaused(bool manual) {
    leave(QStringLiteral("Talk paused"), QStringLiteral("session"), kit::Json{{"manual", manual}});
}

void TalkBreadcrumbLogger::sessionResumed(bool manual) {
    leave(QStringLiteral("Talk resumed"), QStringLiteral("session"), kit::Json{{"manual", manual}});
}

void TalkBreadcrumbLogger::sessionSubmitted(TalkLocation location, const std::optional<QString>& resourceId,
                                            const QString& traceId) {
    leave(QStringLiteral("Talk submitted"), QStringLiteral("session"), located(location, resourceId, traceId));
}

void TalkBreadcrumbLogger::sessionFinalized(TalkLocation location, const std::optional<QString>& resourceId,
                                            const QString& traceId) {
    leave(QStringLiteral("Talk finalized"), QStringLiteral("session"), located(location, resourceId, traceId));
}

void TalkBreadcrumbLogger::sessionCancelled(const QString& traceId) {
    leave(QStringLiteral("Talk cancelled"), QStringLiteral("session"), kit::Json{{"traceId", traceId.toStdString()}});
}

void TalkBreadcrumbLogger::websocketConnected() {
    leave(QStringLiteral("Talk websocket connected"), QStringLiteral("websocket"), nullptr);
}

void TalkBreadcrumbLogger::websocketDisconnected() {
    leave(QStringLiteral("Talk websocket disconnected"), QStringLiteral("websocket"), nullptr);
}

void TalkBreadcrumbLogger::microphonePermissionRequested(bool granted) {
    leave(QStringLiteral("Microphone permission requested"), QStringLiteral("permission"), kit::Json{{"granted", granted}});
}

}  // namespace quillane::talk
