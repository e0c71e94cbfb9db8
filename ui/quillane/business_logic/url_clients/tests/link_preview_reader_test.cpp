// Page titles for link previews: what counts as a web link, the <title> of a document, and the
// reads against a page server on loopback (redirects, statuses, the size limit, no app headers).
#include "ui/quillane/business_logic/url_clients/link_preview_reader.h"

#include "kit/http/testing/await_network.h"
#include "ui/quillane/business_logic/url_clients/testing/loopback_http_server.h"

#include <gtest/gtest.h>

namespace quillane {
namespace {

using kit::testing::awaitNetwork;
using testing::LoopbackHttpServer;
using testing::ScriptedReply;

TEST(LinkPreviewReaderTest, ReadsTheTitleOfADocument) {
    struct Case {
        const char* html;
        std::optional<QString> title;
    };
    const std::vector<Case> cases{
        {"<html><head><title>  Hello\n   World </title></head></html>", QStringLiteral("Hello World")},
        {"<title>Fish &amp; Chips &ndash; menu</title><body><title>second</title>", QStringLiteral("Fish & Chips \u2013 menu")},
        {"<!doctype html><p>no head at all", std::nullopt},
        {"<html><head><title>   </title></head></html>", std::nullopt},
        {"<svg><title>inside an image</title></svg>", QStringLiteral("inside an image")},
        {"<title>caf\xc3\xa9", QStringLiteral("caf\u00e9")},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.html);
        EXPECT_EQ(LinkPreviewReader::titleOf(QByteArray(c.html)), c.title);
    }
}

TEST(LinkPreviewReaderTest, OnlyHttpLinksWithAHostAreRead) {
    struct Case {
        const char* text;
        bool link;
    };
    const std::vector<Case> cases{
        {"https://example.com/a?b=c", true}, {"http://127.0.0.1:8080/", true}, {" https://example.com ", true},
        {"ftp://example.com/file", false},   {"file:///etc/passwd", false},   {"javascript:alert(1)", false},
        {"mailto:a@example.com", false},     {"example.com", false},          {"https://", false},
        {"buy milk", false},                 {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(LinkPreviewReader::isWebLink(QString::fromLatin1(c.text)), c.link);
    }
}

TEST(LinkPreviewReaderTest, FetchesFollowsRedirectsAndStopsAtTheLimit) {
    const QByteArray huge = "<title>big</title>" + QByteArray(LinkPreviewReader::kMaxPageBytes + 1, 'x');
    LoopbackHttpServer server([&](const testing::RecordedRequest& r) {
        if (r.path == QStringLiteral("/page")) return ScriptedReply{200, "<html><title>The page</title></html>", {{"Content-Type", "text/html"}}};
        if (r.path == QStringLiteral("/moved")) return ScriptedReply{302, {}, {{"Location", "/page"}}};
        if (r.path == QStringLiteral("/elsewhere")) return ScriptedReply{301, {}, {{"Location", "file:///etc/passwd"}}};
        if (r.path == QStringLiteral("/loop")) return ScriptedReply{302, {}, {{"Location", "/loop"}}};
        if (r.path == QStringLiteral("/huge")) return ScriptedReply{200, huge, {{"Content-Type", "text/html"}}};
        return ScriptedReply{404, "<title>Not found</title>"};
    });
    GetUrlTitleUseCase title(std::make_shared<LinkPreviewReader>());
    EXPECT_EQ(awaitNetwork(title.call(server.url(QStringLiteral("/page")).toString())), QStringLiteral("The page"));
    EXPECT_EQ(awaitNetwork(title.call(server.url(QStringLiteral("/moved")).toString())), QStringLiteral("The page"));
    EXPECT_EQ(awaitNetwork(title.call(server.url(QStringLiteral("/missing")).toString())), std::nullopt);
    EXPECT_THROW(awaitNetwork(title.call(server.url(QStringLiteral("/elsewhere")).toString())), kit::ArgumentError);
    server.clear();
    EXPECT_EQ(awaitNetwork(title.call(server.url(QStringLiteral("/loop")).toString())), std::nullopt);
    EXPECT_EQ(server.requests().size(), std::size_t(LinkPreviewReader::kMaxRedirects + 1));
    EXPECT_THROW(awaitNetwork(title.call(server.url(QStringLiteral("/huge")).toString())), kit::HttpBodyTooLargeException);
    for (const auto& request : server.requests()) {
        EXPECT_FALSE(request.hasHeader("X-Custom-Bearer"));
        EXPECT_FALSE(request.hasHeader("X-Custom-Release-Version"));
    }
    // A text that is no web link is answered without a request.
    server.clear();
    EXPECT_EQ(awaitNetwork(title.call(QStringLiteral("file:///etc/hostname"))), std::nullopt);
    EXPECT_EQ(awaitNetwork(title.call(QStringLiteral("not a link"))), std::nullopt);
    EXPECT_TRUE(server.requests().empty());
}

}  // namespace
}  // namespace quillane
