#pragma once

// The realtime topic "integrations:<account id>": joined with the other channels of a
// connection, it refreshes the stored integrations at once and again on each "Update" the
// backend sends after a change. The windows reach it on "IntegrationsService".
#include "kit/async/subscription.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace quillane {

class AccountRepository;
class ClientMethodChannel;
class EngineContext;
class ErrorReportingService;
class QuillaneChannel;
class QuillaneUserSocket;

inline const QString kIntegrationsServiceChannel = QStringLiteral("IntegrationsService");

class IntegrationsService {
public:
    virtual ~IntegrationsService() = default;
    // Joins the channel unless one is held, then refreshes and follows its updates. A refused
    // join fails the call and the channel stays held until leave().
    virtual QCoro::Task<> join() = 0;
    // Leaves the held channel (a failure is reported, not raised) and forgets it and its updates.
    virtual QCoro::Task<> leave() = 0;
};

class ZynIntegrationsService final : public IntegrationsService {
public:
    // `updateIntegrations` fetches the list and rewrites the table; it keeps the stored list on
    // failure. Each run is started without waiting for it.
    using UpdateIntegrations = std::function<QCoro::Task<>()>;

    ZynIntegrationsService(std::shared_ptr<QuillaneUserSocket> socket, std::shared_ptr<AccountRepository> account,
                           UpdateIntegrations updateIntegrations, std::shared_ptr<ErrorReportingService> errorReporting);

    QCoro::Task<> join() override;
    QCoro::Task<> leave() override;
    bool joined() const { return channel_ != nullptr; }

private:
    void startUpdate();

    std::shared_ptr<QuillaneUserSocket> socket_;
    std::shared_ptr<AccountRepository> account_;
    UpdateIntegrations updateIntegrations_;
    std::shared_ptr<ErrorReportingService> errorReporting_;
    std::shared_ptr<QuillaneChannel> channel_;
    kit::Subscription updates_;
};

class IpcIntegrationsService final : public IntegrationsService {
public:
    explicit IpcIntegrationsService(EngineContext& context);
    QCoro::Task<> join() override;
    QCoro::Task<> leave() override;

private:
    std::shared_ptr<ClientMethodChannel> channel_;
};

// Serves the container's service (taken at each call) on "IntegrationsService": "join" and
// "leave" answer null once done; another method fails with "Cannot handle method call!", and
// every stream with "Cannot handle event sink method!".
class IpcIntegrationsServiceHandler {
public:
    IpcIntegrationsServiceHandler(EngineContext& context, std::function<std::shared_ptr<IntegrationsService>()> service);
    IpcIntegrationsServiceHandler(const IpcIntegrationsServiceHandler&) = delete;
    IpcIntegrationsServiceHandler& operator=(const IpcIntegrationsServiceHandler&) = delete;

private:
    std::shared_ptr<void> channel_;
};

}  // namespace quillane
