#pragma once

#include "kit/editor/model/document_node.h"
#include "kit/editor/model/text_node.h"
#include "ui/quillane/ui/document/editor/html/html_parser.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>
#include <vector>

namespace quillane {

// A link found in plain text: the word's characters [start, end] (inclusive) and its URL.
struct FoundUrlSpan {
    int start = 0;
    int end = 0;
    QString url;
    bool operator==(const FoundUrlSpan&) const = default;
};

// The words (runs of characters other than U+0020) that parse as a URI with a scheme and an
// authority; "example.com" (no scheme) and "mailto:a@b.c" (no authority) stay plain.
std::vector<FoundUrlSpan> findUrlSpansInText(const QString& text);

// One line of pasted plain text: a line led by a bullet ("-", "*", "+", "•" and a space) or a
// number ("1." or "1)" and a space) is a list item without its marker, indented a level per tab
// or two spaces before the marker (at most kMaxPastedIndent); any other line is a paragraph of
// its whole text.
inline constexpr int kMaxPastedIndent = 10;
struct PlainTextLine {
    QString text;
    std::optional<kit::editor::ListItemType> item;
    int indent = 0;
};
PlainTextLine readPlainTextLine(const QString& line);

// What the clipboard offered a paste, already read: the first file by the formats' priority
// (its name and bytes), the HTML, the plain text.
struct PastedFile {
    QString fileName;
    QByteArray bytes;
};
struct ClipboardContent {
    std::optional<PastedFile> file;
    std::optional<QString> html;
    std::optional<QString> plainText;
};

// The nodes a paste inserts, first match wins: a file as one attachment node ("fileName",
// "bytes"); HTML through the importer, white-space collapsing and the parser, when it yields a
// node (HTML over the importer's limits yields none); plain text as one line of the list per
// line of the text (`readPlainTextLine`: its bullets and numbers kept as list items), with its
// links. Nothing usable: none.
std::vector<kit::editor::NodePtr> nodesFromClipboardContent(const ClipboardContent& content, HtmlParser::CurrentUserId currentUserId,
                                                            HtmlParser::NodeIdGenerator newNodeId = {});

// Whether a pasted image's URL may be handed to the download: http, https and data only. Any
// other scheme ("file" above all: HTML from any web page could name a private file and have it
// uploaded into a shared list) is not downloaded, and the node stays without a file.
bool pastedImageUrlMayBeDownloaded(const QUrl& url);

}  // namespace quillane
