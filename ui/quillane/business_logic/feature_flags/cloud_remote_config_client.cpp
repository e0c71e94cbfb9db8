/*
 * Fetches Boolean switches over HTTP and answers lookups from two in-memory maps.
 * fetchAndActivate() sends the GET, turns each kind of failure into a CloudRemoteConfigException,
 * and replaces activated_ only after the whole answer has been checked. getBool() never touches
 * the network: it reads activated_ first, then defaults_. setConfigSettings() builds the HTTP
 * client that the fetch uses, and the constructor calls it, so a fetch needs no earlier set-up.
 */
#include "ui/quillane/business_logic/feature_flags/cloud_remote_config_client.h"

#include "kit/http/http_client.h"
#include "kit/json/json.h"

namespace quillane {

namespace {

const QString kConfigRequestFailed = QStringLiteral("network-request-failed");
const QString kInternalError = QStringLiteral("internal-error");
const QString kInvalidResponse = QStringLiteral("invalid-response");

}  // namespace

// The base class is initialized before code_, so the message is formatted while `code` still holds
// its text; only then is it moved.
CloudRemoteConfigException::CloudRemoteConfigException(QString code, QString message, bool recoverable)
    : kit::Exception(QStringLiteral("[%1] %2").arg(code, message)), code_(std::move(code)), recoverable_(recoverable) {}

CloudRemoteConfigClient::CloudRemoteConfigClient(QUrl backend, QString releaseVersion)
    : backend_(std::move(backend)), releaseVersion_(std::move(releaseVersion)) {
    // Passes the field its own initial value, 60000 ms, so that http_ exists from construction on.
    setConfigSettings(fetchTimeout_);
}

// Defaulted here because the header only forward-declares kit::HttpClient, and unique_ptr needs
// the complete type to delete it.
CloudRemoteConfigClient::~CloudRemoteConfigClient() = default;

void CloudRemoteConfigClient::setConfigSettings(std::chrono::milliseconds fetchTimeout) {
    fetchTimeout_ = fetchTimeout;
    kit::HttpClient::Limits limits;
    // The limit is in microseconds: the initial 60000 ms becomes 60,000,000.
    limits.transferTimeout = std::chrono::duration_cast<std::chrono::microseconds>(fetchTimeout);
    limits.maxResponseBodyBytes = 1024 * 1024;
    http_ = std::make_unique<kit::HttpClient>(std::vector<std::shared_ptr<kit::HttpInterceptor>>{}, limits);
}

// Drops the former defaults instead of merging with them. When a key occurs twice, the last pair
// wins.
void CloudRemoteConfigClient::setDefaults(std::vector<std::pair<QString, bool>> defaults) {
    defaults_.clear();
    for (auto& [key, value] : defaults) defaults_[key] = value;
}

QCoro::Task<> CloudRemoteConfigClient::fetchAndActivate() {
    kit::HttpRequest request;
    QUrl url = backend_;
    // The path is appended to the backend's own: a backend path of "/api" gives
    // "/api/remote-config".
    url.setPath(backend_.path() + kPath);
    request.url = url;
    request.setHeader("accept", "application/json");
    request.setHeader("X-Custom-Release-Version", releaseVersion_.toUtf8());
    // Lets the coroutine notice after the await that the client is gone. Up to the expiry check it
    // may use only its locals, as activated_ would no longer exist.
    const std::weak_ptr<bool> alive = alive_;
    std::optional<kit::HttpResponse> response;
    std::optional<QString> transportError;
    try {
        response = co_await http_->send(std::move(request));
    } catch (const std::exception& error) {
        transportError = QString::fromUtf8(error.what());
    }
    if (transportError) throw CloudRemoteConfigException(kConfigRequestFailed, *transportError, true);
    if (alive.expired()) throw CloudRemoteConfigException(kConfigRequestFailed, QStringLiteral("The client was closed"), true);
    // 503, for example, is recoverable, while 404 falls to the next check and is not; so does any
    // other status below 500 that isn't 200, such as 204.
    if (response->status >= 500)
        throw CloudRemoteConfigException(kInternalError, QStringLiteral("The service answered %1").arg(response->status), true);
    if (response->status != 200)
        throw CloudRemoteConfigException(kInvalidResponse, QStringLiteral("The service answered %1").arg(response->status), false);
    kit::Json answer;
    try {
        answer = kit::parseJson(response->body);
    } catch (const kit::FormatException&) {
        // Unparsable text becomes a null value, so it's refused by the same check as JSON of the
        // wrong shape.
        answer = kit::Json();
    }
    const auto entries = answer.is_object() ? answer.find("entries") : answer.end();
    if (!answer.is_object() || entries == answer.end() || !entries->is_object())
        throw CloudRemoteConfigException(kInvalidResponse, QStringLiteral("The answer holds no entries"), false);
    // Collected apart from activated_, so that a failed fetch leaves the earlier values in force.
    // {"a": "true", "b": "1"} yields only a, and an empty entries object clears every activated
    // value.
    std::map<QString, bool> fetched;
    for (const auto& [key, value] : entries->items()) {
        // A value other than the two texts is not a Boolean: the key reads as its default.
        if (value == "true" || value == "false") fetched[QString::fromStdString(key)] = value == "true";
    }
    activated_ = std::move(fetched);
}

bool CloudRemoteConfigClient::getBool(const QString& key) const {
    // Presence decides, not truth: a fetched false wins over a default of true.
    if (const auto found = activated_.find(key); found != activated_.end()) return found->second;
    if (const auto found = defaults_.find(key); found != defaults_.end()) return found->second;
    return false;
}

}  // namespace quillane
