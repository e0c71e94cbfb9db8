/*
 * One process uses the boxes repository of another over a method channel. IpcBoxesRepository packs
 * a call's arguments as JSON or as a bare box name, and IpcBoxesRepositoryHandler unpacks them,
 * calls the real repository and packs the answer, so method names, keys and shapes must agree on
 * both sides. The watch of a box's ids sends a whole list and then differences: idsChange makes
 * them from what was sent, applyIdsChange puts them into what is held, and both count answers in
 * step. A watch may also be started ahead of its listener and handed over later.
 */
#include "ui/quillane/business_logic/boxes/ipc_boxes.h"

#include "kit/async/clock.h"
#include "kit/async/stream_operators.h"
#include "kit/json/json_fields.h"
#include "ui/quillane/business_logic/error_reporting/ipc_stream_serving.h"
#include "ui/quillane/ipc/client_method_channel.h"
#include "ui/quillane/ipc/ipc_values.h"
#include "ui/quillane/ipc/shared_text_lists.h"
#include "ui/quillane/ipc/server_method_channel.h"

#include <algorithm>
#include <optional>
#include <string>

namespace quillane {

namespace {

constexpr std::string_view kArguments = "BoxesRepository";

kit::Json positionsJson(const std::vector<TaskPosition>& positions) {
    kit::Json list = kit::Json::array();
    for (const auto& position : positions) list.push_back(position.toJson());
    return list;
}

// Anything but an array is refused, null included, so a missing list is not mistaken for an empty
// one. A caller that wants null to mean empty has to test for it first, as updatedPositionsOf
// does.
template <class T>
std::vector<T> listOf(const kit::Json& json, const char* what) {
    if (!json.is_array()) throw kit::FormatException(QStringLiteral("Expected a list of ") + QString::fromLatin1(what), kit::dumpJsonText(json));
    std::vector<T> values;
    values.reserve(json.size());
    for (const auto& value : json) values.push_back(T::fromJson(value));
    return values;
}

// Absent and null both read as no positions, because the client leaves the key out when its list
// is empty.
std::vector<TaskPosition> updatedPositionsOf(const kit::Json& arguments) {
    const auto it = arguments.find("updatedPositions");
    if (it == arguments.end() || it->is_null()) return {};
    return listOf<TaskPosition>(*it, "positions");
}

// An unknown sequence id crosses as an explicit null, which the optional read on the other side
// turns back into nullopt.
kit::Json sequenceIdJson(std::optional<std::int64_t> sequenceId) { return sequenceId ? kit::Json(*sequenceId) : kit::Json(nullptr); }

QString textOf(const kit::Json& arguments, std::string_view key) { return kit::readField<QString>(arguments, key, kArguments); }

// A bare box name.
QString nameOf(const kit::Json& argument) {
    if (!argument.is_string()) throw kit::ArgumentError(kit::dumpJsonText(argument), QStringLiteral("boxId"), QStringLiteral("Expected a box name"));
    return QString::fromStdString(argument.get<std::string>());
}

kit::Json boxAndTask(const BoxIdentifier& box, const QString& taskId) { return kit::Json{{"taskId", taskId}, {"boxId", box.name()}}; }

}  // namespace

// The channel is shared because the streams given out capture it and may outlive the repository.
IpcBoxesRepository::IpcBoxesRepository(EngineContext& context) : channel_(std::make_shared<ClientMethodChannel>(context, kBoxesRepositoryChannel)) {}

QCoro::Task<> IpcBoxesRepository::insertOrIgnore(BoxIdentifier box, std::int64_t sequenceId) {
    const IpcValue arguments = jsonToIpcValue(kit::Json{{"id", box.name()}, {"sequenceId", sequenceId}});
    co_await channel_->invokeMethod(QStringLiteral("insertOrIgnore"), arguments);
}

QCoro::Task<> IpcBoxesRepository::insertOrReplace(BoxIdentifier box, std::int64_t sequenceId) {
    const IpcValue arguments = jsonToIpcValue(kit::Json{{"id", box.name()}, {"sequenceId", sequenceId}});
    co_await channel_->invokeMethod(QStringLiteral("insertOrReplace"), arguments);
}

QCoro::Task<> IpcBoxesRepository::update(QString, std::optional<std::int64_t>) {
    // The co_return below is not reached, but it makes this function a coroutine: the exception is
    // stored in the task and raised where the task is awaited, not at the call itself.
    throw kit::UnsupportedError(QStringLiteral("update() is not supported over IPC"));
    co_return;
}

QCoro::Task<std::vector<EventReference>> IpcBoxesRepository::getBoxEventReferences() {
    const IpcValue answer = co_await channel_->invokeMethod(QStringLiteral("getBoxEventReferences"));
    const kit::Json list = ipcValueToJson(answer);
    if (!list.is_array()) throw kit::FormatException(QStringLiteral("Expected a list of references"), kit::dumpJsonText(list));
    std::vector<EventReference> references;
    for (const auto& reference : list) {
        // The uuid must be there, while a missing or null sequence id gives a reference without
        // one.
        references.push_back(EventReference{kit::readField<QString>(reference, "uuid", "EventReference"),
                                            kit::readOptionalField<std::int64_t>(reference, "sequenceId", "EventReference")});
    }
    co_return references;
}

QCoro::Task<> IpcBoxesRepository::addTaskToBox(BoxIdentifier box, ReasonInBox reasonInBox, std::optional<std::int64_t> sequenceId,
                                               QString taskId, std::vector<TaskPosition> updatedPositions, double position) {
    kit::Json arguments{{"taskId", taskId}, {"boxId", box.name()}, {"reasonInBox", reasonInBox.name()}, {"position", position}};
    // An empty list is left out of the arguments, whereas sequenceId is put in even when it is
    // null.
    if (!updatedPositions.empty()) arguments["updatedPositions"] = positionsJson(updatedPositions);
    arguments["sequenceId"] = sequenceIdJson(sequenceId);
    co_await channel_->invokeMethod(QStringLiteral("addTaskToBox"), jsonToIpcValue(arguments));
}

QCoro::Task<> IpcBoxesRepository::setTasksInBox(BoxIdentifier box, std::vector<TaskInBox> tasks) {
    kit::Json list = kit::Json::array();
    for (const auto& task : tasks) list.push_back(task.toJson());
    const IpcValue arguments = jsonToIpcValue(kit::Json{{"boxId", box.name()}, {"tasks", list}});
    co_await channel_->invokeMethod(QStringLiteral("setTasksInBox"), arguments);
}

QCoro::Task<> IpcBoxesRepository::removeTaskFromBox(BoxIdentifier box, std::optional<std::int64_t> sequenceId, QString taskId,
                                                    std::vector<TaskPosition> updatedPositions) {
    kit::Json arguments = boxAndTask(box, taskId);
    if (!updatedPositions.empty()) arguments["updatedPositions"] = positionsJson(updatedPositions);
    arguments["sequenceId"] = sequenceIdJson(sequenceId);
    co_await channel_->invokeMethod(QStringLiteral("removeTaskFromBox"), jsonToIpcValue(arguments));
}

QCoro::Task<> IpcBoxesRepository::removeAllTasksFromBox(BoxIdentifier box) {
    // The argument is the bare name and not an object with a "boxId" key; the handler reads it
    // with nameOf, so both sides must change together.
    const IpcValue argument(box.name().toStdString());
    co_await channel_->invokeMethod(QStringLiteral("removeAllTasksFromBox"), argument);
}

QCoro::Task<std::optional<BoxTask>> IpcBoxesRepository::getBoxTaskById(BoxIdentifier box, QString taskId) {
    const IpcValue arguments = jsonToIpcValue(boxAndTask(box, taskId));
    const IpcValue answer = co_await channel_->invokeMethod(QStringLiteral("getBoxTaskById"), arguments);
    const kit::Json json = ipcValueToJson(answer);
    // Null is the handler's answer when the repository has no such row.
    if (json.is_null()) co_return std::nullopt;
    co_return BoxTask::fromJson(json);
}

QCoro::Task<std::optional<ReasonInBox>> IpcBoxesRepository::getReasonTaskInBox(BoxIdentifier box, QString taskId) {
    const IpcValue arguments = jsonToIpcValue(boxAndTask(box, taskId));
    const IpcValue answer = co_await channel_->invokeMethod(QStringLiteral("getReasonTaskInBox"), arguments);
    const kit::Json json = ipcValueToJson(answer);
    if (json.is_null()) co_return std::nullopt;
    // The reason crosses as a bare text, so the same check for a string serves here as for a box
    // name.
    co_return ReasonInBox::fromName(nameOf(json));
}

QCoro::Task<std::vector<TaskPosition>> IpcBoxesRepository::getTaskPositionsForBoxId(BoxIdentifier box) {
    const IpcValue argument(box.name().toStdString());
    const IpcValue answer = co_await channel_->invokeMethod(QStringLiteral("getTaskPositionsForBoxId"), argument);
    co_return listOf<TaskPosition>(ipcValueToJson(answer), "positions");
}

QCoro::Task<BoxTop> IpcBoxesRepository::getTopOfBox(BoxIdentifier, QString) {
    throw kit::UnsupportedError(QStringLiteral("getTopOfBox() is not supported over IPC"));
    co_return BoxTop();
}

QCoro::Task<> IpcBoxesRepository::updateMultipleBoxTaskPositions(BoxIdentifier, std::vector<TaskPosition>, std::optional<std::int64_t>) {
    throw kit::UnsupportedError(QStringLiteral("updateMultipleBoxTaskPositions() is not supported over IPC"));
    co_return;
}

// A box's ids go to a window as the whole list first, then as the stretch each change replaced:
// where it starts, how many ids it removed, the ids put there and the length after. A window
// holds the list it was sent and applies the stretch to it; a stretch that does not fit the list
// held (none held yet, another length) is a fault of the stream, not a list to show.
namespace {

kit::Stream<QStringList> boxIdsOverIpc(std::shared_ptr<ClientMethodChannel> channel, std::string name) {
    // Each listen its own stream from the helper, so that each starts with the whole list.
    return kit::Stream<QStringList>::create(true, [channel, name](const std::shared_ptr<kit::StreamSink<QStringList>>& sink) {
        // The held list belongs to one listen. Two listeners sharing it would each apply the same
        // numbered changes, and the second would fail on the answer number.
        auto held = std::make_shared<BoxIdsAnswered>();
        // The sink owns the subscription made below, whose callbacks therefore hold the sink
        // weakly; a strong pointer would form a ring that keeps both alive.
        std::weak_ptr<kit::StreamSink<QStringList>> weak = sink;
        sink->addResource(channel->receiveBroadcastStream(QStringLiteral("watchTaskIdsForBoxId"), IpcValue(name))
                              .listen(
                                  [held, weak](const IpcValue& value) {
                                      const auto target = weak.lock();
                                      if (!target) return;
                                      std::exception_ptr failure;
                                      try {
                                          applyIdsChange(*held, value);
                                      } catch (...) {
                                          failure = std::current_exception();
                                      }
                                      // With the held list emptied, further differences that
                                      // arrive fail in applyIdsChange as well and are passed on as
                                      // errors. A value without "at" brings a whole list and sets
                                      // the stream right again.
                                      if (failure) {
                                          // What comes next cannot be placed either.
                                          *held = BoxIdsAnswered();
                                          target->addError(failure);
                                          return;
                                      }
                                      target->add(*held->ids);
                                  },
                                  [weak](std::exception_ptr error) {
                                      if (const auto target = weak.lock()) target->addError(std::move(error));
                                  },
                                  [weak] {
                                      if (const auto target = weak.lock()) target->close();
                                  }));
    });
}

}  // namespace

// A watch asked for ahead: what it has answered until a listener takes it over, then that
// listener, which gets the latest list (or the failure, or the end) first.
struct IpcBoxesRepository::Prefetched {
    // The newest list received before a listener came. Older ones are overwritten, so after
    // ["a","b"] and then ["a"] the listener starts with ["a"].
    std::optional<QStringList> latest;
    // Set together with clearing latest, and cleared when a list arrives, so at most one of the
    // two is waiting for the listener.
    std::exception_ptr failure;
    bool closed = false;
    // Set at the first listen and not taken back, even when that listener goes: a later listen
    // sees it and opens a watch of its own.
    bool taken = false;
    // Weak, because the sink owns this object through the resource added at the takeover.
    std::weak_ptr<kit::StreamSink<QStringList>> taker;
    // The running watch. Its callbacks know this object weakly, so whoever holds the object
    // decides how long the watch lasts: first the map, then the stream, then the listener's sink.
    std::shared_ptr<kit::Subscription> listening;
    std::shared_ptr<kit::Timer> expiry;
};

// A box's ids go to a window as the whole list first, then as the stretch each change replaced:
// where it starts, how many ids it removed, the ids put there and the length after. A window
// holds the list it was sent and applies the stretch to it; a stretch that does not fit the list
// held (none held yet, another length) is a fault of the stream, not a list to show.
kit::Stream<QStringList> IpcBoxesRepository::watchTaskIdsForBoxId(BoxIdentifier box) {
    std::string name = box.name().toStdString();
    // Noted before the lookup, whichever way it goes, so that a later prefetch for this box does
    // nothing.
    watched_.insert(name);
    const auto found = prefetched_->find(name);
    if (found == prefetched_->end()) return boxIdsOverIpc(channel_, std::move(name));
    std::shared_ptr<Prefetched> ahead = found->second;
    // Out of the map, the entry belongs to the returned stream alone. The expiry timer looks in
    // the map, so it can no longer drop it.
    prefetched_->erase(found);
    // The first listen takes the watch asked for ahead; a later listen of this stream asks anew.
    return kit::Stream<QStringList>::create(true, [ahead, channel = channel_, name](const std::shared_ptr<kit::StreamSink<QStringList>>& sink) {
        if (ahead->taken) {
            // The new watch is passed on to this listener callback by callback, each holding the
            // sink weakly, since the sink owns the subscription.
            sink->addResource(boxIdsOverIpc(channel, name).listen([weak = std::weak_ptr(sink)](const QStringList& ids) {
                if (const auto target = weak.lock()) target->add(ids);
            }, [weak = std::weak_ptr(sink)](std::exception_ptr error) {
                if (const auto target = weak.lock()) target->addError(std::move(error));
            }, [weak = std::weak_ptr(sink)] {
                if (const auto target = weak.lock()) target->close();
            }));
            return;
        }
        // Marked before anything is delivered, so that another listen from here on takes the
        // branch above and does not replace the taker.
        ahead->taken = true;
        if (ahead->expiry) ahead->expiry->cancel();
        ahead->taker = sink;
        // The closure holds the prefetched state strongly, so the state lives as long as the sink
        // even if the stream object is dropped. Cancelling the listener cancels the watch.
        sink->addResource(kit::Subscription([ahead] { ahead->listening->cancel(); }));
        // What came before the takeover is replayed first and the end last, so a watch that had
        // already closed still delivers its last list. With nothing received yet, the listener
        // simply waits for the callbacks.
        if (ahead->failure) sink->addError(ahead->failure);
        else if (ahead->latest) sink->add(*ahead->latest);
        if (ahead->closed) sink->close();
    });
}

void IpcBoxesRepository::prefetchTaskIdsForBoxId(BoxIdentifier box) {
    const std::string name = box.name().toStdString();
    // One prefetch at a time is kept for a box, and none is started once the box has been watched
    // through this repository. A prefetch that expired untaken may be asked for again.
    if (watched_.count(name) || prefetched_->count(name)) return;
    auto ahead = std::make_shared<Prefetched>();
    // The state owns the subscription, so its callbacks must not own the state; otherwise dropping
    // it from the map would not free it.
    const std::weak_ptr<Prefetched> weak = ahead;
    ahead->listening = std::make_shared<kit::Subscription>(boxIdsOverIpc(channel_, name).listen(
        [weak](const QStringList& ids) {
            const auto held = weak.lock();
            if (!held) return;
            // Three cases: a live taker gets the list at once; before the takeover the list is
            // stored; after the taker has gone it is dropped. The error callback chooses in the
            // same way.
            if (const auto target = held->taker.lock()) {
                target->add(ids);
            } else if (!held->taken) {
                held->latest = ids;
                held->failure = nullptr;
            }
        },
        [weak](std::exception_ptr error) {
            const auto held = weak.lock();
            if (!held) return;
            if (const auto target = held->taker.lock()) {
                target->addError(std::move(error));
            } else if (!held->taken) {
                held->failure = std::move(error);
                held->latest.reset();
            }
        },
        [weak] {
            const auto held = weak.lock();
            if (!held) return;
            if (const auto target = held->taker.lock()) target->close();
            else held->closed = true;
        }));
    // Not taken in time (the window showed another page): the watch is let go.
    ahead->expiry = kit::currentTimers().startTimer(std::chrono::duration_cast<kit::Micros>(kPrefetchKeptFor),
                                                     [weakMap = std::weak_ptr(prefetched_), weak, name] {
        const auto map = weakMap.lock();
        const auto held = weak.lock();
        if (!map || !held) return;
        if (const auto found = map->find(name); found != map->end() && found->second == held) map->erase(found);
    });
    prefetched_->emplace(name, std::move(ahead));
}

namespace {

// A box's ids cross as one text, an id a line, when none of them is empty or holds a line break
// (a task's id never does): one value for each side to encode and decode instead of thousands.
// Any other list crosses as a list.
IpcValue idsValue(const QStringList& ids) {
    // The two tests keep the text reversible. ["t1","t2"] joins to two lines and splits back into
    // the same two ids, but an id with a line break would come back as two, and a list of one
    // empty id would look like an empty list.
    for (const QString& id : ids)
        if (id.isEmpty() || id.contains(u'\n')) return ipcTextList(ids);
    return IpcValue(ids.join(u'\n').toStdString());
}

QStringList idsOf(const IpcValue& value) {
    if (const std::string* lines = value.as_string()) {
        // Splitting an empty text gives one empty id, not none, so the empty list needs its own
        // case.
        if (lines->empty()) return {};
        return sharedTextList(QString::fromUtf8(lines->data(), qsizetype(lines->size())).split(u'\n'));
    }
    // Whatever is not a text is read as the list form, which idsValue uses for ids that cannot be
    // joined by lines.
    return ipcTextsOf(value);
}

}  // namespace

// Brings the held list up to date with one value from idsChange. With ["a","b","c","d"] held under
// answer 4, the change {answer 5, at 1, removed 2, ids ["x"], count 3} passes the check, as 4 - 2
// + 1 = 3, and leaves ["a","x","d"] under answer 5. A change that does not fit throws
// kit::FormatException.
void applyIdsChange(BoxIdsAnswered& held, const IpcValue& value) {
    const std::int64_t answer = ipcIntegerArgument(value, "answer");
    const QStringList put = idsOf(ipcArgument(value, "ids"));
    // No "at" means a whole list. It replaces whatever is held and takes over its answer number
    // without a check, which is how a stream starts.
    if (ipcArgument(value, "at").is_null()) {
        held = BoxIdsAnswered{put, answer};
        return;
    }
    const std::int64_t at = ipcIntegerArgument(value, "at");
    const std::int64_t removed = ipcIntegerArgument(value, "removed");
    const std::int64_t count = ipcIntegerArgument(value, "count");
    // All is checked before held is touched, so a throw leaves it as it was. The answer must be
    // the very next one: a lost or repeated change could fit by length and still give a wrong
    // list. The bounds keep the copy and the cuts below inside the list.
    if (!held.ids || answer != held.answer + 1 || at < 0 || removed < 0 || at + removed > held.ids->size() ||
        held.ids->size() - removed + put.size() != count) {
        throw kit::FormatException(QStringLiteral("A change of the box's ids that does not fit the ids held"),
                                   QString::fromStdString(value.debug()));
    }
    held.answer = answer;
    QStringList& ids = *held.ids;
    // As many ids in as out: they are overwritten in place and the rest stays put. Lists handed to
    // listeners earlier do not change, because the non-const begin() detaches a QStringList that
    // is still shared.
    if (removed == qsizetype(put.size())) {
        std::copy(put.begin(), put.end(), ids.begin() + qsizetype(at));
        return;
    }
    // The length changes, so the list is rebuilt from the ids before the stretch, the new ids and
    // the ids after it. In the example that is "a", then "x", then "d" from index 1 + 2 = 3.
    QStringList next;
    next.reserve(qsizetype(count));
    next.append(ids.mid(0, qsizetype(at)));
    next.append(put);
    next.append(ids.mid(qsizetype(at + removed)));
    ids = std::move(next);
}

// Makes the next value for one window and records ids as sent. From ["a","b","c","d"] to
// ["a","x","d"] the common start is 1 and the common end is 1, so it gives at 1, removed 4 - 1 - 1
// = 2, ids ["x"] and count 3. The value must really be sent: a skipped one leaves a gap in the
// numbers, which the receiver refuses.
IpcValue idsChange(BoxIdsAnswered& sent, const QStringList& ids) {
    const std::int64_t answer = ++sent.answer;
    panecraft::ValueMap change;
    change.insert(IpcValue(std::string("answer")), IpcValue(answer));
    // The first value carries the whole list and no "at", which is what tells applyIdsChange to
    // replace rather than splice.
    if (!sent.ids) {
        change.insert(IpcValue(std::string("ids")), idsValue(ids));
        sent.ids = ids;
        return IpcValue(std::move(change));
    }
    const QStringList& before = *sent.ids;
    qsizetype from = 0;
    while (from < before.size() && from < ids.size() && before[from] == ids[from]) ++from;
    qsizetype suffix = 0;
    // The common end is counted only within what the common start left over, so the two cannot
    // overlap. From ["a","a"] to ["a","a","a"] the start is 2 and the end stays 0, giving removed
    // 0 and one id put in at 2; without the limit removed would be 2 - 2 - 2 = -2.
    while (suffix < before.size() - from && suffix < ids.size() - from && before[before.size() - 1 - suffix] == ids[ids.size() - 1 - suffix])
        ++suffix;
    change.insert(IpcValue(std::string("at")), IpcValue(std::int64_t(from)));
    change.insert(IpcValue(std::string("removed")), IpcValue(std::int64_t(before.size() - from - suffix)));
    change.insert(IpcValue(std::string("ids")), idsValue(ids.mid(from, ids.size() - from - suffix)));
    change.insert(IpcValue(std::string("count")), IpcValue(std::int64_t(ids.size())));
    // Stored last, because before refers to this same list and the lines above still read it.
    sent.ids = ids;
    return IpcValue(std::move(change));
}

IpcBoxesRepositoryHandler::IpcBoxesRepositoryHandler(EngineContext& context, std::shared_ptr<BoxesRepository> repository)
    : repository_(std::move(repository)), channel_(std::make_unique<ServerMethodChannel>(context, kBoxesRepositoryChannel)) {
    channel_->setMethodCallHandler([this](const QString&, IpcMethodCall call) -> QCoro::Task<IpcValue> { return handle(std::move(call)); });
    channel_->setEventSinkHandlers(
        [this](const ServerEventSinkPtr& sink) {
            const std::string* box = sink->arguments().as_string();
            // A wrong method, or an argument that is not a bare text, gets an error and then the
            // end, so the window is not left waiting on a stream that will bring nothing.
            if (sink->method() != QLatin1String("watchTaskIdsForBoxId") || !box) {
                sink->addError(std::make_exception_ptr(
                    kit::ArgumentError(sink->method(), QStringLiteral("sink.method"), QStringLiteral("Cannot register event sink handler!"))));
                sink->close();
                return;
            }
            // Only a changed list goes to the window, as the stretch that changed.
            auto sent = std::make_shared<BoxIdsAnswered>();
            // Each sink has its own record of what was sent, so each window starts with a whole
            // list and has its own count of answers. kit::distinct stands before idsChange, so a
            // repeated list uses up no answer number. The subscription is kept under the sink's id
            // until the second handler erases it.
            subscriptions_[sink->id()] =
                serveStream(kit::distinct(repository_->watchTaskIdsForBoxId(BoxIdentifier::fromName(QString::fromStdString(*box)))), sink,
                            [sent](const QStringList& ids) { return idsChange(*sent, ids); });
        },
        [this](const ServerEventSinkPtr& sink) { subscriptions_.erase(sink->id()); });
}

// Defined here, where the include above makes ServerMethodChannel a complete type, which the
// unique_ptr needs in order to delete it.
IpcBoxesRepositoryHandler::~IpcBoxesRepositoryHandler() = default;

// Chooses the repository call by method name. Fields are read before the repository is called, so
// a missing or badly typed one throws without a change having been made. The call is taken by
// value and so stays valid while the coroutine is suspended.
QCoro::Task<IpcValue> IpcBoxesRepositoryHandler::handle(IpcMethodCall call) {
    const QString method = call.method;
    const kit::Json arguments = ipcValueToJson(call.arguments);
    // These read their field when called and not up front, since some methods send a bare name or
    // no arguments, where looking for "boxId" would fail.
    const auto box = [&] { return BoxIdentifier::fromName(textOf(arguments, "boxId")); };
    const auto sequenceId = [&] { return kit::readOptionalField<std::int64_t>(arguments, "sequenceId", kArguments); };
    if (method == QLatin1String("insertOrIgnore") || method == QLatin1String("insertOrReplace")) {
        const BoxIdentifier target = BoxIdentifier::fromName(textOf(arguments, "id"));
        // The sequence id is required for the two inserts, unlike the optional one of adding and
        // removing tasks.
        const auto number = kit::readField<std::int64_t>(arguments, "sequenceId", kArguments);
        if (method == QLatin1String("insertOrIgnore")) {
            co_await repository_->insertOrIgnore(target, number);
        } else {
            co_await repository_->insertOrReplace(target, number);
        }
    } else if (method == QLatin1String("update")) {
        throw kit::UnsupportedError(QStringLiteral("update() is not supported over IPC"));
    } else if (method == QLatin1String("getBoxEventReferences")) {
        const auto references = co_await repository_->getBoxEventReferences();
        kit::Json list = kit::Json::array();
        for (const auto& reference : references) list.push_back(kit::Json{{"uuid", reference.uuid}, {"sequenceId", sequenceIdJson(reference.sequenceId)}});
        co_return jsonToIpcValue(list);
    } else if (method == QLatin1String("addTaskToBox")) {
        const BoxIdentifier target = box();
        const ReasonInBox reason = ReasonInBox::fromName(textOf(arguments, "reasonInBox"));
        const auto number = sequenceId();
        const QString taskId = textOf(arguments, "taskId");
        auto positions = updatedPositionsOf(arguments);
        const double position = kit::readField<double>(arguments, "position", kArguments);
        co_await repository_->addTaskToBox(target, reason, number, taskId, std::move(positions), position);
    } else if (method == QLatin1String("setTasksInBox")) {
        const BoxIdentifier target = box();
        // Missing "tasks", or arguments that are no object, become null here, which listOf
        // refuses. A malformed call is thus not taken for an empty list of tasks.
        auto tasks = listOf<TaskInBox>(arguments.is_object() ? arguments.value("tasks", kit::Json()) : kit::Json(), "tasks");
        co_await repository_->setTasksInBox(target, std::move(tasks));
    } else if (method == QLatin1String("removeTaskFromBox")) {
        const BoxIdentifier target = box();
        const auto number = sequenceId();
        const QString taskId = textOf(arguments, "taskId");
        auto positions = updatedPositionsOf(arguments);
        co_await repository_->removeTaskFromBox(target, number, taskId, std::move(positions));
    } else if (method == QLatin1String("removeAllTasksFromBox")) {
        co_await repository_->removeAllTasksFromBox(BoxIdentifier::fromName(nameOf(arguments)));
    } else if (method == QLatin1String("getBoxTaskById")) {
        const BoxIdentifier target = box();
        const auto row = co_await repository_->getBoxTaskById(target, textOf(arguments, "taskId"));
        // Without a row this falls through to the null answer at the end, which the client reads
        // as nullopt; the reason lookup below does the same.
        if (row) co_return jsonToIpcValue(row->toJson());
    } else if (method == QLatin1String("getReasonTaskInBox")) {
        const BoxIdentifier target = box();
        const auto reason = co_await repository_->getReasonTaskInBox(target, textOf(arguments, "taskId"));
        if (reason) co_return IpcValue(reason->name().toStdString());
    } else if (method == QLatin1String("getTaskPositionsForBoxId")) {
        const auto positions = co_await repository_->getTaskPositionsForBoxId(BoxIdentifier::fromName(nameOf(arguments)));
        co_return jsonToIpcValue(positionsJson(positions));
    } else {
        // A name not matched above is an error for the caller and not a null answer, which would
        // look like success.
        throw cannotHandleMethodCall(method);
    }
    // The null answer for methods that return nothing and for lookups that found nothing.
    co_return IpcValue();
}

}  // namespace quillane

QUILLANE_INSTANTIATE_IPC_SYNC_DOMAIN(quillane::BoxEvent);
