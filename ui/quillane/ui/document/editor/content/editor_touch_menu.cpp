#include "ui/quillane/ui/document/editor/content/editor_touch_menu.h"

#include "kit/editor/view/document_editor_view.h"
#include "kit/engine/engine_instance.h"
#include "kit/widgets/pointer.h"
#include "kit/widgets/window_context.h"
#include "ui/quillane/ui/common/context_menu/app_menu.h"
#include "ui/zyn_native_extensions/long_press_handler.h"
#include "ui/zyn_native_extensions/menu.h"
#include "ui/zyn_native_extensions/overlay_widget.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLineF>
#include <QInputDevice>
#include <QMouseEvent>
#include <QPointingDevice>

#include <utility>

namespace quillane {

using namespace kit::editor;

namespace {

bool fromFinger(const QMouseEvent& event) {
    const QPointingDevice* device = event.pointingDevice();
    return device && device->type() == QInputDevice::DeviceType::TouchScreen;
}

}  // namespace

EditorTouchMenu::EditorTouchMenu(Props props) : QObject(props.view), props_(std::move(props)) {
    QPointer<EditorTouchMenu> self(this);
    const auto provide = zynMenuProvider(zyn::MenuIds::of(*props_.engine), {}, props_.menu);
    detector_ = new zyn::TouchMenuDetector(*props_.engine, props_.view, [self, provide](std::shared_ptr<zyn::MenuRequest> request) {
        if (self) self->menuAt_ = request->location;
        request->onShowMenu.addListener([self] {
            if (self) self->menuShown();
        });
        return provide(std::move(request));
    });
    // The line under the finger lifts, not the whole text.
    detector_->setLiftBuilder([self](QWidget&) { return self ? self->linePictureAt(self->menuAt_) : std::nullopt; });
    detector_->setDark([view = QPointer<QWidget>(props_.view)] { return view && appMenuLook(view).dark; });
    detector_->setMenuImages(appMenuLook(props_.view).paintImage);
    props_.view->installEventFilter(this);
}

EditorTouchMenu::~EditorTouchMenu() = default;

bool EditorTouchMenu::eventFilter(QObject* watched, QEvent* event) {
    if (watched != props_.view || replaying_) return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        press_.reset();
        if (mouse->button() != Qt::LeftButton || !fromFinger(*mouse)) return false;
        press_ = Press{mouse->position(), mouse->globalPosition(), mouse->timestamp(), mouse->pointingDevice(),
                       event->type() == QEvent::MouseButtonPress && insideExpandedSelection(mouse->globalPosition())};
        if (auto* context = kit::WindowContext::find(props_.view)) {
            QPointer<EditorTouchMenu> self(this);
            auto* arena = &context->pointerArena();
            // A drag that claims the pointer (past the slop) takes it from the text as it always
            // has; a long press recognised here lets the text go.
            arena->joinTap(this, [self, arena] {
                if (self && !arena->isClaimed() && self->press_) self->press_->taken = true;
            });
        }
        if (!press_->heldBack) return false;
        // The selection stays until the press is known to be the text's.
        props_.view->setFocus(Qt::MouseFocusReason);
        return true;
    }
    case QEvent::MouseMove: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (!press_ || !(mouse->buttons() & Qt::LeftButton)) return false;
        // The finger now drives the menu: the text selects no more.
        if (press_->taken) return true;
        // Moved off before the long press: the text's selecting drag, from where it went down.
        if (press_->heldBack && QLineF(press_->globalPosition, mouse->globalPosition()).length() > kit::PointerArena::slop()) replayPress();
        return false;
    }
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton || !press_) return false;
        // A tap inside the selection: the text's, at its lift.
        if (press_->heldBack && !press_->taken) replayPress();
        press_.reset();
        return false;
    default: return false;
    }
}

void EditorTouchMenu::menuShown() {
    const auto overlay = zyn::drag_interaction::OverlayWidget::shownIn(props_.view->window());
    QWidget* shown = overlay ? overlay->widget() : nullptr;
    if (shown && !kit::TapRegion::on(shown)) new kit::TapRegion(shown, {.groupId = props_.tapGroup});
}

void EditorTouchMenu::replayPress() {
    if (!press_ || !press_->heldBack) return;
    press_->heldBack = false;
    QMouseEvent press(QEvent::MouseButtonPress, press_->position, press_->globalPosition, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier,
                      press_->device);
    press.setTimestamp(press_->timestamp);
    replaying_ = true;
    QCoreApplication::sendEvent(props_.view, &press);
    replaying_ = false;
}

bool EditorTouchMenu::insideExpandedSelection(QPointF globalPosition) const {
    const auto& selection = props_.composer->selection();
    if (!selection || selection->isCollapsed()) return false;
    const auto position = props_.view->documentLayout().positionNearest(props_.view->toDocument(props_.view->mapFromGlobal(globalPosition)));
    if (!position) return false;
    const auto range = props_.document->normalizedRange(selection->base, selection->extent);
    return range && !props_.document->isBefore(*position, range->start) && !props_.document->isBefore(range->end, *position);
}

std::optional<zyn::TargetedWidgetSnapshot> EditorTouchMenu::linePictureAt(QPointF globalPosition) const {
    DocumentEditorView& view = *props_.view;
    const auto position = view.documentLayout().positionNearest(view.toDocument(view.mapFromGlobal(globalPosition)));
    if (!position) return std::nullopt;
    const auto rect = view.documentLayout().componentRect(position->nodeId);
    if (!rect) return std::nullopt;
    // With a little of the page around the text (which otherwise starts at the picture's edge), short
    // of the row's handle 8 pixels before it.
    return zyn::TouchMenuDetector::pictureOf(view, view.documentToViewport(*rect).toAlignedRect().adjusted(-6, -4, 6, 4));
}

}  // namespace quillane
