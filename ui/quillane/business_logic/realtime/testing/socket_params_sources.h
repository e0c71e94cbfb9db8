#pragma once

#include "kit/async/completer.h"
#include "kit/async/exception.h"
#include "ui/quillane/business_logic/analytics/analytics_repository.h"
#include "ui/quillane/business_logic/analytics/device_info_service.h"
#include "ui/quillane/business_logic/analytics/preferences_store.h"
#include "ui/quillane/business_logic/backend/auth_token_source.h"
#include "ui/quillane/business_logic/realtime/get_quillane_user_socket_params_use_case.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <stdexcept>
#include <vector>

namespace quillane::testing {

// The signed-in user's tokens as a test scripts them: first the queued ones, one per request,
// then `afterwards` on every request (empty: nobody is signed in, the request fails). With
// `hold`, each request waits until the test completes its entry in `held`.
class ScriptedTokenSource final : public AuthTokenSource {
public:
    QStringList tokens;
    QString afterwards;
    bool hold = false;
    std::vector<kit::Completer<QString>> held;
    int requests = 0;

    QCoro::Task<QString> getToken() override {
        ++requests;
        if (hold) {
            kit::Completer<QString> request;
            held.push_back(request);
            co_return co_await request.future();
        }
        if (!tokens.isEmpty()) co_return tokens.takeFirst();
        if (afterwards.isEmpty()) throw kit::StateError(QStringLiteral("Nobody is signed in"));
        co_return QString(afterwards);  // a copy: co_return moves from what it is given
    }
    // A token asked anew: the next of `freshTokens`, else as getToken.
    QStringList freshTokens;
    int freshRequests = 0;
    QCoro::Task<QString> getFreshToken() override {
        ++freshRequests;
        if (!freshTokens.isEmpty()) co_return freshTokens.takeFirst();
        co_return co_await getToken();
    }
};

// The real collaborators of GetQuillaneUserSocketParamsUseCase in a temporary folder: the
// analytics repository over a preferences file, the device information read from a firmware
// folder that names the model "Mac14,2", the scripted token source and a list of active flags.
// The providers count how often they are asked. Outlives every use case it makes.
struct SocketParamsSources {
    QTemporaryDir dir;
    std::shared_ptr<SharedPreferencesAnalyticsRepository> analytics = std::make_shared<SharedPreferencesAnalyticsRepository>(
        std::make_shared<JsonFilePreferencesStore>(dir.filePath(QStringLiteral("preferences.json"))));
    std::shared_ptr<ScriptedTokenSource> auth = std::make_shared<ScriptedTokenSource>();
    QStringList flags;
    int authAsked = 0;
    int flagsAsked = 0;

    SocketParamsSources() {
        QFile model(dir.filePath(QStringLiteral("sys/class/dmi/id/product_name")));
        if (!QDir(dir.path()).mkpath(QStringLiteral("sys/class/dmi/id")) || !model.open(QIODevice::WriteOnly) ||
            model.write("Mac14,2\n") < 0) {
            throw std::runtime_error("cannot write the test firmware folder");
        }
    }

    std::shared_ptr<GetQuillaneUserSocketParamsUseCase> useCase(std::shared_ptr<ErrorReportingService> errors) {
        return std::make_shared<GetQuillaneUserSocketParamsUseCase>(
            analytics,
            [this] {
                ++authAsked;
                return std::static_pointer_cast<AuthTokenSource>(auth);
            },
            std::make_shared<DeviceInfoPlusService>(dir.path()), std::move(errors),
            [this] {
                ++flagsAsked;
                return [this]() -> QCoro::Task<QStringList> { co_return QStringList(flags); };  // a copy: the member stays
            },
            [] { return QStringLiteral("2.1.0"); });
    }
};

}  // namespace quillane::testing
