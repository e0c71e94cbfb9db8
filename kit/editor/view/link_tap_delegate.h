#pragma once

#include "kit/editor/view/document_editor_view.h"

#include <QUrl>

#include <functional>

namespace kit::editor {

using LinkLauncher = std::function<void(const QUrl&)>;

// Opens only http, https and mailto links (any case), through the desktop; other schemes are
// refused.
LinkLauncher defaultLinkLauncher();
bool isLaunchableLink(const QUrl& url);

// Taps on links: while the editor has no selection, or in interaction mode, a tap on a link
// launches it and halts (the caret does not move); the click cursor shows over links then. A
// link is its URL parsed strictly; a URL that does not parse is no link.
class LinkTapDelegate final : public ContentTapDelegate {
public:
    LinkTapDelegate(EditorViewContext& context, LinkLauncher launcher = defaultLinkLauncher());

    TapHandlingInstruction onTap(const DocumentTapDetails& details) override;
    std::optional<Qt::CursorShape> mouseCursorForContentHover(const DocumentPosition& position) override;
    std::optional<QUrl> linkAt(const DocumentPosition& position) const;

    static DocumentEditorView::TapDelegateFactory factory(LinkLauncher launcher = defaultLinkLauncher());

private:
    bool linksActive() const;

    EditorViewContext& context_;
    LinkLauncher launcher_;
};

}  // namespace kit::editor
