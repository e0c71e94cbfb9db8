/*
 * Decides whether a tap on document text opens a link or goes on to the editor's normal handling.
 * A left tap and a hover pass the same two tests, that links are active and that a link lies at
 * the position, so the hand cursor shows where a tap would reach the launcher. linkAt() finds the
 * link from the node's attributions. The launcher is passed in, and the default one ignores URLs
 * outside its scheme list.
 */
#include "kit/editor/view/link_tap_delegate.h"

#include "kit/editor/model/document_composer.h"
#include "kit/editor/model/editor.h"
#include "kit/editor/model/mutable_document.h"
#include "kit/editor/model/selection_requests.h"
#include "kit/editor/model/text_node.h"

#include <QDesktopServices>

namespace kit::editor {

bool isLaunchableLink(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto"));
}

LinkLauncher defaultLinkLauncher() {
    return [](const QUrl& url) {
        if (isLaunchableLink(url)) QDesktopServices::openUrl(url);
    };
}

// Only a reference to the context is kept, so it has to outlive the delegate.
LinkTapDelegate::LinkTapDelegate(EditorViewContext& context, LinkLauncher launcher)
    : context_(context), launcher_(std::move(launcher)) {}

DocumentEditorView::TapDelegateFactory LinkTapDelegate::factory(LinkLauncher launcher) {
    return [launcher](EditorViewContext& context) { return std::make_shared<LinkTapDelegate>(context, launcher); };
}

bool LinkTapDelegate::linksActive() const {
    return !context_.composer.selection() || context_.composer.isInInteractionMode();
}

std::optional<QUrl> LinkTapDelegate::linkAt(const DocumentPosition& position) const {
    const auto offset = position.textOffset();
    const auto node = std::dynamic_pointer_cast<const TextNode>(context_.document.nodeById(position.nodeId));
    // An empty text has to leave here, since its clamp range below would run from 0 to -1. With 5
    // characters, offset 2 reads character 2 and offset 5 reads character 4.
    if (!offset || !node || node->text().isEmpty()) return std::nullopt;
    // The character the position touches: the one after it, else (at the end) the one before.
    const int at = std::clamp(*offset < node->text().length() ? *offset : *offset - 1, 0, node->text().length() - 1);
    for (const auto& a : node->text().attributionsAt(at))
        if (const auto* link = dynamic_cast<const LinkAttribution*>(a.get())) return link->parsedUrl();
    return std::nullopt;
}

TapHandlingInstruction LinkTapDelegate::onTap(const DocumentTapDetails& details) {
    if (details.button != Qt::LeftButton || !linksActive()) return TapHandlingInstruction::continueHandling;
    const auto position = context_.documentLayout().positionAt(details.documentOffset);
    if (!position) return TapHandlingInstruction::continueHandling;
    const auto link = linkAt(*position);
    if (!link) return TapHandlingInstruction::continueHandling;
    // The launcher returns nothing, so the tap halts whether or not it opened the URL.
    launcher_(*link);
    // Opened: the next press on the editor places the caret.
    context_.editor.execute(std::make_shared<const ChangeInteractionModeRequest>(false));
    return TapHandlingInstruction::halt;
}

std::optional<Qt::CursorShape> LinkTapDelegate::mouseCursorForContentHover(const DocumentPosition& position) {
    if (!linksActive() || !linkAt(position)) return std::nullopt;
    return Qt::PointingHandCursor;
}

}  // namespace kit::editor
