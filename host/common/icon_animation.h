#pragma once

#include <QImage>

#include <optional>
#include <string>
#include <vector>

namespace quillane::host {

// A picture between `from` (level 0) and `to` (level 255), byte by byte:
// f + ((t - f) * level) / 255, truncated toward zero, low 8 bits kept. Both images must have the
// same size, format and row length; otherwise there is nothing to blend (the bytes would not
// correspond, and reading `to` could run past its end).
std::optional<QImage> blend_icons(const QImage& from, const QImage& to, int level);

// One frame of the start-up glow: the level shown, and the wait before it.
struct IconFrame {
    int level;
    int delay_ms;
    bool operator==(const IconFrame&) const = default;
};
// Up in steps of 15 one millisecond apart (0, 15, ..., 240, 255), 255 again two seconds later,
// then down in steps of 10 thirty milliseconds apart (245, ..., 5, 0): 45 frames.
std::vector<IconFrame> icon_animation_frames();

// The normal and the highlighted icon from a folder (AppIcon.png, AppIcon-on.png), when both
// are there, 256 pixels wide and of one layout; otherwise there is nothing to animate.
struct AppIcons {
    QImage normal;
    QImage highlighted;
};
std::optional<AppIcons> load_app_icons(const QString& folder);

// The application's window icon glows once at start: the normal and the highlighted icon are
// <prefix>/share/quillane/icons/AppIcon.png and AppIcon-on.png beside the running executable's
// bin folder. When load_app_icons finds nothing to animate, nothing happens. The dock badge
// and fade of other desktops have no counterpart here; the window icon is what Linux shows.
void start_icon_animation();

}  // namespace quillane::host
