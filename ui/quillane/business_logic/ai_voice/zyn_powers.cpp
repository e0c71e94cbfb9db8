#include "ui/quillane/business_logic/ai_voice/zyn_powers.h"

namespace quillane::ai_voice {

QCoro::Task<RestResponse<SettingsResponse>> ZynPowers::settingsV1Get() const {
    co_return toRestResponse<SettingsResponse>(co_await client_.send("GET", QString::fromLatin1(kSettingsPath)));
}

QCoro::Task<RestResponse<CreateMeetingResponse>> ZynPowers::meetingsV1Post(QString acceptLanguage, QString utcOffset,
                                                                           CreateMeetingRequest body) const {
    QList<QPair<QByteArray, QByteArray>> headers;
    headers.append(qMakePair(QByteArray("Accept-Language"), acceptLanguage.toUtf8()));
    headers.append(qMakePair(QByteArray("UTC-Offset"), utcOffset.toUtf8()));
    auto response = co_await client_.send("POST", QString::fromLatin1(kMeetingsPath), {}, body.toJson(), std::move(headers));
    co_return toRestResponse<CreateMeetingResponse>(std::move(response));
}

QCoro::Task<RestResponse<RestNoBody>> ZynPowers::meetingsV1MeetingUuidEndPut(QString meetingUuid) const {
    const auto path = QStringLiteral("%1/%2/end").arg(QString::fromLatin1(kMeetingsPath), QString::fromLatin1(QUrl::toPercentEncoding(meetingUuid)));
    co_return toRestResponse<RestNoBody>(co_await client_.send("PUT", path));
}

QString utcOffsetHeaderValue(std::chrono::seconds offsetFromUtc) {
    return QString::number(std::chrono::duration_cast<std::chrono::minutes>(offsetFromUtc).count());
}

std::optional<SettingsResponse> talkSettingsOf(const RestResponse<SettingsResponse>& response) {
    if (response.status() != 200) return std::nullopt;
    return response.body;  // a 200 without a body is a failure too
}

std::optional<CreateMeetingResponse> startedMeetingOf(const RestResponse<CreateMeetingResponse>& response) {
    if (response.error || !response.body || !response.body->listUuid || !response.body->meetingUuid) return std::nullopt;
    return response.body;
}

bool meetingSubmitted(const RestResponse<RestNoBody>& response) { return !response.error; }

}  // namespace quillane::ai_voice
