#pragma once

// What the talk screens' tests share: a loopback voice backend with what sessions need around it,
// and microphone controls that only write down what was asked of them.
#include "ui/quillane/business_logic/analytics/device_info_service.h"
#include "ui/quillane/business_logic/error_reporting/testing/recording_error_reporting_service.h"
#include "ui/quillane/business_logic/talk/testing/voice_backend.h"
#include "ui/quillane/ui/talk/talk_microphone_stream_delegate.h"

#include <QStringList>
#include <QTemporaryDir>

namespace quillane::talk::testing {

struct VoiceRig {
    std::shared_ptr<GetTalkDeviceInfoUseCase> deviceInfo() const { return std::make_shared<GetTalkDeviceInfoUseCase>(QStringLiteral("1.0"), device); }
    TalkWriters writers() { return TalkWriters{[this] { return QStringLiteral("id%1").arg(++ids); }}; }

    QTemporaryDir root;
    std::shared_ptr<DeviceInfoPlusService> device = std::make_shared<DeviceInfoPlusService>(root.path());
    std::shared_ptr<quillane::testing::RecordingErrorReportingService> errors =
        std::make_shared<quillane::testing::RecordingErrorReportingService>();
    quillane::testing::VoiceBackend backend;
    int ids = 0;
};

// "pause", "resume", "stop".
inline TalkMicrophoneStreamDelegate::Microphone recordingMicrophone(QStringList& calls) {
    const auto step = [&calls](QString name) {
        return [&calls, name]() -> QCoro::Task<> {
            calls.append(name);
            co_return;
        };
    };
    return {step(QStringLiteral("pause")), step(QStringLiteral("resume")), step(QStringLiteral("stop"))};
}

}  // namespace quillane::talk::testing
