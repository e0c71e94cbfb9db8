#pragma once

#include "ui/quillane/business_logic/ai_voice/zyn_powers_models.h"
#include "ui/quillane/business_logic/backend/rest_client.h"

#include <chrono>
#include <memory>

namespace quillane::ai_voice {

// The generated client of the ZynPowers REST API, over a RestClient with its base URL (see
// createGeneratedRestClient). Error statuses are answers (`error` holds the raw body), never
// exceptions.
class ZynPowers {
public:
    static constexpr const char* kSettingsPath = "/settings/v1";
    static constexpr const char* kMeetingsPath = "/meetings/v1";
    static constexpr const char* kAcceptLanguageHeader = "Accept-Language";
    static constexpr const char* kUtcOffsetHeader = "UTC-Offset";

    static std::shared_ptr<ZynPowers> create(std::shared_ptr<RestClient> client) { return std::make_shared<ZynPowers>(std::move(client)); }
    explicit ZynPowers(std::shared_ptr<RestClient> client) : client_(std::move(client)) {}

    // GET "/settings/v1".
    QCoro::Task<RestResponse<SettingsResponse>> settingsV1Get() const;
    // POST "/meetings/v1" with "Accept-Language" (the meeting's language code) and "UTC-Offset"
    // (see utcOffsetHeaderValue).
    QCoro::Task<RestResponse<CreateMeetingResponse>> meetingsV1Post(QString acceptLanguage, QString utcOffset,
                                                                    CreateMeetingRequest body) const;
    // PUT "/meetings/v1/<meeting uuid>/end", no body; the uuid is one path segment, encoded.
    QCoro::Task<RestResponse<RestNoBody>> meetingsV1MeetingUuidEndPut(QString meetingUuid) const;

private:
    std::shared_ptr<RestClient> client_;
};

// "UTC-Offset": whole minutes from UTC, truncated towards zero, negative west of UTC.
QString utcOffsetHeaderValue(std::chrono::seconds offsetFromUtc);

// What the callers take as success: talk settings only from a 200; a meeting start only
// without an error and with both "list_uuid" and "meeting_uuid"; a meeting end without an error.
std::optional<SettingsResponse> talkSettingsOf(const RestResponse<SettingsResponse>& response);
std::optional<CreateMeetingResponse> startedMeetingOf(const RestResponse<CreateMeetingResponse>& response);
bool meetingSubmitted(const RestResponse<RestNoBody>& response);

}  // namespace quillane::ai_voice
