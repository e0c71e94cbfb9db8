#pragma once

#include <QGraphicsEffect>

namespace kit {

// Draws a widget's subtree as a picture of itself, scaled about its centre and faded: one
// effect for both, so a scaling subtree never nests a second effect for its opacity. At scale 1
// and opacity 1 the subtree draws as usual.
class TransformEffect final : public QGraphicsEffect {
    Q_OBJECT
public:
    explicit TransformEffect(QObject* parent = nullptr);
    void setScale(double scale);
    void setOpacity(double opacity);
    double scale() const { return scale_; }
    double opacity() const { return opacity_; }
    bool isIdentity() const { return scale_ == 1.0 && opacity_ == 1.0; }

protected:
    void draw(QPainter* painter) override;

private:
    double scale_ = 1.0;
    double opacity_ = 1.0;
};

}  // namespace kit
