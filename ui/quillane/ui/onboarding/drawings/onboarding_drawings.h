#pragma once

// The onboarding's line drawings, our own, each painted into a rectangle at a progress of its
// animation (0 … 1) with the colours of its named parts. Each drawing has the name of the asset
// it stands for and its aspect ratio.
#include <QColor>
#include <QPainter>
#include <QRectF>
#include <QSizeF>

namespace quillane::drawings {

// "assets/images/onboarding/intro_flow/intro-loader", scene "loader": the fill "logo-text", the
// stroke "doodle-blue", the fill "checkbox-base", the text runs "text-primary" and "text-accent".
struct LoaderColors {
    QColor logoText, doodleBlue, checkboxBase, textPrimary, textAccent;
};
inline constexpr std::int64_t kIntroLoaderMs = 2500;
void paintIntroLoader(QPainter& painter, const QRectF& rect, double progress, const LoaderColors& colors);

// "assets/images/onboarding/intro_flow/slide_<n>", scene "one-shot" (n from 1 to 5), drawn in
// the slides' light line colour.
inline constexpr std::int64_t kSlideAnimationMs = 2400;
QSizeF slideDrawingSize();
void paintSlideDrawing(QPainter& painter, int slide, const QRectF& rect, double progress);

// "assets/images/onboarding/doodle-background", animation "lines-animation": the strokes
// "doodle-<n>-stroke" of the shapes "doodle-<n>", n from 1 to 4, in one colour, looping.
inline constexpr std::int64_t kDoodleLoopMs = 12000;
void paintDoodleBackground(QPainter& painter, const QRectF& rect, double progress, const QColor& color);
// Erases what `painter`'s device holds over `area` (a rounded rectangle) and fades it out over
// the `fade` pixels round it.
void eraseAround(QPainter& painter, const QRectF& area, double fade);

// "assets/images/onboarding/intro_flow/doodle-survey-user" and ".../doodle-survey1": the stroke
// "stroke-line" of the shape "line", 82 × 24.
inline constexpr std::int64_t kSurveyDoodleMs = 900;
void paintSurveyDoodle(QPainter& painter, const QRectF& rect, double progress, bool userStep, const QColor& line);

// "assets/images/onboarding/doodle-email-sent": the strokes "stroke-pointer" of "pointer" and
// "stroke-line" of "line".
inline constexpr std::int64_t kEmailSentDoodleMs = 1200;
QSizeF emailSentDoodleSize();
void paintEmailSentDoodle(QPainter& painter, const QRectF& rect, double progress, const QColor& pointer, const QColor& line);

// The part of `path` from its start to `fraction` of its length.
QPainterPath partialPath(const QPainterPath& path, double fraction);

}  // namespace quillane::drawings
