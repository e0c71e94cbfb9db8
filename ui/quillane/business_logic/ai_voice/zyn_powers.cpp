/*
 * Wraps three REST calls (read the talk settings, start a meeting, end a meeting) and judges their
 * answers. A call builds a RestRequest, hands it to the shared RestClient and awaits the typed
 * response. The free functions at the end turn that response into an optional or a bool. Their
 * rules differ: settings go by the status code, the meeting calls by the absence of an error.
 */
#include "ui/quillane/business_logic/ai_voice/zyn_powers.h"

namespace quillane::ai_voice {

// Each operation makes its task in a statement of its own: a temporary inside a co_await
// expression is destroyed twice by the compiler this project builds with.
QCoro::Task<RestResponse<SettingsResponse>> ZynPowers::settingsV1Get() const {
    auto sending = client_->call<SettingsResponse>(RestRequest{.method = "GET", .path = QString::fromLatin1(kSettingsPath)});
    co_return co_await std::move(sending);
}

QCoro::Task<RestResponse<CreateMeetingResponse>> ZynPowers::meetingsV1Post(QString acceptLanguage, QString utcOffset,
                                                                           CreateMeetingRequest body) const {
    RestRequest request{.method = "POST", .path = QString::fromLatin1(kMeetingsPath), .body = body.toJson()};
    request.headers.append(qMakePair(QByteArray(kAcceptLanguageHeader), acceptLanguage.toUtf8()));
    request.headers.append(qMakePair(QByteArray(kUtcOffsetHeader), utcOffset.toUtf8()));
    auto sending = client_->call<CreateMeetingResponse>(std::move(request));
    co_return co_await std::move(sending);
}

QCoro::Task<RestResponse<RestNoBody>> ZynPowers::meetingsV1MeetingUuidEndPut(QString meetingUuid) const {
    // The uuid travels apart from the fixed text so that the client can encode it as one segment:
    // "a1" ends up as "/meetings/v1/a1/end".
    auto sending = client_->call<RestNoBody>(RestRequest{.method = "PUT",
                                                         .path = QString::fromLatin1(kMeetingsPath) + QLatin1Char('/'),
                                                         .pathParameter = std::move(meetingUuid),
                                                         .pathSuffix = QStringLiteral("/end")});
    co_return co_await std::move(sending);
}

QString utcOffsetHeaderValue(std::chrono::seconds offsetFromUtc) {
    // 19800 s gives "330" and -12600 s gives "-210"; 90 s gives "1", since duration_cast drops the
    // remainder.
    return QString::number(std::chrono::duration_cast<std::chrono::minutes>(offsetFromUtc).count());
}

std::optional<SettingsResponse> talkSettingsOf(const RestResponse<SettingsResponse>& response) {
    if (response.statusCode() != 200) return std::nullopt;
    return response.body;  // a 200 without a body is a failure too
}

std::optional<CreateMeetingResponse> startedMeetingOf(const RestResponse<CreateMeetingResponse>& response) {
    // The body is tested before its fields because reading through an empty optional is undefined.
    // A returned value therefore has both uuids set.
    if (response.error || !response.body || !response.body->listUuid || !response.body->meetingUuid) return std::nullopt;
    return response.body;
}

bool meetingSubmitted(const RestResponse<RestNoBody>& response) { return !response.error; }

}  // namespace quillane::ai_voice
