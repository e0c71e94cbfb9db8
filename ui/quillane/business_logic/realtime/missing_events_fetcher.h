#pragma once

#include "kit/async/clock.h"
#include "kit/async/completer.h"
#include "kit/async/detached.h"
#include "ui/quillane/business_logic/event_sourcing/sync_exceptions.h"
#include "ui/quillane/business_logic/realtime/quillane_channel.h"
#include "ui/quillane/business_logic/realtime/websocket_error_logger.h"
#include "ui/quillane/utils/loggers.h"
#include "ui/zyn_proto/proto/synchronizer/synchronizer.pb.h"
#include "ui/zyn_proto/proto3_json.h"

#include <functional>
#include <memory>
#include <vector>

namespace quillane {

// Fetches what a client lacks as a stream: the request is answered with a reference id, then
// snapshots and batches tagged with it arrive, and an end-of-stream message says how many.
// Messages that come before the answer are held in order; other requests' messages are left
// alone. 10 s without an answer, or without a snapshot or batch afterwards, fail the fetch.
// With a stream-event mapper the batches and snapshots are read from their frames' text straight
// into their messages (no JSON tree in between); one whose text is not its message fails the
// fetch, unless it names another stream.
template <class T>
class MissingEventsFetcher {
public:
    static constexpr std::chrono::seconds timeout{10};
    using Mapper = std::function<T(const kit::Json&)>;
    using StreamEventMapper = std::function<T(const synchronizer::StreamEvent&)>;
    using StreamSnapshotMapper = std::function<T(const synchronizer::StreamSnapshot&)>;

    // Without a logger, one over `errorReporting` reports the failed requests.
    MissingEventsFetcher(QString name, std::shared_ptr<ErrorReportingService> errorReporting,
                         std::shared_ptr<WebsocketErrorLogger> errorLogger = nullptr)
        : name_(std::move(name)),
          errorReporting_(std::move(errorReporting)),
          errorLogger_(errorLogger ? std::move(errorLogger) : std::make_shared<WebsocketErrorLogger>(errorReporting_)) {}

    QString origin() const { return QStringLiteral("MissingEventsFetcher<") + name_ + QLatin1Char('>'); }

