/*
 * Fills in the fixed properties of a kit tap region, so that callers choose just the widget and
 * the callback and share one group id.
 */
#include "ui/zyn_design/src/widgets/text_field/quillane_text_field_tap_region.h"

namespace zyn {

kit::TapRegion* QuillaneTextFieldTapRegion::wrap(QWidget* child,
                                                 std::function<void(const kit::PointerEvent&)> onTapOutside) {
    kit::TapRegion::Props props;
    props.groupId = groupId();
    props.enabled = true;
    props.consumeOutsideTaps = false;
    props.onTapOutside = std::move(onTapOutside);
    return new kit::TapRegion(child, std::move(props));
}

}  // namespace zyn
