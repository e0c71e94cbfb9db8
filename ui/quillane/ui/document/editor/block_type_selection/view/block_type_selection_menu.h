#pragma once

#include "kit/async/subscription.h"
#include "ui/quillane/business_logic/document/models/block_type.h"

#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kit {
class AnimationDriver;
}
namespace zyn {
class PopoverContainer;
class PopoverTile;
}

namespace quillane {

class BlockTypeSelectionMenuController;

// The block-type menu: a column of the block types beside a node's handle, in the editor's
// overlay. It follows its controller: shown, it opens over 100 ms (fading in and sliding up by
// 10) and then focuses the selected type's item; hidden, it plays the opening backwards and
// disappears. Arrows move between available items, Enter picks the focused one, Escape hides
// the menu and reports it. It never converts nodes itself.
class BlockTypeSelectionMenu final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 148;
    static constexpr int kAnimationMs = 100;

    struct Props {
        BlockTypeSelectionMenuController* controller = nullptr;
        std::function<void(BlockType)> onItemSelected;
        std::function<void()> onHide;
    };
    // `parent` is the overlay the menu lies in; anchor rectangles are in its coordinates.
    BlockTypeSelectionMenu(Props props, QWidget* parent);
    ~BlockTypeSelectionMenu() override;

    // The rectangle of the control the menu opened from; the menu moves beside it.
    void setAnchorRect(std::optional<QRectF> anchorRect);
    // The menu's shown state (false while closed or closing has finished).
    bool isShown() const { return visible_; }
    double animationValue() const;
    // The item of a type, for tests and the editor view's probes.
    zyn::PopoverTile* itemTile(BlockType type) const;
    std::optional<BlockType> focusedType() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void rebuild();
    void onControllerChanged();
    void place();
    void applyAnimation();
    void moveFocus(int step);
    void activateFocused();
    void hideByKey();
    void focusSelected();

    Props props_;
    kit::Subscription controllerSubscription_;
    std::unique_ptr<kit::AnimationDriver> animation_;
    zyn::PopoverContainer* container_ = nullptr;
    QWidget* column_ = nullptr;
    std::vector<std::pair<BlockType, QPointer<zyn::PopoverTile>>> tiles_;
    std::optional<QRectF> anchorRect_;
    bool visible_ = false;
    bool focusAfterOpening_ = false;
};

}  // namespace quillane
