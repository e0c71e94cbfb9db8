#pragma once

// A finger held on a view that has a touch menu: after 150 ms the long-press recogniser asks for
// a drag at the finger; the view is asked for its touch menu there, a placeholder drag keeps what
// the finger does meanwhile, and once the answer is in an interaction session starts with its
// lift overlay over the window. One interaction runs at a time in an engine (the long-press
// scope stays open until its session, and the overlay with it, has ended).

#include "ui/zyn_native_extensions/drag_interaction.h"
#include "ui/zyn_native_extensions/menu.h"
#include "ui/zyn_native_extensions/pointer_tracking.h"
#include "ui/zyn_native_extensions/widget_snapshot.h"

#include <QPointF>
#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace kit {
class EngineInstance;
}

namespace zyn {

// A view's touch menu at a position: the picture that lifts, the preview (none: the lifted
// picture), the menu, its look, and what the screen is told (shown, gone, the preview tapped).
struct TouchMenuAnswer {
    TargetedWidgetSnapshot liftImage;
    std::optional<TargetedWidgetSnapshot> previewImage;
    std::shared_ptr<const Menu> menu;
    bool dark = false;
    drag_interaction::MenuConfiguration callbacks;
};
using TouchMenuQuestion = std::function<QCoro::Task<std::optional<TouchMenuAnswer>>(QPointF globalPosition)>;

// The drag a long press of `pointer` at `position` (global) on `context` drives, or none while
// another interaction (or its clean-up) runs. The answer's images are disposed when the
// interaction's scope closes; `onHide` is called once in every case where an answer came.
std::shared_ptr<SingleDrag> touchMenuGestureForPosition(kit::EngineInstance& engine, QPointer<QWidget> context, int pointer,
                                                        QPointF position, const TouchMenuQuestion& question);

}  // namespace zyn
