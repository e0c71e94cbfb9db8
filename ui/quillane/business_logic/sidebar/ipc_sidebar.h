#pragma once

#include "kit/async/operation_errors.h"
#include "ui/quillane/business_logic/event_sourcing/ipc_sync_engine.h"
#include "ui/quillane/business_logic/sidebar/sidebar_event.h"
#include "ui/quillane/business_logic/sidebar/sidebar_repository.h"

#include <map>
#include <memory>

namespace quillane {

class ClientMethodChannel;
class EngineContext;
class ServerMethodChannel;

inline const QString kSidebarRepositoryChannel = QStringLiteral("SidebarRepository");
inline const QString kSidebarSyncEngineChannel = QStringLiteral("SidebarSyncEngine");

// A window's sidebar: reads answer from local copies that follow the server engine's record;
// writes set the copy at once and go to the server without waiting. Reading the groups before
// their first value, or the sequence id before this proxy wrote or cleared it, fails with
// kit::StateError.
class IpcSidebarRepository final : public SidebarRepository {
public:
    explicit IpcSidebarRepository(EngineContext& context);
    ~IpcSidebarRepository() override;

    // Subscribes to the groups, the visible flag and the forceHide flag, and completes once each
    // has delivered its first value. The subscriptions stay for the proxy's life.
    QCoro::Task<> initialize();

    std::int64_t sequenceId() override;
    void setSequenceId(std::int64_t sequenceId) override;
    SidebarGroups sidebarGroups() override;
    void setSidebarGroups(SidebarGroups groups) override;
    bool visible() override { return visible_; }
    void setVisible(bool visible) override;
    void setForceHide(bool forceHide) override;
    void setSidebarItemCollapsed(SidebarItem item, bool collapsed) override;
    kit::Stream<SidebarGroups> watchSidebarGroups() override;
    kit::Stream<bool> watchVisible() override;
    kit::Stream<bool> watchForceHide() override;
    kit::Stream<std::vector<SidebarItem>> watchCollapsedSidebarItems() override;
    QCoro::Task<> clear() override;

private:
    void send(const QString& method, kit::Json arguments);

    std::shared_ptr<ClientMethodChannel> channel_;
    std::optional<std::int64_t> sequenceId_;
    std::optional<SidebarGroups> groups_;
    bool visible_ = true;
    std::vector<kit::Subscription> subscriptions_;
};

// Serves the server engine's sidebar record on "SidebarRepository".
class IpcSidebarRepositoryHandler {
public:
    IpcSidebarRepositoryHandler(EngineContext& context, std::shared_ptr<SidebarRepository> repository);
    ~IpcSidebarRepositoryHandler();
    IpcSidebarRepositoryHandler(const IpcSidebarRepositoryHandler&) = delete;
    IpcSidebarRepositoryHandler& operator=(const IpcSidebarRepositoryHandler&) = delete;

private:
    IpcValue handle(const IpcMethodCall& call);

    std::shared_ptr<SidebarRepository> repository_;
    std::map<QString, kit::Subscription> subscriptions_;
    std::unique_ptr<ServerMethodChannel> channel_;
};

QUILLANE_EXTERN_IPC_SYNC_DOMAIN(SidebarEvent);

// A window's sidebar sync engine over "SidebarSyncEngine".
class IpcSidebarSyncEngine final : public IpcSyncEngine<SidebarEvent> {
public:
    explicit IpcSidebarSyncEngine(EngineContext& context) : IpcSyncEngine<SidebarEvent>(context, kSidebarSyncEngineChannel) {}
};

// Serves the container's sidebar sync engine, taken from `engine` at each call.
class IpcSidebarSyncEngineHandler final : public IpcSyncEngineHandler<SidebarEvent> {
public:
    IpcSidebarSyncEngineHandler(EngineContext& context, EngineProvider engine)
        : IpcSyncEngineHandler<SidebarEvent>(context, kSidebarSyncEngineChannel, std::move(engine)) {}
};

}  // namespace quillane
