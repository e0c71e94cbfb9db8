/*
 * Runs the parameter use case against scripted sources, once with everything available and once
 * with nobody signed in. The expected values come from those sources, and their counters show
 * which providers were asked and how often.
 */
#include "ui/quillane/business_logic/realtime/get_quillane_user_socket_params_use_case.h"

#include "kit/async/exception.h"
#include "kit/async/wait.h"
#include "ui/quillane/business_logic/error_reporting/testing/recording_error_reporting_service.h"
#include "ui/quillane/business_logic/realtime/testing/socket_params_sources.h"
#include "kit/testing/qstring_printer.h"

#include <gtest/gtest.h>

namespace quillane::testing {
namespace {

// The order of the members matters: useCase is built from sources and errors, and being declared
// last it is destroyed first, while the sources it points into still exist.
struct ParamsFixture : ::testing::Test {
    SocketParamsSources sources;
    std::shared_ptr<RecordingErrorReportingService> errors = std::make_shared<RecordingErrorReportingService>();
    std::shared_ptr<GetQuillaneUserSocketParamsUseCase> useCase = sources.useCase(errors);
};

TEST_F(ParamsFixture, GatheredAnewForEveryAttemptInTheSocketsOrder) {
    sources.auth->tokens = {QStringLiteral("first"), QStringLiteral("second")};
    sources.flags = {QStringLiteral("voice"), QStringLiteral("ai")};
    const auto params = kit::runPostedUntilDone(useCase->call());
    const QString id = kit::runPostedUntilDone(sources.analytics->anonymousId());
    EXPECT_EQ(params.anonymousId, id);
    EXPECT_EQ(params.appVersion, QStringLiteral("2.1.0"));
    EXPECT_EQ(params.deviceModel, QStringLiteral("Mac14,2"));
    EXPECT_EQ(params.osVersion, QSysInfo::kernelVersion());
    EXPECT_EQ(params.platform, QStringLiteral("macOS"));
    EXPECT_EQ(params.token, QStringLiteral("first"));
    EXPECT_EQ(params.activeFeatureFlags, sources.flags);
    EXPECT_EQ(params.toQuery().query(QUrl::FullyDecoded),
              QStringLiteral("anonymous_id=%1&app_version=2.1.0&device_model=Mac14,2&os_version=%2&platform=macOS&token=first&"
                             "active_feature_flags=voice,ai")
                  .arg(id, QSysInfo::kernelVersion()));
    // Changed between the two calls on purpose: a use case that kept its first result would still
    // return "first" and both flags.
    sources.flags.clear();
    const auto next = kit::runPostedUntilDone(useCase->call());
    EXPECT_EQ(next.token, QStringLiteral("second"));
    EXPECT_TRUE(next.activeFeatureFlags.isEmpty());
    EXPECT_EQ(sources.authAsked, 2);
    // Two calls, two requests: the provider itself is asked again, not just the function it
    // returned.
    EXPECT_EQ(sources.flagsAsked, 2);
    EXPECT_TRUE(errors->reports.empty());
}

TEST_F(ParamsFixture, AFailingStepIsReportedOnceAndFailsTheAttempt) {
    // No token is queued and `afterwards` is empty, so the token request throws; the error must be
    // reported and still reach the caller.
    EXPECT_THROW(kit::runPostedUntilDone(useCase->call()), kit::StateError);
    ASSERT_EQ(errors->reports.size(), 1u);
    EXPECT_EQ(errors->reports[0].exception, QStringLiteral("StateError: Nobody is signed in"));
    EXPECT_TRUE(errors->reports[0].fingerprint.isEmpty());
    // Zero shows that the token comes before the flags and that its failure ends the gathering
    // there.
    EXPECT_EQ(sources.flagsAsked, 0);
}

}  // namespace
}  // namespace quillane::testing
