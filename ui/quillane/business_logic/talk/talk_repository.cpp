/*
 * Keeps the recording opt-in and the language list, each described once by a PreferenceEntry that
 * holds its key, default, converters and method names. ZynTalkRepository reads and writes them
 * through Preference objects, IpcTalkRepository makes the same calls over a channel, and
 * IpcTalkRepositoryHandler answers that channel from a repository. Both ends of the channel use
 * the same entries, so names and value forms change together. FetchAvailableTalkLanguagesUseCase
 * fills the list from the service.
 */
#include "ui/quillane/business_logic/talk/talk_repository.h"

#include "kit/async/exception.h"
#include "kit/json/json.h"
#include "ui/quillane/business_logic/error_reporting/ipc_stream_channel.h"
#include "ui/quillane/ipc/ipc_values.h"
#include "ui/quillane/business_logic/settings/preference_answers.h"
#include "ui/quillane/business_logic/settings/streaming_preferences.h"
#include "ui/quillane/business_logic/talk/talk_settings.h"

namespace quillane::talk {
namespace {

QString recordingText(const bool& enabled) { return enabled ? QStringLiteral("true") : QStringLiteral("false"); }
// Only the exact text "true" counts; "TRUE", "1" or a damaged entry read as off, so recording
// stays an opt-in.
bool recordingOf(const QString& text) { return text == QLatin1String("true"); }

IpcValue flagValue(const bool& enabled) { return IpcValue(enabled); }

// Anything but true reads as false.
bool flagOf(const IpcValue& value) {
    const kit::Json json = ipcValueToJson(value);
    // The type test comes first because get<bool> throws on another type.
    return json.is_boolean() && json.get<bool>();
}

// Stricter than flagOf, which reads replies: this value is about to be stored, so the text "true"
// or a null is refused instead of turning into false.
bool flagArgument(const IpcValue& value) {
    const kit::Json flag = ipcValueToJson(value);
    if (!flag.is_boolean()) throw kit::ArgumentError(kit::dumpJsonText(flag), QStringLiteral("arguments"), QStringLiteral("Expected a Boolean"));
    return flag.get<bool>();
}

std::vector<SupportedLanguage> storedLanguages(const QString& text) {
    try {
        return deserializeTalkLanguages(text);
    } catch (const kit::ArgumentError&) {
        return {};  // a damaged entry reads as no list; the next fetch writes it anew
    }
}

IpcValue languagesValue(const std::vector<SupportedLanguage>& languages) {
    // Created as an array, so that an empty list goes out as [] and passes the is_array test when
    // read back.
    kit::Json array = kit::Json::array();
    for (const SupportedLanguage& language : languages) array.push_back(language.toJson());
    return jsonToIpcValue(array);
}

// Every entry read before anything is stored: one bad entry stores none.
std::vector<SupportedLanguage> languagesFromIpcValue(const IpcValue& value, const QString& name) {
    const kit::Json json = ipcValueToJson(value);
    // Both checks below share this error; it carries the whole value, and name tells a bad
    // argument from a bad watch event.
    const auto refuse = [&json, &name] {
        return kit::ArgumentError(kit::dumpJsonText(json), name, QStringLiteral("Expected a list of language objects"));
    };
    if (!json.is_array()) throw refuse();
    std::vector<SupportedLanguage> languages;
    for (const kit::Json& entry : json) {
        if (!entry.is_object()) throw refuse();
        // A throw here drops the languages read so far, so the caller gets a full list or an
        // error.
        languages.push_back(SupportedLanguage::fromJson(entry));
    }
    return languages;
}

std::vector<SupportedLanguage> watchedLanguagesOf(const IpcValue& value) { return languagesFromIpcValue(value, QStringLiteral("watchSupportedLanguages")); }
std::vector<SupportedLanguage> languagesArgument(const IpcValue& value) { return languagesFromIpcValue(value, QStringLiteral("arguments")); }

// The watch name is empty because this setting is read and set but not watched. Reply and argument
// differ only in reading: a reply falls back to false, an argument must be a Boolean.
const PreferenceEntry<bool> kRecordingEnabled{
    .key = QStringLiteral("recordingEnabled"),
    .defaultValue = false,
    .toText = recordingText,
    .fromText = recordingOf,
    .getMethod = QStringLiteral("getRecordingEnabled"),
    .setMethod = QStringLiteral("setRecordingEnabled"),
    .watchMethod = {},
    .reply = {flagValue, flagOf},
    .argument = {flagValue, flagArgument},
};

// Here the get name is empty: the list is read through the watch, and both directions refuse a
// malformed list.
const PreferenceEntry<std::vector<SupportedLanguage>> kSupportedLanguages{
    .key = QStringLiteral("supportedLanguages"),
    .defaultValue = {},
    .toText = serializeTalkLanguages,
    .fromText = storedLanguages,
    .getMethod = {},
    .setMethod = QStringLiteral("setSupportedLanguages"),
    .watchMethod = QStringLiteral("watchSupportedLanguages"),
    .reply = {languagesValue, watchedLanguagesOf},
    .argument = {languagesValue, languagesArgument},
};

}  // namespace

ZynTalkRepository::ZynTalkRepository(std::shared_ptr<StreamingPreferences> preferences)
    : recording_(std::make_unique<Preference<bool>>(kRecordingEnabled.preference(preferences))),
      languages_(std::make_unique<Preference<std::vector<SupportedLanguage>>>(kSupportedLanguages.preference(preferences))) {}

// Defined here because the header only declares Preference, and unique_ptr needs the complete type
// to delete it.
ZynTalkRepository::~ZynTalkRepository() = default;

QCoro::Task<bool> ZynTalkRepository::getRecordingEnabled() { co_return recording_->getValue(); }

QCoro::Task<> ZynTalkRepository::setRecordingEnabled(bool enabled) {
    if (!recording_->setValue(enabled))
        throw kit::StateError(QStringLiteral("Could not store the recording setting"));
    // Nothing above awaits, so this co_return is what makes the function a coroutine and puts the
    // throw into the task, where the awaiting caller meets it, rather than into the call itself.
    co_return;
}

kit::Stream<std::vector<SupportedLanguage>> ZynTalkRepository::watchSupportedLanguages() { return languages_->watch(); }

QCoro::Task<> ZynTalkRepository::setSupportedLanguages(std::vector<SupportedLanguage> languages) {
    if (!languages_->setValue(languages))
        throw kit::StateError(QStringLiteral("Could not store the talk languages"));
    co_return;
}

IpcTalkRepository::IpcTalkRepository(EngineContext& context) : calls_(context, kTalkRepositoryChannel) {}

QCoro::Task<bool> IpcTalkRepository::getRecordingEnabled() { return calls_.get(kRecordingEnabled); }

QCoro::Task<> IpcTalkRepository::setRecordingEnabled(bool enabled) { return calls_.set(kRecordingEnabled, enabled); }

kit::Stream<std::vector<SupportedLanguage>> IpcTalkRepository::watchSupportedLanguages() { return calls_.watch(kSupportedLanguages); }

QCoro::Task<> IpcTalkRepository::setSupportedLanguages(std::vector<SupportedLanguage> languages) { return calls_.set(kSupportedLanguages, languages); }

// The calls registered here must match the method names filled in above: recording has get and
// set, languages have watch and set.
IpcTalkRepositoryHandler::IpcTalkRepositoryHandler(EngineContext& context, std::shared_ptr<TalkRepository> repository)
    : channel_(PreferenceAnswers(std::move(repository))
                   .watch(kSupportedLanguages, &TalkRepository::watchSupportedLanguages)
                   .get(kRecordingEnabled, &TalkRepository::getRecordingEnabled)
                   .set(kRecordingEnabled, &TalkRepository::setRecordingEnabled)
                   .set(kSupportedLanguages, &TalkRepository::setSupportedLanguages)
                   .serve(context, kTalkRepositoryChannel, IpcStreamChannelHandler::MethodCalls::refuse,
                          IpcStreamChannelHandler::OtherStreams::cannotRegister)) {}

IpcTalkRepositoryHandler::~IpcTalkRepositoryHandler() = default;

QCoro::Task<std::vector<SupportedLanguage>> FetchAvailableTalkLanguagesUseCase::call() {
    // Held locally so that the code after the first await no longer reads the use case's members.
    const std::shared_ptr<TalkRepository> repository = repository_;
    std::vector<SupportedLanguage> languages = sortedByDisplayName(co_await service_->fetchSupportedLanguages());
    // Sorted before it is stored, so watchers and the caller see the same order. If storing fails,
    // the StateError reaches the caller and the list is not returned.
    co_await repository->setSupportedLanguages(languages);
    co_return languages;
}

}  // namespace quillane::talk
