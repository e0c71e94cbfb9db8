/*
 * Tests the value type for a frontmost application, the service that remembers the last one other
 * than this application, and the wakelock toggle. The service is fed through a broadcast stream in
 * place of the window shell, and its state is read straight after each event. The shell id test
 * changes a process-wide environment variable and puts it back afterwards.
 */
#include "ui/quillane/business_logic/app_services/foreground_app.h"
#include "ui/quillane/business_logic/app_services/foreground_app_service.h"
#include "ui/quillane/business_logic/app_services/wakelock_service.h"

#include "kit/async/stream_controller.h"
#include "kit/async/wait.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace quillane {
namespace {

TEST(ForegroundAppTest, EqualByNameBundleAndIconBytes) {
    const ForegroundApp mail{QStringLiteral("Mail"), QStringLiteral("org.example.mail"), QByteArray("\x89PNG", 4)};
    EXPECT_EQ(mail, (ForegroundApp{QStringLiteral("Mail"), QStringLiteral("org.example.mail"), QByteArray("\x89PNG", 4)}));
    // One differing icon byte, G against X, makes two applications unequal, and so does a missing
    // icon.
    EXPECT_FALSE(mail == (ForegroundApp{QStringLiteral("Mail"), QStringLiteral("org.example.mail"), QByteArray("\x89PNX", 4)}));
    EXPECT_FALSE(mail == (ForegroundApp{QStringLiteral("Mail"), QStringLiteral("org.example.mail"), std::nullopt}));
    EXPECT_EQ(mail.toString(), "ForegroundApp(name: Mail, bundleId: org.example.mail)");

    // An empty optional passed for the icon clears it, whereas leaving the argument out, as in the
    // last check, keeps it.
    const auto renamed = mail.copyWith(QStringLiteral("Post"), std::optional<QByteArray>());
    EXPECT_EQ(renamed.bundleId, mail.bundleId);
    EXPECT_EQ(renamed.name, "Post");
    EXPECT_FALSE(renamed.icon);
    EXPECT_EQ(mail.copyWith(std::nullopt), mail);
}

// The window shell's frontmost applications, one after another, and what the service keeps after
// each: every ignored id and this application's own windows clear it.
TEST(ForegroundAppServiceTest, KeepsTheLastOtherApplicationBroughtToTheFront) {
    kit::StreamController<ForegroundApp> shell(kit::StreamKind::Broadcast);
    ForegroundAppService service(shell.stream(), QStringLiteral("quillane"));
    EXPECT_FALSE(service.foregroundApp()) << "nothing was in front since the service was built";

    const ForegroundApp mail{QStringLiteral("Mail"), QStringLiteral("org.example.mail"), QByteArray("\x89PNG", 4)};
    const ForegroundApp editor{QStringLiteral("Editor"), QStringLiteral("org.example.editor"), std::nullopt};
    const ForegroundApp us{QStringLiteral("Quillane"), QStringLiteral("quillane"), std::nullopt};
    const ForegroundApp finder{QStringLiteral("Finder"), QStringLiteral("com.apple.finder"), std::nullopt};
    const ForegroundApp settings{QStringLiteral("System Settings"), QStringLiteral("com.apple.systempreferences"), std::nullopt};
    const ForegroundApp staging{QStringLiteral("Quillane"), QStringLiteral("com.quillane.quillane.staging"), std::nullopt};
    // Shares the start of this application's id, yet the steps expect it to be kept: ids are
    // matched whole, not by prefix.
    const ForegroundApp quillaneLookAlike{QStringLiteral("Notes"), QStringLiteral("quillane.notes"), std::nullopt};
    const struct {
        ForegroundApp front;
        std::optional<ForegroundApp> kept;
    } steps[] = {
        {mail, mail},         {finder, std::nullopt},  {editor, editor},
        {us, std::nullopt},   {mail, mail},            {settings, std::nullopt},
        {editor, editor},     {staging, std::nullopt}, {quillaneLookAlike, quillaneLookAlike},
        {editor, editor},     {mail, mail},
    };
    for (const auto& step : steps) {
        // No event loop runs between the add and the check, so the service has to see the event
        // synchronously.
        shell.add(step.front);
        EXPECT_EQ(service.foregroundApp(), step.kept) << "after " << step.front.toString().toStdString();
    }
    // Relies on the last step being mail: a step that clears the value would leave nothing to
    // dereference.
    EXPECT_EQ(service.foregroundApp()->icon, mail.icon) << "the icon bytes are kept as the shell gave them";
    // The steps try three ignored ids; the count catches an entry added or dropped among the rest.
    EXPECT_EQ(ForegroundAppService::ignoredBundleIds().size(), 6);
}

TEST(ForegroundAppServiceTest, ThisApplicationsShellIdIsItsWindowsInstanceName) {
    const QByteArray previous = qgetenv("RESOURCE_NAME");
    qputenv("RESOURCE_NAME", "quillane-dev");
    EXPECT_EQ(ForegroundAppService::shellApplicationId(), "quillane-dev");
    qunsetenv("RESOURCE_NAME");
    // With the variable unset, the id falls back to the file name of the first argument:
    // /opt/app/demo gives demo.
    EXPECT_EQ(ForegroundAppService::shellApplicationId(), QFileInfo(QCoreApplication::arguments().value(0)).fileName());
    // Catches the case where both sides above are empty and so compare equal.
    EXPECT_FALSE(ForegroundAppService::shellApplicationId().isEmpty());
    // qgetenv gives an empty array for an unset variable, and the test has already left it unset.
    if (!previous.isEmpty()) qputenv("RESOURCE_NAME", previous);
}

TEST(ToggleWakelockUseCaseTest, HandsEachRequestToTheWakelockService) {
    struct Recording final : WakelockService {
        QCoro::Task<> toggle(bool enable) override {
            requests.push_back(enable);
            co_return;
        }
        std::vector<bool> requests;
    };
    auto recording = std::make_shared<Recording>();
    // Each toggle runs to its end before the next starts, so the recorded order is the request
    // order. The use cases are temporaries; only the recorder is shared.
    for (const bool enable : {true, false, true}) kit::runPostedUntilDone(ToggleWakelockUseCase(recording).call(enable));
    EXPECT_EQ(recording->requests, (std::vector<bool>{true, false, true}));
    // No expectation follows: the check is that this call runs to completion.
    kit::runPostedUntilDone(ToggleWakelockUseCase(std::make_shared<NoopWakelockService>()).call(true));
}

}  // namespace
}  // namespace quillane