    QCoro::Task<std::vector<T>> perform(QuillaneChannel& channel, Mapper eventMapper, kit::Json payload, QString requestName,
                                        Mapper snapshotMapper = {},
                                        std::function<void(QStringList)> onAccessDenied = {}) {
        return run(channel, std::move(eventMapper), {}, std::move(payload), std::move(requestName), std::move(snapshotMapper), {},
                   std::move(onAccessDenied));
    }
    QCoro::Task<std::vector<T>> perform(QuillaneChannel& channel, StreamEventMapper eventMapper, kit::Json payload, QString requestName,
                                        StreamSnapshotMapper snapshotMapper = {},
                                        std::function<void(QStringList)> onAccessDenied = {}) {
        return run(channel, {}, std::move(eventMapper), std::move(payload), std::move(requestName), {}, std::move(snapshotMapper),
                   std::move(onAccessDenied));
    }

private:
    QCoro::Task<std::vector<T>> run(QuillaneChannel& channel, Mapper eventMapper, StreamEventMapper streamEventMapper, kit::Json payload,
                                    QString requestName, Mapper snapshotMapper, StreamSnapshotMapper streamSnapshotMapper,
                                    std::function<void(QStringList)> onAccessDenied) {
        if (missingEventsRequesterLogger().isHeard(zyn::Level::INFO))
            missingEventsRequesterLogger().info(QStringLiteral("Requesting missing snapshots/event batches of type %1 with payload: %2")
                                                    .arg(name_, kit::dumpJsonText(payload)));
        auto s = std::make_shared<State>();
        s->eventMapper = std::move(eventMapper);
        s->streamEventMapper = std::move(streamEventMapper);
        s->snapshotMapper = std::move(snapshotMapper);
        s->streamSnapshotMapper = std::move(streamSnapshotMapper);
        s->onAccessDenied = std::move(onAccessDenied);
        const auto watchKind = [&](const char* event, Kind kind) {
            s->subscriptions.push_back(channel.watch(QString::fromLatin1(event)).listen([this, s, kind](const kit::Json& m) {
                // Once the answer is in, a message is handled where it lies; only what comes
                // before it is copied to wait.
                if (s->refId && s->held.empty()) {
                    handle(s, kind, m);
                    return;
                }
                s->held.push_back({kind, m, {}});
                drain(s);
            }));
        };
        const auto watchText = [&](const QString& event, Kind kind) {
            s->subscriptions.push_back(channel.watchText(event).listen([this, s, kind](const QByteArray& text) {
                if (s->refId && s->held.empty()) {
                    handleText(s, kind, text);
                    return;
                }
                s->held.push_back({kind, kit::Json(), text});
                drain(s);
            }));
        };
        if (s->snapshotMapper) watchKind("StreamSnapshot", Kind::snapshot);
        if (s->streamSnapshotMapper) watchText(kStreamSnapshotEvent, Kind::snapshot);
        if (s->onAccessDenied) watchKind("AccessDenied", Kind::accessDenied);
        if (s->streamEventMapper) {
            watchText(kStreamBatchEvent, Kind::batch);
        } else {
            watchKind("Batch", Kind::batch);
        }
        watchKind("EndOfStream", Kind::end);
        arm(s, [this, s] { fail(s, std::make_exception_ptr(EventSourcingStartSyncTimeoutException(origin()))); });

        // The reply is handled when it comes while the fetch waits for its stream alone: a start
        // time-out ends the fetch even while the push still waits for its own time-out.
        kit::startDetached(handleReply(s, channel.push(requestName, std::move(payload)), requestName));
        auto done = s->sync.future();
        co_await std::move(done);
        stop(s);
        missingEventsRequesterLogger().info(QStringLiteral("Received %1 snapshots and %2 batches of type %3.")
                                                .arg(s->snapshots.size())
                                                .arg(s->batches)
                                                .arg(name_));
        // The events leave the state as they are handed back, so none outlives this call.
        auto events = std::exchange(s->events, {});
        if (s->snapshots.empty()) {
            events.shrink_to_fit();
            co_return events;
        }
        std::vector<T> out = std::exchange(s->snapshots, {});
        out.reserve(out.size() + events.size());
        for (auto& e : events) out.push_back(std::move(e));
        co_return out;
    }

    enum class Kind { snapshot, accessDenied, batch, end };
    // A message that came before the answer: its payload, or the text of a batch or snapshot read
    // from its text.
    struct Held {
        Kind kind;
        kit::Json message;
        QByteArray text;
    };
    struct State {
        Mapper eventMapper;
        StreamEventMapper streamEventMapper;
        // The batch and the snapshot read from a frame's text, kept so that their messages are
        // reused.
        synchronizer::Batch batch;
        synchronizer::StreamSnapshot snapshot;
        Mapper snapshotMapper;
        StreamSnapshotMapper streamSnapshotMapper;
        std::function<void(QStringList)> onAccessDenied;
        std::vector<kit::Subscription> subscriptions;
        std::vector<Held> held;
        std::optional<std::string> refId;
        std::vector<T> snapshots;
        // Every batch's events in their order, in one list: a first sync's list is never held
        // twice, nor left behind as a batch's block of its own.
        std::vector<T> events;
        int batches = 0;
        std::optional<int> expectedSnapshots;
        std::optional<int> expectedBatches;
        std::shared_ptr<kit::Timer> timer;
        kit::Completer<void> sync;
    };

    static void arm(const std::shared_ptr<State>& s, std::function<void()> onTimeout) {
        if (s->timer) s->timer->cancel();
        s->timer = kit::currentTimers().startTimer(timeout, std::move(onTimeout));
    }

