#include "ui/quillane/business_logic/url_clients/link_preview_reader.h"

#include "kit/async/exception.h"

#include <gumbo.h>

namespace quillane {

namespace {

const GumboNode* findTitle(const GumboNode* node) {
    if (node->type != GUMBO_NODE_ELEMENT) return nullptr;
    if (node->v.element.tag == GUMBO_TAG_TITLE) return node;
    const GumboVector& children = node->v.element.children;
    for (unsigned int i = 0; i < children.length; ++i) {
        if (const GumboNode* found = findTitle(static_cast<const GumboNode*>(children.data[i]))) return found;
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

std::optional<QString> LinkPreviewReader::titleOf(const QByteArray& html) {
    GumboOutput* output = gumbo_parse_with_options(&kGumboDefaultOptions, html.constData(), static_cast<size_t>(html.size()));
    std::optional<QString> title;
    if (const GumboNode* node = findTitle(output->root)) {
        QString text;
        const GumboVector& children = node->v.element.children;
        for (unsigned int i = 0; i < children.length; ++i) {
            const auto* child = static_cast<const GumboNode*>(children.data[i]);
            if (child->type == GUMBO_NODE_TEXT || child->type == GUMBO_NODE_WHITESPACE) text += QString::fromUtf8(child->v.text.text);
        }
        text = text.simplified();
        if (!text.isEmpty()) title = text;
    }
    gumbo_destroy_output(&kGumboDefaultOptions, output);
    return title;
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
