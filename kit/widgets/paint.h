#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QMargins>
#include <QPainterPath>
#include <QRectF>

class QPainter;

namespace kit {

// Cuts `path` into dashes by walking its outline: the pattern's first length is drawn, the
// second skipped, and so on, cycling from the start of the pattern for the whole outline
// (Qt's pen dashes count in pen widths, so they are not used). Each subpath starts the pattern
// afresh at its start.
QPainterPath dashPath(const QPainterPath& path, const QList<double>& pattern);

// A rounded rectangle as an outline starting at the end of the top-left corner's arc and
// running clockwise.
QPainterPath roundedRectPath(const QRectF& rect, double radius);

// Fills the rounded rectangle `rect` (corners of `radius`) as the antialiased rounded rectangle
// fills it, in parts: its straight parts as plain rectangles, only its corners as curves. Qt's
// raster engine hands an antialiased fill of more than about a hundred spans (a shape some 35
// lines high) to its thread pool and waits for it, and on a busy machine that wait is longer than
// the whole paint of a row; each part here is a few dozen spans at most. Meant for whole-pixel
// rectangles (a row's hover or selection fill).
void fillRoundedRect(QPainter& painter, const QRectF& rect, double radius, const QColor& color);

// The Gaussian sigma of a shadow's blur radius: 0.57735 × blur + 0.5 (zero blur: none).
double blurSigma(double blurRadius);

// Blurs an image in place by three box passes per axis approximating the Gaussian of `sigma`;
// large sigmas run on a copy scaled down to sigma ≤ 4 px and smoothly scaled back.
void blurImage(QImage& image, double sigma);

struct BoxShadow {
    QColor color;
    QPointF offset;
    double blurRadius = 0;
    double spread = 0;
    friend bool operator==(const BoxShadow&, const BoxShadow&) = default;
};

// Paints the shadow of a rounded rectangle (the shape's own area included: callers paint the
// shape over it). Blurred masks are cached by size, radius and sigma, and their tinted pictures
// by colour as well.
void paintBoxShadow(QPainter& painter, const QRectF& rect, double radius, const BoxShadow& shadow);
// How far paintBoxShadow paints beyond the rect on each side (its blur's 3 sigma, the spread and
// the offset).
QMargins boxShadowReach(const BoxShadow& shadow);

}  // namespace kit
