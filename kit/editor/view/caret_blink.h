#pragma once

#include <chrono>

namespace kit::editor {

// How long a blinking caret stays shown, and then hidden, in every editable text of the toolkit.
inline constexpr auto kCaretBlinkPeriod = std::chrono::milliseconds(500);

}  // namespace kit::editor
