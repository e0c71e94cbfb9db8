#include "ui/quillane/business_logic/realtime/get_quillane_user_socket_params_use_case.h"

#include "kit/async/exception.h"
#include "kit/async/wait.h"
#include "ui/quillane/business_logic/analytics/analytics_repository.h"
#include "ui/quillane/business_logic/analytics/device_info_service.h"
#include "ui/quillane/business_logic/backend/auth_token_source.h"
#include "ui/quillane/business_logic/error_reporting/tests/recording_error_reporting_service.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
QT_END_NAMESPACE

namespace quillane::testing {
namespace {

// The signed-in user's tokens, one per request; an empty list means nobody is signed in.
class TokenQueue final : public AuthTokenSource {
public:
    QStringList tokens;
    QCoro::Task<QString> getToken() override {
        if (tokens.isEmpty()) throw kit::StateError(QStringLiteral("Nobody is signed in"));
        co_return tokens.takeFirst();
    }
};

struct ParamsFixture : ::testing::Test {
    QTemporaryDir dir;
    std::shared_ptr<SharedPreferencesAnalyticsRepository> analytics = std::make_shared<SharedPreferencesAnalyticsRepository>(
        std::make_shared<JsonFilePreferencesStore>(dir.filePath(QStringLiteral("preferences.json"))));
    std::shared_ptr<TokenQueue> auth = std::make_shared<TokenQueue>();
    std::shared_ptr<RecordingErrorReportingService> errors = std::make_shared<RecordingErrorReportingService>();
    QStringList flags;
    int authAsked = 0;
    int flagsAsked = 0;
    std::unique_ptr<GetQuillaneUserSocketParamsUseCase> useCase;

    void SetUp() override {
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("sys/class/dmi/id")));
        QFile model(dir.filePath(QStringLiteral("sys/class/dmi/id/product_name")));
        ASSERT_TRUE(model.open(QIODevice::WriteOnly));
        model.write("Mac14,2\n");
        model.close();
        useCase = std::make_unique<GetQuillaneUserSocketParamsUseCase>(
            analytics, [this] { ++authAsked; return std::static_pointer_cast<AuthTokenSource>(auth); },
            std::make_shared<PlatformDeviceInfoService>(dir.path()), errors,
            [this] {
                ++flagsAsked;
                return [this]() -> QCoro::Task<QStringList> { co_return QStringList(flags); };  // a copy: the member stays
            },
            [] { return QStringLiteral("2.1.0"); });
    }
};

TEST_F(ParamsFixture, GatheredAnewForEveryAttemptInTheSocketsOrder) {
    auth->tokens = {QStringLiteral("first"), QStringLiteral("second")};
    flags = {QStringLiteral("voice"), QStringLiteral("ai")};
    const auto params = kit::runPostedUntilDone(useCase->call());
    const QString id = kit::runPostedUntilDone(analytics->anonymousId());
    EXPECT_EQ(params.anonymousId, id);
    EXPECT_EQ(params.appVersion, QStringLiteral("2.1.0"));
    EXPECT_EQ(params.deviceModel, QStringLiteral("Mac14,2"));
    EXPECT_EQ(params.osVersion, QSysInfo::kernelVersion());
    EXPECT_EQ(params.platform, QStringLiteral("macOS"));
    EXPECT_EQ(params.token, QStringLiteral("first"));
    EXPECT_EQ(params.activeFeatureFlags, flags);
    EXPECT_EQ(params.toQuery().query(QUrl::FullyDecoded),
              QStringLiteral("anonymous_id=%1&app_version=2.1.0&device_model=Mac14,2&os_version=%2&platform=macOS&token=first&"
                             "active_feature_flags=voice,ai")
                  .arg(id, QSysInfo::kernelVersion()));
    flags.clear();
    const auto next = kit::runPostedUntilDone(useCase->call());
    EXPECT_EQ(next.token, QStringLiteral("second"));
    EXPECT_TRUE(next.activeFeatureFlags.isEmpty());
    EXPECT_EQ(authAsked, 2);
    EXPECT_EQ(flagsAsked, 2);
    EXPECT_TRUE(errors->reports.empty());
}

TEST_F(ParamsFixture, AFailingStepIsReportedOnceAndFailsTheAttempt) {
    EXPECT_THROW(kit::runPostedUntilDone(useCase->call()), kit::StateError);
    ASSERT_EQ(errors->reports.size(), 1u);
    EXPECT_EQ(errors->reports[0].exception, QStringLiteral("StateError: Nobody is signed in"));
    EXPECT_TRUE(errors->reports[0].fingerprint.isEmpty());
    EXPECT_EQ(flagsAsked, 0);
}

}  // namespace
}  // namespace quillane::testing
