#pragma once

#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/ipc/client_method_channel.h"
#include "ui/quillane/ipc/server_method_channel.h"

#include <exception>
#include <memory>

namespace quillane {

inline const QString kErrorReportingServiceChannel = QStringLiteral("ErrorReportingService");

// A failure a client engine forwarded: only its text is left, shown as it came.
class ForwardedException : public std::exception {
public:
    explicit ForwardedException(QString text) : text_(std::move(text)), utf8_(text_.toUtf8()) {}
    const char* what() const noexcept override { return utf8_.constData(); }
    const QString& text() const { return text_; }

private:
    QString text_;
    QByteArray utf8_;
};

// A client engine's error reporting: every operation goes to the server engine's service.
class IpcErrorReportingService final : public ErrorReportingService {
public:
    explicit IpcErrorReportingService(EngineContext& context);

    QCoro::Task<> init() override;
    QCoro::Task<> setUserIdentifier(QString identifier) override;
    QCoro::Task<> clearUserIdentifier() override;
    QCoro::Task<> setContext(QString key, kit::Json value) override;
    QCoro::Task<> addBreadcrumb(Breadcrumb breadcrumb) override;
    // Sends the exception's text form and the stack text.
    QCoro::Task<> logException(std::exception_ptr error, QString stackTrace, QStringList fingerprint = {}) override;
    QCoro::Task<> logWarning(QString message, QStringList fingerprint) override;

private:
    QCoro::Task<> call(QString method, IpcValue arguments = {});
    ClientMethodChannel channel_;
};

// Serves the server engine's service to the client engines.
class IpcErrorReportingServiceHandler {
public:
    IpcErrorReportingServiceHandler(EngineContext& context, std::shared_ptr<ErrorReportingService> service);

private:
    QCoro::Task<IpcValue> handle(IpcMethodCall call);

    std::shared_ptr<ErrorReportingService> service_;
    ServerMethodChannel channel_;
};

}  // namespace quillane
