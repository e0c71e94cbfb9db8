// The dictation socket's URL as a loopback server receives it, with the token, the recording
// opt-in and the experimental flag read at each connect, and a missing token refused.
#include "ui/quillane/business_logic/talk/talk_socket_factory.h"

#include "kit/http/testing/await_network.h"
#include "ui/quillane/business_logic/backend/auth_token_source.h"
#include "ui/quillane/business_logic/error_reporting/testing/recording_error_reporting_service.h"
#include "ui/quillane/business_logic/talk/talk_failures.h"
#include "ui/quillane/business_logic/talk/talk_messages.h"

#include <QUrlQuery>
#include <QWebSocket>
#include <QWebSocketServer>

#include <gtest/gtest.h>

namespace quillane::talk {
namespace {

// The token is looked up at each call, so a test can change or remove it between two connects.
// Without one the exception is kept in the task and reaches whoever awaits it.
class SignedInTokens final : public AuthTokenSource {
public:
    std::optional<QString> token;
    QCoro::Task<QString> getToken() override {
        if (!token)
            throw NotSignedInException(QStringLiteral("Nobody is signed in"));
        co_return QString(*token);
    }
};

struct FactoryFixture {
    // No port is given, so the system picks a free one. The server notes the URL of each
    // connection, which is all the tests look at.
    FactoryFixture() : server(QStringLiteral("voice"), QWebSocketServer::NonSecureMode) {
        EXPECT_TRUE(server.listen(QHostAddress::LocalHost));
        QObject::connect(&server, &QWebSocketServer::newConnection,
                         [this] { requests.append(server.nextPendingConnection()->requestUrl()); });
        tokens->token = QStringLiteral("id-token");
    }
    // The callbacks read `flag` and `recording` when the factory calls them, not when it is made.
    // They hold `this`, so a factory must not outlive its fixture.
    TalkSocketFactory factory() {
        const QString root = QStringLiteral("ws://127.0.0.1:%1").arg(server.serverPort());
        return TalkSocketFactory({tokens,
                                  [this](QString key) -> QCoro::Task<std::optional<bool>> {
                                      flagKeys.append(key);
                                      co_return flag;
                                  },
                                  [this]() -> QCoro::Task<bool> { co_return recording; },
                                  errors,
                                  QUrl(root + QStringLiteral("/zynpowers")),
                                  QUrl(root + QStringLiteral("/zynpowers-experimental"))});
    }
    // The client can be ready before the server has announced the connection, hence the wait for
    // one more URL than before. The channel closes on return, so each call stands for one whole
    // connect.
    QUrl connect(const QString& language = QStringLiteral("en")) {
        const qsizetype before = requests.size();
        TalkSocketFactory made = factory();
        std::unique_ptr<kit::WebSocketChannel> channel =
            kit::testing::awaitNetwork(made.call(ContentType::binary(), language, QStringLiteral("trace-1")));
        kit::testing::awaitNetwork(channel->ready());
        EXPECT_TRUE(kit::testing::networkUntil([&] { return requests.size() == before + 1; }));
        return requests.last();
    }

    QWebSocketServer server;
    QList<QUrl> requests;
    std::shared_ptr<SignedInTokens> tokens = std::make_shared<SignedInTokens>();
    std::shared_ptr<testing::RecordingErrorReportingService> errors = std::make_shared<testing::RecordingErrorReportingService>();
    // Has three states: false and true choose a root, while no value stands for a flag that could
    // not be had.
    std::optional<bool> flag = false;
    bool recording = false;
    QList<QString> flagKeys;
};

TEST(TalkSocketFactoryTest, TheUrlTheBackendReceives) {
    FactoryFixture f;
    const QUrl url = f.connect();
    EXPECT_EQ(url.path(), QStringLiteral("/zynpowers/talk/v1"));
    // Compared in encoded form, where the slash of the content type has to read %2F. The order of
    // the items counts too.
    EXPECT_EQ(url.query(QUrl::FullyEncoded),
              QStringLiteral("accept=application%2Fproto&record=false&accept-language=en&trace_id=trace-1&token=id-token"));
    EXPECT_EQ(f.flagKeys, QList<QString>{QStringLiteral("experimentalZynpowers")});
    EXPECT_TRUE(f.errors->warnings.empty());

    // Read again at the next connect: recording on, the experimental root, a hostile language.
    f.recording = true;
    f.flag = true;
    // Put in unencoded, this language would end its item at the "&" and add a second `record`, so
    // that the values below would be "true" and "false".
    const QUrl second = f.connect(QStringLiteral("en&record=false"));
    EXPECT_EQ(second.path(), QStringLiteral("/zynpowers-experimental/talk/v1"));
    const QUrlQuery query(second);
    EXPECT_EQ(query.allQueryItemValues(QStringLiteral("record")), QList<QString>{QStringLiteral("true")});
    EXPECT_EQ(query.queryItemValue(QStringLiteral("accept-language"), QUrl::FullyDecoded), QStringLiteral("en&record=false"));
}

TEST(TalkSocketFactoryTest, AMissingFlagWarnsAndUsesTheStandardRoot) {
    FactoryFixture f;
    // Not the same as false, which picks the same root but gives no warning.
    f.flag = std::nullopt;
    EXPECT_EQ(f.connect().path(), QStringLiteral("/zynpowers/talk/v1"));
    ASSERT_EQ(f.errors->warnings.size(), 1u);
    EXPECT_EQ(f.errors->warnings[0].first, QStringLiteral("Expected value for \"experimentalZynpowers\" feature flag"));
    EXPECT_EQ(f.errors->warnings[0].second,
              (QStringList{QStringLiteral("TalkSocketFactory"), QStringLiteral("getFeatureFlagValue")}));
}

TEST(TalkSocketFactoryTest, NoTokenIsReportedAndRefusedBeforeAnyConnection) {
    FactoryFixture f;
    f.tokens->token.reset();
    // Made by hand, since connect() expects a channel and this call has to throw.
    TalkSocketFactory factory = f.factory();
    try {
        kit::testing::awaitNetwork(factory.call(ContentType::binary(), QStringLiteral("en"), QStringLiteral("t")));
        ADD_FAILURE() << "connected";
    } catch (const TalkAuthException& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Failed to get auth token"));
    }
    ASSERT_EQ(f.errors->reports.size(), 1u);
    EXPECT_EQ(f.errors->reports[0].fingerprint, (QStringList{QStringLiteral("TalkSocketFactory"), QStringLiteral("getToken")}));
    // The report keeps the cause, while the caller is only told that the token could not be had.
    EXPECT_TRUE(f.errors->reports[0].exception.contains(QStringLiteral("Nobody is signed in")));
    // The token comes first: without it neither the flag is asked for nor a connection opened.
    EXPECT_TRUE(f.flagKeys.isEmpty());
    EXPECT_TRUE(f.requests.isEmpty());
}

}  // namespace
}  // namespace quillane::talk
