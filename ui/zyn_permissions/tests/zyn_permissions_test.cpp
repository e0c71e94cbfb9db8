#include "ui/zyn_permissions/permissions.h"

#include "ui/zyn_utils/index_error.h"

#include "kit/async/wait.h"
#include "kit/engine/engine_instance.h"
#include "kit/engine/method_channel.h"
#include "kit/engine/platform_exception.h"

#include <gtest/gtest.h>

#include <map>

namespace zyn {
namespace {

using panecraft::Value;

// A plug-in stand-in that answers each method with a set reply (or an error reply).
struct Replies {
    explicit Replies(kit::EngineInstance& engine) {
        kit::MethodChannel(engine.binaryMessenger(), "com.quillane.zyn_permissions")
            .setMethodCallHandler([this](panecraft::MethodCall call) -> QCoro::Task<Value> {
                asked.push_back(call.method);
                if (call.method == "requestSystemAudioPermission" && failRequest)
                    throw kit::PlatformException("SYSTEM_AUDIO_ERROR", "The TCC Request SPI symbol could not be found.");
                co_return panecraft::Value(replies[call.method]);
            });
    }
    std::map<std::string, Value> replies;
    std::vector<std::string> asked;
    bool failRequest = false;
};

TEST(ZynPermissionsTest, StatusesAreReadByPositionAndANullReplyIsDenied) {
    kit::EngineInstance engine;
    Replies plugin(engine);
    const MicrophonePermission microphone(engine);
    const SystemAudioPermission systemAudio(engine);
    const struct {
        Value reply;
        MicrophonePermissionStatus microphone;
        SystemAudioPermissionStatus systemAudio;
    } cases[] = {
        {Value(0), MicrophonePermissionStatus::granted, SystemAudioPermissionStatus::granted},
        {Value(1), MicrophonePermissionStatus::denied, SystemAudioPermissionStatus::denied},
        {Value(2), MicrophonePermissionStatus::canAsk, SystemAudioPermissionStatus::canAsk},
        {Value(), MicrophonePermissionStatus::denied, SystemAudioPermissionStatus::denied},
    };
    for (const auto& c : cases) {
        for (const char* method : {"checkMicrophonePermission", "requestMicrophonePermission", "checkSystemAudioPermission",
                                   "requestSystemAudioPermission"})
            plugin.replies[method] = c.reply;
        EXPECT_EQ(kit::runPostedUntilDone(microphone.getStatus()), c.microphone) << c.reply.debug();
        EXPECT_EQ(kit::runPostedUntilDone(microphone.request()), c.microphone);
        EXPECT_EQ(kit::runPostedUntilDone(systemAudio.getStatus()), c.systemAudio);
        EXPECT_EQ(kit::runPostedUntilDone(systemAudio.request()), c.systemAudio);
    }
    plugin.replies["checkMicrophonePermission"] = Value(3);
    EXPECT_EQ(kit::runPostedUntilDone(microphone.getStatus()), MicrophonePermissionStatus::restricted);
}

TEST(ZynPermissionsTest, AnIndexOutsideTheEnumerationIsARangeError) {
    kit::EngineInstance engine;
    Replies plugin(engine);
    plugin.replies["checkMicrophonePermission"] = Value(4);
    plugin.replies["requestMicrophonePermission"] = Value(-1);
    plugin.replies["checkSystemAudioPermission"] = Value(3);
    EXPECT_THROW(kit::runPostedUntilDone(MicrophonePermission(engine).getStatus()), IndexError);
    EXPECT_THROW(kit::runPostedUntilDone(MicrophonePermission(engine).request()), IndexError);
    EXPECT_THROW(kit::runPostedUntilDone(SystemAudioPermission(engine).getStatus()), IndexError);
}

TEST(ZynPermissionsTest, SettingsCompleteOnTheReplyAndErrorRepliesPassUnchanged) {
    kit::EngineInstance engine;
    Replies plugin(engine);
    plugin.replies["openMicrophoneSettings"] = Value(true);
    kit::runPostedUntilDone(MicrophonePermission(engine).openMicrophoneSettings());
    kit::runPostedUntilDone(SystemAudioPermission(engine).openSettingsScreen());
    EXPECT_EQ(plugin.asked, (std::vector<std::string>{"openMicrophoneSettings", "openSystemAudioSettings"}));
    plugin.failRequest = true;
    try {
        kit::runPostedUntilDone(SystemAudioPermission(engine).request());
        ADD_FAILURE() << "request did not fail";
    } catch (const kit::PlatformException& error) {
        EXPECT_EQ(error.code(), "SYSTEM_AUDIO_ERROR");
        EXPECT_EQ(error.errorMessage(), std::optional<std::string>("The TCC Request SPI symbol could not be found."));
    }
}

TEST(ZynPermissionsTest, WithoutThePluginTheCallFailsAsMissing) {
    kit::EngineInstance engine;
    EXPECT_THROW(kit::runPostedUntilDone(MicrophonePermission(engine).getStatus()), kit::MissingPluginException);
}

}  // namespace
}  // namespace zyn
