// Mutated socket frames and REST bodies from a seeded generator against the real stand-in: it
// stays up, still answers, and its memory stays bounded.
#include "devserver/testing/dev_server_process.h"
#include "devserver/testing/phoenix_client.h"

#include <QFile>

#include <gtest/gtest.h>

#include <random>

namespace devserver::tests {
namespace {

using json = nlohmann::ordered_json;
using testing::DevServerProcess;

// The resident memory of a process, in KiB (0 when it cannot be read).
qint64 residentKiB(qint64 pid) {
    // A status line such as "VmRSS:    5120 kB" loses its six-character label, is trimmed and
    // split at the space, and 5120 is what remains.
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const auto& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

// Every choice draws on one engine, so the cases depend on the seed and on the order of the draws:
// one more call to below() changes every mutation after it.
class Mutator {
public:
    explicit Mutator(std::uint32_t seed) : random_(seed) {}

    // The distribution includes both ends, hence n - 1. n must be at least 1, so callers check
    // that a container or text is not empty before passing its size.
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

    // A value of any JSON kind, now and then very large or deeply nested.
    json anyValue() {
        switch (below(9)) {
        case 0: return nullptr;
        case 1: return below(2) == 0;
        // The engine yields 32 unsigned bits. Widening to 64 before subtracting 2^31 gives
        // -2147483648 to 2147483647 without wrapping.
        case 2: return std::int64_t(random_()) - (std::int64_t(1) << 31);
        case 3: return std::uniform_real_distribution<double>(-1e12, 1e12)(random_);
        case 4: return std::string(std::size_t(below(4) == 0 ? 200000 : below(40)), char('a' + below(26)));
        case 5: {
            json deep = 1;
            for (int i = below(200); i > 0; --i) deep = json::array({deep});
            return deep;
        }
        // The recursion has no depth limit, but this case comes up once in nine draws, so it soon
        // ends.
        case 6: return json::array({anyValue()});
        // Right keys with malformed values: a ULID has 26 characters, and this one has 30.
        case 7: return json{{"uuid", "not-a-uuid"}, {"ulid", std::string(30, 'Z')}};
        default: return json::object();
        }
    }

    // The JSON tree with one node replaced, added or removed.
    json mutateTree(json value) {
        // The tree is a copy, so the caller's seed stays intact. The walk goes down at most four
        // levels, each with a two in three chance, and may stop at the root.
        json* node = &value;
        for (int depth = 0; depth < 4 && (node->is_array() || node->is_object()) && !node->empty() && below(3) > 0; ++depth) {
            auto it = node->begin();
            std::advance(it, below(int(node->size())));
            node = &*it;
        }
        // An object gains or overwrites one of k0 to k4, and an array loses its first element,
        // which shifts the fields of a frame. Otherwise the node is replaced, which at the root
        // means the whole message.
        if (node->is_object() && below(2) == 0) (*node)["k" + std::to_string(below(5))] = anyValue();
        else if (node->is_array() && below(2) == 0 && !node->empty()) node->erase(node->begin());
        else *node = anyValue();
        return value;
    }

    // The text with bytes flipped, cut, repeated or inserted.
    QByteArray mutateBytes(QByteArray text) {
        // One to four edits. A cut at 0 empties the text, and the loop must then stop because
        // below(0) has no valid range.
        for (int edits = 1 + below(4); edits > 0 && !text.isEmpty(); --edits) {
            const int at = below(int(text.size()));
            switch (below(5)) {
            case 0: text[at] = char(random_()); break;
            case 1: text.truncate(at); break;
            case 2: text.insert(at, text.mid(at, below(64))); break;
            // Up to 2999 copies of one character out of [ { " and \, which gives deep nesting or
            // long runs of quotes and escapes.
            case 3: text.insert(at, QByteArray(below(3000), "[{\"\\"[below(4)])); break;
            default: text.remove(at, below(16)); break;
            }
        }
        return text;
    }

    QByteArray mutate(const json& seed) {
        // A tree mutation still dumps as valid JSON and so gets past parsing, while byte edits can
        // break the syntax itself.
        return below(2) == 0 ? QByteArray::fromStdString(mutateTree(seed).dump()) : mutateBytes(QByteArray::fromStdString(seed.dump()));
    }

private:
    std::mt19937 random_;
};

TEST(DevServerFuzz, MutatedFramesAndBodiesLeaveTheServerUpWithBoundedMemory) {
    DevServerProcess server;
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    const auto alice = server.mintToken(QStringLiteral("alice@example.com"));
    ASSERT_TRUE(alice);
    const std::string topic = "tasks:" + alice->userId.toStdString();
    const json task = {{"uuid", "6f1c9f3e-3f4c-4d8e-9a53-0a6b5e2c9a10"}, {"ulid", "01JTESTULID000000000000001"},
                       {"taskCreated", {{"title", "Fuzz"}, {"seen", "UNSEEN"}}}};
    // Phoenix's array form: join reference, message reference, topic, event, payload. The order
    // counts for the warm-up, which joins first and leaves last; the batches pick at random.
    const std::vector<json> frames = {
        json::array({"1", "1", topic, "phx_join", json::object()}),
        json::array({"1", "2", topic, "TaskEvent", task}),
        json::array({"1", "3", topic, "RequestTasksEvents", {{"extend", true}, {"useStream", true}, {"useBatches", true}}}),
        json::array({nullptr, "4", "phoenix", "heartbeat", json::object()}),
        json::array({"1", "5", topic, "phx_leave", json::object()}),
    };
    const std::vector<std::pair<QString, json>> bodies = {
        {QStringLiteral("/analytics/track"), {{"anonymous_id", "a"}, {"event", "E"}}},
        {QStringLiteral("/account"), {{"email", "a@example.com"}}},
        {QStringLiteral("/sign-in/email-link"), {{"email", "a@example.com"}}},
    };
    Mutator mutator(18);

    // Every batch on a socket of its own: a malformed frame closes the socket it came on.
    const auto sendBatch = [&](const std::vector<QByteArray>& texts) {
        PhoenixTestClient client;
        // Failure is returned because gtest's ASSERT macros only work in functions returning void.
        // True means the socket opened, not that any frame was answered.
        if (!client.open(server.socketUrl(alice->token))) return false;
        for (const auto& text : texts) client.sendRaw(QString::fromUtf8(text));
        client.socket().flush();
        client.socket().close();
        return true;
    };
    const auto answersHeartbeats = [&] {
        // A fresh connection, so the answer does not depend on a socket that mutated frames have
        // closed.
        PhoenixTestClient probe;
        return probe.open(server.socketUrl(alice->token)) && probe.heartbeat().has_value();
    };
    // Warm up before the memory baseline: the first of each kind of call allocates for good.
    std::vector<QByteArray> warmUp;
    for (const auto& frame : frames) warmUp.push_back(QByteArray::fromStdString(frame.dump()));
    ASSERT_TRUE(sendBatch(warmUp));
    ASSERT_TRUE(answersHeartbeats());
    const qint64 before = residentKiB(server.processId());
    // Zero is what a failed reading returns, and growth measured from it would mean nothing.
    ASSERT_GT(before, 0);

    for (int batch = 0; batch < 150; ++batch) {
        std::vector<QByteArray> texts;
        for (int i = 0; i < 20; ++i) texts.push_back(mutator.mutate(frames[std::size_t(mutator.below(int(frames.size())))]));
        ASSERT_TRUE(sendBatch(texts)) << "batch " << batch;
        const auto& [path, body] = bodies[std::size_t(mutator.below(int(bodies.size())))];
        const auto answer = server.request("POST", path, DevServerProcess::clientHeaders(alice->token), mutator.mutate(body));
        ASSERT_GT(answer.status, 0) << "batch " << batch;
        // A refusal in the 400s is a fine answer to a mutated body; a 5xx status fails the test.
        ASSERT_LT(answer.status, 500) << "batch " << batch << ": " << answer.body.left(200).toStdString();
        // True at batches 24, 49 and so on to 149, six checks in all.
        if (batch % 25 == 24) {
            ASSERT_TRUE(answersHeartbeats()) << "batch " << batch;
        }
    }
    ASSERT_TRUE(server.isRunning());
    EXPECT_TRUE(answersHeartbeats());
    // Sent before the second memory reading, so its effect is included in what is measured.
    EXPECT_EQ(server.control(QStringLiteral("requests"), {{"clear", true}}).status, 200);
    const qint64 after = residentKiB(server.processId());
    // The readings are in KiB, so the limit is 64 MiB: growth from 40000 to 105000 passes, being
    // 65000 against 65536.
    EXPECT_LT(after - before, 64 * 1024) << before << " KiB before, " << after << " KiB after";
}

}  // namespace
}  // namespace devserver::tests
