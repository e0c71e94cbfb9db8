/*
 * Keeps integrations in the table integrations and carries the same operations across an IPC
 * channel. One repository runs its queries on the database directly. The other turns each call
 * into a method call or a broadcast stream, which the handler at the far end decodes and forwards
 * to the repository it is given. Integrations cross the channel as JSON wrapped in IpcValue, so
 * the conversion helpers are the contract between both ends: a method name, argument shape or null
 * convention changed in the proxy must change in the handler too.
 */
#include "ui/quillane/business_logic/integrations/integration_repository.h"

#include "kit/async/exception.h"
#include "kit/async/stream_operators.h"
#include "ui/quillane/business_logic/error_reporting/ipc_stream_channel.h"
#include "ui/quillane/database/named_queries.h"
#include "ui/quillane/database/zyn_database.h"
#include "ui/quillane/ipc/client_method_channel.h"
#include "ui/quillane/ipc/ipc_values.h"

#include <QSet>

namespace quillane {

namespace {

using queries::NamedQuery;
using queries::QueryKind;

constexpr NamedQuery allIntegrations{"allIntegrations", "SELECT * FROM integrations", nullptr, 0, QueryKind::select, "integrations"};
// The parameter ?1 is the id, passed as the sole argument by watchIntegration.
constexpr NamedQuery integrationById{"integrationById", "SELECT * FROM integrations WHERE id = ?1", nullptr, 0, QueryKind::select,
                                     "integrations"};
// Shared by deleteIntegration and, one row at a time, by deleteAllExcept.
constexpr NamedQuery deleteIntegrationById{"deleteIntegrationById", "DELETE FROM integrations WHERE id = ?1", nullptr, 0,
                                           QueryKind::remove, "integrations"};
constexpr NamedQuery deleteAllIntegrations{"deleteAllIntegrations", "DELETE FROM integrations", nullptr, 0, QueryKind::remove,
                                           "integrations"};

// Keeps the order of the rows, which is whatever the database yields, as the query has no ORDER
// BY.
std::vector<Integration> integrationsOf(const std::vector<kit::SqlRow>& rows) {
    std::vector<Integration> out;
    out.reserve(rows.size());
    for (const auto& row : rows) out.push_back(Integration::fromRow(row));
    return out;
}

// A value that is not a JSON object, null included, throws a FormatException carrying its text
// before fromJson sees it.
Integration integrationOf(const IpcValue& value) {
    const kit::Json json = ipcValueToJson(value);
    if (!json.is_object()) throw kit::FormatException(QStringLiteral("Expected an integration"), kit::dumpJsonText(json));
    return Integration::fromJson(json);
}

// Null means that there is no such row. It has to be tested first, because integrationOf throws on
// it.
std::optional<Integration> optionalIntegrationOf(const IpcValue& value) {
    if (value.is_null()) return std::nullopt;
    return integrationOf(value);
}

// The sending side of optionalIntegrationOf: an empty optional becomes an empty IpcValue.
IpcValue integrationValue(const std::optional<Integration>& integration) {
    return integration ? jsonToIpcValue(integration->toJson()) : IpcValue();
}

// Starting from an explicit array makes an empty table travel as an empty list. A null would fail
// the is_array check in integrationsOf.
IpcValue integrationsValue(const std::vector<Integration>& integrations) {
    kit::Json list = kit::Json::array();
    for (const auto& integration : integrations) list.push_back(integration.toJson());
    return jsonToIpcValue(list);
}

// The receiving side of integrationsValue. An entry on which fromJson throws fails the whole list,
// so no shortened list is passed on.
std::vector<Integration> integrationsOf(const IpcValue& value) {
    const kit::Json list = ipcValueToJson(value);
    if (!list.is_array()) throw kit::FormatException(QStringLiteral("Expected a list of integrations"), kit::dumpJsonText(list));
    std::vector<Integration> out;
    for (const auto& item : list) out.push_back(Integration::fromJson(item));
    return out;
}

}  // namespace

kit::Stream<std::vector<Integration>> ZynDatabaseIntegrationRepository::watchIntegrations() {
    return database_->watch<std::vector<Integration>>(allIntegrations, {}, {}, [](const std::vector<kit::SqlRow>& rows) {
                        return integrationsOf(rows);
                    })
        .stream();
}

kit::Stream<std::optional<Integration>> ZynDatabaseIntegrationRepository::watchIntegration(QString integrationId) {
    return database_
        ->watch<std::optional<Integration>>(integrationById, {integrationId}, {},
                                            [](const std::vector<kit::SqlRow>& rows) -> std::optional<Integration> {
                                                // A missing row is an ordinary state, and front()
                                                // must not be called on an empty list. The lambda
                                                // spells out its return type because its two returns
                                                // have different types.
                                                if (rows.empty()) return std::nullopt;
                                                return Integration::fromRow(rows.front());
                                            })
        .stream();
}

// The insert runs in the coroutine body with no suspension point, so the write is over when the
// task completes. SQLite's replace removes the clashing row and inserts a new one, so no column
// value of the old row is carried over.
QCoro::Task<> ZynDatabaseIntegrationRepository::upsert(Integration integration) {
    database_->insert(Companion::of(QStringLiteral("integrations"), integration.toColumns()), ZynDatabase::InsertMode::insertOrReplace);
    co_return;
}

// Just the id is used, so the other fields may be stale. An id that is not stored matches no row
// and changes nothing.
QCoro::Task<> ZynDatabaseIntegrationRepository::deleteIntegration(Integration integration) {
    database_->write(deleteIntegrationById, {integration.id});
    co_return;
}

// With a, b and c stored and the ids a and c given, b is the one row deleted. An id that is given
// but not stored has no effect.
QCoro::Task<> ZynDatabaseIntegrationRepository::deleteAllExcept(QStringList ids) {
    // The rows to go are found here rather than by "NOT IN (…)": a long list is bound in chunks,
    // and each chunk's NOT IN would delete the ids of every other chunk.
    const QSet<QString> kept(ids.begin(), ids.end());
    // The select and the deletes share one transaction, so they work on the same state of the
    // table. The callback is an ordinary function, not a coroutine, and must stay free of
    // co_await.
    database_->sql().transaction([&] {
        for (const auto& row : database_->select(allIntegrations)) {
            const QString id = row.text(QStringLiteral("id"));
            if (!kept.contains(id)) database_->write(deleteIntegrationById, {id});
        }
    });
    co_return;
}

QCoro::Task<> ZynDatabaseIntegrationRepository::clear() {
    database_->write(deleteAllIntegrations);
    co_return;
}

IpcIntegrationRepository::IpcIntegrationRepository(EngineContext& context)
    : channel_(std::make_shared<ClientMethodChannel>(context, kIntegrationRepositoryChannel)) {}

kit::Stream<std::vector<Integration>> IpcIntegrationRepository::watchIntegrations() {
    // The lambda selects the IpcValue form of integrationsOf, whose bare name is overloaded.
    // optionalIntegrationOf has a single form and can be passed by name.
    return kit::map(channel_->receiveBroadcastStream(QStringLiteral("watchIntegrations")),
                    [](const IpcValue& value) { return integrationsOf(value); });
}

kit::Stream<std::optional<Integration>> IpcIntegrationRepository::watchIntegration(QString integrationId) {
    // The id travels in an object under "integrationId", the key the handler reads it back with.
    return kit::map(channel_->receiveBroadcastStream(QStringLiteral("watchIntegration"), jsonToIpcValue(kit::Json{{"integrationId", integrationId}})),
                    optionalIntegrationOf);
}

QCoro::Task<> IpcIntegrationRepository::upsert(Integration integration) {
    // The local copy lives in the coroutine frame and keeps the channel alive through the wait,
    // even if this repository is destroyed meanwhile. The other calls below do the same.
    const auto channel = channel_;
    co_await channel->invokeMethod(QStringLiteral("upsert"), jsonToIpcValue(integration.toJson()));
}

QCoro::Task<> IpcIntegrationRepository::deleteIntegration(Integration integration) {
    const auto channel = channel_;
    // The whole integration is sent, not just its id, because the handler rebuilds it with
    // integrationOf.
    co_await channel->invokeMethod(QStringLiteral("deleteIntegration"), jsonToIpcValue(integration.toJson()));
}

QCoro::Task<> IpcIntegrationRepository::deleteAllExcept(QStringList ids) {
    const auto channel = channel_;
    // The ids are sent as a bare list, without a key around it, and the handler reads them with
    // ipcTextsOf.
    co_await channel->invokeMethod(QStringLiteral("deleteAllExcept"), ipcTextList(ids));
}

QCoro::Task<> IpcIntegrationRepository::clear() {
    const auto channel = channel_;
    co_await channel->invokeMethod(QStringLiteral("clear"));
}

IpcIntegrationRepositoryHandler::IpcIntegrationRepositoryHandler(EngineContext& context, std::function<std::shared_ptr<IntegrationRepository>()> repository) {
    using Answer = IpcStreamChannelHandler::MethodAnswer;
    using Repository = std::shared_ptr<IntegrationRepository>;
    // Each outer lambda is a plain function that calls an inner coroutine lambda without captures.
    // Captures live in the closure, not in the coroutine frame, so a capturing coroutine would
    // depend on the closure outliving its suspensions. The repository and arguments are passed as
    // by-value parameters instead, which the frame owns until the call ends.
    std::map<QString, Answer> answers{
        {QStringLiteral("clear"), [repository](IpcValue) -> QCoro::Task<IpcValue> {
             return [](Repository r) -> QCoro::Task<IpcValue> {
                 co_await r->clear();
                 // Methods without a result answer with an empty value once the repository is
                 // done.
                 co_return IpcValue();
             }(repository());
         }},
        {QStringLiteral("deleteIntegration"), [repository](IpcValue arguments) -> QCoro::Task<IpcValue> {
             // The repository lookup and the decoding happen before the inner coroutine starts. A
             // malformed argument therefore throws from the outer call, and the repository's
             // method is not run.
             return [](Repository r, Integration integration) -> QCoro::Task<IpcValue> {
                 co_await r->deleteIntegration(std::move(integration));
                 co_return IpcValue();
             }(repository(), integrationOf(arguments));
         }},
        {QStringLiteral("deleteAllExcept"), [repository](IpcValue arguments) -> QCoro::Task<IpcValue> {
             return [](Repository r, QStringList ids) -> QCoro::Task<IpcValue> {
                 co_await r->deleteAllExcept(std::move(ids));
                 co_return IpcValue();
             }(repository(), ipcTextsOf(arguments));
         }},
        {QStringLiteral("upsert"), [repository](IpcValue arguments) -> QCoro::Task<IpcValue> {
             return [](Repository r, Integration integration) -> QCoro::Task<IpcValue> {
                 co_await r->upsert(std::move(integration));
                 co_return IpcValue();
             }(repository(), integrationOf(arguments));
         }},
    };
    // The repository is looked up when a stream starts, so a running stream stays with the one it
    // began on, while a later start asks again.
    std::map<QString, IpcStreamChannelHandler::StreamStarter> streams{
        {QStringLiteral("watchIntegrations"),
         [repository](const IpcValue&) { return kit::map(repository()->watchIntegrations(), integrationsValue); }},
        {QStringLiteral("watchIntegration"),
         [repository](const IpcValue& arguments) {
             return kit::map(repository()->watchIntegration(ipcTextArgument(arguments, "integrationId")), integrationValue);
         }},
    };
    // The member is a shared_ptr<void>, which still destroys the handler correctly because
    // make_shared records the real type.
    channel_ = std::make_shared<IpcStreamChannelHandler>(context, kIntegrationRepositoryChannel, std::move(streams),
                                                         IpcStreamChannelHandler::MethodCalls::refuse, std::move(answers),
                                                         IpcStreamChannelHandler::OtherStreams::cannotHandle);
}

}  // namespace quillane
