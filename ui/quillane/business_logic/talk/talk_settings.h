#pragma once

// The dictation's stored settings' forms and its device facts.

#include "ui/quillane/business_logic/talk/talk_messages.h"
#include "ui/quillane/business_logic/talk/talk_service.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

namespace quillane {
class DeviceInfoService;
}

namespace quillane::talk {

// The built-in language: code "en", "English"; offered whatever the backend lists.
SupportedLanguage englishTalkLanguage();

// A language list as the "supportedLanguages" preference and the IPC carry it: a JSON array of
// {"code", "display_name"} objects in list order.
QString serializeTalkLanguages(const std::vector<SupportedLanguage>& languages);
// Throws kit::ArgumentError for a text that is not such an array.
std::vector<SupportedLanguage> deserializeTalkLanguages(const QString& text);

// The application's version with the computer's model and system release.
class GetTalkDeviceInfoUseCase {
public:
    GetTalkDeviceInfoUseCase(QString appVersion, std::shared_ptr<DeviceInfoService> deviceInfo)
        : appVersion_(std::move(appVersion)), deviceInfo_(std::move(deviceInfo)) {}
    QCoro::Task<TalkDeviceInfo> call();

private:
    QString appVersion_;
    std::shared_ptr<DeviceInfoService> deviceInfo_;
};

}  // namespace quillane::talk