    // A cancelled timer keeps its callback, which holds the state: the timer is dropped too, or
    // the state and every batch it received would outlive the fetch.
    static void stop(const std::shared_ptr<State>& s) {
        if (auto timer = std::exchange(s->timer, nullptr)) timer->cancel();
        s->subscriptions.clear();
    }

    void fail(const std::shared_ptr<State>& s, std::exception_ptr error) {
        stop(s);
        if (!s->sync.isCompleted()) {
            s->sync.completeError(error);
            return;
        }
        // Late failures are only recorded: a timeout as a breadcrumb, anything else as a report.
        try {
            std::rethrow_exception(error);
        } catch (const SyncWithServerTimeoutException& timeout) {
            errorReporting_->leaveBreadcrumb(timeout.message(), origin());
        } catch (...) {
            errorReporting_->report(error, {QStringLiteral("missing events fetcher"), QStringLiteral("onError")});
        }
    }

    void streamTimeout(const std::shared_ptr<State>& s) {
        fail(s, std::make_exception_ptr(EventSourcingSyncStreamTimeoutException(
                    origin(), int(s->snapshots.size()), s->expectedSnapshots, s->batches, s->expectedBatches)));
    }

    void drain(const std::shared_ptr<State>& s) {
        if (!s->refId || s->sync.isCompleted()) return;
        for (auto& held : std::exchange(s->held, {})) {
            const bool open = isText(s, held.kind) ? handleText(s, held.kind, held.text) : handle(s, held.kind, held.message);
            if (!open) return;
        }
    }

    // Takes one message of the stream; false once the fetch has ended (completed or failed).
    bool handle(const std::shared_ptr<State>& s, Kind kind, const kit::Json& message) {
        if (s->sync.isCompleted()) return false;
        if (message.value("refId", std::string()) != *s->refId) return true;
        try {
            switch (kind) {
            case Kind::snapshot:
                s->snapshots.push_back(s->snapshotMapper(message));
                arm(s, [this, s] { streamTimeout(s); });
                break;
            case Kind::accessDenied: {
                QStringList uuids;
                for (const auto& u : member(message, "uuids")) uuids << QString::fromStdString(u.template get<std::string>());
                s->onAccessDenied(uuids);
                break;
            }
            case Kind::batch: {
                for (const auto& e : member(message, "events")) s->events.push_back(s->eventMapper(e));
                ++s->batches;
                arm(s, [this, s] { streamTimeout(s); });
                break;
            }
            case Kind::end:
                s->expectedBatches = message.value("totalBatches", 0);
                s->expectedSnapshots = message.value("totalSnapshots", 0);
                missingEventsRequesterLogger().info(QStringLiteral("Expected %1 snapshots and %2 batches of type %3.")
                                                        .arg(*s->expectedSnapshots)
                                                        .arg(*s->expectedBatches)
                                                        .arg(name_));
                break;
            }
        } catch (...) {
            fail(s, std::current_exception());
            return false;
        }
        return completeIfWhole(s);
    }

    // Whether messages of `kind` come as their text.
    static bool isText(const std::shared_ptr<State>& s, Kind kind) {
        return (kind == Kind::batch && s->streamEventMapper) || (kind == Kind::snapshot && s->streamSnapshotMapper);
    }

