#include "ui/quillane/business_logic/talk/talk_repository.h"

#include "kit/async/exception.h"
#include "ui/quillane/business_logic/settings/streaming_preferences.h"
#include "ui/quillane/business_logic/talk/talk_settings.h"

namespace quillane::talk {
namespace {

std::vector<SupportedLanguage> storedLanguages(const QString& text) {
    try {
        return deserializeTalkLanguages(text);
    } catch (const kit::ArgumentError&) {
        return {};  // a damaged entry reads as no list; the next fetch writes it anew
    }
}

}  // namespace

ZynTalkRepository::ZynTalkRepository(std::shared_ptr<StreamingPreferences> preferences)
    : recording_(std::make_unique<Preference<bool>>(
          preferences, QStringLiteral("recordingEnabled"), false,
          [](const bool& value) { return value ? QStringLiteral("true") : QStringLiteral("false"); },
          [](const QString& text) { return text == QLatin1String("true"); })),
      languages_(std::make_unique<Preference<std::vector<SupportedLanguage>>>(
          preferences, QStringLiteral("supportedLanguages"), std::vector<SupportedLanguage>(),
          [](const std::vector<SupportedLanguage>& value) { return serializeTalkLanguages(value); }, storedLanguages)) {}

ZynTalkRepository::~ZynTalkRepository() = default;

QCoro::Task<bool> ZynTalkRepository::getRecordingEnabled() { co_return recording_->getValue(); }

QCoro::Task<> ZynTalkRepository::setRecordingEnabled(bool enabled) {
    if (!recording_->setValue(enabled))
        throw kit::StateError(QStringLiteral("Could not store the recording setting"));
    co_return;
}

kit::Stream<std::vector<SupportedLanguage>> ZynTalkRepository::watchSupportedLanguages() { return languages_->watch(); }

QCoro::Task<> ZynTalkRepository::setSupportedLanguages(std::vector<SupportedLanguage> languages) {
    if (!languages_->setValue(languages))
        throw kit::StateError(QStringLiteral("Could not store the talk languages"));
    co_return;
}

QCoro::Task<std::vector<SupportedLanguage>> FetchAvailableTalkLanguagesUseCase::call() {
    const std::shared_ptr<TalkRepository> repository = repository_;
    std::vector<SupportedLanguage> languages = sortedByDisplayName(co_await service_->fetchSupportedLanguages());
    co_await repository->setSupportedLanguages(languages);
    co_return languages;
}

}  // namespace quillane::talk
