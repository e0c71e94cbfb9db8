/*
 * Puts a pasted URL on the selected text as a link instead of inserting it. The selection is
 * checked before the offer is read, and each refusal returns false with the document untouched, so
 * the caller can carry on with an ordinary paste.
 */
#include "ui/quillane/ui/document/editor/html/paste_link.h"

#include "kit/editor/model/document_composer.h"
#include "kit/editor/model/editor.h"
#include "kit/editor/model/mutable_document.h"
#include "kit/editor/model/text_node.h"
#include "ui/quillane/ui/auto_style_text/auto_style_text_parser.h"
#include "ui/quillane/ui/document/editor/formatting/format_options.h"

#include <typeinfo>

namespace quillane {

std::optional<QUrl> urlFromClipboardOffer(const ClipboardLinkOffer& offer, const AutoStyleTextPatterns& patterns) {
    if (!offer.providesUriAndText) return std::nullopt;
    // A missing, empty or invalid URI is no refusal yet: the plain text is tried next.
    if (offer.uri && offer.uri->isValid() && !offer.uri->isEmpty()) return offer.uri;
    if (!offer.plainText || !patterns.isLink(*offer.plainText)) return std::nullopt;
    QUrl url(*offer.plainText, QUrl::StrictMode);
    if (url.scheme().isEmpty()) url = QUrl(QStringLiteral("https://") + *offer.plainText, QUrl::StrictMode);
    if (!url.isValid()) return std::nullopt;
    return url;
}

bool pasteLinkOverSelection(kit::editor::Editor& editor, const ClipboardLinkOffer& offer, const AutoStyleTextPatterns& patterns) {
    const auto& selection = editor.composer().selection();
    if (!selection || selection->isCollapsed() || selection->base.nodeId != selection->extent.nodeId) return false;
    const kit::editor::NodePtr node = editor.document().nodeById(selection->base.nodeId);
    if (!node) return false;
    // Exactly paragraphs and list items: task lines paste normally.
    if (typeid(*node) != typeid(kit::editor::ParagraphNode) && typeid(*node) != typeid(kit::editor::ListItemNode)) return false;
    if (!selection->base.textOffset() || !selection->extent.textOffset()) return false;
    const std::optional<QUrl> url = urlFromClipboardOffer(offer, patterns);
    if (!url) return false;
    // Any result other than `applied` counts as not handled.
    return applyUrl(editor, *url) == ApplyUrlResult::applied;
}

}  // namespace quillane
