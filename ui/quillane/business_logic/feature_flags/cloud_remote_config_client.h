#pragma once

#include "kit/async/exception.h"

#include <QString>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <map>
#include <memory>
#include <vector>

namespace kit {
class HttpClient;
}

namespace quillane {

// A refusal of the remote configuration, by its code. Recoverable ones (no answer, or a failure
// of the service itself) may succeed when tried again; the others will not.
class CloudRemoteConfigException : public kit::Exception {
public:
    CloudRemoteConfigException(QString code, QString message, bool recoverable);
    QString typeName() const override { return QStringLiteral("CloudRemoteConfigException"); }
    const QString& code() const { return code_; }
    bool recoverable() const { return recoverable_; }

private:
    QString code_;
    bool recoverable_;
};

// The remote configuration of the configured backend: GET "/remote-config" answers
// {"entries": {key: "true" | "false"}}. Fetched values replace the activated ones as a whole;
// a key never fetched reads as its registered default.
class CloudRemoteConfigClient {
public:
    static inline const QString kPath = QStringLiteral("/remote-config");

    CloudRemoteConfigClient(QUrl backend, QString releaseVersion);
    ~CloudRemoteConfigClient();

    // A fetch that moves no bytes for `fetchTimeout` fails (recoverably). Every fetch asks the
    // service: results are not cached between calls.
    void setConfigSettings(std::chrono::milliseconds fetchTimeout);
    void setDefaults(std::vector<std::pair<QString, bool>> defaults);
    // Fetches and activates the service's values. Fails with CloudRemoteConfigException.
    QCoro::Task<> fetchAndActivate();
    // The activated value, else the default, else false.
    bool getBool(const QString& key) const;

private:
    QUrl backend_;
    QString releaseVersion_;
    std::chrono::milliseconds fetchTimeout_{60000};
    std::map<QString, bool> defaults_;
    std::map<QString, bool> activated_;
    std::unique_ptr<kit::HttpClient> http_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillane
