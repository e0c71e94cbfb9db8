/*
 * Draws the onboarding pictures as functions of a progress from 0 to 1, with no state kept between
 * calls, so a frame can be painted at any progress and in any order. Most pictures are laid out on
 * a fixed canvas that is scaled into the target, then built up by overlapping phases that drive
 * opacity, stroke length or movement. The doodle background differs: it fills its target with
 * waves in the target's own units. The painters save and restore the QPainter, so the caller's
 * settings survive.
 */
#include "ui/quillane/ui/onboarding/drawings/onboarding_drawings.h"

#include <QFont>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace quillane::drawings {

namespace {

const QColor kLine = QColor::fromRgb(0xF7, 0xF7, 0xFF);

// 0 … 1 over [from, to] of a progress, eased out.
double phase(double progress, double from, double to) {
    // Halfway through the range t is 0.5 and the result 0.75: fast at first, then slowing. Outside
    // the range the result stays at 0 or 1, so steps can overlap without checks of their own.
    // `from` and `to` must differ.
    const double t = std::clamp((progress - from) / (to - from), 0.0, 1.0);
    return 1 - (1 - t) * (1 - t);
}

QPen linePen(const QColor& color, double width) {
    QPen pen(color, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// Maps a drawing laid out on a `design` canvas into `rect`, fitted inside and centred.
void fitInto(QPainter& painter, const QRectF& rect, QSizeF design) {
    // The smaller ratio wins so that nothing is cut off: a 640 x 400 design in 320 x 400 gets
    // scale 0.5, measures 320 x 200 and starts 100 below the top. The translation comes before the
    // scaling because its offset is in target units.
    const double scale = std::min(rect.width() / design.width(), rect.height() / design.height());
    painter.translate(rect.center().x() - design.width() * scale / 2, rect.center().y() - design.height() * scale / 2);
    painter.scale(scale, scale);
}

void strokeRevealed(QPainter& painter, const QPainterPath& path, double fraction, const QPen& pen) {
    if (fraction <= 0) return;
    // A finished line is stroked from the original path, and an unfinished one from the short
    // segments partialPath makes.
    painter.strokePath(fraction >= 1 ? path : partialPath(path, fraction), pen);
}

QPainterPath wave(double y, double width, double amplitude, double length, double shift) {
    QPainterPath path;
    const int steps = 96;
    for (int i = 0; i <= steps; ++i) {
        // The wave runs from 40 before the left edge to 40 past the right one, so its ends stay
        // out of view. For a width of 800 that is 97 points about 9.2 apart.
        const double x = -40 + (width + 80) * i / steps;
        // The shift counts in wavelengths: a whole number gives the same wave again.
        const double yy = y + amplitude * std::sin((x / length + shift) * 2 * M_PI);
        if (i == 0) path.moveTo(x, yy);
        else path.lineTo(x, yy);
    }
    return path;
}

QPainterPath checkMark(QPointF at, double size) {
    // The three points are fractions of the box. For a box of 36 at (60, 50) the mark starts at
    // about (68, 69), turns at (75, 76) and ends at (88, 61).
    QPainterPath path(at + QPointF(size * 0.22, size * 0.52));
    path.lineTo(at + QPointF(size * 0.42, size * 0.72));
    path.lineTo(at + QPointF(size * 0.78, size * 0.30));
    return path;
}

}  // namespace

QPainterPath partialPath(const QPainterPath& path, double fraction) {
    QPainterPath part;
    if (fraction <= 0 || path.isEmpty()) return part;
    // About one step for every 2 units of length, and at least 8 so that short curves stay round.
    const int steps = std::max(8, static_cast<int>(path.length() / 2));
    const int last = static_cast<int>(steps * std::min(fraction, 1.0));
    part.moveTo(path.pointAtPercent(0));
    for (int i = 1; i <= last; ++i) part.lineTo(path.pointAtPercent(static_cast<double>(i) / steps));
    // Ends exactly at the fraction rather than at the last whole step, so the tip moves smoothly.
    // A length of 170 gives 85 steps; at 0.5 the loop stops at step 42 and this adds the point at
    // 42.5. The cap at 1 keeps pointAtPercent within its range.
    part.lineTo(path.pointAtPercent(std::min(fraction, 1.0)));
    return part;
}

void paintIntroLoader(QPainter& painter, const QRectF& rect, double progress, const LoaderColors& colors) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QSizeF design(640, 400);
    // From here on coordinates and font sizes are in canvas units, so text and lines scale
    // together.
    fitInto(painter, rect, design);
    // The checkbox base, then its check.
    const QRectF box(200, 120, 56, 56);
    // The parts overlap in time: box 0 to 0.2, check 0.15 to 0.4, word mark 0.2 to 0.5, doodle 0.4
    // to 0.75, then the two lines of words, the last complete at 0.95.
    painter.setOpacity(phase(progress, 0, 0.2));
    painter.setPen(linePen(colors.checkboxBase, 5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(box, 14, 14);
    // Opacity carries over to later drawing, so it goes back to 1 before the check, which appears
    // by growing in length.
    painter.setOpacity(1);
    strokeRevealed(painter, checkMark(box.topLeft(), 56), phase(progress, 0.15, 0.4), linePen(colors.textAccent, 6));
    // The word mark.
    QFont logo(QStringLiteral("Inter"));
    logo.setPixelSize(54);
    logo.setWeight(QFont::DemiBold);
    painter.setFont(logo);
    painter.setOpacity(phase(progress, 0.2, 0.5));
    painter.setPen(colors.logoText);
    painter.drawText(QRectF(276, 108, 300, 80), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Quillane"));
    painter.setOpacity(1);
    // The blue doodle under it.
    QPainterPath doodle(QPointF(278, 210));
    doodle.cubicTo(QPointF(340, 196), QPointF(400, 224), QPointF(460, 206));
    doodle.cubicTo(QPointF(500, 196), QPointF(530, 214), QPointF(548, 204));
    strokeRevealed(painter, doodle, phase(progress, 0.4, 0.75), linePen(colors.doodleBlue, 6));
    // The two lines of words.
    QFont words(QStringLiteral("Inter"));
    words.setPixelSize(22);
    painter.setFont(words);
    painter.setOpacity(phase(progress, 0.6, 0.85));
    painter.setPen(colors.textPrimary);
    painter.drawText(QRectF(0, 262, 640, 32), Qt::AlignCenter, QStringLiteral("Get things done"));
    painter.setOpacity(phase(progress, 0.7, 0.95));
    painter.setPen(colors.textAccent);
    painter.drawText(QRectF(0, 296, 640, 32), Qt::AlignCenter, QStringLiteral("with a bit more fun"));
    painter.restore();
}

QSizeF slideDrawingSize() { return QSizeF(360, 260); }

// The slide number picks the picture, and numbers other than 1 to 4 get the star. The cases share
// the pen and the empty brush set before the switch.
void paintSlideDrawing(QPainter& painter, int slide, const QRectF& rect, double progress) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    fitInto(painter, rect, slideDrawingSize());
    const QPen pen = linePen(kLine, 4);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    switch (slide) {
        case 1: {  // tasks, one after another, checked
            for (int row = 0; row < 3; ++row) {
                const double y = 50 + row * 64;
                // Rows start 0.15 apart, so row 2 appears from 0.3 to 0.6.
                const double appear = phase(progress, row * 0.15, row * 0.15 + 0.3);
                painter.setOpacity(appear);
                painter.drawRoundedRect(QRectF(60, y, 36, 36), 10, 10);
                QPainterPath text(QPointF(116, y + 18));
                // Shorter by 30 a row: 170, 140 and 110 units.
                text.lineTo(QPointF(116 + 170 - row * 30, y + 18));
                strokeRevealed(painter, text, appear, pen);
                painter.setOpacity(1);
                // The checks follow from 0.5 on, and the last one runs from 0.8 to 1.0, so it ends
                // with the animation.
                strokeRevealed(painter, checkMark(QPointF(60, y), 36), phase(progress, 0.5 + row * 0.15, 0.7 + row * 0.15), pen);
            }
            break;
        }
        case 2: {  // a note whose lines become a task
            painter.drawRoundedRect(QRectF(90, 30, 180, 210), 18, 18);
            for (int line = 0; line < 4; ++line) {
                QPainterPath text(QPointF(120, 80 + line * 34));
                // Lines end alternately at x 240 and 200, like uneven lines of text.
                text.lineTo(QPointF(240 - (line % 2) * 40, 80 + line * 34));
                strokeRevealed(painter, text, phase(progress, line * 0.12, line * 0.12 + 0.3), pen);
            }
            const double arrow = phase(progress, 0.55, 0.85);
            painter.setOpacity(arrow);
            painter.drawRoundedRect(QRectF(290, 176, 40, 40), 12, 12);
            painter.setOpacity(1);
            // The check starts at 0.8, when the task's box to the right of the note has almost
            // finished fading in.
            strokeRevealed(painter, checkMark(QPointF(290, 176), 40), phase(progress, 0.8, 1.0), pen);
            break;
        }
        case 3: {  // templates fanning out, with a spark
            for (int card = 0; card < 3; ++card) {
                // Saved per card, or the rotations would add up from one card to the next.
                painter.save();
                const double open = phase(progress, 0.1 * card, 0.5 + 0.1 * card);
                // Cards turn about a point 30 units below their bottom edge, which makes them
                // spread like a hand of cards.
                painter.translate(180, 230);
                // The cards end at -14, 0 and 14 degrees, so the middle one stays upright.
                painter.rotate((card - 1) * 14 * open);
                painter.drawRoundedRect(QRectF(-60, -190, 120, 160), 14, 14);
                painter.restore();
            }
            const double spark = phase(progress, 0.6, 0.95);
            painter.setOpacity(spark);
            for (int ray = 0; ray < 4; ++ray) {
                painter.save();
                painter.translate(290, 50);
                painter.rotate(ray * 45);
                painter.drawLine(QPointF(0, -18 * spark), QPointF(0, 18 * spark));
                painter.restore();
            }
            painter.setOpacity(1);
            break;
        }
        case 4: {  // people sharing a list
            const QPointF heads[] = {{90, 70}, {180, 50}, {270, 70}};
            for (int i = 0; i < 3; ++i) {
                const double appear = phase(progress, i * 0.15, i * 0.15 + 0.35);
                painter.setOpacity(appear);
                painter.drawEllipse(heads[i], 26, 26);
                painter.setOpacity(1);
                QPainterPath link(heads[i] + QPointF(0, 28));
                // The three links end at (180, 170), the middle of the list's top edge. They start
                // 28 below the head's centre, just outside its radius of 26.
                link.cubicTo(heads[i] + QPointF(0, 70), QPointF(180, 140), QPointF(180, 170));
                // The links start 0.1 apart, and the last is complete at 0.95, after the list has
                // faded in at 0.9.
                strokeRevealed(painter, link, phase(progress, 0.4 + i * 0.1, 0.75 + i * 0.1), pen);
            }
            painter.setOpacity(phase(progress, 0.6, 0.9));
            painter.drawRoundedRect(QRectF(110, 170, 140, 60), 14, 14);
            painter.setOpacity(1);
            break;
        }
        default: {  // a star with confetti
            QPainterPath star;
            for (int i = 0; i < 10; ++i) {
                // Ten points 36 degrees apart alternate between the outer radius 80 and the inner
                // 34, which gives five tips. The first angle points straight up, so the star
                // starts at (180, 60).
                const double radius = i % 2 ? 34 : 80;
                const double angle = -M_PI / 2 + i * M_PI / 5;
                const QPointF point(180 + radius * std::cos(angle), 140 + radius * std::sin(angle));
                if (i == 0) star.moveTo(point);
                else star.lineTo(point);
            }
            // Closes the outline so that its last edge counts in the path's length and is revealed
            // like the others.
            star.closeSubpath();
            strokeRevealed(painter, star, phase(progress, 0, 0.6), pen);
            for (int bit = 0; bit < 8; ++bit) {
                const double angle = bit * M_PI / 4 + 0.3;
                const double out = phase(progress, 0.5, 1.0);
                const QPointF from(180 + 96 * std::cos(angle), 140 + 96 * std::sin(angle));
                // A streak starts 96 from the star's centre and grows outward from 6 to 22 units
                // long.
                const QPointF to = from + QPointF(std::cos(angle), std::sin(angle)) * (6 + 16 * out);
                painter.setOpacity(out);
                painter.drawLine(from, to);
            }
            painter.setOpacity(1);
            break;
        }
    }
    painter.restore();
}

void paintDoodleBackground(QPainter& painter, const QRectF& rect, double progress, const QColor& color) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The waves run past both sides of the target, so the clip keeps them inside it.
    painter.setClipRect(rect);
    painter.translate(rect.topLeft());
    const double w = rect.width(), h = rect.height();
    // doodle-1 … doodle-4: long slow waves at four heights, drifting at their own pace.
    const double heights[] = {0.16, 0.38, 0.64, 0.86};
    const double lengths[] = {520, 680, 440, 760};
    const double amplitudes[] = {34, 48, 28, 40};
    for (int i = 0; i < 4; ++i) {
        // Waves 0 and 2 move left, 1 and 3 right, and later ones move faster: at progress 0.5 the
        // shifts are 0.5, -0.75, 1 and -1.25 wavelengths.
        const double shift = progress * (i % 2 ? -1 : 1) * (1 + i * 0.5);
        // Only the height position follows the target's size. Amplitudes and wavelengths are
        // fixed, so a larger target shows more of the waves, not bigger ones.
        painter.strokePath(wave(h * heights[i], w, amplitudes[i], lengths[i], shift), linePen(color, 3));
    }
    painter.restore();
}

void eraseAround(QPainter& painter, const QRectF& area, double fade) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // In this mode the brush's alpha decides how much of the existing picture is removed, and its
    // colour has no effect. The picture needs an alpha channel for the cleared parts to become
    // transparent.
    painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    painter.setPen(Qt::NoPen);
    // Rings from the outside in, each taking away a share of what is left: a soft edge.
    constexpr int kRings = 10;
    constexpr double kRadius = 24;
    // An alpha of 72 out of 255 takes away about 28% per ring. Where just the outermost ring
    // reaches, 72% of a line is left; next to the area all ten overlap and about 4% is left.
    painter.setBrush(QColor(0, 0, 0, 72));
    for (int ring = kRings; ring >= 1; --ring) {
        // With a fade of 40 the rings reach 40, 36 and so on down to 4 units beyond the area.
        const double grow = fade * ring / kRings;
        // The corner radius grows with the ring, so the fade is equally wide round the corners.
        painter.drawRoundedRect(area.adjusted(-grow, -grow, grow, grow), kRadius + grow, kRadius + grow);
    }
    // Full alpha removes what the rings left inside the area.
    painter.setBrush(Qt::black);
    painter.drawRoundedRect(area, kRadius, kRadius);
    painter.restore();
}

void paintSurveyDoodle(QPainter& painter, const QRectF& rect, double progress, bool userStep, const QColor& line) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    fitInto(painter, rect, QSizeF(82, 24));
    QPainterPath path(QPointF(4, 14));
    // Both shapes start at (4, 14) on the same 82 x 24 canvas: a running wave for the user step,
    // otherwise a flat line that rises, dips and runs on level.
    if (userStep) {
        path.cubicTo(QPointF(14, 2), QPointF(22, 24), QPointF(32, 12));
        path.cubicTo(QPointF(42, 2), QPointF(50, 24), QPointF(60, 12));
        path.cubicTo(QPointF(68, 4), QPointF(74, 16), QPointF(78, 10));
    } else {
        path.lineTo(QPointF(22, 14));
        path.cubicTo(QPointF(34, 14), QPointF(34, 4), QPointF(44, 4));
        path.cubicTo(QPointF(54, 4), QPointF(54, 20), QPointF(64, 20));
        path.lineTo(QPointF(78, 20));
    }
    strokeRevealed(painter, path, phase(progress, 0, 1), linePen(line, 3));
    painter.restore();
}

