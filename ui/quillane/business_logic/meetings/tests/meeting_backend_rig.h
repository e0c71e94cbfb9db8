#pragma once

// What the meeting tests share: the ZynPowers client of the stand-in backend for a signed-in
// user, and an ID token source that answers one token (or fails without one).

#include "devserver/testing/dev_server_process.h"
#include "kit/async/exception.h"
#include "ui/quillane/business_logic/ai_voice/zyn_powers.h"
#include "ui/quillane/business_logic/backend/auth_token_source.h"
#include "ui/quillane/business_logic/backend/generated_rest_client.h"
#include "ui/quillane/business_logic/backend/http_interceptors.h"
#include "ui/quillane/business_logic/error_reporting/testing/recording_error_reporting.h"

#include <memory>
#include <optional>

namespace quillane::meetings::testing {

class FixedToken final : public AuthTokenSource {
public:
    explicit FixedToken(std::optional<QString> token) : token_(std::move(token)) {}
    QCoro::Task<QString> getToken() override {
        if (!token_) throw kit::StateError(QStringLiteral("signed out"));
        co_return QString(*token_);
    }

private:
    std::optional<QString> token_;
};

// The REST client at `root` of the stand-in, sending `bearer`.
inline std::shared_ptr<ai_voice::ZynPowers> standInZynPowers(const devserver::testing::DevServerProcess& server, const QString& bearer,
                                                             const std::shared_ptr<ErrorReportingService>& errors,
                                                             const QString& root = QStringLiteral("/zynpowers")) {
    return ai_voice::ZynPowers::create(createGeneratedRestClient(
        QUrl(server.baseUrl() + root),
        std::make_shared<HttpRequestHeadersGenerator>([bearer]() -> QCoro::Task<std::optional<QString>> { co_return std::optional(bearer); },
                                                      QStringLiteral("3.1.0+77"), errors),
        errors, std::make_shared<GeneratedMapping>()));
}

// The stand-in's WebSocket root ("ws://127.0.0.1:<port>").
inline QString standInSocketRoot(const devserver::testing::DevServerProcess& server) {
    return server.baseUrl().replace(QLatin1String("http://"), QLatin1String("ws://"));
}

}  // namespace quillane::meetings::testing
