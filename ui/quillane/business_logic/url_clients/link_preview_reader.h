#pragma once

#include "kit/http/http_client.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>

namespace quillane {

// Reads the title of a web page for a link's preview. Only http and https links with a host are
// read, without any of the app's headers or its token; the page may be at most 512 KiB, a
// transfer that stalls for 10 s is given up, and redirects are followed (http and https only)
// up to five times.
class LinkPreviewReader {
public:
    static constexpr qint64 kMaxPageBytes = 512 * 1024;
    static constexpr std::chrono::seconds kTransferTimeout{10};
    static constexpr int kMaxRedirects = 5;

    LinkPreviewReader();

    // Whether the text is a link this reader reads: an absolute http(s) URL with a host.
    static bool isWebLink(const QString& text);
    // The page's title; none for a page without one (or an empty one) and for any answer other
    // than 200 to 299. Transport failures (too large, timed out, refused) throw.
    QCoro::Task<std::optional<QString>> fetchTitle(QUrl url);
    // The text of the document's first <title>, whitespace collapsed; none when absent or empty.
    static std::optional<QString> titleOf(const QByteArray& html);

    // Elements nested deeper than this are not parsed: the page is read up to the first start
    // tag that would open one (counted roughly, see the .cpp), which keeps the parser's time
    // linear. A title lies in the head, long before.
    static constexpr int kMaxParseDepth = 512;
    struct TitleRead {
        std::optional<QString> title;
        // The most memory the parser held at once while reading the page, in bytes.
        std::size_t parserPeakBytes = 0;
        // The bytes of the page given to the parser.
        qsizetype parsedBytes = 0;
    };
    static TitleRead readTitle(const QByteArray& html);

private:
    std::shared_ptr<kit::HttpClient> http_;
};

// The title of the page a link leads to; a text that is no web link gives none without a request.
class GetUrlTitleUseCase {
public:
    explicit GetUrlTitleUseCase(std::shared_ptr<LinkPreviewReader> reader) : reader_(std::move(reader)) {}
    QCoro::Task<std::optional<QString>> call(QString url);

private:
    std::shared_ptr<LinkPreviewReader> reader_;
};

}  // namespace quillane
