/*
 * Ties the members of the settings and meeting models to their JSON keys and builds the fixed
 * request that starts a recording. The quoted keys are the wire names: a member can be renamed
 * along with its pointer here, but a changed key breaks the exchange with the server.
 */
#include "ui/quillane/business_logic/ai_voice/zyn_powers_models.h"

#include "ui/quillane/business_logic/backend/swagger_model_json.h"

namespace quillane::ai_voice {

QUILLANE_SWAGGER_MODEL_JSON(SupportedLanguage, "SupportedLanguage", field("code", &SupportedLanguage::code),
                            field("display_name", &SupportedLanguage::displayName))

QUILLANE_SWAGGER_MODEL_JSON(SettingsResponse, "SettingsResponse",
                            field("talk_supported_languages", &SettingsResponse::talkSupportedLanguages))

QUILLANE_SWAGGER_MODEL_JSON(StreamProperties, "StreamProperties", field("channels", &StreamProperties::channels),
                            field("sample_rate", &StreamProperties::sampleRate))

QUILLANE_SWAGGER_MODEL_JSON(CreateMeetingRequest, "CreateMeetingRequest", field("name", &CreateMeetingRequest::name),
                            field("microphone_audio", &CreateMeetingRequest::microphoneAudio),
                            field("system_audio", &CreateMeetingRequest::systemAudio))

QUILLANE_SWAGGER_MODEL_JSON(CreateMeetingResponse, "CreateMeetingResponse", field("list_uuid", &CreateMeetingResponse::listUuid),
                            field("meeting_uuid", &CreateMeetingResponse::meetingUuid))

CreateMeetingRequest CreateMeetingRequest::forRecording() {
    const StreamProperties mono16k{.channels = 1, .sampleRate = 16000};
    // Designated initializers have to keep the declaration order of the struct. Each stream gets
    // its own copy of the format, and the absent name is still written, as null.
    return {.name = std::nullopt, .microphoneAudio = mono16k, .systemAudio = mono16k};
}

}  // namespace quillane::ai_voice
