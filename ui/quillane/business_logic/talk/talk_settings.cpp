/*
 * Turns the language list into JSON text and back, and gathers the device facts for a dictation.
 * Reading checks the outer shape itself, an array whose entries are objects, and leaves the fields
 * of each entry to SupportedLanguage::fromJson; one bad entry rejects the whole list.
 */
#include "ui/quillane/business_logic/talk/talk_settings.h"

#include "kit/async/exception.h"
#include "kit/json/json.h"
#include "ui/quillane/business_logic/analytics/device_info_service.h"

namespace quillane::talk {

SupportedLanguage englishTalkLanguage() { return SupportedLanguage{QStringLiteral("en"), QStringLiteral("English")}; }

QString serializeTalkLanguages(const std::vector<SupportedLanguage>& languages) {
    kit::Json array = kit::Json::array();
    for (const SupportedLanguage& language : languages)
        array.push_back(language.toJson());
    return QString::fromStdString(array.dump());
}

std::vector<SupportedLanguage> deserializeTalkLanguages(const QString& text) {
    kit::Json json;
    try {
        json = kit::parseJson(text);
    } catch (const std::exception&) {
        // Null is not an array, so text that does not parse and valid JSON of another shape, such
        // as {"code":"en"}, end in the same ArgumentError. An empty array passes and gives an
        // empty list.
        json = nullptr;
    }
    // The error quotes at most the first 80 characters, so a long text does not swell it.
    if (!json.is_array())
        throw kit::ArgumentError(text.left(80), QStringLiteral("supportedLanguages"), QStringLiteral("Expected a JSON array of languages"));
    std::vector<SupportedLanguage> languages;
    for (const kit::Json& entry : json) {
        if (!entry.is_object())
            throw kit::ArgumentError(text.left(80), QStringLiteral("supportedLanguages"), QStringLiteral("Expected a language object"));
        languages.push_back(SupportedLanguage::fromJson(entry));
    }
    return languages;
}

QCoro::Task<TalkDeviceInfo> GetTalkDeviceInfoUseCase::call() {
    const DeviceInfo device = co_await deviceInfo_->deviceInfo();
    co_return TalkDeviceInfo{appVersion_, device.model, device.osVersion};
}

}  // namespace quillane::talk
