#pragma once

#include "kit/async/completer.h"
#include "kit/async/publish_subject.h"
#include "kit/phoenix/phoenix_message.h"

#include <chrono>
#include <map>
#include <memory>
#include <vector>

namespace kit {

class PhoenixSocket;
class Timer;

// One topic on a PhoenixSocket: join, pushes with replies, leave, and the messages the server
// sends on the topic. A joined channel rejoins by itself after the socket reconnects; a rejoin
// the server refuses is tried again after 1, 2, 4, 8, 16 and then every 32 s while the socket
// stays open.
class PhoenixChannel : public std::enable_shared_from_this<PhoenixChannel> {
public:
    enum class State { closed, joining, joined, leaving, errored };
    // The waits before each retry of a refused rejoin, the last repeating.
    static const std::vector<std::chrono::seconds>& rejoinDelays();

    PhoenixChannel(PhoenixSocket& socket, QString topic, Json params);
    ~PhoenixChannel();

    const QString& topic() const { return topic_; }
    const Json& params() const { return params_; }
    State state() const { return state_; }
    bool isJoined() const { return state_ == State::joined; }
    // The ref of the current join; presence trackers tell a rejoin's messages apart by it.
    const std::optional<QString>& joinRef() const { return joinRef_; }

    // The join reply ("timeout" when none came in time). Replies still awaited when the
    // connection ends fail with PhoenixException; a joined channel still rejoins on the next open.
    QCoro::Task<PhoenixReply> join(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    QCoro::Task<PhoenixReply> push(QString event, Json payload,
                                   std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Closes the channel once answered, unless it was joined again meanwhile.
    QCoro::Task<PhoenixReply> leave(std::chrono::milliseconds timeout = std::chrono::seconds(10));

    // The server's messages on this topic (replies excluded).
    Stream<PhoenixMessage> messages() { return messages_.stream(); }

    // Called by the socket.
    void handle(const PhoenixMessage& message);
    void onSocketOpen();
    void onSocketClose();

private:
    struct Pending {
        Completer<PhoenixReply> reply;
        std::shared_ptr<Timer> timer;
    };
    QCoro::Task<PhoenixReply> request(QString event, Json payload, std::chrono::milliseconds timeout,
                                      std::optional<QString> joinRef);
    void settle(const QString& ref, PhoenixReply reply);
    void sendJoin();
    void finishJoin(const PhoenixReply& reply);
    void scheduleRejoin();
    void cancelRejoin();

    PhoenixSocket& socket_;
    QString topic_;
    Json params_;
    State state_ = State::closed;
    std::optional<QString> joinRef_;
    bool wantJoined_ = false;
    std::vector<Pending> joinWaiters_;
    // A refused rejoin nobody awaited: the retry and how many came before it since the last join.
    std::shared_ptr<Timer> rejoinTimer_;
    std::size_t rejoinAttempt_ = 0;
    std::map<QString, Pending> pending_;
    PublishSubject<PhoenixMessage> messages_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace kit
