#include "ui/quillane/ui/document/editor/content/editor_touch_menu.h"

#include "kit/editor/view/document_editor_view.h"
#include "kit/engine/engine_instance.h"
#include "kit/widgets/pointer.h"
#include "kit/widgets/window_context.h"
#include "ui/quillane/ui/common/context_menu/app_menu.h"
#include "ui/zyn_native_extensions/long_press_handler.h"
#include "ui/zyn_native_extensions/menu.h"
#include "ui/zyn_native_extensions/overlay_widget.h"

#include <QChildEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QLineF>
#include <QMouseEvent>
#include <QPointingDevice>

#include <utility>
#include <vector>

namespace quillane {

using namespace kit::editor;

namespace {

QCoro::Task<std::shared_ptr<const zyn::Menu>> menuReady(std::shared_ptr<const zyn::Menu> menu) { co_return std::move(menu); }

}  // namespace

EditorTouchMenu::EditorTouchMenu(Props props) : QObject(props.view), props_(std::move(props)) {
    QPointer<EditorTouchMenu> self(this);
    detector_ = new zyn::TouchMenuDetector(*props_.engine, props_.view, [self](std::shared_ptr<zyn::MenuRequest> request) {
        return self ? self->menuFor(std::move(request)) : menuReady(nullptr);
    });
    // The line under the finger lifts, not the whole text.
    detector_->setLiftBuilder([self](QWidget&) { return self ? self->linePictureAt(self->menuAt_) : std::nullopt; });
    detector_->setDark([view = QPointer<QWidget>(props_.view)] { return view && appMenuLook(view).dark; });
    detector_->setMenuImages(appMenuLook(props_.view).paintImage);
    props_.view->installEventFilter(this);
    // The lines' own widgets take a press they use (a task's box, a sublist row) before the text:
    // a finger's press on them waits as well.
    QWidget* lines = props_.view->nodesParent();
    lines->installEventFilter(this);
    for (QWidget* line : lines->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) line->installEventFilter(this);
}

EditorTouchMenu::~EditorTouchMenu() = default;

bool EditorTouchMenu::eventFilter(QObject* watched, QEvent* event) {
    QWidget* lines = props_.view->nodesParent();
    if (watched == lines) {
        if (event->type() == QEvent::ChildAdded)
            if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child())) child->installEventFilter(this);
        return false;
    }
    if (replaying_) return false;
    auto* target = qobject_cast<QWidget*>(watched);
    if (!target || (target != props_.view && !isLineWidgetUnder(target, event))) return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        press_.reset();
        if (mouse->button() != Qt::LeftButton || !kit::fromATouchScreen(*mouse)) return false;
        // A double tap's second press is the text's at once (it selects a word).
        press_ = Press{target == props_.view ? nullptr : target, mouse->position(), mouse->globalPosition(), mouse->timestamp(), mouse->pointingDevice(),
                       event->type() == QEvent::MouseButtonPress};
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
        // Nothing moves (the selection, the caret, a task's details opening) until the press is
        // known to be the text's.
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
        // A tap: the text's, at its lift.
        if (press_->heldBack && !press_->taken) replayPress();
        press_.reset();
        return false;
    default: return false;
    }
}

QCoro::Task<std::shared_ptr<const zyn::Menu>> EditorTouchMenu::menuFor(std::shared_ptr<zyn::MenuRequest> request) {
    menuAt_ = request->location;
    QPointer<EditorTouchMenu> self(this);
    request->onShowMenu.addListener([self] {
        if (self) self->menuShown();
    });
    zyn::MenuIds& ids = zyn::MenuIds::of(*props_.engine);
    // A line with a menu of its own (a task line) offers it first, as its right click does.
    std::shared_ptr<const zyn::Menu> own;
    if (std::optional<LineMenu> line = lineMenuAt(request->location)) {
        if (line->items.empty()) return menuReady(nullptr);
        std::vector<zyn::MenuElementPtr> entries;
        for (LineMenuItem& item : line->items) {
            if (item.text.isEmpty()) entries.push_back(std::make_shared<zyn::MenuSeparator>(ids));
            else
                entries.push_back(std::make_shared<zyn::MenuAction>(ids, std::move(item.action), item.text, std::nullopt, std::nullopt,
                                                                    zyn::MenuActionAttributes{.destructive = item.destructive}));
        }
        own = std::make_shared<zyn::Menu>(ids, std::move(entries));
        if (line->onOpened) line->onOpened();
        // Told once, whether the menu showed or not.
        if (line->onHidden) request->onTouchEnded.addListener(std::move(line->onHidden));
    }
    return zynMenuProvider(ids, [own](std::shared_ptr<zyn::MenuRequest>) { return menuReady(own); }, props_.menu)(std::move(request));
}

std::optional<LineMenu> EditorTouchMenu::lineMenuAt(QPointF globalPosition) const {
    DocumentEditorView& view = *props_.view;
    const QPointF inView = view.mapFromGlobal(globalPosition);
    const auto position = view.documentLayout().positionNearest(view.toDocument(inView));
    if (!position) return std::nullopt;
    const auto* line = dynamic_cast<const LineMenuSource*>(view.documentLayout().componentByNodeId(position->nodeId));
    const auto rect = view.documentLayout().componentRect(position->nodeId);
    QWidget* host = view.widgetForNode(position->nodeId);
    if (!line || !rect || !host || !view.documentToViewport(*rect).contains(inView)) return std::nullopt;
    return line->lineMenu(globalPosition.toPoint(), host);
}

bool EditorTouchMenu::isLineWidgetUnder(QWidget* widget, QEvent* event) const {
    if (widget->parentWidget() != props_.view->nodesParent()) return false;
    // The presses, moves and releases a line's widget is sent, after the press the filter saw.
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick) return press_ && press_->target == widget;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    DocumentEditorView& view = *props_.view;
    const auto position = view.documentLayout().positionNearest(view.toDocument(view.mapFromGlobal(mouse->globalPosition())));
    return position && view.widgetForNode(position->nodeId) == widget;
}

void EditorTouchMenu::menuShown() {
    const auto overlay = zyn::drag_interaction::OverlayWidget::shownIn(props_.view->window());
    QWidget* shown = overlay ? overlay->widget() : nullptr;
    if (shown && !kit::TapRegion::on(shown)) new kit::TapRegion(shown, {.groupId = props_.tapGroup});
}

void EditorTouchMenu::replayPress() {
    if (!press_ || !press_->heldBack) return;
    press_->heldBack = false;
    QWidget* target = press_->target ? press_->target.data() : props_.view;
    const QPointF position = press_->target ? press_->position : QPointF(props_.view->mapFromGlobal(press_->globalPosition));
    QMouseEvent press(QEvent::MouseButtonPress, position, press_->globalPosition, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier, press_->device);
    press.setTimestamp(press_->timestamp);
    replaying_ = true;
    // Left unused by a line's widget, it goes on to the text.
    QCoreApplication::sendEvent(target, &press);
    replaying_ = false;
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
