/*
 * Checks parseHttpRequest and jsonDepthWithin on literal byte strings, with no socket or server. A
 * parse ends as complete, incomplete or invalid, and the tests pin what goes with each: the
 * decoded request and the bytes consumed, or the status of the rejection.
 */
#include "devserver/http_message.h"
#include "devserver/phoenix_session.h"

#include <gtest/gtest.h>

namespace devserver {
namespace {

TEST(ParseHttpRequest, ReadsRequestLineHeadersAndBody) {
    // Seven bytes follow the blank line but Content-Length is 4, so "GET" is left over and
    // consumed stops 3 bytes before the end.
    const QByteArray text = "POST /fav-icon/a%20b?x=1&y=2 HTTP/1.1\r\nAccept: application/json\r\n"
                            "Content-Length: 4\r\n\r\nbodyGET";
    const HttpParse parse = parseHttpRequest(text);
    ASSERT_EQ(parse.state, HttpParse::State::complete);
    EXPECT_EQ(parse.request.method, "POST");
    EXPECT_EQ(parse.request.path, QStringLiteral("/fav-icon/a b"));
    EXPECT_EQ(parse.request.query.queryItemValue(QStringLiteral("y")), QStringLiteral("2"));
    EXPECT_EQ(parse.request.header("ACCEPT"), "application/json");
    EXPECT_EQ(parse.request.body, "body");
    EXPECT_EQ(parse.consumed, text.size() - 3);
}

TEST(ParseHttpRequest, WaitsForTheWholeRequestAndRejectsBrokenOnes) {
    EXPECT_EQ(parseHttpRequest("GET / HTTP/1.1\r\nHost: x\r\n").state, HttpParse::State::incomplete);
    // Only 3 of the 10 declared bytes are here: a short body means wait, not refuse.
    EXPECT_EQ(parseHttpRequest("POST / HTTP/1.1\r\nContent-Length: 10\r\n\r\nabc").state, HttpParse::State::incomplete);
    struct Case {
        QByteArray text;
        int status;
    };
    // The last case has no blank line either, yet it must be refused with 431 instead of awaited,
    // as its header already exceeds kMaxHeaderBytes.
    const Case cases[] = {
        {"GARBAGE\r\n\r\n", 400},
        {"GET noslash HTTP/1.1\r\n\r\n", 400},
        {"GET / HTTP/1.1\r\nno colon here\r\n\r\n", 400},
        {"POST / HTTP/1.1\r\nContent-Length: -1\r\n\r\n", 400},
        {"POST / HTTP/1.1\r\nContent-Length: 999999999999\r\n\r\n", 413},
        {"POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", 501},
        {"GET / HTTP/1.1\r\nX: " + QByteArray(kMaxHeaderBytes + 1, 'a'), 431},
    };
    for (const auto& c : cases) {
        const HttpParse parse = parseHttpRequest(c.text);
        EXPECT_EQ(parse.state, HttpParse::State::invalid) << c.text.left(60).toStdString();
        EXPECT_EQ(parse.rejection.status, c.status) << c.text.left(60).toStdString();
    }
}

TEST(JsonDepthWithin, CountsNestingOutsideStrings) {
    EXPECT_TRUE(jsonDepthWithin(R"([1,{"a":[2]}])", 3));
    EXPECT_FALSE(jsonDepthWithin(R"([1,{"a":[2]}])", 2));
    // The escaped quote does not end the second string, so its brackets stay uncounted and only
    // the outer array gives depth.
    EXPECT_TRUE(jsonDepthWithin(R"(["[[[[", "\"[[["])", 1));
    EXPECT_FALSE(jsonDepthWithin(QByteArray(100, '['), 64));
}

}  // namespace
}  // namespace devserver