QSizeF emailSentDoodleSize() { return QSizeF(240, 120); }

void paintEmailSentDoodle(QPainter& painter, const QRectF& rect, double progress, const QColor& pointer, const QColor& line) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    fitInto(painter, rect, emailSentDoodleSize());
    // line: the plane's trail, looping once; pointer: the paper plane.
    QPainterPath trail(QPointF(12, 100));
    trail.cubicTo(QPointF(50, 60), QPointF(90, 110), QPointF(110, 80));
    // This curve turns back to the left and down, which makes the loop in the trail.
    trail.cubicTo(QPointF(124, 60), QPointF(96, 50), QPointF(104, 70));
    trail.cubicTo(QPointF(112, 90), QPointF(140, 60), QPointF(160, 48));
    QPen dashed = linePen(line, 3);
    strokeRevealed(painter, trail, phase(progress, 0, 0.7), dashed);
    // The plane sets off at 0.45, before the trail is complete at 0.7, so the two movements blend.
    const double arrive = phase(progress, 0.45, 1.0);
    painter.save();
    // Moves the plane from (150, 56) to (190, 32), up and to the right. The rotation comes after
    // the translation, so the plane tilts about its own first point and not about the canvas
    // corner.
    painter.translate(QPointF(150, 56) + QPointF(40, -24) * arrive);
    painter.rotate(-20);
    QPainterPath plane(QPointF(0, 0));
    plane.lineTo(QPointF(44, -16));
    plane.lineTo(QPointF(20, 20));
    plane.lineTo(QPointF(16, 6));
    plane.closeSubpath();
    // A second subpath for the fold, from the inner corner to the nose.
    plane.moveTo(QPointF(16, 6));
    plane.lineTo(QPointF(44, -16));
    // Never below 0.15, so the plane is faintly visible at its starting place before it moves.
    painter.setOpacity(std::max(0.15, arrive));
    painter.strokePath(plane, linePen(pointer, 3));
    painter.restore();
    painter.restore();
}

}  // namespace quillane::drawings
