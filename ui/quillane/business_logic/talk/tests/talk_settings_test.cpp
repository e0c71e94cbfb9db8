// The stored language list's text form and the device facts a dictation starts with.
#include "ui/quillane/business_logic/talk/talk_settings.h"

#include "kit/async/exception.h"
#include "kit/async/wait.h"
#include "ui/quillane/business_logic/analytics/device_info_service.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quillane::talk {
namespace {

// The nameless language covers a missing code, which must come back as missing and not as an empty
// string.
TEST(TalkSettingsTest, LanguageListsRoundTripInOrder) {
    const std::vector<SupportedLanguage> languages{{QStringLiteral("de"), QStringLiteral("Deutsch")},
                                                   englishTalkLanguage(),
                                                   {std::nullopt, QStringLiteral("Nameless")}};
    const QString text = serializeTalkLanguages(languages);
    EXPECT_EQ(text, QStringLiteral(R"([{"code":"de","display_name":"Deutsch"},{"code":"en","display_name":"English"},)"
                                   R"({"code":null,"display_name":"Nameless"}])"));
    EXPECT_EQ(deserializeTalkLanguages(text), languages);
    EXPECT_TRUE(deserializeTalkLanguages(QStringLiteral("[]")).empty());
    // Only a list of objects is taken. An empty text is refused, though "[]" is a valid empty
    // list; "{}" is no list, and 1 is no object.
    for (const char* bad : {"", "{}", "[1]", "not json"})
        EXPECT_THROW(deserializeTalkLanguages(QString::fromUtf8(bad)), kit::ArgumentError) << bad;
}

TEST(TalkSettingsTest, DeviceInfoJoinsTheVersionAndTheMachine) {
    QTemporaryDir root;
    // Lays out the product name file under the root as Linux has it under /sys.
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("sys/class/dmi/id")));
    QFile product(root.filePath(QStringLiteral("sys/class/dmi/id/product_name")));
    ASSERT_TRUE(product.open(QIODevice::WriteOnly));
    // Ends in a line break, as the system's own file does.
    product.write("X1 Carbon\n");
    // Closing writes out the buffer; the service might otherwise find an empty file.
    product.close();
    auto service = std::make_shared<DeviceInfoPlusService>(root.path());
    // Asked directly, so that the use case can be compared with what the service says on whichever
    // system runs the test.
    const DeviceInfo machine = kit::runPostedUntilDone(service->deviceInfo());
    GetTalkDeviceInfoUseCase useCase(QStringLiteral("2.3.0"), service);
    const TalkDeviceInfo info = kit::runPostedUntilDone(useCase.call());
    EXPECT_EQ(info, (TalkDeviceInfo{QStringLiteral("2.3.0"), machine.model, machine.osVersion}));
    EXPECT_TRUE(info.deviceModel.contains(QStringLiteral("X1 Carbon")));
    EXPECT_FALSE(info.osVersion.isEmpty());
}

}  // namespace
}  // namespace quillane::talk