    // Takes one batch or snapshot from its text, read straight into the stream's messages; false
    // once the fetch has ended.
    bool handleText(const std::shared_ptr<State>& s, Kind kind, const QByteArray& text) {
        if (s->sync.isCompleted()) return false;
        google::protobuf::Message& message = kind == Kind::batch ? static_cast<google::protobuf::Message&>(s->batch) : s->snapshot;
        const auto refId = [&]() -> const std::string& { return kind == Kind::batch ? s->batch.ref_id() : s->snapshot.ref_id(); };
        message.Clear();
        try {
            zyn::Proto3Json::readText(std::string_view(text.constData(), std::size_t(text.size())), message, zyn::JsonReadMode::Lenient);
        } catch (...) {
            // Another stream's broken message is that stream's; one of this stream, or one that
            // cannot tell, fails the fetch (a message lost would leave it waiting for nothing).
            if (!refId().empty() && refId() != *s->refId) return true;
            fail(s, std::current_exception());
            return false;
        }
        if (refId() != *s->refId) return true;
        try {
            if (kind == Kind::batch) {
                for (const auto& e : s->batch.events()) s->events.push_back(s->streamEventMapper(e));
                ++s->batches;
            } else {
                s->snapshots.push_back(s->streamSnapshotMapper(s->snapshot));
            }
        } catch (...) {
            fail(s, std::current_exception());
            return false;
        }
        arm(s, [this, s] { streamTimeout(s); });
        return completeIfWhole(s);
    }

    // Completes the fetch once every batch and snapshot the end named has come.
    bool completeIfWhole(const std::shared_ptr<State>& s) {
        const bool snapshots = s->snapshotMapper || s->streamSnapshotMapper;
        if (s->expectedBatches && s->batches == *s->expectedBatches &&
            (!snapshots || int(s->snapshots.size()) == s->expectedSnapshots.value_or(0))) {
            s->sync.complete();
            return false;
        }
        return true;
    }

    // A list member read where it lies; a missing one reads as an empty list.
    static const kit::Json& member(const kit::Json& message, const char* key) {
        static const kit::Json empty = kit::Json::array();
        const auto it = message.find(key);
        return it == message.end() ? empty : *it;
    }

    // Touches the fetcher only while the fetch runs (the caller then still awaits it); a reply
    // after the end is dropped.
    QCoro::Task<> handleReply(std::shared_ptr<State> s, QCoro::Task<QuillaneChannelPushResponse> push, QString requestName) {
        auto reply = co_await std::move(push);
        if (s->sync.isCompleted()) co_return;
        if (auto* ok = std::get_if<QuillaneChannelPushResponseSuccess>(&reply)) {
            s->refId = ok->payload.value("refId", std::string());
            arm(s, [this, s] { streamTimeout(s); });
            drain(s);
        } else if (std::holds_alternative<QuillaneChannelPushResponseTimeout>(reply)) {
            fail(s, std::make_exception_ptr(EventSourcingStartSyncServerTimedOutException(origin())));
        } else {
            logFailedRequest(requestName, reply);
            fail(s, std::make_exception_ptr(RequestEventsFailedException()));
        }
    }

    // An error reply is reported with its status; a failed push leaves a breadcrumb; a reply of
    // an unknown status only fails the request.
    void logFailedRequest(const QString& requestName, const QuillaneChannelPushResponse& reply) {
        if (const auto* error = std::get_if<QuillaneChannelPushResponseError>(&reply)) {
            const kit::Json details = error->payload.is_object() ? error->payload.value("error", kit::Json::object()) : kit::Json::object();
            const auto text = [&](const char* key) {
                return details.contains(key) && details[key].is_string() ? details[key].get<QString>() : QString();
            };
            const int code = details.contains("status") && details["status"].is_number_integer() ? details["status"].get<int>() : 0;
            errorLogger_->pushResponseError(code, text("detail"), text("title"), requestName, error->payload, EventType::requestEvents);
        } else if (const auto* socket = std::get_if<QuillaneChannelPushResponseSocketException>(&reply)) {
            errorLogger_->pushFutureException(requestName, socket->exception);
        } else if (const auto* push = std::get_if<QuillaneChannelPushResponsePushFutureException>(&reply)) {
            errorLogger_->pushFutureException(requestName, push->exception);
        }
    }

    QString name_;
    std::shared_ptr<ErrorReportingService> errorReporting_;
    std::shared_ptr<WebsocketErrorLogger> errorLogger_;
};

}  // namespace quillane
