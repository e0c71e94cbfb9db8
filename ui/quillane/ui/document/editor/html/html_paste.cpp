/*
 * Turns what the clipboard offered into document nodes, taking the first of file, HTML and plain
 * text that yields something. HTML goes through import, white-space collapsing and the parser, in
 * that order. Plain text is cut into lines; each line loses its list marker first and is searched
 * for URLs afterwards, so link offsets count in the text the node keeps. Nothing is stored between
 * calls. The scheme check at the end takes no part in building nodes.
 */
#include "ui/quillane/ui/document/editor/html/html_paste.h"

#include "kit/editor/model/attribution.h"
#include "kit/editor/model/editor.h"
#include "kit/editor/model/text_node.h"
#include "ui/quillane/business_logic/html/collapse_whitespace.h"
#include "ui/quillane/business_logic/html/html_import.h"
#include "ui/quillane/ui/document/editor/attachment/attachment_node.h"

#include <QRegularExpression>
#include <QStringList>
#include <QUuid>

#include <algorithm>

namespace quillane {

using kit::editor::AttributedText;

std::vector<FoundUrlSpan> findUrlSpansInText(const QString& text) {
    std::vector<FoundUrlSpan> spans;
    qsizetype at = 0;
    while (at < text.size()) {
        if (text[at] == u' ') {
            ++at;
            continue;
        }
        qsizetype end = text.indexOf(u' ', at);
        if (end < 0) end = text.size();
        const QUrl url(text.mid(at, end - at), QUrl::StrictMode);
        if (url.isValid() && !url.scheme().isEmpty() && !url.authority().isEmpty())
            spans.push_back({int(at), int(end - 1), url.toString()});
        at = end;
    }
    return spans;
}

PlainTextLine readPlainTextLine(const QString& line) {
    // The indent before a marker: a tab or two spaces a level.
    int at = 0, columns = 0;
    // `at` counts characters to cut off and `columns` counts width, so they part at the first tab:
    // a tab and two spaces give at 3, columns 4 and thus level 2.
    while (at < line.size() && (line[at] == u' ' || line[at] == u'\t')) {
        columns += line[at] == u'\t' ? 2 : 1;
        ++at;
    }
    const QString rest = line.mid(at);
    static const QRegularExpression bullet(QStringLiteral("^[-*+\u2022\u2023\u25E6\u2043\u2219] +"));
    // Both patterns demand a space after the marker, so "-5" and "1.5" remain paragraphs.
    static const QRegularExpression number(QStringLiteral("^[0-9]{1,9}[.)] +"));
    PlainTextLine read;
    // Starts as the untouched line, so a line without a marker keeps its leading white space.
    read.text = line;
    QRegularExpressionMatch match = bullet.match(rest);
    if (match.hasMatch()) read.item = kit::editor::ListItemType::unordered;
    else if ((match = number.match(rest)).hasMatch()) read.item = kit::editor::ListItemType::ordered;
    if (read.item) {
        read.text = rest.mid(match.capturedLength());
        read.indent = std::min(columns / 2, kMaxPastedIndent);
    }
    return read;
}

std::vector<kit::editor::NodePtr> nodesFromClipboardContent(const ClipboardContent& content, HtmlParser::CurrentUserId currentUserId,
                                                            HtmlParser::NodeIdGenerator newNodeId) {
    // Filled in up front because the file and plain-text branches call it directly; an empty
    // std::function would throw.
    if (!newNodeId) newNodeId = &kit::editor::Editor::newNodeId;
    if (content.file) {
        kit::editor::NodeMetadata metadata;
        metadata.set(QStringLiteral("fileName"), content.file->fileName);
        metadata.set(QStringLiteral("bytes"), content.file->bytes);
        return {std::make_shared<AttachmentNode>(newNodeId(), QUuid::createUuid().toString(QUuid::WithoutBraces), metadata)};
    }
    if (content.html) {
        if (auto fragment = html::HtmlImport::parseFragment(*content.html)) {
            html::collapseWhitespace(*fragment);
            HtmlParser parser(currentUserId, newNodeId);
            std::vector<kit::editor::NodePtr> nodes = parser.parse(*fragment);
            // An empty result falls through, so the plain text still gets its turn.
            if (!nodes.empty()) return nodes;
        }
    }
    if (content.plainText && !content.plainText->isEmpty()) {
        std::vector<kit::editor::NodePtr> nodes;
        QString all = *content.plainText;
        // Must run before the lone '\r' replacement; otherwise "a\r\nb" would become "a\n\nb" and
        // gain an empty paragraph.
        all.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        all.replace(u'\r', u'\n');
        // Each line of the text is a line of the list; a trailing line feed ends the last line.
        QStringList lines = all.split(u'\n');
        // Drops one empty last line at most: "a\n\n" still gives "a" and an empty paragraph, and
        // "\n" alone gives one empty paragraph.
        if (lines.size() > 1 && lines.last().isEmpty()) lines.removeLast();
        for (const QString& line : std::as_const(lines)) {
            const PlainTextLine read = readPlainTextLine(line);
            AttributedText text(read.text);
            for (const FoundUrlSpan& span : findUrlSpansInText(read.text))
                text.addAttribution(std::make_shared<kit::editor::LinkAttribution>(span.url), span.start, span.end);
            if (read.item) nodes.push_back(std::make_shared<kit::editor::ListItemNode>(newNodeId(), *read.item, text, read.indent));
            else nodes.push_back(std::make_shared<kit::editor::ParagraphNode>(newNodeId(), text));
        }
        return nodes;
    }
    return {};
}

bool pastedImageUrlMayBeDownloaded(const QUrl& url) {
    if (!url.isValid()) return false;
    const QString scheme = url.scheme().toLower();
    // Accepted before the host test, since a data URL has no host.
    if (scheme == QLatin1String("data")) return true;
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

}  // namespace quillane
