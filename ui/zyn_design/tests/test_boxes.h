#pragma once

// Plain widgets the page-card and toolbar tests lay out and grab.

#include <QPainter>
#include <QWidget>

namespace zyn::testing_boxes {

// Striped rows 40 high at any width, so a grab shows a blur as the stripes washing out and a
// cover as what it lets through. Counts the presses that reach it.
class Stripes : public QWidget {
public:
    using QWidget::QWidget;
    int presses = 0;
    QSize sizeHint() const override { return {400, 40}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int) const override { return 40; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        for (int x = 0; x < width(); x += 20) p.fillRect(x, 0, 10, height(), QColor(0x20, 0x40, 0xd0));
    }
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

// A filled box of a fixed size, so the grab shows where each part went.
class Box : public QWidget {
public:
    Box(QSize size, QColor color) : size_(size), color_(color) {}
    QSize sizeHint() const override { return size_; }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), color_); }

private:
    QSize size_;
    QColor color_;
};

}  // namespace zyn::testing_boxes
