#include "ui/quillane/business_logic/talk/talk_repository.h"

#include "kit/async/exception.h"
#include "kit/async/stream_operators.h"
#include "ui/quillane/business_logic/error_reporting/ipc_stream_channel.h"
#include "ui/quillane/ipc/client_method_channel.h"
#include "ui/quillane/ipc/ipc_values.h"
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

namespace {

kit::Json languagesToJson(const std::vector<SupportedLanguage>& languages) {
    kit::Json array = kit::Json::array();
    for (const SupportedLanguage& language : languages) array.push_back(language.toJson());
    return array;
}

// Every entry read before anything is stored: one bad entry stores none.
std::vector<SupportedLanguage> languagesFromIpcValue(const IpcValue& value, const QString& name) {
    const kit::Json json = ipcValueToJson(value);
    const auto refuse = [&json, &name] {
        return kit::ArgumentError(kit::dumpJsonText(json), name, QStringLiteral("Expected a list of language objects"));
    };
    if (!json.is_array()) throw refuse();
    std::vector<SupportedLanguage> languages;
    for (const kit::Json& entry : json) {
        if (!entry.is_object()) throw refuse();
        languages.push_back(SupportedLanguage::fromJson(entry));
    }
    return languages;
}

}  // namespace

IpcTalkRepository::IpcTalkRepository(EngineContext& context)
    : channel_(std::make_shared<ClientMethodChannel>(context, kTalkRepositoryChannel)) {}

QCoro::Task<bool> IpcTalkRepository::getRecordingEnabled() {
    const IpcValue answer = co_await channel_->invokeMethod(QStringLiteral("getRecordingEnabled"));
    const kit::Json json = ipcValueToJson(answer);
    co_return json.is_boolean() && json.get<bool>();
}

QCoro::Task<> IpcTalkRepository::setRecordingEnabled(bool enabled) {
    const IpcValue argument(enabled);
    co_await channel_->invokeMethod(QStringLiteral("setRecordingEnabled"), argument);
}

kit::Stream<std::vector<SupportedLanguage>> IpcTalkRepository::watchSupportedLanguages() {
    return kit::map(channel_->receiveBroadcastStream(QStringLiteral("watchSupportedLanguages")), [](const IpcValue& value) {
        return languagesFromIpcValue(value, QStringLiteral("watchSupportedLanguages"));
    });
}

QCoro::Task<> IpcTalkRepository::setSupportedLanguages(std::vector<SupportedLanguage> languages) {
    const IpcValue argument = jsonToIpcValue(languagesToJson(languages));
    co_await channel_->invokeMethod(QStringLiteral("setSupportedLanguages"), argument);
}

IpcTalkRepositoryHandler::IpcTalkRepositoryHandler(EngineContext& context, std::shared_ptr<TalkRepository> repository) {
    using Handler = IpcStreamChannelHandler;
    std::map<QString, Handler::StreamStarter> streams{
        {QStringLiteral("watchSupportedLanguages"), [repository](const IpcValue&) {
             return kit::map(repository->watchSupportedLanguages(),
                             [](const std::vector<SupportedLanguage>& languages) { return jsonToIpcValue(languagesToJson(languages)); });
         }}};
    std::map<QString, Handler::MethodAnswer> answers{
        {QStringLiteral("getRecordingEnabled"),
         [repository](IpcValue) -> QCoro::Task<IpcValue> {
             const bool enabled = co_await repository->getRecordingEnabled();
             co_return IpcValue(enabled);
         }},
        {QStringLiteral("setRecordingEnabled"),
         [repository](IpcValue arguments) -> QCoro::Task<IpcValue> {
             const kit::Json flag = ipcValueToJson(arguments);
             if (!flag.is_boolean())
                 throw kit::ArgumentError(kit::dumpJsonText(flag), QStringLiteral("arguments"), QStringLiteral("Expected a Boolean"));
             co_await repository->setRecordingEnabled(flag.get<bool>());
             co_return IpcValue();
         }},
        {QStringLiteral("setSupportedLanguages"), [repository](IpcValue arguments) -> QCoro::Task<IpcValue> {
             auto languages = languagesFromIpcValue(arguments, QStringLiteral("arguments"));
             co_await repository->setSupportedLanguages(std::move(languages));
             co_return IpcValue();
         }}};
    channel_ = std::make_shared<Handler>(context, kTalkRepositoryChannel, std::move(streams), Handler::MethodCalls::refuse, std::move(answers));
}

IpcTalkRepositoryHandler::~IpcTalkRepositoryHandler() = default;

QCoro::Task<std::vector<SupportedLanguage>> FetchAvailableTalkLanguagesUseCase::call() {
    const std::shared_ptr<TalkRepository> repository = repository_;
    std::vector<SupportedLanguage> languages = sortedByDisplayName(co_await service_->fetchSupportedLanguages());
    co_await repository->setSupportedLanguages(languages);
    co_return languages;
}

}  // namespace quillane::talk
