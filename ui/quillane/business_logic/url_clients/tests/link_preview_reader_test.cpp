// Page titles for link previews: what counts as a web link, the <title> of a document, and the
// reads against a page server on loopback (redirects, statuses, the size limit, no app headers).
#include "ui/quillane/business_logic/url_clients/link_preview_reader.h"

#include "kit/http/testing/await_network.h"
#include "ui/quillane/business_logic/url_clients/testing/loopback_http_server.h"

#include <gtest/gtest.h>

#include <cstdio>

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

QByteArray nestedDivs(int levels, const QByteArray& head = "<title>Deep</title>") {
    QByteArray html = "<!doctype html><html><head>" + head + "</head><body>";
    html.reserve(html.size() + levels * 5);
    for (int i = 0; i < levels; ++i) html += "<div>";
    return html;
}

// A page of deeply nested elements. Parsed with libgumbo's default options, every parse error
// kept a copy of the stack of open elements and the tree was freed recursively: 2,000 nested
// <div> took 33 MB, 5,000 took 199 MB, 20,000 took 3.2 GB, and 50,000 took 19.6 GB and 45 s
// (peak resident sizes, Debian's libgumbo 0.10.1). Without the kept errors the memory is linear,
// but the time is not: 50,000 levels took 4.9 s and 100,000 took 20 s, which the depth bound
// ends. The parser's peak is printed for each page below: a few hundred KB.
TEST(LinkPreviewReaderTest, ADeeplyNestedPageIsReadInLittleMemory) {
    for (int levels : {20000, 100000}) {
        const QByteArray html = nestedDivs(levels);
        ASSERT_LE(html.size(), LinkPreviewReader::kMaxPageBytes);
        const LinkPreviewReader::TitleRead read = LinkPreviewReader::readTitle(html);
        std::printf("[ figure   ] %d nested <div> (%lld bytes): parser peak %zu KB, %lld bytes parsed\n", levels,
                    static_cast<long long>(html.size()), read.parserPeakBytes / 1024, static_cast<long long>(read.parsedBytes));
        EXPECT_EQ(read.title, QStringLiteral("Deep")) << levels;
        EXPECT_LT(read.parserPeakBytes, 2u * 1024 * 1024) << levels;
        // Cut where the nesting passes the bound.
        EXPECT_LT(read.parsedBytes, 60 + 5 * (LinkPreviewReader::kMaxParseDepth + 8)) << levels;
    }
    // Closed, void and self-closed elements, comments and scripts do not count as nesting: an
    // ordinary long page is read to its end.
    QByteArray flat = "<html><head><title>Flat</title><script>if (a<b) { x = '<div><div>'; }</script></head><body>";
    for (int i = 0; i < 3000; ++i) flat += "<p class=\"row\"><img src=\"a.png\"><br/><!-- <div> --><span>x</span></p>";
    const LinkPreviewReader::TitleRead read = LinkPreviewReader::readTitle(flat);
    EXPECT_EQ(read.parsedBytes, flat.size());
    EXPECT_EQ(read.title, QStringLiteral("Flat"));
    // A title below the bound is out of reach (a head never nests so deep).
    EXPECT_EQ(LinkPreviewReader::titleOf(nestedDivs(LinkPreviewReader::kMaxParseDepth + 10, "") + "<title>Lost</title>"), std::nullopt);
    EXPECT_EQ(LinkPreviewReader::titleOf(nestedDivs(100, "") + "<title>Found</title>"), QStringLiteral("Found"));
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
