#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

namespace zyn {
class ZynButton;
}

namespace quillane {

class CachedImage;

// The source application's icon through the image cache; the `source_placeholder` icon in
// textSecondary while it loads and when it fails.
class ExternalSourceIcon final : public QWidget {
    Q_OBJECT
public:
    ExternalSourceIcon(QString url, double size, QWidget* parent = nullptr);
    CachedImage* image() const { return image_; }
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    double size_;
    CachedImage* image_;
};

// Where a task came from: the source icon at 0.7 × size, centred in a size × size box; with a
// press action, an icon button (text variant, corner radius 8) with the "Open" tooltip above it.
class ExternalSourceButton final : public QWidget {
    Q_OBJECT
public:
    ExternalSourceButton(QString url, double size, std::function<void()> onPressed, QWidget* parent = nullptr);
    zyn::ZynButton* button() const { return button_; }
    ExternalSourceIcon* icon() const { return icon_; }
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    double size_;
    zyn::ZynButton* button_ = nullptr;
    ExternalSourceIcon* icon_;
};

// The round arrow that opens a task's details from its row: 20 × 20, `arrow_right` at 16 in
// textInverse on textSecondary (the bright style's own background while pressed, hovered or
// focused), the "Open task details" tooltip above. It opens on the release of the first click,
// without waiting to tell a single from a double click.
class OpenTaskDetailsButton final : public QWidget {
    Q_OBJECT
public:
    explicit OpenTaskDetailsButton(std::function<void()> onPressed, QWidget* parent = nullptr);
    zyn::ZynButton* button() const { return button_; }
    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::function<void()> onPressed_;
    zyn::ZynButton* button_;
    bool inSeries_ = false;
};

// A page's title in the h1 style, left-aligned.
class PageTitle final : public QWidget {
    Q_OBJECT
public:
    explicit PageTitle(QString title, QWidget* parent = nullptr);
    const QString& title() const { return title_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString title_;
};

}  // namespace quillane
