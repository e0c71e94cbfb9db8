#include "ui/quillane/business_logic/url_clients/link_preview_reader.h"

#include "kit/async/exception.h"
#include "ui/quillane/business_logic/html/gumbo_arena.h"

#include <gumbo.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <string_view>
#include <vector>

namespace quillane {

namespace {

bool startsWithNoCase(const char* at, const char* end, const char* text) {
    for (; *text; ++at, ++text)
        if (at == end || std::tolower(static_cast<unsigned char>(*at)) != *text) return false;
    return true;
}

// Where the page must end for no element to be nested deeper than `maxDepth`. libgumbo has no
// such bound, and each start tag in the body searches the stack of open elements, so a page of
// 100,000 nested <div> takes a parse of 20 s. The count is rough: start tags other than void
// and self-closed ones add a level, end tags remove one, and the content of comments, scripts,
// styles, titles and text areas counts nothing. Elements closed implicitly (<p>, <li>) count
// too much, so a long run of them may cut the end of a body, never a head.
qsizetype depthBoundedLength(const QByteArray& html, int maxDepth) {
    static constexpr const char* kVoid[] = {"area", "base", "br", "col", "embed", "hr", "img", "input",
                                            "link", "meta", "param", "source", "track", "wbr"};
    static constexpr const char* kRawText[] = {"script", "style", "title", "textarea", "xmp", "iframe", "noembed", "noframes"};
    const char* const begin = html.constData();
    const char* const end = begin + html.size();
    int depth = 0;
    for (const char* at = begin; at < end; ++at) {
        if (*at != '<' || at + 1 == end) continue;
        const char next = at[1];
        if (next == '/') {
            depth = std::max(0, depth - 1);
            continue;
        }
        if (startsWithNoCase(at, end, "<!--")) {
            static constexpr std::string_view kCommentEnd = "-->";
            const char* close = std::search(at + 4, end, kCommentEnd.begin(), kCommentEnd.end());
            if (close == end) break;
            at = close + 2;
            continue;
        }
        if (!std::isalpha(static_cast<unsigned char>(next))) continue;
        const char* nameEnd = at + 1;
        while (nameEnd < end && std::isalnum(static_cast<unsigned char>(*nameEnd))) ++nameEnd;
        const QByteArray name = QByteArray(at + 1, nameEnd - at - 1).toLower();
        const char* tagEnd = std::find(nameEnd, end, '>');
        if (tagEnd == end) break;
        const auto is = [&](const char* known) { return name == known; };
        if (tagEnd[-1] == '/' || std::any_of(std::begin(kVoid), std::end(kVoid), is)) {
            at = tagEnd;
            continue;
        }
        if (std::any_of(std::begin(kRawText), std::end(kRawText), is)) {
            // Up to the matching end tag, which the next round reads as an end tag of nothing.
            const QByteArray closing = "</" + name;
            const char* close = tagEnd;
            while (close < end && !startsWithNoCase(close, end, closing.constData())) ++close;
            at = close - 1;
            ++depth;
            continue;
        }
        if (++depth > maxDepth) return at - begin;
        at = tagEnd;
    }
    return html.size();
}

// The first <title> in document order, looked for no deeper than the parse went.
const GumboNode* findTitle(const GumboNode* root) {
    std::vector<const GumboNode*> pending{root};
    while (!pending.empty()) {
        const GumboNode* node = pending.back();
        pending.pop_back();
        if (node->type != GUMBO_NODE_ELEMENT) continue;
        if (node->v.element.tag == GUMBO_TAG_TITLE) return node;
        const GumboVector& children = node->v.element.children;
        for (unsigned int i = children.length; i-- > 0;) pending.push_back(static_cast<const GumboNode*>(children.data[i]));
    }
    return nullptr;
}

bool isHttp(const QUrl& url) {
    return (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) && !url.host().isEmpty();
}

}  // namespace

LinkPreviewReader::LinkPreviewReader()
    : http_(std::make_shared<kit::HttpClient>(std::vector<std::shared_ptr<kit::HttpInterceptor>>{},
                                              kit::HttpClient::Limits{kMaxPageBytes, kTransferTimeout, nullptr})) {}

bool LinkPreviewReader::isWebLink(const QString& text) {
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    return url.isValid() && isHttp(url);
}

std::optional<QString> LinkPreviewReader::titleOf(const QByteArray& html) { return readTitle(html).title; }

LinkPreviewReader::TitleRead LinkPreviewReader::readTitle(const QByteArray& html) {
    TitleRead read;
    read.parsedBytes = depthBoundedLength(html, kMaxParseDepth);
    html::GumboArena arena;
    GumboOptions options = kGumboDefaultOptions;
    arena.install(options);
    // No parse errors are kept: each one copies the stack of open elements, which made a page
    // of 20,000 nested <div> take 3.2 GB.
    options.max_errors = 0;
    // The tree is freed with the arena, without gumbo_destroy_output's recursion.
    GumboOutput* output = gumbo_parse_with_options(&options, html.constData(), static_cast<size_t>(read.parsedBytes));
    if (const GumboNode* node = findTitle(output->root)) {
        QString text;
        const GumboVector& children = node->v.element.children;
        for (unsigned int i = 0; i < children.length; ++i) {
            const auto* child = static_cast<const GumboNode*>(children.data[i]);
            if (child->type == GUMBO_NODE_TEXT || child->type == GUMBO_NODE_WHITESPACE) text += QString::fromUtf8(child->v.text.text);
        }
        text = text.simplified();
        if (!text.isEmpty()) read.title = text;
    }
    read.parserPeakBytes = arena.peakBytes();
    return read;
}

QCoro::Task<std::optional<QString>> LinkPreviewReader::fetchTitle(QUrl url) {
    const auto http = http_;
    for (int hop = 0;; ++hop) {
        if (!isHttp(url)) throw kit::ArgumentError(url.toString(), QStringLiteral("url"), QStringLiteral("Only http and https links are read"));
        kit::HttpRequest request;
        request.url = url;
        request.setHeader("Accept", "text/html");
        const kit::HttpResponse response = co_await http->send(std::move(request));
        if (response.status >= 300 && response.status < 400) {
            const QByteArray location = [&] {
                for (const auto& [name, value] : response.headers)
                    if (name.compare("location", Qt::CaseInsensitive) == 0) return value;
                return QByteArray();
            }();
            if (location.isEmpty() || hop >= kMaxRedirects) co_return std::nullopt;
            url = url.resolved(QUrl::fromEncoded(location));
            continue;
        }
        if (response.status < 200 || response.status >= 300) co_return std::nullopt;
        co_return titleOf(response.body);
    }
}

QCoro::Task<std::optional<QString>> GetUrlTitleUseCase::call(QString url) {
    const auto reader = reader_;
    if (!LinkPreviewReader::isWebLink(url)) co_return std::nullopt;
    co_return co_await reader->fetchTitle(QUrl(url.trimmed()));
}

}  // namespace quillane
