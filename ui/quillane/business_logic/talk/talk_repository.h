#pragma once

// The dictation's stored settings in the server engine's preferences: the recording opt-in and
// the languages the backend last offered, with the use cases over them.

#include "ui/quillane/business_logic/talk/talk_service.h"

#include "kit/async/stream.h"
#include "ui/quillane/business_logic/settings/ipc_preference_calls.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <vector>

namespace quillane {
class EngineContext;
class StreamingPreferences;
template <class T>
class Preference;
}  // namespace quillane

namespace quillane::talk {

class TalkRepository {
public:
    virtual ~TalkRepository() = default;
    // False until set.
    virtual QCoro::Task<bool> getRecordingEnabled() = 0;
    virtual QCoro::Task<> setRecordingEnabled(bool enabled) = 0;
    // The stored list first (empty when none), then each new one.
    virtual kit::Stream<std::vector<SupportedLanguage>> watchSupportedLanguages() = 0;
    virtual QCoro::Task<> setSupportedLanguages(std::vector<SupportedLanguage> languages) = 0;
};

// "recordingEnabled" ("true"/"false") and "supportedLanguages" (the list's JSON text).
class ZynTalkRepository final : public TalkRepository {
public:
    explicit ZynTalkRepository(std::shared_ptr<StreamingPreferences> preferences);
    ~ZynTalkRepository() override;

    QCoro::Task<bool> getRecordingEnabled() override;
    QCoro::Task<> setRecordingEnabled(bool enabled) override;
    kit::Stream<std::vector<SupportedLanguage>> watchSupportedLanguages() override;
    QCoro::Task<> setSupportedLanguages(std::vector<SupportedLanguage> languages) override;

private:
    std::unique_ptr<Preference<bool>> recording_;
    std::unique_ptr<Preference<std::vector<SupportedLanguage>>> languages_;
};

inline const QString kTalkRepositoryChannel = QStringLiteral("TalkRepository");

// A window's talk settings, kept by the helper, over "TalkRepository": the opt-in as a Boolean
// (anything but true reads as false), the language lists as JSON arrays of language objects.
class IpcTalkRepository final : public TalkRepository {
public:
    explicit IpcTalkRepository(EngineContext& context);

    QCoro::Task<bool> getRecordingEnabled() override;
    QCoro::Task<> setRecordingEnabled(bool enabled) override;
    kit::Stream<std::vector<SupportedLanguage>> watchSupportedLanguages() override;
    QCoro::Task<> setSupportedLanguages(std::vector<SupportedLanguage> languages) override;

private:
    IpcPreferenceCalls calls_;
};

// Serves the helper's talk settings on "TalkRepository": the calls "getRecordingEnabled",
// "setRecordingEnabled" (a Boolean) and "setSupportedLanguages" (a list of language objects), the
// stream "watchSupportedLanguages". Another method fails with "Cannot handle method call!",
// another stream with "Cannot register event sink handler!", a malformed argument with an argument
// error and nothing stored.
class IpcTalkRepositoryHandler {
public:
    IpcTalkRepositoryHandler(EngineContext& context, std::shared_ptr<TalkRepository> repository);
    ~IpcTalkRepositoryHandler();
    IpcTalkRepositoryHandler(const IpcTalkRepositoryHandler&) = delete;
    IpcTalkRepositoryHandler& operator=(const IpcTalkRepositoryHandler&) = delete;

private:
    std::shared_ptr<void> channel_;
};

// Fetches the backend's languages, sorts them by display name, stores them and returns them; a
// failed fetch stores nothing.
class FetchAvailableTalkLanguagesUseCase {
public:
    FetchAvailableTalkLanguagesUseCase(std::shared_ptr<TalkService> service, std::shared_ptr<TalkRepository> repository)
        : service_(std::move(service)), repository_(std::move(repository)) {}
    QCoro::Task<std::vector<SupportedLanguage>> call();

private:
    std::shared_ptr<TalkService> service_;
    std::shared_ptr<TalkRepository> repository_;
};

class WatchAvailableTalkLanguagesUseCase {
public:
    explicit WatchAvailableTalkLanguagesUseCase(std::shared_ptr<TalkRepository> repository) : repository_(std::move(repository)) {}
    kit::Stream<std::vector<SupportedLanguage>> call() { return repository_->watchSupportedLanguages(); }

private:
    std::shared_ptr<TalkRepository> repository_;
};

class GetTalkRecordingEnabledUseCase {
public:
    explicit GetTalkRecordingEnabledUseCase(std::shared_ptr<TalkRepository> repository) : repository_(std::move(repository)) {}
    QCoro::Task<bool> call() { return repository_->getRecordingEnabled(); }

private:
    std::shared_ptr<TalkRepository> repository_;
};

class SetTalkRecordingEnabledUseCase {
public:
    explicit SetTalkRecordingEnabledUseCase(std::shared_ptr<TalkRepository> repository) : repository_(std::move(repository)) {}
    QCoro::Task<> call(bool enabled) { return repository_->setRecordingEnabled(enabled); }

private:
    std::shared_ptr<TalkRepository> repository_;
};

}  // namespace quillane::talk
