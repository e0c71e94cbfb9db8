/*
 * Draws a checkbox beside a wrapping label with two links and sorts clicks between them. The label
 * lays out its text afresh for sizing, painting and hit testing, through one method, so that these
 * agree on where a character stands. It accepts presses on a link and ignores the others, which Qt
 * then passes up to the row. The row arms itself on press and reports a toggle on release, while
 * the checked value changes only when the owner calls setValue.
 */
#include "ui/quillane/ui/onboarding/terms_of_service_checkbox.h"

#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/toggles/checkbox_button_base.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>

#include <cmath>
#include <vector>

namespace quillane {

namespace {

const QString kPrefix = QStringLiteral("I agree to the ");
const QString kJoin = QStringLiteral(" and ");

struct Range {
    int start, length;
};
QString labelText() { return kPrefix + kTermsOfUseLink + kJoin + kPrivacyPolicyLink; }
// Positions count characters in labelText. The prefix is 15 long and the terms link 21, so link 0
// covers 15 to 35; the join adds 5, so link 1 starts at 41 and is 14 long. An index other than 0
// gives the privacy link. A change to the order of the parts in labelText must be repeated here.
Range linkRange(int link) {
    if (link == 0) return {static_cast<int>(kPrefix.size()), static_cast<int>(kTermsOfUseLink.size())};
    return {static_cast<int>(kPrefix.size() + kTermsOfUseLink.size() + kJoin.size()), static_cast<int>(kPrivacyPolicyLink.size())};
}

}  // namespace

// QTextLayout cannot be copied, so a unique pointer carries it when layoutFor returns this by
// value.
struct TermsLabel::Laid {
    std::unique_ptr<QTextLayout> layout;
    double height = 0;
};

TermsLabel::TermsLabel(QWidget* parent) : QWidget(parent) {
    // Without tracking, Qt sends moves only while a button is down, and hovering a link would go
    // unnoticed.
    setMouseTracking(true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    zyn::QuillaneTheme::depend(this, [this] {
        // The theme's text style decides the line height and the wrapping, so the size has to be
        // asked for again, not just the paint.
        updateGeometry();
        update();
    });
}

TermsLabel::Laid TermsLabel::layoutFor(double width) const {
    const auto theme = zyn::QuillaneTheme::of(this);
    const kit::TextStyle style = theme.textTheme().controlsMulti;
    Laid laid;
    laid.layout = std::make_unique<QTextLayout>(labelText(), style.toFont());
    // Each line gets a box of the style's height, or 1.2 times the size if the style sets none,
    // with its text centred in it. A size of 15 gives boxes of 18; text 16 high then starts at 1
    // on the first line and at 19 on the second.
    const double lineHeight = style.size * style.height.value_or(1.2);
    laid.layout->beginLayout();
    double y = 0;
    for (;;) {
        QTextLine line = laid.layout->createLine();
        if (!line.isValid()) break;
        // Keeps the line width positive when the label has no width yet.
        line.setLineWidth(std::max(1.0, width));
        line.setPosition(QPointF(0, y + (lineHeight - line.height()) / 2));
        y += lineHeight;
    }
    laid.layout->endLayout();
    laid.height = y;
    return laid;
}

QSize TermsLabel::sizeHint() const { return QSize(240, heightForWidth(240)); }

// Rounded up so that a fractional height does not cut off the last line.
int TermsLabel::heightForWidth(int width) const { return static_cast<int>(std::ceil(layoutFor(width).height)); }

QRectF TermsLabel::linkRect(int link) const {
    const Laid laid = layoutFor(width());
    const Range range = linkRange(link);
    const QTextLine line = laid.layout->lineForTextPosition(range.start);
    if (!line.isValid()) return {};
    // A wrapped link runs on past this line, so the rectangle stops where the line does.
    const int end = std::min(range.start + range.length, line.textStart() + line.textLength());
    const double left = line.cursorToX(range.start);
    const double right = line.cursorToX(end);
    return QRectF(left, line.y(), right - left, line.height());
}

// Gives 0 or 1 for a link and -1 elsewhere: plain text, the space between lines and the blank area
// right of a line's text.
int TermsLabel::linkAt(QPointF point) const {
    const Laid laid = layoutFor(width());
    for (int i = 0; i < laid.layout->lineCount(); ++i) {
        const QTextLine line = laid.layout->lineAt(i);
        if (point.y() < line.y() || point.y() > line.y() + line.height()) continue;
        if (point.x() < 0 || point.x() > line.naturalTextWidth()) return -1;
        // CursorOnCharacter yields the character under the point. Rounding to the nearest gap
        // instead would give the right half of a link's last letter to the text after it.
        const int position = line.xToCursor(point.x(), QTextLine::CursorOnCharacter);
        for (int link = 0; link < 2; ++link) {
            const Range range = linkRange(link);
            if (position >= range.start && position < range.start + range.length) return link;
        }
        return -1;
    }
    return -1;
}

void TermsLabel::paintEvent(QPaintEvent*) {
    const auto theme = zyn::QuillaneTheme::of(this);
    const auto& c = theme.colorScheme();
    const Laid laid = layoutFor(width());
    QPainter painter(this);
    painter.setPen(c.textPrimary);
    laid.layout->draw(&painter, QPointF(0, 0));
    // Each link is underlined by a line 1 high along the bottom of its text, moved down by 1: in
    // the primary text colour while hovered, the strong fill otherwise.
    for (int link = 0; link < 2; ++link) {
        const Range range = linkRange(link);
        const QColor color = hoveredLink_ == link ? c.textPrimary : c.fillStrong;
        for (int i = 0; i < laid.layout->lineCount(); ++i) {
            const QTextLine line = laid.layout->lineAt(i);
            // Takes the part of the link on this line, since a link may wrap. If the first line
            // ends after "Privacy ", it holds characters 0 to 48 and link 1 gets 41 to 49 here,
            // then 49 to 55 on the next line. Character 48 is a space, so the underline's right
            // end moves back to 48.
            const int from = std::max(range.start, line.textStart());
            const int to = std::min(range.start + range.length, line.textStart() + line.textLength());
            if (from >= to) continue;
            const double left = line.cursorToX(from);
            double right = line.cursorToX(to);
            if (laid.layout->text().at(to - 1).isSpace()) right = line.cursorToX(to - 1);
            const double bottom = line.y() + line.ascent() + line.descent() + 1;
            painter.fillRect(QRectF(left, bottom - 1, right - left, 1), color);
        }
    }
}

void TermsLabel::mouseMoveEvent(QMouseEvent* event) {
    const int link = linkAt(event->position());
    if (link != hoveredLink_) {
        hoveredLink_ = link;
        setCursor(link >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
        update();
    }
    QWidget::mouseMoveEvent(event);
}

void TermsLabel::mousePressEvent(QMouseEvent* event) {
    pressedLink_ = linkAt(event->position());
    if (pressedLink_ >= 0) {
        event->accept();
        return;
    }
    // An ignored press goes on to the parent row, which arms its toggle; an accepted one stays
    // with the link.
    event->ignore();
}

void TermsLabel::mouseReleaseEvent(QMouseEvent* event) {
    // The pressed link is cleared before the callback runs. A tap counts only if the release is on
    // the link that was pressed, so dragging off it cancels.
    const int pressed = std::exchange(pressedLink_, -1);
    if (pressed >= 0) {
        event->accept();
        if (linkAt(event->position()) == pressed && onLinkTapped) onLinkTapped(pressed);
        return;
    }
    event->ignore();
}

void TermsLabel::leaveEvent(QEvent* event) {
    if (hoveredLink_ >= 0) {
        hoveredLink_ = -1;
        unsetCursor();
        update();
    }
    QWidget::leaveEvent(event);
}

TermsOfServiceCheckbox::TermsOfServiceCheckbox(Props props, QWidget* parent)
    : QWidget(parent), props_(std::move(props)), box_(new zyn::ZynCheckboxButtonBase({}, this)), label_(new TermsLabel(this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // Top alignment keeps the box by the first line when the label wraps; the label takes the
    // remaining width.
    row->addWidget(box_, 0, Qt::AlignTop);
    row->addWidget(label_, 1);
    label_->onLinkTapped = [this](int link) {
        const auto& tapped = link == 0 ? props_.onTermsTapped : props_.onPrivacyTapped;
        if (tapped) tapped();
    };
    setCursor(Qt::PointingHandCursor);
    refresh();
}

// Updates the box without calling onToggle, so an owner can answer a toggle with setValue and
// start no loop.
void TermsOfServiceCheckbox::setValue(bool value) {
    props_.value = value;
    refresh();
}

void TermsOfServiceCheckbox::refresh() {
    zyn::ZynCheckboxButtonBase::Props box;
    box.isChecked = props_.value;
    box.isHovered = hovered_ && !label_->linkActive();
    box.isPressed = pressed_;
    box_->setProps(box);
}

void TermsOfServiceCheckbox::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    refresh();
    QWidget::enterEvent(event);
}

void TermsOfServiceCheckbox::leaveEvent(QEvent* event) {
    hovered_ = false;
    // A leave between press and release disarms the row, so that release does not toggle.
    pressed_ = false;
    refresh();
    QWidget::leaveEvent(event);
}

void TermsOfServiceCheckbox::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || label_->linkActive()) return;
    pressed_ = true;
    refresh();
}

void TermsOfServiceCheckbox::mouseReleaseEvent(QMouseEvent* event) {
    const bool wasPressed = std::exchange(pressed_, false);
    refresh();
    // The row must have been armed by a left press and released with the same button inside its
    // bounds. onToggle then only reports the click: props_.value is still the old one when it is
    // called.
    if (!wasPressed || event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
    if (props_.onToggle) props_.onToggle();
}

}  // namespace quillane

#include "moc_terms_of_service_checkbox.cpp"
