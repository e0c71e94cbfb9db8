#pragma once

// The card row's hero panel beside the only open card on a wide window: the page's cover, and
// on request the page's settings panel under it. While the pointer is over the cover, buttons
// at its top right open the settings (when the page gave a panel) and hide or show the cover.

#include "kit/widgets/animated_value.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

namespace quillane {

class PageSettingsWidgetHost;

// A round button over the cover: its icon in white on a translucent dark disc, darker while
// hovered, so that it reads on any picture; the cover toggle's icon is the sidebar toggle turned
// by half a turn.
class CoverOverlayButton final : public QWidget {
public:
    enum class Icon { settings, coverToggle };
    CoverOverlayButton(Icon icon, std::function<void()> onPressed, QWidget* parent = nullptr);
    void setTooltip(const QString& text);
    const QString& tooltipText() const { return tooltip_; }
    void press() const;

    static constexpr int kSize = 32;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    Icon icon_;
    std::function<void()> onPressed_;
    QString tooltip_;
    bool hovered_ = false;
};

class SideWindowPane final : public QWidget {
public:
    struct Props {
        // The cover-image setting of the home page and its toggle.
        std::function<bool()> showCoverImage;
        std::function<void()> toggleShowCoverImage;
    };
    // `cover` (the hero image) goes into the pane's foreground; `host` gives the page's panel.
    SideWindowPane(PageSettingsWidgetHost& host, QWidget* cover, Props props, QWidget* parent = nullptr);
    ~SideWindowPane() override;

    // Another list or page (its id, else its title): a fresh pane with the backdrop closed.
    void setPaneKey(const QString& key);
    // The setting changed: the cover shows or goes, the toggle's tooltip follows.
    void refresh();
    void toggleBackdrop();

    // The backdrop is open: a panel is given and the user opened it.
    bool isOpen() const;
    bool isHovered() const { return hovered_; }
    QWidget* foreground() const { return foreground_; }
    CoverOverlayButton* settingsButton() const { return settings_; }
    CoverOverlayButton* coverToggle() const { return toggle_; }
    QWidget* doneButton() const { return done_; }
    // How far the cover has slid down (0 closed, 440 open).
    double foregroundTop() const { return top_.value(); }

    static constexpr double kPanelHeight = 440;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();
    void apply(bool animate);

    PageSettingsWidgetHost& host_;
    Props props_;
    QString key_;
    bool showBackdrop_ = false;
    bool hovered_ = false;
    QWidget* foreground_;
    QPointer<QWidget> cover_;
    QPointer<QWidget> panel_;
    CoverOverlayButton* settings_;
    CoverOverlayButton* toggle_;
    QWidget* done_;
    kit::AnimatedValue<double> top_;
    std::uint64_t hostListener_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillane
