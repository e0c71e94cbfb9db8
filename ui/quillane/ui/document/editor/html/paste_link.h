#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace kit::editor {
class Editor;
}

namespace quillane {

class AutoStyleTextPatterns;

// What the clipboard offers for a link over the selection, already read: whether it can
// provide both the URI format and plain text, the URI value and the plain text.
struct ClipboardLinkOffer {
    bool providesUriAndText = false;
    std::optional<QUrl> uri;
    std::optional<QString> plainText;
};

// The URL a paste would put over the selection: none unless the clipboard provides both the URI
// format and plain text; the URI when present, else the plain text when the whole of it is a
// link (https:// put in front when it has no scheme).
std::optional<QUrl> urlFromClipboardOffer(const ClipboardLinkOffer& offer, const AutoStyleTextPatterns& patterns);

// Pasting a URL over an expanded selection inside one paragraph or list item (not a task line)
// makes the selected characters, without the spaces at their ends, a link (links they touch go
// whole first) and leaves the text alone. False when it did not apply: the paste goes on.
bool pasteLinkOverSelection(kit::editor::Editor& editor, const ClipboardLinkOffer& offer, const AutoStyleTextPatterns& patterns);

}  // namespace quillane
