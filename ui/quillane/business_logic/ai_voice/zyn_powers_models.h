#pragma once

#include "ui/quillane/business_logic/backend/swagger_model.h"

#include <cstdint>

// The models of the ZynPowers REST API (talk settings, meeting start and end). Every key is
// optional when read (a missing list is empty) and every key is written, null included.
namespace quillane::ai_voice {

struct SupportedLanguage {
    std::optional<QString> code;
    std::optional<QString> displayName;
    QUILLANE_SWAGGER_MODEL(SupportedLanguage);
};

// The talk settings: the languages that dictation supports, in the server's order.
struct SettingsResponse {
    std::vector<SupportedLanguage> talkSupportedLanguages;
    QUILLANE_SWAGGER_MODEL(SettingsResponse);
};

// The format of one audio stream.
struct StreamProperties {
    std::optional<std::int64_t> channels;
    std::optional<std::int64_t> sampleRate;  // hertz
    QUILLANE_SWAGGER_MODEL(StreamProperties);
};

struct CreateMeetingRequest {
    std::optional<QString> name;
    std::optional<StreamProperties> microphoneAudio;
    std::optional<StreamProperties> systemAudio;
    QUILLANE_SWAGGER_MODEL(CreateMeetingRequest);

    // What every meeting start sends: no name, both streams 1 channel at 16000 Hz.
    static CreateMeetingRequest forRecording();
};

struct CreateMeetingResponse {
    std::optional<QString> listUuid;
    std::optional<QString> meetingUuid;
    QUILLANE_SWAGGER_MODEL(CreateMeetingResponse);
};

}  // namespace quillane::ai_voice
