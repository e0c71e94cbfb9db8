#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <optional>

class QPainter;

namespace quillane {

// A stable hash of a text: 32-bit FNV-1a over its UTF-16 code units (low byte, then high
// byte), the same in every run and process (qHash is seeded per process).
std::uint32_t stableStringHash(const QString& text);

// Up to two upper-case initials: the trimmed name split at single spaces, each part keeping
// only its user-perceived characters of one code unit (emoji and combined characters drop
// out), empty parts dropped, the first character of each of the first two parts.
QString resolveInitials(const QString& name);

// The initials colour for an index: the 18 primary colours of the Material palette (red, pink,
// purple, deep purple, indigo, blue, light blue, cyan, teal, green, light green, lime, yellow,
// amber, orange, deep orange, brown, blue grey) at the index's non-negative remainder by 18.
QColor initialsColor(std::int64_t index);

// The colour index of a user: the stable hash of the id when there is one, else of the name.
std::int64_t colorIndexFor(const std::optional<QString>& userId, const QString& displayName);

// Paints the initials circle into `rect`: the filled colour and the initials centred in white
// at weight 500, the font size half the height.
void paintInitials(QPainter& painter, const QRectF& rect, const QString& initials, const QColor& color);

// Draws our default profile picture (a head and shoulders on a soft grey disc) into `rect`.
void paintDefaultProfilePicture(QPainter& painter, const QRectF& rect);

// A user's initials on their colour. Initials and colour follow the name and the colour index:
// a renamed user shows the new initials.
class UserInitials final : public QWidget {
    Q_OBJECT
public:
    UserInitials(QString displayName, std::int64_t colorIndex, QWidget* parent = nullptr);
    void setName(QString displayName, std::int64_t colorIndex);
    const QString& initials() const { return initials_; }
    const QColor& color() const { return color_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString name_;
    std::int64_t index_;
    QString initials_;
    QColor color_;
};

// The default profile picture as a widget.
class DefaultProfilePicture final : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace quillane
