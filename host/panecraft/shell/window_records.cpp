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
