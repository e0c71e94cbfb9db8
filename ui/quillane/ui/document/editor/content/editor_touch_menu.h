#pragma once

#include "kit/editor/model/document_composer.h"
#include "kit/editor/model/mutable_document.h"
#include "ui/quillane/ui/common/context_menu/zyn_context_menu.h"
#include "ui/quillane/ui/document/editor/view/line_menus.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QPointingDevice>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace kit {
class EngineInstance;
}

namespace kit::editor {
class DocumentEditorView;
}

namespace zyn {
class TouchMenuDetector;
}

namespace quillane {

// A finger held on the editor's text opens the touch menu of the editor's Cut, Copy and Paste at
// the finger, beside the lifted line; on a line with a menu of its own (a task line, an attachment)
// that menu's entries come first, as its right click shows them. The finger's press reaches the
// text only once it is known to be the text's: a tap at its lift (the caret, a task's details), a
// finger that moves first when it passes the slop (a selection from where it went down). Until
// then nothing changes, so a menu opened inside a selection acts on it. From recognition on the
// press is the menu's (the window's pointer arena hears it) and the text never gets it.
class EditorTouchMenu final : public QObject {
public:
    struct Props {
        kit::EngineInstance* engine = nullptr;
        kit::editor::DocumentEditorView* view = nullptr;
        std::shared_ptr<kit::editor::MutableDocument> document;
        std::shared_ptr<kit::editor::DocumentComposer> composer;
        // The menu's commands and the selection's preparation for a menu at a position.
        std::shared_ptr<const EditorMenuContext> menu;
        // The editor's tap group: taps on the open menu count as taps inside the editor, which
        // keeps the focus its commands act under.
        QString tapGroup;
    };

    explicit EditorTouchMenu(Props props);
    ~EditorTouchMenu() override;

    zyn::TouchMenuDetector& detector() const { return *detector_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCoro::Task<std::shared_ptr<const zyn::Menu>> menuFor(std::shared_ptr<zyn::MenuRequest> request);
    // The own menu of the line under a screen position (none: the editor's alone).
    std::optional<LineMenu> lineMenuAt(QPointF globalPosition) const;
    void menuShown();
    // Whether `widget` is the widget of the line under a press (or of the press followed now).
    bool isLineWidgetUnder(QWidget* widget, QEvent* event) const;
    // The held-back press reaches the text after all.
    void replayPress();
    // The picture of the line under a screen position (window coordinates), none outside the lines.
    std::optional<zyn::TargetedWidgetSnapshot> linePictureAt(QPointF globalPosition) const;

    Props props_;
    zyn::TouchMenuDetector* detector_ = nullptr;
    // The press a finger holds on the text: where it went down, whether the text has not had it
    // yet, and whether the long press took it.
    struct Press {
        // The line's widget it went down on (none: the text's view).
        QPointer<QWidget> target;
        QPointF position;  // in the target
        QPointF globalPosition;
        quint64 timestamp = 0;
        const QPointingDevice* device = nullptr;
        bool heldBack = false;
        bool taken = false;
    };
    std::optional<Press> press_;
    bool replaying_ = false;
    // Where the last touch menu was asked for.
    QPointF menuAt_;
};

}  // namespace quillane
