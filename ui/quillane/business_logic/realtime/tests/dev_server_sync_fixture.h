#pragma once

// The sync core end to end against the stand-in backend on 127.0.0.1, with a small event union
// carried as task events on the "tasks:<user id>" topic: the fixture the tests of these files share.
#include "ui/quillane/business_logic/event_sourcing/tests/sync_fixture.h"
#include "ui/quillane/business_logic/realtime/phoenix_quillane_user_socket.h"
#include "ui/quillane/business_logic/realtime/testing/socket_params_sources.h"
#include "ui/quillane/business_logic/realtime/testing/tasks_channel_service.h"

#include "devserver/testing/dev_server_process.h"
#include "ui/quillane/business_logic/realtime/testing/dev_server_endpoint.h"
#include "ui/quillane/business_logic/error_reporting/testing/recording_error_reporting_service.h"
#include "kit/async/random.h"
#include "kit/async/stream_operators.h"
#include "kit/phoenix/tests/wait_until.h"
#include "kit/http/testing/await_network.h"

#include <QDeadlineTimer>

namespace quillane::testing {

using namespace std::chrono_literals;

struct DevServerSync : SyncFixture {
    devserver::testing::DevServerProcess server;
    std::optional<devserver::testing::DevServerToken> alice;
    SocketParamsSources sources;
    // Every attempt gathers its parameters through the use case, which asks for a token first.
    const int& paramBuilds = sources.auth->requests;
    std::unique_ptr<PhoenixQuillaneUserSocket> socket;
    std::shared_ptr<TasksTestService> tasks;

    void SetUp() override {
        ASSERT_TRUE(server.start()) << server.errorString().toStdString();
        alice = server.mintToken(QStringLiteral("alice@example.com"));
        ASSERT_TRUE(alice);
        prepareTable();
        const QUrl endpoint = realtimeEndpointOf(server);
        sources.auth->afterwards = alice->token;
        socket = std::make_unique<PhoenixQuillaneUserSocket>(endpoint, sources.useCase(errors), errors);
        tasks = std::make_shared<TasksTestService>(*socket, alice->userId, errors);
        buildWith(tasks);
        waitFor(socket->connect());
        waitFor(engine->join());
        engine->resetSyncingStatus();
    }

    // Runs real network traffic and moves the fake clock 100 ms for every 25 ms of real time
    // until `done`, bounded: the backend on loopback answers long before a virtual timeout.
    template <class Pred>
    bool until(Pred done) {
        return kit::testing::networkUntil(clock, done, 60s);
    }
    template <class T>
    T waitFor(QCoro::Task<T> task) {
        return kit::testing::awaitNetwork(std::move(task));
    }
    std::optional<std::int64_t> seqOf(const QString& id) {
        auto rows = database.sql().select(QStringLiteral("SELECT seq FROM test_items WHERE id = ?1"), {id});
        return rows.empty() ? std::nullopt : rows[0].integerOrNull(QStringLiteral("seq"));
    }
    void fault(int status) {
        server.control(QStringLiteral("fault"), {{"action", "error"}, {"status", status}, {"kind", "tasks"},
                                                  {"event", "TaskEvent"}, {"count", 1}});
    }
};

}  // namespace quillane::testing
