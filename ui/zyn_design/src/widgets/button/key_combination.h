#pragma once

namespace zyn {

// A shortcut: one trigger key (a Qt::Key) and four modifier flags, as the design names them:
// `meta` is the command modifier (Ctrl on Linux), `control` the control modifier (Super on
// Linux).
struct KeyCombination {
    int key = 0;
    bool control = false, alt = false, shift = false, meta = false;
    friend bool operator==(const KeyCombination&, const KeyCombination&) = default;
};

}  // namespace zyn
