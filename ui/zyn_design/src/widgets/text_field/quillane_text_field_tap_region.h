#pragma once

#include "kit/widgets/pointer.h"

#include <QString>
#include <QWidget>

#include <functional>

namespace zyn {

// The tap region shared by the application's text fields and everything that belongs to one
// (their popovers, pickers, action bars): all are in the group "QuillaneTextField", so a press
// inside any of them is not a press outside the field, which keeps its focus. Presses outside
// still reach what lies under the pointer.
class QuillaneTextFieldTapRegion {
public:
    static QString groupId() { return QStringLiteral("QuillaneTextField"); }
    // Makes `child` (its whole subtree) a member of the group; the region is a child object of
    // it. `onTapOutside` hears presses outside the group.
    static kit::TapRegion* wrap(QWidget* child, std::function<void(const kit::PointerEvent&)> onTapOutside = {});
};

}  // namespace zyn
