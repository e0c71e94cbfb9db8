#pragma once

#include "kit/widgets/animated_value.h"

#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace zyn {

// Cross-fades between the states of a view (loading, empty, content): a child with another key
// fades in over the duration (180 ms, cubic (0.74, 0.08, 0.25, 0.93)) while a picture of the
// previous one fades out below it; a child with the same key replaces it at once.
class StateSwitcher final : public QWidget {
    Q_OBJECT
public:
    explicit StateSwitcher(QWidget* parent = nullptr, std::int64_t durationMs = 180);

    void setChild(QWidget* child, const QString& key);
    QWidget* child() const { return child_; }
    // 0 while a change starts, 1 once the new child shows alone.
    double progress() const { return progress_.value(); }
    bool isSwitching() const { return !previous_.isNull(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void onProgress();

    QPointer<QWidget> child_;
    QString key_;
    QPixmap previous_;
    kit::AnimatedValue<double> progress_;
};

}  // namespace zyn
