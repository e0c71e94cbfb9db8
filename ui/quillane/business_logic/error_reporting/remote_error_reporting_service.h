#pragma once

#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"

#include <chrono>
#include <deque>
#include <functional>
#include <map>

namespace quillane {

// The crash reporter of this platform: reports are appended as JSON lines to a file (one
// object per report, with the user, the contexts and the breadcrumbs left since the previous
// report), so nothing leaves the machine. Connection-level exceptions of the realtime socket are
// dropped, as they say nothing about the program.
//
// The file stays bounded: once it would pass maxFileBytes it is renamed to "<file>.1" (replacing
// the one before) and a new one begins. Reports of one kind (the same fingerprint, or the same
// text without one) are written at most maxReportsPerKind times per reportWindow; the next one
// written after the window says how many were left out ("suppressed").
class RemoteErrorReportingService final : public ErrorReportingService {
public:
    static constexpr std::size_t maxBreadcrumbs = 100;
    static constexpr qint64 maxFileBytes = 4 * 1024 * 1024;
    static constexpr int maxReportsPerKind = 10;
    static constexpr std::chrono::minutes reportWindow{1};
    static constexpr std::size_t maxTrackedKinds = 1000;
    // The reports file in the application's data folder.
    static QString defaultFilePath();

    RemoteErrorReportingService(QString dsn, QString filePath);

    QCoro::Task<> init() override;
    QCoro::Task<> setUserIdentifier(QString identifier) override;
    QCoro::Task<> clearUserIdentifier() override;
    QCoro::Task<> setContext(QString key, kit::Json value) override;
    QCoro::Task<> addBreadcrumb(Breadcrumb breadcrumb) override;
    QCoro::Task<> logException(std::exception_ptr error, QString stackTrace, QStringList fingerprint = {}) override;
    QCoro::Task<> logWarning(QString message, QStringList fingerprint) override;

    bool isEnabled() const { return enabled_; }
    int initCount() const { return initCount_; }
    const QString& filePath() const { return filePath_; }

    // Whether logException drops the error without a report.
    static bool isDropped(const std::exception_ptr& error);

private:
    void capture(kit::Json event, const QStringList& fingerprint);
    // Whether a report of this kind may be written now; counts the ones that may not.
    bool admit(const std::string& kind, kit::Json& event);
    void append(const QByteArray& line);

    struct KindWindow {
        std::int64_t startMicros = 0;
        int written = 0;
        int suppressed = 0;
    };
    std::map<std::string, KindWindow> kinds_;

    QString dsn_;
    QString filePath_;
    bool enabled_ = false;
    int initCount_ = 0;
    std::optional<QString> user_;
    kit::Json contexts_ = kit::Json::object();
    std::deque<kit::Json> breadcrumbs_;
};

// With the build flag "true" (any case): the log and the file reporter, in this order;
// otherwise the file reporter alone.
struct ErrorReportingServiceFactory {
    static std::shared_ptr<ErrorReportingService> create(const QString& logFlag, QString dsn, QString filePath);
};

}  // namespace quillane
