#pragma once

#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"
#include "ui/zyn_design/src/widgets/snackbar/snackbar_entry.h"

#include <QColor>
#include <QRect>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kit {
class Timer;
}

namespace zyn {

class ZynBannerLike;

struct ZynSnackbarAction {
    QString text;
    std::optional<QColor> color;  // none: the plain button look
    std::function<void()> onPressed;
    // Set by ZynSnackbarIconAction: an icon drawn after the label.
    std::optional<QuillaneIconData> icon;
    QString describe() const;
};

// An action whose button shows an icon after its label.
struct ZynSnackbarIconAction : ZynSnackbarAction {
    ZynSnackbarIconAction(QString text, std::optional<QColor> color, std::function<void()> onPressed, QuillaneIconData icon)
        : ZynSnackbarAction{std::move(text), color, std::move(onPressed), std::move(icon)} {}
};

struct ZynSnackbarProps {
    std::optional<QColor> badgeColor;  // the badge constructor
    std::function<QWidget*()> leading;  // the plain constructor's leading component
    QString message;
    std::vector<ZynSnackbarAction> actions;
    bool expand = false;
    std::optional<int> maxLines = 2;
    bool multilineAlignTop = false;
};

// The snackbar's look: a banner-like strip on `backgroundSecondary` with a 1-pixel `fill`
// border outside it, the badge (or leading component), the message and the action buttons.
ZynBannerLike* makeZynSnackbar(const ZynSnackbarProps& props, QWidget* parent = nullptr);

class ZynSnackbarDismissible;

// Keeps the snackbars of a window (or a part of one) in three placements and stacks them over
// (or under) its child.
class ZynSnackbarHost final : public QWidget {
    Q_OBJECT
public:
    struct Props {
        bool snackbarsAboveChild = true;
        std::optional<QMarginsF> padding;  // none: 16 left and right, 8 below
    };
    explicit ZynSnackbarHost(Props props, QWidget* parent = nullptr);

    void setChild(QWidget* child);
    QWidget* child() const { return child_; }
    // What the bottom-left snackbars keep clear of (host coordinates, asked at each layout; an
    // empty rectangle: nothing): a column standing on the host's left edge down to its foot (a
    // sidebar's controls) has them start to its right.
    void setKeepClear(std::function<QRect()> keepClear);

    struct ShowOptions {
        std::int64_t dismissAfterMs = 4000;
        std::function<void()> onDismissed;
        std::function<void()> onPressed;
        SnackbarPlacement placement = SnackbarPlacement::bottomLeft;
    };
    // Shows `snackbar` in the host nearest to `context`; answers its dismiss callback (after
    // the entry is gone, or a second time, it does nothing). Throws a StateError "Could not
    // find ZynSnackbarHost in widget tree." without one.
    static std::function<void()> showZynSnackbar(QWidget* context, ZynBannerLike* snackbar, ShowOptions options);

    std::vector<ZynSnackbarDismissible*> entries(SnackbarPlacement placement) const;

signals:
    // A snackbar this host begins to show, with its message.
    void snackbarShown(const QString& message);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class ZynSnackbarDismissible;
    std::function<void()> add(ZynBannerLike* snackbar, ShowOptions options);
    void remove(ZynSnackbarDismissible* entry);
    void layoutEntries();

    Props props_;
    QPointer<QWidget> child_;
    std::function<QRect()> keepClear_;
    std::vector<QPointer<ZynSnackbarDismissible>> lists_[3];
};

// One shown snackbar: its entry machine on the window's clock, the swipe and the tap.
class ZynSnackbarDismissible final : public QWidget {
    Q_OBJECT
public:
    ZynSnackbarDismissible(ZynBannerLike* snackbar, ZynSnackbarHost::ShowOptions options, ZynSnackbarHost* host);
    ~ZynSnackbarDismissible() override;

    SnackbarEntry& entry() { return *entry_; }
    ZynBannerLike* snackbar() const { return snackbar_; }
    SnackbarPlacement placement() const { return options_.placement; }
    // The natural height with 8 above and below, times the collapse factor.
    int shownHeight(int width) const;
    // Sliding in, back after a swipe or out, or closing its room: its buttons are not yet (or no
    // longer) where they rest.
    bool moving() const;
    void dismiss();
    void sync();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void schedule();
    double along(const QPointF& global) const;

    ZynBannerLike* snackbar_;
    ZynSnackbarHost::ShowOptions options_;
    QPointer<ZynSnackbarHost> host_;
    std::unique_ptr<SnackbarEntry> entry_;
    std::shared_ptr<kit::Timer> timer_;
    std::optional<QPointF> pressAt_;
    bool dragging_ = false;
    bool frameAsked_ = false;
};

// The launcher: (message, type) to a badge snackbar in the host around `state`; a state that is
// gone shows nothing and answers a callback that does nothing.
std::function<void()> showSnackbar(QWidget* state, const QString& message, SnackbarType type,
                                   std::vector<ZynSnackbarAction> actions = {}, std::int64_t durationMs = 4000,
                                   bool expand = false, std::optional<int> maxLines = std::nullopt,
                                   SnackbarPlacement placement = SnackbarPlacement::bottomLeft);

}  // namespace zyn
