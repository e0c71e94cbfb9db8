#pragma once

#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

namespace zyn {

class QuillaneThemeData;

enum class ZynBannerContentPadding { small, large };
enum class ZynBannerRowLayout { oneRow, twoRows };
enum class ZynBannerActionStyle { icon, label };

struct ZynBannerLikeLayout {
    ZynBannerContentPadding contentPadding = ZynBannerContentPadding::small;
    ZynBannerRowLayout rowLayout = ZynBannerRowLayout::oneRow;
    std::optional<ZynBannerActionStyle> actionStyleOverride;
    friend bool operator==(const ZynBannerLikeLayout&, const ZynBannerLikeLayout&) = default;
    QString describe() const;
};

// The strip behind snackbars and banners: a fully rounded box of a leading part, the message
// and action buttons in one row. The message's lines are counted at the offered width; until
// they are known the strip paints nothing and takes no room, then it takes the compact
// one-line look (padding 4) or the multi-line one (padding 12).
class ZynBannerLike final : public QWidget {
    Q_OBJECT
public:
    struct Props {
        QString message;
        std::optional<int> maxLines;
        // The leading part for a layout (made again when the layout changes).
        std::function<QWidget*(const ZynBannerLikeLayout&)> leadingBuilder;
        std::vector<std::function<QWidget*(std::optional<ZynBannerActionStyle>)>> actionBuilders;
        QColor backgroundColor;
        std::optional<QColor> textColor;    // else textPrimary
        std::optional<QColor> borderColor;  // a 1-pixel line along the strip's edge, inside its box
        // When set, the background and border colours come from the theme shown at each paint
        // (a strip made before the window's theme changed takes the new one).
        std::function<std::pair<QColor, std::optional<QColor>>(const QuillaneThemeData&)> coloursOf;
        bool expand = false;
        bool multilineAlignTop = false;
    };
    explicit ZynBannerLike(Props props, QWidget* parent = nullptr);

    const QString& message() const { return props_.message; }
    std::optional<bool> isMultiline() const { return multiline_; }
    ZynBannerLikeLayout layoutNow() const;
    // The strip's box for an offered width (its natural width unless it expands).
    QSizeF stripSizeFor(double width) const;
    QRectF stripRect() const;
    int lineCountFor(double width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    double padding() const;
    double messageWidthFor(double width) const;
    void rebuildLeading();
    void place();

    Props props_;
    std::optional<bool> multiline_;
    QPointer<QWidget> leading_;
    std::vector<QWidget*> actions_;
};

struct ZynBannerAction {
    std::optional<QuillaneIconData> icon;
    QString label;
    std::function<void()> onPressed;
    ZynBannerActionStyle style = ZynBannerActionStyle::label;
};

// A banner: a message with a leading component, an optional action and an optional dismiss
// button (tooltip "Dismiss") on a `fillSubtle` strip without a line limit.
QWidget* makeZynBanner(QWidget* leading, const QString& message, QColor textColor,
                       std::optional<QColor> backgroundColor, std::optional<ZynBannerAction> action,
                       std::function<void()> onDismiss, bool expand, QWidget* parent = nullptr);

}  // namespace zyn
