#pragma once

#include "kit/json/json.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace quillane {
class UrlClientFactory;
class UrlRequestLogger;
}  // namespace quillane

namespace quillane::integrations {

// Requests to the absolute URLs that the integrations API hands out (details, actions, setting
// changes), one new UrlClient per call. Each answered response is logged with the
// UrlRequestLogger. A status outside 200 to 299 fails the call (UrlResponseException, nothing
// logged), as do URLs other than http and https; for GET and POST the result is the body as a
// JSON object when the status is 200 or 201 (a JSON string holding an object is decoded too),
// else nothing.
class IntegrationActionApiClient {
public:
    IntegrationActionApiClient(std::shared_ptr<UrlClientFactory> clients, std::shared_ptr<UrlRequestLogger> logger)
        : clients_(std::move(clients)), logger_(std::move(logger)) {}

    // GET `url` with "active_flags" set to `activeFlags`, or a bare "active_flags" without them.
    QCoro::Task<std::optional<kit::Json>> get(std::optional<QString> activeFlags, QString url) const;
    // POST `url`, with `body` as JSON text when given.
    QCoro::Task<std::optional<kit::Json>> post(QString url, std::optional<kit::Json> body = {}) const;
    QCoro::Task<> deleteUrl(QString url) const;

private:
    std::shared_ptr<UrlClientFactory> clients_;
    std::shared_ptr<UrlRequestLogger> logger_;
};

}  // namespace quillane::integrations
