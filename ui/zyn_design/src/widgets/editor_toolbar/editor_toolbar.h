#pragma once

#include "kit/editor/model/attributed_text_editing_controller.h"
#include "ui/zyn_design/src/widgets/editor_toolbar/link_url_rules.h"
#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"

#include <QSet>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace zyn {

// The link URL field, in the action bar's layout or the editor toolbar's: the link as text with
// open, copy and edit buttons, or a one-line field with back, clear and "Done". It reports
// through its callbacks and never changes a document itself. A parent's setProps() returns it
// to the mode and link its parameters give.
class UrlField final : public QWidget {
    Q_OBJECT
public:
    enum class Variant { actionBar, editorToolbar };
    struct Props {
        Variant variant = Variant::editorToolbar;
        std::optional<QUrl> url;
        bool isEditing = false;
        QString urlPlaceholder;
        QString doneLabel;
        std::function<void()> onBack;  // the editor toolbar's
        std::function<void()> onRemoveUrl;
        std::function<void(const QUrl&)> onApplyUrl;
        std::function<void(const QUrl&)> onLaunchUrl;
        std::function<void(const QUrl&)> onCopyUrl;
    };
    explicit UrlField(Props props, QWidget* parent = nullptr);

    void setProps(Props props);
    const UrlFieldState& state() const { return state_; }
    // In edit mode: the field's controller and the confirm action.
    kit::editor::AttributedTextEditingController* controller() { return controller_.get(); }
    void confirm();
    QSize sizeHint() const override;

private:
    void build();

    Props props_;
    UrlFieldState state_;
    std::unique_ptr<kit::editor::AttributedTextEditingController> controller_;
    kit::Subscription clearSubscription_;
    QWidget* content_ = nullptr;
};

enum class EditorToolbarEdge { topLeft, topRight, bottomLeft, bottomRight };

// The floating toolbar over an editor's selection: link, bold, italic and strikethrough, or
// the URL field. Its edge corner is drawn with the small radius. Focus inside it does not
// change the editor's selection, which its controller keeps.
class EditorToolbar final : public QWidget {
    Q_OBJECT
public:
    struct Props {
        EditorToolbarEdge edge = EditorToolbarEdge::bottomLeft;
        bool isLinkEnabled = true;
        bool showUrlToolbar = false;
        bool forceUrlToolbar = false;
        std::optional<QUrl> url;
        bool isLinkActive = false;
        QSet<QString> activeAttributions;  // attribution ids: "bold", "italics", "strikethrough"
        QString urlPlaceholder;
        QString doneLabel;
        std::function<void(const QString& attributionId)> onToggleAttribution;
        std::function<void(const QUrl&)> onApplyUrl;
        std::function<void()> onRemoveUrl;
        std::function<void(const QUrl&)> onLaunchUrl;
        std::function<void(const QUrl&)> onCopyUrl;
    };
    explicit EditorToolbar(Props props, QWidget* parent = nullptr);

    void setProps(Props props);
    // New parameters that show the URL field's display of the given link (not its edit box,
    // whatever the mode before): a caret placed inside a link.
    void showUrlDisplay(Props props);
    const EditorToolbarModes& modes() const { return modes_; }
    UrlField* urlField() const;
    QWidget* button(const QString& name) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void build();

    Props props_;
    EditorToolbarModes modes_;
    QWidget* content_ = nullptr;
};

}  // namespace zyn
