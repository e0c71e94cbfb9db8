#pragma once

#include "kit/widgets/animated_value.h"
#include "kit/widgets/sliver/widget/sliver_view.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace zyn {

// The older page card: its toolbar shows only once a watched row of the content has scrolled
// past the top. The toolbar is rebuilt by the builder for each visibility.
class PageCardLegacy final : public QWidget {
    Q_OBJECT
public:
    using ToolbarBuilder = std::function<QWidget*(bool visible)>;
    PageCardLegacy(ToolbarBuilder toolbar, QWidget* content, QWidget* parent = nullptr);

    bool toolbarVisible() const { return visible_; }
    void setToolbarVisible(bool visible);
    QWidget* toolbar() const { return toolbar_; }
    // The toolbar fading out during a switch (250 ms cross-fade), else null.
    QWidget* outgoingToolbar() const { return outgoing_; }
    int notifications() const { return notifications_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    friend class PageCardOverlapNotifier;
    void place();
    void applyFade();

    ToolbarBuilder builder_;
    QPointer<QWidget> content_, toolbar_, outgoing_;
    kit::AnimatedValue<double> fade_;
    bool visible_ = false;
    int notifications_ = 0;
};

// Watches `row` (a row of a SliverScrollView inside a PageCardLegacy) and tells the card whether
// the row's bottom edge has scrolled above the view's top, after each layout; only changes are
// sent. Throws kit::StateError when there is no PageCardLegacy above the view.
class PageCardOverlapNotifier final : public QObject {
    Q_OBJECT
public:
    PageCardOverlapNotifier(kit::sliver::SliverScrollView& view, QWidget* row);

private:
    void check();

    QPointer<kit::sliver::SliverScrollView> view_;
    QPointer<QWidget> row_;
    QPointer<PageCardLegacy> card_;
    std::optional<bool> last_;
};

// The legacy toolbar's look: visible, the title on backgroundTranslucent over a blur of sigma 15
// with a divider under it; hidden, a fillSubtle band (top padding + 65 high) over the blur.
class PageCardToolbarLegacy final : public QWidget {
    Q_OBJECT
public:
    PageCardToolbarLegacy(bool visible, QString title, double safeTop = 0);
    bool visible() const { return visible_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void grabBackdrop();
    bool visible_;
    QString title_;
    double top_;
    QImage backdrop_;
    bool grabbing_ = false;
};

}  // namespace zyn
