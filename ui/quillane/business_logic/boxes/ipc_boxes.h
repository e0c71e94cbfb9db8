#pragma once

#include "kit/async/operation_errors.h"
#include "ui/quillane/business_logic/boxes/box_event.h"
#include "ui/quillane/business_logic/boxes/boxes_repository.h"
#include "ui/quillane/business_logic/event_sourcing/ipc_sync_engine.h"
#include "ui/quillane/ipc/ipc_message.h"

#include <QStringList>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace quillane {

class ClientMethodChannel;
class EngineContext;
class ServerMethodChannel;

inline const QString kBoxesRepositoryChannel = QStringLiteral("BoxesRepository");
inline const QString kBoxesSyncEngineChannel = QStringLiteral("SyncEngine<BoxEvent>");

// A window's boxes: every operation goes to the server engine's database repository over
// "BoxesRepository". `update` and `updateMultipleBoxTaskPositions` are refused here without a
// call (kit::UnsupportedError): only the server's event handler writes sequence ids and positions.
class IpcBoxesRepository final : public BoxesRepository {
public:
    explicit IpcBoxesRepository(EngineContext& context);

    QCoro::Task<> insertOrIgnore(BoxIdentifier box, std::int64_t sequenceId) override;
    QCoro::Task<> insertOrReplace(BoxIdentifier box, std::int64_t sequenceId) override;
    QCoro::Task<> update(QString id, std::optional<std::int64_t> sequenceId) override;
    QCoro::Task<std::vector<EventReference>> getBoxEventReferences() override;
    QCoro::Task<> addTaskToBox(BoxIdentifier box, ReasonInBox reasonInBox, std::optional<std::int64_t> sequenceId, QString taskId,
                               std::vector<TaskPosition> updatedPositions, double position) override;
    QCoro::Task<> setTasksInBox(BoxIdentifier box, std::vector<TaskInBox> tasks) override;
    QCoro::Task<> removeTaskFromBox(BoxIdentifier box, std::optional<std::int64_t> sequenceId, QString taskId,
                                    std::vector<TaskPosition> updatedPositions) override;
    QCoro::Task<> removeAllTasksFromBox(BoxIdentifier box) override;
    QCoro::Task<std::optional<BoxTask>> getBoxTaskById(BoxIdentifier box, QString taskId) override;
    QCoro::Task<std::optional<ReasonInBox>> getReasonTaskInBox(BoxIdentifier box, QString taskId) override;
    QCoro::Task<std::vector<TaskPosition>> getTaskPositionsForBoxId(BoxIdentifier box) override;
    QCoro::Task<BoxTop> getTopOfBox(BoxIdentifier box, QString taskId) override;
    QCoro::Task<> updateMultipleBoxTaskPositions(BoxIdentifier box, std::vector<TaskPosition> positions,
                                                 std::optional<std::int64_t> sequenceId) override;
    kit::Stream<QStringList> watchTaskIdsForBoxId(BoxIdentifier box) override;

    // Asks for the box's ids now, before anybody watches them: a window about to show the box
    // asks while it sets up, instead of once its page listens. The first watch of the box within
    // kPrefetchKeptFor takes the asked watch over, with the list answered so far; after that
    // time an untaken one is let go. Nothing when the box has been watched already or asked for.
    static constexpr std::chrono::milliseconds kPrefetchKeptFor{5000};
    void prefetchTaskIdsForBoxId(BoxIdentifier box);

private:
    struct Prefetched;
    using PrefetchedByBox = std::map<std::string, std::shared_ptr<Prefetched>>;

    std::shared_ptr<ClientMethodChannel> channel_;
    std::shared_ptr<PrefetchedByBox> prefetched_ = std::make_shared<PrefetchedByBox>();
    std::set<std::string> watched_;
};

// A box's ids over IPC: the whole list first, then the stretch each change replaced, each answer
// numbered. idsChange is what goes out for `ids` after the answers so far (none: the whole
// list), which it then holds; applyIdsChange applies what came to the list held, and fails with
// FormatException for a stretch that does not fit it (none held, an answer missed, another
// length), leaving it as it was. The ids of an answer cross as one text, an id a line (a list
// when an id is empty or holds a line break).
struct BoxIdsAnswered {
    std::optional<QStringList> ids;
    std::int64_t answer = -1;
};
IpcValue idsChange(BoxIdsAnswered& sent, const QStringList& ids);
void applyIdsChange(BoxIdsAnswered& held, const IpcValue& value);

// Serves the server engine's boxes repository on "BoxesRepository". Arguments that do not read
// fail their call before anything is written.
class IpcBoxesRepositoryHandler {
public:
    IpcBoxesRepositoryHandler(EngineContext& context, std::shared_ptr<BoxesRepository> repository);
    ~IpcBoxesRepositoryHandler();
    IpcBoxesRepositoryHandler(const IpcBoxesRepositoryHandler&) = delete;
    IpcBoxesRepositoryHandler& operator=(const IpcBoxesRepositoryHandler&) = delete;

private:
    QCoro::Task<IpcValue> handle(IpcMethodCall call);

    std::shared_ptr<BoxesRepository> repository_;
    std::map<QString, kit::Subscription> subscriptions_;
    std::unique_ptr<ServerMethodChannel> channel_;
};

QUILLANE_EXTERN_IPC_SYNC_DOMAIN(BoxEvent);

// A window's box sync engine: every operation goes to the server engine's over
// "SyncEngine<BoxEvent>".
class IpcBoxesSyncEngine final : public IpcSyncEngine<BoxEvent> {
public:
    explicit IpcBoxesSyncEngine(EngineContext& context) : IpcSyncEngine<BoxEvent>(context, kBoxesSyncEngineChannel) {}
};

// Serves the server engine's box sync engine, taken from `engine` at each call.
class IpcBoxesSyncEngineHandler final : public IpcSyncEngineHandler<BoxEvent> {
public:
    IpcBoxesSyncEngineHandler(EngineContext& context, EngineProvider engine)
        : IpcSyncEngineHandler<BoxEvent>(context, kBoxesSyncEngineChannel, std::move(engine)) {}
};

}  // namespace quillane
