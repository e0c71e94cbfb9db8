#include "ui/quillane/business_logic/integrations/integrations_api.h"

namespace quillane::integrations {

QCoro::Task<RestResponse<std::vector<Integration>>> IntegrationsApi::internalIntegrationsGet(std::optional<QString> activeFlags) const {
    QList<RestQueryParameter> query;
    query.append(RestQueryParameter{QString::fromLatin1(kActiveFlagsParameter), std::move(activeFlags)});
    auto response = co_await client_.send("GET", QString::fromLatin1(kIntegrationsPath), std::move(query));
    co_return toRestResponse<std::vector<Integration>>(std::move(response));
}

}  // namespace quillane::integrations
