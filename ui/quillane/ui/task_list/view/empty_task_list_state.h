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

    QSize sizeHint() const override { return QSize(kIllustrationSize.width(), kIllustrationSize.height() + 48); }
    // Its height at rest; while it opens or closes it is less, showing its lower part.
    int fullHeight() const { return sizeHint().height() + 24; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
};

}  // namespace quillane
