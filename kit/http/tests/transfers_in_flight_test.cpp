// A program that ends while requests are on their way, against a real server on loopback that
// takes each request and never answers: the transfers are aborted, the coroutines awaiting them
// end with the transport failure, and the clients with their managers (and the managers'
// network threads) go, the last one in the very abort of its own request.
#include "kit/http/transfers_in_flight.h"

#include "kit/async/detached.h"
#include "kit/async/event_wait.h"
#include "kit/http/http_client.h"

#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {
namespace {

using namespace std::chrono_literals;

// Reads every request to its blank line and answers none.
class SilentServer {
public:
    SilentServer() {
        EXPECT_TRUE(server_.listen(QHostAddress::LocalHost));
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* peer = server_.nextPendingConnection()) {
                auto* seen = new QByteArray;
                QObject::connect(peer, &QObject::destroyed, [seen] { delete seen; });
                QObject::connect(peer, &QTcpSocket::readyRead, [this, peer, seen] {
                    *seen += peer->readAll();
                    while (seen->contains("\r\n\r\n")) {
                        seen->remove(0, seen->indexOf("\r\n\r\n") + 4);
                        ++requests;
                    }
                });
            }
        });
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/track").arg(server_.serverPort())); }

    int requests = 0;

private:
    QTcpServer server_;
};

struct Outcome {
    bool answered = false;
    std::optional<std::string> failure;
};

// As a call held by its frame does: the frame holds the client, here its only holder.
QCoro::Task<> sendHeld(std::shared_ptr<HttpClient> client, QUrl url, Outcome& outcome) {
    HttpRequest request;
    request.method = "POST";
    request.url = url;
    request.body = "{}";
    try {
        auto sending = client->send(std::move(request));
        co_await std::move(sending);
        outcome.answered = true;
    } catch (const HttpTransportException& error) {
        outcome.failure = error.what();
    }
}

TEST(TransfersInFlightTest, AnEndingProgramAbortsRequestsNobodyAnswersAndTheirClientsGo) {
    SilentServer server;
    // Two clients, each held by the frames of its requests alone: two requests of one, one of the
    // other.
    std::vector<Outcome> outcomes(3);
    std::weak_ptr<HttpClient> first, second;
    {
        auto one = std::make_shared<HttpClient>();
        auto other = std::make_shared<HttpClient>();
        first = one;
        second = other;
        startDetached(sendHeld(one, server.url(), outcomes[0]));
        startDetached(sendHeld(one, server.url(), outcomes[1]));
        startDetached(sendHeld(other, server.url(), outcomes[2]));
    }
    ASSERT_TRUE(runEventsUntil([&] { return server.requests == 3; }, 15s)) << server.requests << " requests arrived";
    ASSERT_FALSE(first.expired());
    ASSERT_FALSE(second.expired());

    EXPECT_EQ(abortTransfersInFlight(), 3);
    for (const Outcome& outcome : outcomes) {
        EXPECT_FALSE(outcome.answered);
        ASSERT_TRUE(outcome.failure.has_value()) << "a coroutine still waits for its answer";
        EXPECT_NE(outcome.failure->find("cancel"), std::string::npos) << *outcome.failure;
    }
    EXPECT_TRUE(first.expired()) << "the client (and its manager's thread) outlived its requests";
    EXPECT_TRUE(second.expired());
    // Nothing is left to abort; a transfer that ended on its own is not aborted again.
    EXPECT_EQ(abortTransfersInFlight(), 0);
}

TEST(TransfersInFlightTest, ARefusedRequestIsNoLongerInFlight) {
    // A port nobody listens on: the connection is refused, the failure is the refusal's.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QUrl refused(QStringLiteral("http://127.0.0.1:%1/track").arg(closed.serverPort()));
    closed.close();
    Outcome outcome;
    auto client = std::make_shared<HttpClient>();
    std::weak_ptr<HttpClient> held = client;
    startDetached(sendHeld(std::move(client), refused, outcome));
    ASSERT_TRUE(runEventsUntil([&] { return outcome.failure.has_value(); }, 15s));
    EXPECT_EQ(outcome.failure->find("cancel"), std::string::npos) << *outcome.failure;
    EXPECT_TRUE(held.expired());
    EXPECT_EQ(abortTransfersInFlight(), 0);
}

}  // namespace
}  // namespace kit
