#pragma once

#include "kit/codec/value.h"

namespace quillane {

// The kinds of window an engine shows, chosen from its window's init data {"class": <kind>}.
enum class WindowKind { quickCommand, featureFlags, notifications, showcase, hidden, main };

// The window-kind rule: the first of "QuickCommandWindow", "FeatureFlagsWindow",
// "NotificationsWindow" and "ShowcaseWindow" that the init data's "class" names; without init
// data (or a "class" that names none) the hidden window in the server engine and the main
// window in a client engine.
WindowKind windowKindFor(const panecraft::Value& initData, bool isServer);

}  // namespace quillane
