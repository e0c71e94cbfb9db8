#pragma once

#include "kit/editor/model/document_composer.h"
#include "kit/editor/model/mutable_document.h"
#include "ui/quillane/ui/common/context_menu/zyn_context_menu.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QPointingDevice>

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
// the finger, beside the lifted line. The text keeps the press until the long press is recognised:
// a tap places the caret, a finger that moves first selects, as they do today. A finger that goes
// down inside an expanded selection leaves it as it is until then (its tap places the caret at the
// lift, its move selects from where it went down), so that a menu opened there acts on it. From
// recognition on the press is the menu's (the window's pointer arena hears it): the finger's moves
// select no more.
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
    void menuShown();
    // The held-back press reaches the text after all.
    void replayPress();
    bool insideExpandedSelection(QPointF globalPosition) const;
    // The picture of the line under a screen position (window coordinates), none outside the lines.
    std::optional<zyn::TargetedWidgetSnapshot> linePictureAt(QPointF globalPosition) const;

    Props props_;
    zyn::TouchMenuDetector* detector_ = nullptr;
    // The press a finger holds on the text: where it went down, whether the text has not had it
    // yet (it went down inside the selection), and whether the long press took it.
    struct Press {
        QPointF position;  // in the view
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
