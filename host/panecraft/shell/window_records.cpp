#include "host/panecraft/shell/window_records.h"

namespace panecraft {

std::uint64_t WindowCollectionBehavior::bits() const {
    // Bit 10 has no flag: the system reserves it.
    const bool flags[] = {can_join_all_spaces, move_to_active_space, managed,         transient,
                          stationary,          participates_in_cycle, ignores_cycle,  full_screen_primary,
                          full_screen_auxiliary, full_screen_none,   allows_tiling,   disallows_tiling};
    const int shifts[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12};
    std::uint64_t out = 0;
    for (int i = 0; i < 12; ++i) {
        if (flags[i]) out |= std::uint64_t(1) << shifts[i];
    }
    return out;
}

}  // namespace panecraft

// The one instance of each record mapping the header declares extern.
PANECRAFT_INSTANTIATE_RECORD(panecraft::WindowHandle);
PANECRAFT_INSTANTIATE_RECORD(panecraft::MenuHandle);
PANECRAFT_INSTANTIATE_RECORD(panecraft::GeometryPreference);
PANECRAFT_INSTANTIATE_RECORD(panecraft::WindowFrame);
PANECRAFT_INSTANTIATE_RECORD(panecraft::BoolTransition);
PANECRAFT_INSTANTIATE_RECORD(panecraft::DragEffect);
PANECRAFT_INSTANTIATE_RECORD(panecraft::Point);
PANECRAFT_INSTANTIATE_RECORD(panecraft::Size);
PANECRAFT_INSTANTIATE_RECORD(panecraft::Rect);
PANECRAFT_INSTANTIATE_RECORD(panecraft::WindowCreateRequest);
PANECRAFT_INSTANTIATE_RECORD(panecraft::WindowCreateResponse);
PANECRAFT_INSTANTIATE_RECORD(panecraft::WindowGeometry);
PANECRAFT_INSTANTIATE_RECORD(panecraft::WindowGeometryRequest);
PANECRAFT_INSTANTIATE_RECORD(panecraft::WindowGeometryFlags);
PANECRAFT_INSTANTIATE_RECORD(panecraft::WindowStyle);
PANECRAFT_INSTANTIATE_RECORD(panecraft::WindowCollectionBehavior);
PANECRAFT_INSTANTIATE_RECORD(panecraft::WindowStateFlags);
PANECRAFT_INSTANTIATE_RECORD(panecraft::WindowActivateRequest);
PANECRAFT_INSTANTIATE_RECORD(panecraft::WindowDeactivateRequest);
PANECRAFT_INSTANTIATE_RECORD(panecraft::PopupMenuRequest);
PANECRAFT_INSTANTIATE_RECORD(panecraft::PopupMenuResponse);
PANECRAFT_INSTANTIATE_RECORD(panecraft::HidePopupMenuRequest);
PANECRAFT_INSTANTIATE_RECORD(panecraft::DragData);
PANECRAFT_INSTANTIATE_RECORD(panecraft::DraggingInfo);
PANECRAFT_INSTANTIATE_RECORD(panecraft::DragResult);
PANECRAFT_INSTANTIATE_RECORD(panecraft::ImageData);
PANECRAFT_INSTANTIATE_RECORD(panecraft::DragRequest);
