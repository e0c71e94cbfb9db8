#pragma once

// The full-window pages the signed-in area lays over the home page by its state: the loader
// while the first sync runs, and the update and maintenance pages over the offline picture.

#include "kit/widgets/animation_driver.h"

#include <QWidget>

#include <functional>
#include <memory>

namespace zyn {
class ZynButton;
}

namespace quillane {

// The loader's picture: five named strokes, recoloured from the theme, the four coloured ones
// running along the grey track ("line-animation").
class LoadingAnimation final : public QWidget {
public:
    static constexpr int kWidth = 184;
    explicit LoadingAnimation(QWidget* parent = nullptr);
    // The colour of a named stroke in the current theme ("green-line", "blue-line",
    // "purple-line", "red-line", "bg-line").
    QColor strokeColor(const QString& component) const;
    QSize sizeHint() const override { return QSize(kWidth, 92); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::unique_ptr<kit::AnimationDriver> driver_;
};

// The page-background colour filling the window with the loader in its centre.
class LoadingPage final : public QWidget {
public:
    explicit LoadingPage(QWidget* parent = nullptr);
    LoadingAnimation* animation() const { return animation_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    LoadingAnimation* animation_;
};

// The offline picture behind the update and maintenance pages.
class BackgroundImage final : public QWidget {
public:
    explicit BackgroundImage(QWidget* parent = nullptr) : QWidget(parent) { setObjectName(QStringLiteral("backgroundOffline")); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The layout of the update and maintenance pages: an illustration, the title, the subtitle and
// an optional action in a box 0.85 W by 0.56 H at (0.075 W, 0.22 H), narrow styles below 900.
class AuthenticatedPageScaffold final : public QWidget {
public:
    AuthenticatedPageScaffold(QString title, QString subtitle, QWidget* action, QWidget* parent = nullptr);
    bool isNarrow() const { return width() < 900; }
    QWidget* action() const { return action_; }
    static constexpr QRgb kTextColor = 0xFF26253B;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QRectF box() const;
    QString title_, subtitle_;
    QWidget* action_;
};

// "Undergoing maintenance" / "Pardon the interruption. We'll be back shortly."
QWidget* makeMaintenanceModePage(QWidget* parent);
// "Update available" / "Get the latest version" with "Update now", which asks the updater.
QWidget* makeUpgradeNeededPage(std::function<void()> checkForUpdates, QWidget* parent);

}  // namespace quillane
