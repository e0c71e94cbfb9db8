#pragma once

#include <QWidget>

namespace panecraft::client {

// Content whose own size (its size hint) the test sets.
class SizedContent final : public QWidget {
public:
    explicit SizedContent(QSize hint = QSize(120, 80)) : hint_(hint) {}
    QSize sizeHint() const override { return hint_; }
    void setHint(QSize size) {
        hint_ = size;
        updateGeometry();
    }

private:
    QSize hint_;
};

}  // namespace panecraft::client
