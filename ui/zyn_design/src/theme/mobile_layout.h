#pragma once

class QWidget;

namespace zyn {

// The phone layout a window's shape calls for.
enum class MobileLayout { portrait, landscape };

// Landscape when the window of `context` is wider than it is high, else portrait (also with no
// widget).
MobileLayout mobileLayoutOf(const QWidget* context);

}  // namespace zyn
