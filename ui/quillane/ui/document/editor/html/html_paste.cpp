#include "ui/quillane/ui/document/editor/html/html_paste.h"

#include "kit/editor/model/attribution.h"
#include "kit/editor/model/editor.h"
#include "kit/editor/model/text_node.h"
#include "ui/quillane/business_logic/html/collapse_whitespace.h"
#include "ui/quillane/business_logic/html/html_import.h"
#include "ui/quillane/ui/document/editor/attachment/attachment_node.h"

#include <QUuid>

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

std::vector<kit::editor::NodePtr> nodesFromClipboardContent(const ClipboardContent& content, HtmlParser::CurrentUserId currentUserId,
                                                            HtmlParser::NodeIdGenerator newNodeId) {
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
            if (!nodes.empty()) return nodes;
        }
    }
    if (content.plainText && !content.plainText->isEmpty()) {
        std::vector<kit::editor::NodePtr> nodes;
        for (const QString& piece : content.plainText->split(QStringLiteral("\n\n"))) {
            AttributedText text(piece);
            for (const FoundUrlSpan& span : findUrlSpansInText(piece))
                text.addAttribution(std::make_shared<kit::editor::LinkAttribution>(span.url), span.start, span.end);
            nodes.push_back(std::make_shared<kit::editor::ParagraphNode>(newNodeId(), text));
        }
        return nodes;
    }
    return {};
}

bool pastedImageUrlMayBeDownloaded(const QUrl& url) {
    if (!url.isValid()) return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("data")) return true;
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

}  // namespace quillane
