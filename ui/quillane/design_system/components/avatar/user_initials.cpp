/*
 * Derives a user's initials and colour from plain text and paints them, or a drawn default picture
 * when there is no name to use. The colour runs from colorIndexFor(), which hashes the id or name,
 * to initialsColor(), which folds the index into the palette. UserInitials works out both results
 * when its name or index changes and keeps them, so painting only draws. The paint functions take
 * any painter and rect and restore the painter's state.
 */
#include "ui/quillane/design_system/components/avatar/user_initials.h"

#include "ui/zyn_design/src/theme/quillane_theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextBoundaryFinder>

#include <array>
#include <optional>

namespace quillane {

std::uint32_t stableStringHash(const QString& text) {
    std::uint32_t hash = 2166136261u;
    for (const QChar unit : text) {
        const char16_t code = unit.unicode();
        hash ^= code & 0xFF;
        // The unsigned product wraps modulo 2^32, which the hash relies on. A zero high byte
        // leaves the XOR without effect but still gets its own multiplication.
        hash *= 16777619u;
        hash ^= code >> 8;
        hash *= 16777619u;
    }
    return hash;
}

// "ada  lovelace" with two spaces splits into "ada", "" and "lovelace"; the empty part has no
// boundary to find and adds nothing, giving "AL". A part with no usable character is passed over
// in the same way, so a later part can supply the second initial.
QString resolveInitials(const QString& name) {
    QString initials;
    const QStringList parts = name.trimmed().split(' ');
    for (const QString& part : parts) {
        if (initials.size() == 2) break;
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, part);
        qsizetype start = 0;
        for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
            // The first character of one code unit is the part's initial.
            if (end - start == 1) {
                initials += part.at(start).toUpper();
                break;
            }
            // Moves past a character of several code units: in "😀bo" the emoji spans units 0 to 2,
            // so the search goes on from 2 and finds "B".
            start = end;
        }
    }
    return initials.toUpper();
}

QColor initialsColor(std::int64_t index) {
    static constexpr std::array<QRgb, 18> colours = {
        0xFFF44336, 0xFFE91E63, 0xFF9C27B0, 0xFF673AB7, 0xFF3F51B5, 0xFF2196F3, 0xFF03A9F4, 0xFF00BCD4, 0xFF009688,
        0xFF4CAF50, 0xFF8BC34A, 0xFFCDDC39, 0xFFFFEB3B, 0xFFFFC107, 0xFFFF9800, 0xFFFF5722, 0xFF795548, 0xFF607D8B};
    const std::int64_t n = std::int64_t(colours.size());
    // The remainder of a negative index is negative in C++, hence the second step: -1 gives -1,
    // then 17, the last colour.
    return QColor::fromRgba(colours[std::size_t(((index % n) + n) % n)]);
}

// With an id the colour survives a rename; without one a new name may bring a new colour. The
// 32-bit hash widens to a non-negative index.
std::int64_t colorIndexFor(const std::optional<QString>& userId, const QString& displayName) {
    return stableStringHash(userId ? *userId : displayName);
}

void paintInitials(QPainter& painter, const QRectF& rect, const QString& initials, const QColor& color) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(rect);
    QFont font(QStringLiteral("Inter"));
    // Half the height, so 24 gives 12 pixels; the lower bound of 1 is there because QFont does not
    // accept a pixel size of zero.
    font.setPixelSize(std::max(1, int(std::lround(rect.height() / 2))));
    font.setWeight(QFont::Medium);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(rect, Qt::AlignCenter, initials);
    painter.restore();
}

void paintDefaultProfilePicture(QPainter& painter, const QRectF& rect) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath disc;
    disc.addEllipse(rect);
    // The clip cuts the shoulders to the disc: at height 100 their ellipse is centred at 102 and
    // reaches from 66 to 138, past the lower edge.
    painter.setClipPath(disc);
    painter.fillRect(rect, QColor::fromRgba(0xFFD5D7DE));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(0xFFF4F5F8));
    const double w = rect.width(), h = rect.height();
    painter.drawEllipse(QPointF(rect.center().x(), rect.top() + h * 0.40), w * 0.19, h * 0.19);
    painter.drawEllipse(QPointF(rect.center().x(), rect.top() + h * 1.02), w * 0.38, h * 0.36);
    painter.restore();
}

UserInitials::UserInitials(QString displayName, std::int64_t colorIndex, QWidget* parent) : QWidget(parent), index_(colorIndex) {
    name_ = std::move(displayName);
    initials_ = resolveInitials(name_);
    color_ = initialsColor(index_);
}

void UserInitials::setName(QString displayName, std::int64_t colorIndex) {
    // Both must match to skip the work, since the same name can come with another user's colour
    // index.
    if (displayName == name_ && colorIndex == index_) return;
    name_ = std::move(displayName);
    index_ = colorIndex;
    initials_ = resolveInitials(name_);
    color_ = initialsColor(index_);
    update();
}

void UserInitials::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintInitials(painter, QRectF(rect()), initials_, color_);
}

void DefaultProfilePicture::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Drawn from the current rect on each paint, so the picture scales with the avatar that holds
    // it.
    paintDefaultProfilePicture(painter, QRectF(rect()));
}

}  // namespace quillane

#include "moc_user_initials.cpp"
