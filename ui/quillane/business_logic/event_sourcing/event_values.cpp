/*
 * Turns event references, send outcomes and sync states into JSON or text, and builds the messages
 * of two sync exceptions. References and status names can also be read back, while a response is
 * only written. Both forms of a response go through EventResponse::when, so its case is chosen in
 * one place. Status names come from one table, used in both directions.
 */
#include "ui/quillane/business_logic/event_sourcing/event_reference.h"
#include "ui/quillane/business_logic/event_sourcing/event_response.h"
#include "ui/quillane/business_logic/event_sourcing/sync_exceptions.h"

#include "kit/json/checked_from_json_exception.h"

#include <array>
#include <cmath>
#include <map>

namespace quillane {

kit::Json EventReference::toJson() const {
    kit::Json json = kit::Json::object();
    json["uuid"] = uuid;
    // The key is written even without a sequence id, so the object has the same two keys either
    // way.
    json["sequenceId"] = sequenceId ? kit::Json(*sequenceId) : kit::Json();
    return json;
}

EventReference EventReference::fromJson(const kit::Json& json) {
    if (!json.is_object() || !json.contains("uuid") || !json["uuid"].is_string()) {
        throw kit::CheckedFromJsonException(QStringLiteral("EventReference"), QStringLiteral("uuid"),
                                            QStringLiteral("Expected a text"));
    }
    EventReference ref{json["uuid"].get<QString>(), std::nullopt};
    // Unlike a bad uuid, a sequence id of another type, such as the text "7", does not fail: it is
    // left absent, which asks for everything.
    if (json.contains("sequenceId") && json["sequenceId"].is_number()) {
        ref.sequenceId = static_cast<std::int64_t>(std::trunc(json["sequenceId"].get<double>()));
        // Integers are read again without the detour through double, which is exact only up to
        // 2^53: 9007199254740993 would come back as 9007199254740992. A fraction keeps the
        // truncated value, so 7.9 gives 7.
        if (json["sequenceId"].is_number_integer()) ref.sequenceId = json["sequenceId"].get<std::int64_t>();
    }
    return ref;
}

QString EventReference::toString() const {
    // Both texts go into one arg call, so a "%2" inside the uuid is not taken for a placeholder.
    return QStringLiteral("EventReference(uuid: %1, sequenceId: %2)")
        .arg(uuid, sequenceId ? QString::number(*sequenceId) : QStringLiteral("null"));
}

kit::Json EventResponse::toJson() const {
    kit::Json json = kit::Json::object();
    // The first pass adds the data of the case, the second its tag: discard(409) gives errorCode
    // 409 and runtimeType "discard", while success and ignore carry the tag alone.
    when<void>([&](int code) { json["errorCode"] = code; }, [] {}, [&](const QString& error) { json["error"] = error; },
               [] {});
    json["runtimeType"] = when<const char*>([](int) { return "discard"; }, [] { return "ignore"; },
                                            [](const QString&) { return "retry"; }, [] { return "success"; });
    return json;
}

QString EventResponse::toString() const {
    return when<QString>([](int code) { return QStringLiteral("EventResponse.discard(errorCode: %1)").arg(code); },
                         [] { return QStringLiteral("EventResponse.ignore()"); },
                         [](const QString& e) { return QStringLiteral("EventResponse.retry(error: %1)").arg(e); },
                         [] { return QStringLiteral("EventResponse.success()"); });
}

namespace {
// Position is the enum value: syncing is 1 and finds "syncing". The length is fixed at 3, so a new
// status needs a larger array as well as a name.
constexpr std::array<const char*, 3> kStatusNames = {"initial", "syncing", "notSyncing"};
}

QString syncingStatusName(SyncingStatus status) {
    // at throws std::out_of_range for a value beyond the table instead of reading past its end.
    return QString::fromLatin1(kStatusNames.at(static_cast<std::size_t>(status)));
}

QString toString(SyncingStatus status) { return QStringLiteral("SyncingStatus.") + syncingStatusName(status); }

// The match is exact and takes the bare name: "syncing" is found, but toString's
// "SyncingStatus.syncing" throws.
SyncingStatus syncingStatusFromName(const QString& name) {
    for (std::size_t i = 0; i < kStatusNames.size(); ++i) {
        if (name == QLatin1String(kStatusNames[i])) return static_cast<SyncingStatus>(i);
    }
    throw kit::StateError(QStringLiteral("No SyncingStatus named ") + name);
}

namespace {
QString optionalCount(std::optional<int> n) { return n ? QString::number(*n) : QStringLiteral("null"); }
}  // namespace

// The origin is copied to the base, not moved, because the message argument beside it reads it
// too. An unknown expected count shows as null, which keeps it apart from an expected 0.
EventSourcingSyncStreamTimeoutException::EventSourcingSyncStreamTimeoutException(QString origin, int receivedSnapshots,
                                                                                 std::optional<int> expectedSnapshots,
                                                                                 int receivedBatches,
                                                                                 std::optional<int> expectedBatches)
    : SyncWithServerTimeoutException(
          origin, QStringLiteral("EventSourcingSyncStreamTimeoutException{origin: %1, receivedSnapshotsCount: %2, "
                                 "expectedSnapshotsCount: %3, receivedBatchesCount: %4, expectedBatchesCount: %5}")
                      .arg(origin)
                      .arg(receivedSnapshots)
                      .arg(optionalCount(expectedSnapshots))
                      .arg(receivedBatches)
                      .arg(optionalCount(expectedBatches))) {}

QString SendEventFailedException::classNameFor(int code) {
    static const std::map<int, QString> classes = {
        {400, QStringLiteral("SendEventFailedBadRequestException")},
        {401, QStringLiteral("SendEventFailedUnauthorizedException")},
        {403, QStringLiteral("SendEventFailedForbiddenException")},
        {404, QStringLiteral("SendEventFailedNotFoundException")},
        {409, QStringLiteral("SendEventFailedConflictException")},
        {410, QStringLiteral("SendEventFailedGoneException")},
        {415, QStringLiteral("SendEventFailedUnsupportedMediaTypeException")},
        {422, QStringLiteral("SendEventFailedUnprocessableContentException")},
        {428, QStringLiteral("SendEventFailedPreconditionRequiredException")},
        {500, QStringLiteral("SendEventFailedInternalServerErrorException")},
    };
    auto it = classes.find(code);
    // A code outside the table, such as 503, gets the general name, so a lookup never fails.
    return it == classes.end() ? QStringLiteral("SendEventFailedException") : it->second;
}

// The message is filled in last, so a "%1" in its text stays as it is. The name is looked up twice
// because the base is built before className_ exists.
SendEventFailedException::SendEventFailedException(int code, QString message)
    : Exception(QStringLiteral("%1(code: %2, message: %3)").arg(classNameFor(code)).arg(code).arg(message)),
      code_(code),
      className_(classNameFor(code)) {}

}  // namespace quillane
