/*
 * Gives access to the feature_flags table in two ways behind one interface. The database
 * repository runs the named queries directly, while the IPC repository sends each call over a
 * channel to the handler, which passes it to the repository it was given. Flags cross the channel
 * as JSON: flagsValue() and flagValue() encode them, flagsFrom() and flagFrom() decode them.
 * Method names and argument keys are plain texts repeated on both sides, so a change to one must
 * be made in both the proxy and the handler.
 */
#include "ui/quillane/business_logic/feature_flags/feature_flags_repository.h"

#include "kit/async/stream_operators.h"
#include "ui/quillane/business_logic/error_reporting/ipc_stream_channel.h"
#include "ui/quillane/database/zyn_database.h"
#include "ui/quillane/ipc/client_method_channel.h"
#include "ui/quillane/ipc/ipc_values.h"

namespace quillane {

namespace {

using queries::NamedQuery;
using queries::QueryKind;

constexpr NamedQuery allFeatureFlags{"allFeatureFlags", "SELECT * FROM feature_flags", nullptr, 0, QueryKind::select, "feature_flags"};
constexpr NamedQuery featureFlagByKey{"featureFlagByKey", "SELECT * FROM feature_flags WHERE key = ?1", nullptr, 0, QueryKind::select,
                                      "feature_flags"};
// The statement comes in two halves because the number of keys varies: the list belongs between
// "IN (" and ")".
constexpr NamedQuery featureFlagsByKeys{"featureFlagsByKeys", "SELECT * FROM feature_flags WHERE key IN (", ")", 0, QueryKind::select,
                                        "feature_flags"};
// A replaced row is rewritten whole, set_by_user included; to keep some columns, use the update
// below.
constexpr NamedQuery upsertFeatureFlagRow{
    "upsertFeatureFlag", "INSERT OR REPLACE INTO feature_flags (key, name, description, value, set_by_user) VALUES (?1, ?2, ?3, ?4, ?5)",
    nullptr, 0, QueryKind::insert, "feature_flags"};
// A null argument keeps the column as it is.
constexpr NamedQuery updateFeatureFlagRow{
    "updateFeatureFlag", "UPDATE feature_flags SET value = COALESCE(?2, value), set_by_user = COALESCE(?3, set_by_user) WHERE key = ?1",
    nullptr, 0, QueryKind::update, "feature_flags"};
constexpr NamedQuery clearFeatureFlagRows{"clearFeatureFlags", "DELETE FROM feature_flags", nullptr, 0, QueryKind::remove, "feature_flags"};

std::vector<FeatureFlag> flagsOf(const std::vector<kit::SqlRow>& rows) {
    std::vector<FeatureFlag> flags;
    flags.reserve(rows.size());
    for (const auto& row : rows) flags.push_back(FeatureFlag::fromRow(row));
    return flags;
}

// An empty result is a normal answer, meaning that the key has no row.
std::optional<FeatureFlag> firstOf(const std::vector<kit::SqlRow>& rows) {
    if (rows.empty()) return std::nullopt;
    return FeatureFlag::fromRow(rows.front());
}

// An absent value is bound as SQL NULL, which COALESCE in the update reads as "keep the column".
kit::SqlValue optionalBool(const std::optional<bool>& value) { return value ? kit::SqlValue(*value) : kit::sqlNull(); }

IpcValue flagsValue(const std::vector<FeatureFlag>& flags) {
    kit::Json list = kit::Json::array();
    for (const auto& flag : flags) list.push_back(flag.toJson());
    return jsonToIpcValue(list);
}

// A missing flag travels as an empty IpcValue, which flagFrom() turns back into nullopt.
IpcValue flagValue(const std::optional<FeatureFlag>& flag) { return flag ? jsonToIpcValue(flag->toJson()) : IpcValue(); }

std::vector<FeatureFlag> flagsFrom(const IpcValue& value) {
    const kit::Json list = ipcValueToJson(value);
    // Anything but an array is refused, null included; an empty table arrives as an empty array
    // and gives an empty list.
    if (!list.is_array()) throw kit::FormatException(QStringLiteral("Expected a list of feature flags"), kit::dumpJsonText(list));
    std::vector<FeatureFlag> flags;
    for (const auto& item : list) flags.push_back(FeatureFlag::fromJson(item));
    return flags;
}

std::optional<FeatureFlag> flagFrom(const IpcValue& value) {
    const kit::Json json = ipcValueToJson(value);
    // Null is checked before fromJson() because it stands for "no such row", not for a malformed
    // flag.
    if (json.is_null()) return std::nullopt;
    return FeatureFlag::fromJson(json);
}

// Reads a key sent by keyValue(); a value of another type raises ArgumentError instead of being
// converted.
QString keyOf(const IpcValue& value) {
    const std::string* text = value.as_string();
    if (!text) throw kit::ArgumentError(std::nullopt, QStringLiteral("key"), QStringLiteral("Must be text"));
    return QString::fromStdString(*text);
}

IpcValue keyValue(const QString& key) { return IpcValue(key.toStdString()); }

// A missing entry and an explicit null both mean "not given". There is no conversion: 1 or "true"
// raises ArgumentError.
std::optional<bool> optionalBoolOf(const kit::Json& map, const char* key) {
    const auto found = map.find(key);
    if (found == map.end() || found->is_null()) return std::nullopt;
    if (!found->is_boolean()) throw kit::ArgumentError(std::nullopt, QString::fromLatin1(key), QStringLiteral("Must be a Boolean or null"));
    return found->get<bool>();
}

}  // namespace

// flagsOf is handed to the watch as the converter from rows, so subscribers receive finished
// lists.
kit::Stream<std::vector<FeatureFlag>> ZynDatabaseFeatureFlagsRepository::watchFeatureFlags() {
    return database_->watch<std::vector<FeatureFlag>>(allFeatureFlags, {}, {}, flagsOf).stream();
}

// Here firstOf converts the rows, so the stream yields nullopt while no row matches.
kit::Stream<std::optional<FeatureFlag>> ZynDatabaseFeatureFlagsRepository::watchFeatureFlagByKey(QString key) {
    return database_->watch<std::optional<FeatureFlag>>(featureFlagByKey, {key}, {}, firstOf).stream();
}

QCoro::Task<std::optional<FeatureFlag>> ZynDatabaseFeatureFlagsRepository::getFeatureFlagByKey(QString key) {
    co_return firstOf(database_->select(featureFlagByKey, {key}));
}

QCoro::Task<std::vector<FeatureFlag>> ZynDatabaseFeatureFlagsRepository::getFeatureFlagsByKeys(QStringList keys) {
    // The keys travel in the separate list argument, and the fixed parameters stay empty. They are
    // bound as values, not spliced into the SQL text.
    kit::SqlParams list;
    for (const auto& key : keys) list.emplace_back(key);
    co_return flagsOf(database_->select(featureFlagsByKeys, {}, list));
}

QCoro::Task<> ZynDatabaseFeatureFlagsRepository::upsertFeatureFlag(FeatureFlag flag) {
    // The values are bound by position and must keep the order of the column list, ?1 to ?5.
    database_->write(upsertFeatureFlagRow, {flag.key, flag.name, flag.description, flag.value, flag.setByUser});
    // Makes the function a coroutine, so an exception from write() reaches the caller when the
    // task is awaited.
    co_return;
}

QCoro::Task<> ZynDatabaseFeatureFlagsRepository::updateFeatureFlag(QString key, std::optional<bool> setByUser,
                                                                   std::optional<bool> value) {
    // The statement takes value as ?2 and set_by_user as ?3, the reverse of this method's
    // parameters. Both are Booleans, so a swap would compile unnoticed. With setByUser = true and
    // no value, the parameters are {key, NULL, true}: value stays and set_by_user becomes true.
    database_->write(updateFeatureFlagRow, {key, optionalBool(value), optionalBool(setByUser)});
    co_return;
}

QCoro::Task<> ZynDatabaseFeatureFlagsRepository::clearFeatureFlags() {
    database_->write(clearFeatureFlagRows);
    co_return;
}

IpcFeatureFlagsRepository::IpcFeatureFlagsRepository(EngineContext& context)
    : channel_(std::make_shared<ClientMethodChannel>(context, kFeatureFlagsRepositoryChannel)) {}

kit::Stream<std::vector<FeatureFlag>> IpcFeatureFlagsRepository::watchFeatureFlags() {
    // Each event is decoded by flagsFrom(), the counterpart of the handler's flagsValue().
    return kit::map(channel_->receiveBroadcastStream(QStringLiteral("watchFeatureFlags")), flagsFrom);
}

kit::Stream<std::optional<FeatureFlag>> IpcFeatureFlagsRepository::watchFeatureFlagByKey(QString key) {
    return kit::map(channel_->receiveBroadcastStream(QStringLiteral("watchFeatureFlagByKey"), keyValue(key)), flagFrom);
}

QCoro::Task<std::optional<FeatureFlag>> IpcFeatureFlagsRepository::getFeatureFlagByKey(QString key) {
    // The local copy keeps the channel alive while the call is pending, even if this repository is
    // destroyed meanwhile. Nothing after the await uses `this`. The other calls here do the same.
    const auto channel = channel_;
    const IpcValue reply = co_await channel->invokeMethod(QStringLiteral("getFeatureFlagByKey"), keyValue(key));
    co_return flagFrom(reply);
}

QCoro::Task<std::vector<FeatureFlag>> IpcFeatureFlagsRepository::getFeatureFlagsByKeys(QStringList keys) {
    const auto channel = channel_;
    const IpcValue reply = co_await channel->invokeMethod(QStringLiteral("getFeatureFlagsByKeys"), ipcTextList(keys));
    co_return flagsFrom(reply);
}

QCoro::Task<> IpcFeatureFlagsRepository::upsertFeatureFlag(FeatureFlag flag) {
    const auto channel = channel_;
    co_await channel->invokeMethod(QStringLiteral("upsertFeatureFlag"), jsonToIpcValue(flag.toJson()));
}

QCoro::Task<> IpcFeatureFlagsRepository::updateFeatureFlag(QString key, std::optional<bool> setByUser, std::optional<bool> value) {
    const auto channel = channel_;
    // The arguments go by name, so their order doesn't matter here. An absent Boolean is sent as
    // an explicit null, which optionalBoolOf() reads back as "not given": with value = false and
    // no setByUser, the map holds false and null.
    kit::Json arguments{{"key", key},
                        {"value", value ? kit::Json(*value) : kit::Json()},
                        {"setByUser", setByUser ? kit::Json(*setByUser) : kit::Json()}};
    co_await channel->invokeMethod(QStringLiteral("updateFeatureFlag"), jsonToIpcValue(arguments));
}

QCoro::Task<> IpcFeatureFlagsRepository::clearFeatureFlags() {
    const auto channel = channel_;
    co_await channel->invokeMethod(QStringLiteral("clearFeatureFlags"));
}

// Builds one table of method answers and one of stream starters, then hands both to the channel
// handler. Each entry holds its own shared pointer to the repository, which therefore lives as
// long as the entries do.
IpcFeatureFlagsRepositoryHandler::IpcFeatureFlagsRepositoryHandler(EngineContext& context, std::shared_ptr<FeatureFlagsRepository> repository) {
    using Answer = IpcStreamChannelHandler::MethodAnswer;
    using Repository = std::shared_ptr<FeatureFlagsRepository>;
    const Repository r = std::move(repository);
    std::map<QString, Answer> answers{
        {QStringLiteral("clearFeatureFlags"), [r](IpcValue) -> QCoro::Task<IpcValue> {
             // The coroutine is an inner lambda without captures that receives the repository as a
             // parameter. Parameters are copied into the coroutine's frame, whereas captures stay
             // in the lambda object, which may be gone when the coroutine resumes. The other
             // answers follow the same pattern.
             return [](Repository repo) -> QCoro::Task<IpcValue> {
                 co_await repo->clearFeatureFlags();
                 co_return IpcValue();
             }(r);
         }},
        {QStringLiteral("getFeatureFlagsByKeys"), [r](IpcValue arguments) -> QCoro::Task<IpcValue> {
             return [](Repository repo, QStringList keys) -> QCoro::Task<IpcValue> {
                 const auto flags = co_await repo->getFeatureFlagsByKeys(std::move(keys));
                 co_return flagsValue(flags);
             }(r, ipcTextsOf(arguments));
         }},
        {QStringLiteral("getFeatureFlagByKey"), [r](IpcValue arguments) -> QCoro::Task<IpcValue> {
             // keyOf() runs in the outer lambda, before the coroutine starts, so a key that isn't
             // text throws straight from the call and not through the task.
             return [](Repository repo, QString key) -> QCoro::Task<IpcValue> {
                 const auto flag = co_await repo->getFeatureFlagByKey(std::move(key));
                 co_return flagValue(flag);
             }(r, keyOf(arguments));
         }},
        {QStringLiteral("updateFeatureFlag"), [r](IpcValue arguments) -> QCoro::Task<IpcValue> {
             const kit::Json map = ipcValueToJson(arguments);
             return [](Repository repo, kit::Json args) -> QCoro::Task<IpcValue> {
                 // These checks run inside the coroutine, so a wrong type surfaces through the
                 // task, before the repository is called.
                 const std::optional<bool> value = optionalBoolOf(args, "value");
                 const std::optional<bool> setByUser = optionalBoolOf(args, "setByUser");
                 // A missing key becomes null, which keyOf() refuses with ArgumentError. The
                 // repository takes setByUser before value.
                 co_await repo->updateFeatureFlag(keyOf(jsonToIpcValue(args.value("key", kit::Json()))), setByUser, value);
                 co_return IpcValue();
             }(r, map);
         }},
        {QStringLiteral("upsertFeatureFlag"), [r](IpcValue arguments) -> QCoro::Task<IpcValue> {
             return [](Repository repo, FeatureFlag flag) -> QCoro::Task<IpcValue> {
                 // The flag was decoded before the coroutine started and belongs to its frame, so
                 // it can be moved on to the repository.
                 co_await repo->upsertFeatureFlag(std::move(flag));
                 co_return IpcValue();
             }(r, FeatureFlag::fromJson(ipcValueToJson(arguments)));
         }},
    };
    using Starter = IpcStreamChannelHandler::StreamStarter;
    // A starter calls the repository's watch method and encodes each event, the reverse of what
    // the proxy does on receipt.
    std::map<QString, Starter> streams{
        {QStringLiteral("watchFeatureFlags"), [r](const IpcValue&) { return kit::map(r->watchFeatureFlags(), flagsValue); }},
        {QStringLiteral("watchFeatureFlagByKey"),
         [r](const IpcValue& key) { return kit::map(r->watchFeatureFlagByKey(keyOf(key)), flagValue); }},
    };
    // The handler object is owned through shared_ptr<void>, which still destroys it as its real
    // type. Channel and answers thus last as long as this object, unless something else shares
    // them.
    channel_ = std::make_shared<IpcStreamChannelHandler>(context, kFeatureFlagsRepositoryChannel, std::move(streams),
                                                         IpcStreamChannelHandler::MethodCalls::answerNull, std::move(answers),
                                                         IpcStreamChannelHandler::OtherStreams::ignore);
}

}  // namespace quillane
