/*
 * Keeps four small settings (switched-off spaces, recent emoji, last review request, support hash)
 * in preferences and carries them over IPC channels. One PreferenceEntry per setting holds its
 * key, default, method names and converters. The storing classes, the Ipc classes and the servers
 * share that entry, so both ends of a channel agree on names and value shapes. A call on an Ipc
 * class travels over the channel to the matching server, which runs the repository it was given.
 * Stored text that cannot be read gives an empty list or none.
 */
#include "ui/quillane/business_logic/settings/app_preference_repositories.h"

#include "kit/async/exception.h"
#include "kit/json/json.h"
#include "ui/quillane/business_logic/analytics/preferences_store.h"
#include "ui/quillane/business_logic/error_reporting/ipc_stream_channel.h"
#include "ui/quillane/business_logic/settings/preference_answers.h"
#include "ui/quillane/business_logic/settings/streaming_preferences.h"
#include "ui/quillane/ipc/ipc_values.h"

namespace quillane {

namespace {

// Stored values are JSON texts: the id list an array, the time a number, the hash a string.
QString listText(const QStringList& ids) {
    // Starting from an array keeps an empty list an array, the only form listOf accepts. Order and
    // duplicates are stored as given.
    kit::Json list = kit::Json::array();
    for (const auto& id : ids) list.push_back(id);
    return kit::dumpJsonText(list);
}

// Tolerates bad stored text: broken JSON or JSON that is not an array gives an empty list, and
// elements that are not strings are dropped. For example ["a", 1, "b"] reads as a and b, while
// {"a": 1} reads as empty.
QStringList listOf(const QString& text) {
    QStringList ids;
    kit::Json list;
    try {
        list = kit::parseJson(text);
    } catch (const kit::FormatException&) {
        return ids;
    }
    if (!list.is_array()) return ids;
    for (const auto& id : list)
        if (id.is_string()) ids.push_back(id.get<QString>());
    return ids;
}

IpcValue textValue(const QString& text) { return IpcValue(text.toStdString()); }

// Null is a valid none, but a value of any other type than text throws a FormatException that
// carries the value as JSON. It decodes the hash reply and, through requiredTextArgument, text
// arguments.
std::optional<QString> optionalTextOf(const IpcValue& value) {
    if (value.is_null()) return std::nullopt;
    const std::string* text = value.as_string();
    if (!text) throw kit::FormatException(QStringLiteral("Expected text or null"), kit::dumpJsonText(ipcValueToJson(value)));
    return QString::fromStdString(*text);
}

// For arguments that must be present: null, which optionalTextOf lets through, is refused here
// with an ArgumentError. A number has already thrown a FormatException there, so the two mistakes
// surface as different exception types.
QString requiredTextArgument(const IpcValue& value) {
    const auto text = optionalTextOf(value);
    if (!text) throw kit::ArgumentError(std::nullopt, QStringLiteral("arguments"), QStringLiteral("Expected text"));
    return *text;
}

IpcValue optionalTextValue(const std::optional<QString>& text) { return text ? textValue(*text) : IpcValue(); }

// Turns a parse failure into none, so hashOf and reviewTimeOfText treat broken text and JSON of
// the wrong type alike.
std::optional<kit::Json> jsonOf(const QString& text) {
    try {
        return kit::parseJson(text);
    } catch (const kit::FormatException&) {
        return std::nullopt;
    }
}

// Going through Json adds the quotes and escapes that hashOf needs: abc is stored as "abc", while
// a bare abc would fail to parse and read back as no hash.
QString hashText(const QString& hash) { return kit::dumpJsonText(kit::Json(hash)); }

// Anything but a JSON string reads as no hash.
std::optional<QString> hashOf(const QString& text) {
    const auto stored = jsonOf(text);
    if (!stored || !stored->is_string()) return std::nullopt;
    return stored->get<QString>();
}

// Serves arguments and replies alike: null or text where a time is expected throws and is not read
// as zero.
std::int64_t integerOf(const IpcValue& value) {
    const std::int64_t* number = value.as_i64();
    if (!number) throw kit::ArgumentError(std::nullopt, QStringLiteral("arguments"), QStringLiteral("Expected an integer"));
    return *number;
}

// A time as its whole milliseconds since the epoch: a JSON number stored, an integer on the
// channel. A stored text that is not a whole number reads as no time.
std::int64_t millisecondsOf(const zyn::LocalDateTime& time) { return time.microsecondsSinceEpoch() / 1000; }
// Undoes millisecondsOf except for the dropped microseconds: 1234567 microseconds become 1234
// milliseconds and come back as 1234000, so a time read back can be slightly earlier than the one
// set.
zyn::LocalDateTime reviewTimeOfMilliseconds(std::int64_t milliseconds) { return zyn::LocalDateTime::fromMicrosecondsSinceEpoch(milliseconds * 1000); }

// Plain decimal digits are also a valid JSON number, which is why reviewTimeOfText can read them
// through jsonOf.
QString reviewTimeText(const zyn::LocalDateTime& time) { return QString::number(millisecondsOf(time)); }

std::optional<zyn::LocalDateTime> reviewTimeOfText(const QString& text) {
    const auto stored = jsonOf(text);
    // 1234 passes, but 1234.5 and the quoted "1234" are not JSON integers and read as no time.
    if (!stored || !stored->is_number_integer()) return std::nullopt;
    return reviewTimeOfMilliseconds(stored->get<std::int64_t>());
}

IpcValue reviewTimeValue(const zyn::LocalDateTime& time) { return IpcValue(static_cast<long long>(millisecondsOf(time))); }
zyn::LocalDateTime reviewTimeOfValue(const IpcValue& value) { return reviewTimeOfMilliseconds(integerOf(value)); }
IpcValue optionalReviewTimeValue(const std::optional<zyn::LocalDateTime>& time) { return time ? reviewTimeValue(*time) : IpcValue(); }
// Null has to be caught before reviewTimeOfValue, whose integerOf throws on it. In a reply it
// means that no time is stored.
std::optional<zyn::LocalDateTime> optionalReviewTimeOf(const IpcValue& value) {
    if (value.is_null()) return std::nullopt;
    return reviewTimeOfValue(value);
}

// Clearing has no field in the entries, so the Ipc classes and the servers share this method name
// instead.
const QString kClear = QStringLiteral("clear");

// The lists are JSON arrays of texts, on the channel lists of texts.
const PreferenceEntry<QStringList> kDisabledSpaces{
    .key = SpacesRepository::kDisabledSpacesKey,
    .defaultValue = {},
    .toText = listText,
    .fromText = listOf,
    .getMethod = QStringLiteral("getDisabledSpaces"),
    .setMethod = QStringLiteral("setDisabledSpaces"),
    .watchMethod = QStringLiteral("watchDisabledSpaces"),
    .reply = {ipcTextList, ipcTextsOf},
    .argument = {ipcTextList, ipcTextsOf},
};

// In reply and argument the first function encodes for the channel and the second decodes. The
// client encodes the argument and decodes the reply, the server does the reverse, so both
// functions of a pair must change together.
const PreferenceEntry<QStringList> kRecentEmoji{
    .key = RecentEmojiRepository::kRecentEmojiKey,
    .defaultValue = {},
    .toText = listText,
    .fromText = listOf,
    .getMethod = QStringLiteral("getRecentEmoji"),
    .setMethod = QStringLiteral("setRecentEmoji"),
    .watchMethod = {},
    .reply = {ipcTextList, ipcTextsOf},
    .argument = {ipcTextList, ipcTextsOf},
};

// Two value types, because reading can give none while writing takes a plain time. The reply pair
// therefore maps none to null, the argument pair refuses null, and only removing the entry brings
// back none.
const PreferenceEntry<std::optional<zyn::LocalDateTime>, zyn::LocalDateTime> kLastReviewRequestedTime{
    .key = InAppReviewRepository::kLastReviewRequestedTimeKey,
    .defaultValue = std::nullopt,
    .toText = reviewTimeText,
    .fromText = reviewTimeOfText,
    .getMethod = QStringLiteral("getLastReviewRequestedTime"),
    .setMethod = QStringLiteral("setLastReviewRequestedTime"),
    .watchMethod = {},
    .reply = {optionalReviewTimeValue, optionalReviewTimeOf},
    .argument = {reviewTimeValue, reviewTimeOfValue},
};

// The hash as a JSON string; on the channel text, or null for none.
const PreferenceEntry<std::optional<QString>, QString> kUserHash{
    .key = IntercomRepository::kUserHashKey,
    .defaultValue = std::nullopt,
    .toText = hashText,
    .fromText = hashOf,
    .getMethod = QStringLiteral("getUserHash"),
    .setMethod = QStringLiteral("setUserHash"),
    .watchMethod = {},
    .reply = {optionalTextValue, optionalTextOf},
    .argument = {textValue, requiredTextArgument},
};

}  // namespace

// Binds the entry to the streaming preferences once, so that get, set, watch and clear act on one
// Preference. The other storing classes here pass their plain store to the entry at each call.
SharedPreferencesSpacesRepository::SharedPreferencesSpacesRepository(std::shared_ptr<StreamingPreferences> preferences)
    : disabled_(std::make_unique<Preference<QStringList>>(kDisabledSpaces.preference(std::move(preferences)))) {}

SharedPreferencesSpacesRepository::~SharedPreferencesSpacesRepository() = default;

QCoro::Task<QStringList> SharedPreferencesSpacesRepository::getDisabledSpaces() { co_return disabled_->getValue(); }

// A false result from setValue becomes a StateError. It is thrown inside the coroutine, so the
// caller meets it when awaiting the task.
QCoro::Task<> SharedPreferencesSpacesRepository::setDisabledSpaces(QStringList ids) {
    if (!disabled_->setValue(ids)) throw kit::StateError(QStringLiteral("Could not store the disabled spaces"));
    co_return;
}

kit::Stream<QStringList> SharedPreferencesSpacesRepository::watchDisabledSpaces() { return disabled_->watch(); }

// Removes the entry, where setting no ids would store an empty array. Both read back as an empty
// list.
QCoro::Task<> SharedPreferencesSpacesRepository::clear() {
    if (!disabled_->clear()) throw kit::StateError(QStringLiteral("Could not remove the disabled spaces"));
    co_return;
}

QCoro::Task<> SharedPreferencesSpacesRepository::removeTeamEntry(QString teamId) {
    // Edits a copy of the list and stores it whole. With ids a, b, a and team a, indexOf gives 0
    // and b, a is stored; an unknown team gives -1 and ends without a write.
    QStringList ids = disabled_->getValue();
    const qsizetype at = ids.indexOf(teamId);
    if (at < 0) co_return;
    ids.removeAt(at);
    // No co_await stands between the read and this write, so no other coroutine on the same thread
    // can change the list in between. Adding one could overwrite such a change.
    if (!disabled_->setValue(ids)) throw kit::StateError(QStringLiteral("Could not store the disabled spaces"));
}

IpcSpacesRepository::IpcSpacesRepository(EngineContext& context) : calls_(context, kSpacesRepositoryChannel) {}

// Passes on the task from calls_ without being a coroutine itself; the entry supplies the method
// name and the reply decoder.
QCoro::Task<QStringList> IpcSpacesRepository::getDisabledSpaces() { return calls_.get(kDisabledSpaces); }

QCoro::Task<> IpcSpacesRepository::setDisabledSpaces(QStringList ids) { return calls_.set(kDisabledSpaces, ids); }

kit::Stream<QStringList> IpcSpacesRepository::watchDisabledSpaces() { return calls_.watch(kDisabledSpaces); }

QCoro::Task<> IpcSpacesRepository::clear() { return calls_.call(kClear); }

QCoro::Task<std::optional<zyn::LocalDateTime>> SharedPreferencesInAppReviewRepository::getLastReviewRequestedTime() {
    // A stored text that reviewTimeOfText cannot read looks the same to the caller as a review
    // never requested.
    co_return kLastReviewRequestedTime.read(*store_);
}

QCoro::Task<> SharedPreferencesInAppReviewRepository::setLastReviewRequestedTime(zyn::LocalDateTime time) {
    kLastReviewRequestedTime.write(*store_, time);
    co_return;
}

QCoro::Task<> SharedPreferencesInAppReviewRepository::clear() {
    // The count of app opens goes together with the time, though no method of this class reads or
    // writes it. It has no entry, so it is removed by its key.
    store_->remove(kNumberOfAppOpensKey);
    kLastReviewRequestedTime.remove(*store_);
    co_return;
}

IpcInAppReviewRepository::IpcInAppReviewRepository(EngineContext& context) : calls_(context, kInAppReviewRepositoryChannel) {}

QCoro::Task<std::optional<zyn::LocalDateTime>> IpcInAppReviewRepository::getLastReviewRequestedTime() { return calls_.get(kLastReviewRequestedTime); }

QCoro::Task<> IpcInAppReviewRepository::setLastReviewRequestedTime(zyn::LocalDateTime time) { return calls_.set(kLastReviewRequestedTime, time); }

QCoro::Task<> IpcInAppReviewRepository::clear() { return calls_.call(kClear); }

QCoro::Task<std::optional<QString>> SharedPreferencesIntercomRepository::getUserHash() { co_return kUserHash.read(*store_); }

QCoro::Task<> SharedPreferencesIntercomRepository::setUserHash(QString hash) {
    kUserHash.write(*store_, hash);
    co_return;
}

// The way back to no hash, since setUserHash takes a plain text and cannot express none.
QCoro::Task<> SharedPreferencesIntercomRepository::clear() {
    kUserHash.remove(*store_);
    co_return;
}

IpcIntercomRepository::IpcIntercomRepository(EngineContext& context) : calls_(context, kIntercomRepositoryChannel) {}

// A null reply becomes none through optionalTextOf, while a reply that is neither text nor null
// throws.
QCoro::Task<std::optional<QString>> IpcIntercomRepository::getUserHash() { return calls_.get(kUserHash); }

QCoro::Task<> IpcIntercomRepository::setUserHash(QString hash) { return calls_.set(kUserHash, hash); }

QCoro::Task<> IpcIntercomRepository::clear() { return calls_.call(kClear); }

QCoro::Task<QStringList> SharedPreferencesRecentEmojiRepository::getRecentEmoji() { co_return kRecentEmoji.read(*store_); }

QCoro::Task<> SharedPreferencesRecentEmojiRepository::setRecentEmoji(QStringList emoji) {
    kRecentEmoji.write(*store_, emoji);
    co_return;
}

QCoro::Task<> SharedPreferencesRecentEmojiRepository::clear() {
    kRecentEmoji.remove(*store_);
    co_return;
}

IpcRecentEmojiRepository::IpcRecentEmojiRepository(EngineContext& context) : calls_(context, kRecentEmojiRepositoryChannel) {}

QCoro::Task<QStringList> IpcRecentEmojiRepository::getRecentEmoji() { return calls_.get(kRecentEmoji); }

QCoro::Task<> IpcRecentEmojiRepository::setRecentEmoji(QStringList emoji) { return calls_.set(kRecentEmoji, emoji); }

QCoro::Task<> IpcRecentEmojiRepository::clear() { return calls_.call(kClear); }

// Takes the storing class and not the interface, because removeTeamEntry exists only there. That
// method has no entry either, so its name and its argument decoder are given in the chain.
std::shared_ptr<void> serveSpacesRepository(EngineContext& context, std::shared_ptr<SharedPreferencesSpacesRepository> repository) {
    using Repository = SharedPreferencesSpacesRepository;
    // The answers are collected first and serve comes last with the channel name, so a new method
    // belongs above serve.
    return PreferenceAnswers(std::move(repository))
        .answer(kClear, &Repository::clear)
        .get(kDisabledSpaces, &Repository::getDisabledSpaces)
        .set(kDisabledSpaces, &Repository::setDisabledSpaces)
        .answer(QStringLiteral("removeTeamEntry"), &Repository::removeTeamEntry, requiredTextArgument)
        .watch(kDisabledSpaces, &Repository::watchDisabledSpaces)
        .serve(context, kSpacesRepositoryChannel, IpcStreamChannelHandler::MethodCalls::unsupported, IpcStreamChannelHandler::OtherStreams::unsupported);
}

// channel_ takes the handle that serve returns, so the handler holds it for its whole life. The
// last two arguments choose what happens to methods and streams that the chain does not name.
IpcInAppReviewRepositoryHandler::IpcInAppReviewRepositoryHandler(EngineContext& context, std::shared_ptr<InAppReviewRepository> repository)
    : channel_(PreferenceAnswers(std::move(repository))
                   .get(kLastReviewRequestedTime, &InAppReviewRepository::getLastReviewRequestedTime)
                   .set(kLastReviewRequestedTime, &InAppReviewRepository::setLastReviewRequestedTime)
                   .answer(kClear, &InAppReviewRepository::clear)
                   .serve(context, kInAppReviewRepositoryChannel, IpcStreamChannelHandler::MethodCalls::refuse,
                          IpcStreamChannelHandler::OtherStreams::cannotRegister)) {}

// An unknown method is answered with null, the same value that stands for no hash, so a wrong
// method name does not show up as an error on this channel.
std::shared_ptr<void> serveIntercomRepository(EngineContext& context, std::shared_ptr<IntercomRepository> repository) {
    return PreferenceAnswers(std::move(repository))
        .get(kUserHash, &IntercomRepository::getUserHash)
        .set(kUserHash, &IntercomRepository::setUserHash)
        .answer(kClear, &IntercomRepository::clear)
        .serve(context, kIntercomRepositoryChannel, IpcStreamChannelHandler::MethodCalls::answerNull, IpcStreamChannelHandler::OtherStreams::ignore);
}

// Unlike the hash server this one refuses unknown methods. The chain has no watch, so there is no
// stream to follow and a request for one is ignored.
std::shared_ptr<void> serveRecentEmojiRepository(EngineContext& context, std::shared_ptr<RecentEmojiRepository> repository) {
    return PreferenceAnswers(std::move(repository))
        .get(kRecentEmoji, &RecentEmojiRepository::getRecentEmoji)
        .set(kRecentEmoji, &RecentEmojiRepository::setRecentEmoji)
        .answer(kClear, &RecentEmojiRepository::clear)
        .serve(context, kRecentEmojiRepositoryChannel, IpcStreamChannelHandler::MethodCalls::refuse, IpcStreamChannelHandler::OtherStreams::ignore);
}

}  // namespace quillane
