#pragma once

#include "kit/async/subscription.h"

#include <QPointer>
#include <QRectF>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace kit::editor {
class Editor;
}
namespace zyn {
class EditorToolbar;
}

namespace quillane {

class UrlHandler;

// The formatting toolbar beside a list's text selection, in the editor's overlay: link, bold,
// italics, strike-through, or the URL field while a link is edited. It follows the selection
// and the document, sits below or above the selection (see editorToolbarPlacement) inside the
// page card, and acts only through edit requests; a link opens through the URL handler.
class EditorFormatOptionsToolbar final : public QWidget {
    Q_OBJECT
public:
    struct Props {
        kit::editor::Editor* editor = nullptr;
        std::shared_ptr<UrlHandler> urlHandler;
        std::function<void()> onClose;
        // The page's badge snack bar for "Link copied to clipboard".
        std::function<void(const QString&)> showSnackbar;
    };
    // `parent` is the overlay; rectangles are in its coordinates.
    EditorFormatOptionsToolbar(Props props, QWidget* parent);
    ~EditorFormatOptionsToolbar() override;

    void setSelectionRect(std::optional<QRectF> rect);
    void setDisplayBounds(std::optional<QRectF> rect);
    void setLinkEditingMode(bool editing);
    // Link editing showing the selection's link as text with its open, copy and edit buttons
    // (a caret placed inside a link): the keyboard stays in the editor.
    void showLinkDisplay();
    bool isEditingLink() const { return isEditingLink_; }
    zyn::EditorToolbar* toolbar() const { return toolbar_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    void place();
    void applyUrl(const QUrl& url);
    void removeUrl();
    void launchUrl(const QUrl& url);
    void copyUrl(const QUrl& url);
    void toggleAttribution(const QString& id);

    Props props_;
    QPointer<kit::editor::Editor> editor_;
    zyn::EditorToolbar* toolbar_ = nullptr;
    std::optional<QRectF> selectionRect_;
    std::optional<QRectF> displayBounds_;
    bool isEditingLink_ = false;
    bool linkDisplayNext_ = false;
    kit::Subscription selectionSubscription_;
    kit::Subscription documentSubscription_;
};

}  // namespace quillane
