/*
 * Fades the window icon from a normal picture to a highlighted one and back, once, with a timer
 * shot per frame. Loading and checking come first, so a missing or mismatched picture ends the
 * start before a frame is shown. Both images and the frame list then sit in one shared state,
 * which the pending timer callback keeps alive until the last frame is out.
 */
#include "host/common/icon_animation.h"

#include "host/common/executable_token.h"

#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QTimer>

#include <cstring>
#include <memory>

namespace quillane::host {
namespace {

constexpr const char* kIconFolder = "/../share/quillane/icons";
constexpr const char* kNormalIcon = "AppIcon.png";
constexpr const char* kHighlightedIcon = "AppIcon-on.png";
constexpr int kIconWidth = 256;

struct Animation {
    QImage from;
    QImage to;
    std::vector<IconFrame> frames;
    std::size_t next = 0;
};

void show_next(std::shared_ptr<Animation> animation) {
    if (animation->next >= animation->frames.size()) return;
    const IconFrame frame = animation->frames[animation->next++];
    if (auto picture = blend_icons(animation->from, animation->to, frame.level))
        QGuiApplication::setWindowIcon(QIcon(QPixmap::fromImage(*picture)));
    // The delay belongs to the frame about to come, so the first frame's own delay goes unused.
    if (animation->next < animation->frames.size())
        QTimer::singleShot(animation->frames[animation->next].delay_ms, [animation] { show_next(animation); });
}

}  // namespace

std::optional<QImage> blend_icons(const QImage& from, const QImage& to, int level) {
    if (from.isNull() || from.size() != to.size() || from.format() != to.format() ||
        from.bytesPerLine() != to.bytesPerLine())
        return std::nullopt;
    QImage out(from.size(), from.format());
    const qsizetype count = from.sizeInBytes();
    const uchar* f = from.constBits();
    const uchar* t = to.constBits();
    uchar* o = out.bits();
    // With f 200, t 100 and level 15 the change is -1500 / 255 = -5, giving 195; levels 0 and 255
    // reproduce the two inputs exactly.
    for (qsizetype i = 0; i < count; ++i) o[i] = uchar(int(f[i]) + ((int(t[i]) - int(f[i])) * level) / 255);
    return out;
}

std::vector<IconFrame> icon_animation_frames() {
    std::vector<IconFrame> frames;
    int step = 0;
    for (bool first = true;; first = false) {
        frames.push_back({step, first ? 0 : 1});
        if (step > 254) break;
        step = step < 240 ? step + 15 : 255;
    }
    frames.push_back({255, 2000});
    while (step > 0) {
        // The rise leaves step at 255, so the descent reaches 5 after 25 steps; the clamp then
        // gives 0 instead of -5.
        step = step < 11 ? 0 : step - 10;
        frames.push_back({step, 30});
    }
    return frames;
}

std::optional<AppIcons> load_app_icons(const QString& folder) {
    AppIcons icons;
    if (!icons.normal.load(folder + "/" + kNormalIcon) || icons.normal.width() != kIconWidth) return std::nullopt;
    if (!icons.highlighted.load(folder + "/" + kHighlightedIcon)) return std::nullopt;
    icons.highlighted = icons.highlighted.convertToFormat(icons.normal.format());
    // A trial blend whose picture is dropped: it proves that size, format and row length agree, so
    // the highlighted icon needs no width test of its own.
    if (!blend_icons(icons.normal, icons.highlighted, 0)) return std::nullopt;
    return icons;
}

void start_icon_animation() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    auto self = current_executable_path();
    if (!self) return;
    auto icons = load_app_icons(QString::fromStdString(self->substr(0, self->rfind('/'))) + kIconFolder);
    if (!icons) return;
    auto animation = std::make_shared<Animation>();
    animation->from = std::move(icons->normal);
    animation->to = std::move(icons->highlighted);
    animation->frames = icon_animation_frames();
    show_next(animation);
}

}  // namespace quillane::host
