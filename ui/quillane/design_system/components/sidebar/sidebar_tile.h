#pragma once

#include "kit/widgets/animation_driver.h"
#include "kit/widgets/interaction.h"

#include <QMargins>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QHBoxLayout;

namespace kit {
class Timer;
}

namespace quillane {

class ExpandedSection;

enum class SidebarTileSize { short_ };
enum class HistoryDirection { backward, forward };

// The look of a sidebar row: selected wins over hovered, hovered over highlighted.
enum class SidebarTileLook { idle, hovered, selected, highlighted };
SidebarTileLook sidebarTileLook(bool isSelected, bool isHovered, bool isHighlighted);

// One row of the sidebar: leading pictogram, title taking the rest, optional trailing control.
// The background covers the whole tile (outer padding included): fillSubtle while hovered or
// pressed, fill when selected (with a 2-pixel accent line on the right edge), and for a newly
// added item a purple tint at alpha 0.1 that, when the tile is created highlighted, stays 2 s
// and then fades out over 1 s (ease-out). A tile that becomes selected while asked to scroll
// into view reveals itself in the scrolling views around it.
class SidebarTile final : public QWidget {
    Q_OBJECT
public:
    // The height of a row and of a group's header (desktop).
    static constexpr int rowHeight = 32;
    struct Props {
        QWidget* leading = nullptr;   // taken over by the tile (first construction only)
        QWidget* title = nullptr;     // likewise
        QWidget* trailing = nullptr;  // likewise; none: a 4-pixel gap
        bool isSelected = false;
        bool isHighlighted = false;
        std::function<void()> onTap;
        SidebarTileSize size = SidebarTileSize::short_;
        bool scrollIntoViewWhenSelected = false;
        QMargins padding;
        bool isDragPreview = false;
    };

    explicit SidebarTile(Props props, QWidget* parent = nullptr);
    ~SidebarTile() override;
    // Updates the flags and the tap (the child widgets stay).
    void setProps(Props props);
    const Props& props() const { return props_; }

    SidebarTileLook look() const;
    QColor shownBackground() const;
    // The highlight's fade-out value (1 until the fade runs, 0 after it).
    double highlightFade() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyTitleStyle();
    void applyTrailingDefaults();

    Props props_;
    kit::ButtonInteraction* interaction_;
    QHBoxLayout* row_;
    std::unique_ptr<kit::AnimationDriver> highlight_;
    std::shared_ptr<kit::Timer> highlightWait_;
};

// The row that heads a group of sidebar items and toggles it: the section icon in a 32 × 32
// box (accent red while highlighted, else textSecondary), the title and an optional trailing
// control; a tap calls onTap.
class SidebarGroupHeader final : public QWidget {
    Q_OBJECT
public:
    struct Props {
        QWidget* title = nullptr;
        QWidget* trailing = nullptr;
        std::function<void()> onTap;
        bool isExpanded = false;
        bool isHighlighted = false;
        bool isDragPreview = false;
    };
    explicit SidebarGroupHeader(Props props, QWidget* parent = nullptr);
    void setProps(Props props);
    QColor iconColor() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Props props_;
    kit::ButtonInteraction* interaction_;
};

// The widget is named like the sidebar domain's group value (quillane::SidebarGroup), so it
// lives in a nested namespace: a unit may see both.
namespace components {

// A header above items that open and close (60 ms, cubic 0.24, 0.22, 0.13, 1.0, no fade,
// collapsed to nothing, aligned bottom-start).
class SidebarGroup final : public QWidget {
    Q_OBJECT
public:
    SidebarGroup(QWidget* header, bool isExpanded, QList<QWidget*> children, QWidget* parent = nullptr);
    void setExpanded(bool isExpanded);
    ExpandedSection* section() const { return section_; }

private:
    ExpandedSection* section_;
};

}  // namespace components

}  // namespace quillane
