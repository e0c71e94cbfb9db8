#pragma once

// What a task list shows while it has no task: the illustration of the theme (216 × 105, at the
// start of the line) over the page's text.

#include <QString>
#include <QWidget>

namespace quillane {

class EmptyTaskListState final : public QWidget {
    Q_OBJECT
public:
    explicit EmptyTaskListState(QString text, QWidget* parent = nullptr);

    const QString& text() const { return text_; }
    // The illustration's drawing for a theme (an SVG document).
    static QByteArray illustration(bool dark);
    static constexpr QSize kIllustrationSize{216, 105};

    // Its height at rest; while it opens or closes it asks for less (the part open, 0..1 of it),
    // showing its lower part.
    static constexpr int kFullHeight = kIllustrationSize.height() + 48 + 24;
    int fullHeight() const { return kFullHeight; }
    void setOpenness(double open);
    int shownHeight() const;
    QSize sizeHint() const override { return QSize(kIllustrationSize.width(), shownHeight()); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int) const override { return shownHeight(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    double open_ = 1;
};

}  // namespace quillane
