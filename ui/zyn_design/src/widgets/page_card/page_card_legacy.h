#pragma once

#include "kit/widgets/animated_value.h"
#include "kit/widgets/sliver/widget/sliver_view.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace zyn {

// The older page card: its toolbar shows only once a watched row of the content has scrolled
// past the top. The builder is asked for the toolbar of each visibility: a PageCardToolbarLegacy
// of the same object name as the shown one updates that one in place (its title fades over
// 150 ms); any other toolbar cross-fades with the shown one over 250 ms.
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

// The legacy toolbar's look. Visible: the h3 title (padded 16 left and right, below the top safe
// area) and a 1-high divider in `fill`, on backgroundTranslucent over a blur of sigma 15 of the
// content. Hidden: a fillSubtle box top padding + 65 high over the content's blur blended by
// colour (the blur's hue and saturation at the content's own luminosity). The title fades in
// and out over 150 ms (ease-in-out cubic) when the flag changes; the title with its divider is a
// dimmable column, the divider a dimmable of its own.
class PageCardToolbarLegacy final : public QWidget {
    Q_OBJECT
public:
    static constexpr std::int64_t kTitleFadeMs = 150;

    PageCardToolbarLegacy(bool visible, QString title, double safeTop = 0);
    bool visible() const { return visible_; }
    // Changes the flag in place: the colour at once, the title's opacity over 150 ms.
    void setToolbarVisible(bool visible);
    // Takes another toolbar's flag and title in place (the card does so when its builder answers
    // a toolbar of the same name).
    void adopt(const PageCardToolbarLegacy& newer);
    double titleOpacity() const { return titleOpacity_.value(); }
    // The dimmable column of the title and divider, and the divider's own dimmable.
    QWidget* column() const { return column_; }
    QWidget* divider() const { return divider_; }
    // Grabs and blurs the content under the toolbar again (the card calls it after each layout
    // of its scrolling content).
    void refreshBackdrop();
    int backdropGrabs() const { return grabs_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool visible_;
    QString title_;
    double top_;
    QImage backdrop_;
    int grabs_ = 0;
    kit::AnimatedValue<double> titleOpacity_;
    QWidget* column_ = nullptr;
    QWidget* divider_ = nullptr;
};

// Blends `blurred` into `original` by colour: each pixel takes the blurred pixel's hue and
// saturation at the original pixel's luminosity (alpha from the blurred pixel). Same sizes.
QImage colorBlend(const QImage& blurred, const QImage& original);

}  // namespace zyn
