/*
 * Lays out and paints one row of a document list: leading room with an optional chevron, then
 * emoji, title with author or subtitle, trailing widget and star, with an optional context menu
 * over the content. The tile takes the widgets passed in its props into its own tree and positions
 * them itself in place, without a layout, on each resize. Pointer and key input end in the
 * callbacks of the props; hover and focus only change the background. The star's state belongs to
 * the owner: a toggle is reported outward, and the row changes when setStarred is called.
 */
#include "ui/quillane/ui/common/document_list_tile/document_list_tile.h"

#include "kit/widgets/pointer.h"
#include "kit/widgets/window_context.h"
#include "ui/quillane/design_system/components/buttons/toggle_icon_button.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "ui/zyn_design/src/widgets/button/zyn_button_style.h"
#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <utility>

namespace quillane {

namespace {

constexpr int kVerticalPadding = 4;  // desktop
constexpr int kChevronHeight = 32;
constexpr int kLevelIndent = 24;
constexpr int kTrailingSize = 32;

}  // namespace

VisuallyCenteredEmoji::VisuallyCenteredEmoji(QString emoji, QWidget* parent) : QWidget(parent), emoji_(std::move(emoji)) {
    // Presses fall through the glyph to the button lying under it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void VisuallyCenteredEmoji::setEmoji(QString emoji) {
    emoji_ = std::move(emoji);
    update();
}

void VisuallyCenteredEmoji::paintEvent(QPaintEvent*) {
    if (emoji_.isEmpty()) return;
    const auto theme = zyn::QuillaneTheme::of(this);
    QPainter p(this);
    p.setFont(theme.textTheme().controlsSingle.toFont());
    p.setPen(theme.colorScheme().textPrimary);
    p.drawText(QRectF(rect()).translated(kShiftX, kShiftY), Qt::AlignCenter, emoji_);
}

DocumentListTileEmojiButton::DocumentListTileEmojiButton(QString emoji, std::function<void(const QString&)> onEmojiSelected, QWidget* parent)
    : QWidget(parent), onEmojiSelected_(std::move(onEmojiSelected)) {
    emoji_ = new VisuallyCenteredEmoji(std::move(emoji), this);
    zyn::ZynButton::Props props;
    props.style = zyn::PlainZynButtonStyle::make(zyn::ZynButtonVariant::text);
    props.fixedSize = QSizeF(kButton, kButton);
    props.padding = QMarginsF();
    props.borderRadius = 6;
    // Reads the handler at press time, so it may be set after construction; without one a press
    // does nothing.
    props.onPressed = [this] {
        if (onPickerRequested_) onPickerRequested_();
    };
    button_ = new zyn::ZynButton(std::move(props), this);
    button_->lower();
    setFixedSize(kBox, kBox);
}

void DocumentListTileEmojiButton::emojiSelected(const QString& emoji) {
    emoji_->setEmoji(emoji);
    if (onEmojiSelected_) onEmojiSelected_(emoji);
}

void DocumentListTileEmojiButton::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    emoji_->setGeometry(rect());
    // The button reaches beyond the box; the row leaves room for it.
    button_->setGeometry(-kReach, -kReach, kButton, kButton);
}

DocumentListTileTrailingIcon::DocumentListTileTrailingIcon(QWidget* parent) : QWidget(parent) { setFixedSize(32, 32); }

void DocumentListTileTrailingIcon::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    zyn::paintQuillaneIcon(p, QRectF(rect()), {zyn::QuillaneIcons::people, 16.0, zyn::QuillaneTheme::of(this).colorScheme().textSecondary},
                           zyn::iconDefaultsAt(this));
}

// The expansion chevron at the right of the leading room; a click toggles.
class DocumentListTile::Chevron final : public QWidget {
public:
    Chevron(bool open, std::function<void()> toggle, QWidget* parent) : QWidget(parent), open_(open), toggle_(std::move(toggle)) {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor color = zyn::QuillaneTheme::of(this).colorScheme().textSecondary;
        zyn::QuillaneIconProps icon = zyn::expandChevronIcon(open_, color);
        // A closed node points right, keeping the colour and size that expandChevronIcon chose.
        if (!open_) icon.icon = zyn::QuillaneIcons::chevron_right;
        const double size = icon.size.value_or(16);
        // Aligned to the right edge with a gap of 4: in a leading room of 48 with a 16 icon, it
        // starts at 48 - 16 - 4 = 28.
        zyn::paintQuillaneIcon(p, QRectF(width() - size - 4, (height() - size) / 2, size, size), icon, zyn::iconDefaultsAt(this));
    }
    // Toggles on the press, and accepts it so that the tile underneath does not take the same
    // click as a tap.
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return;
        event->accept();
        if (toggle_) toggle_();
    }

private:
    bool open_;
    std::function<void()> toggle_;
};

// The title, then the author in the room the title leaves; or the title over the subtitle.
class DocumentListTile::Title final : public QWidget {
public:
    Title(QString title, QWidget* author, QWidget* subtitle, QWidget* parent)
        : QWidget(parent), title_(std::move(title)), author_(author), subtitle_(subtitle) {
        // Presses on the title itself go on to the tile (a plain widget ignores them); the author
        // and the subtitle beside and under it take their own (a list's parents each open theirs).
        if (author_) author_->setParent(this);
        if (subtitle_) subtitle_->setParent(this);
    }
    // Rounded up, so a fractional line height of 16.4 reserves 17 and the glyphs are not cut.
    int titleHeight() const { return static_cast<int>(std::ceil(QFontMetricsF(font()).height())); }
    // The offsets here must match paintEvent and resizeEvent. For a 17 line: alone it takes 5 + 17
    // = 22; over a subtitle of 16 it takes 0 + 17 + 4 + 16 = 37.
    int wantedHeight() const {
        const int top = subtitle_ ? 0 : 5;
        int h = top + titleHeight();
        if (subtitle_) h += 4 + subtitle_->sizeHint().height();
        return h;
    }
    const QString& title() const { return title_; }

protected:
    void paintEvent(QPaintEvent*) override {
        const auto theme = zyn::QuillaneTheme::of(this);
        QPainter p(this);
        p.setFont(font());
        p.setPen(theme.colorScheme().textPrimary);
        const QFontMetricsF metrics(font());
        const int top = subtitle_ ? 0 : 5;
        const QString shown = metrics.elidedText(title_, Qt::ElideRight, width());
        p.drawText(QRectF(0, top, width(), titleHeight()), Qt::AlignLeft | Qt::AlignVCenter, shown);
    }
    void resizeEvent(QResizeEvent*) override {
        const QFontMetricsF metrics(font());
        const int top = subtitle_ ? 0 : 5;
        if (author_) {
            // The title keeps its full width first; the author takes what is left.
            const int titleWidth = std::min(width(), static_cast<int>(std::ceil(metrics.horizontalAdvance(title_))));
            // A title of 120 in a width of 300 puts the author at 134 with 166 left; in a width of
            // 130 nothing is left and the author is hidden.
            const int x = titleWidth + 6 + 8;
            author_->setGeometry(x, top + 4, std::max(0, width() - x), titleHeight());
            author_->setVisible(width() - x > 0);
        }
        if (subtitle_) subtitle_->setGeometry(0, titleHeight() + 4, width(), subtitle_->sizeHint().height());
    }
    void changeEvent(QEvent* event) override {
        QWidget::changeEvent(event);
        if (event->type() == QEvent::FontChange) update();
    }

private:
    QString title_;
    // Children of this widget by reparenting; the QPointers read null if one is deleted elsewhere,
    // which the layout checks for.
    QPointer<QWidget> author_, subtitle_;
};

DocumentListTile::DocumentListTile(Props props, QWidget* parent) : QWidget(parent), props_(std::move(props)) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    const AppLocalizations& texts = AppLocalizations::current();
    content_ = new QWidget(this);
    if (props_.emoji) props_.emoji->setParent(content_);
    title_ = new Title(props_.title, props_.author, props_.subtitle, content_);
    // Set before the first layout, because the title's height and the author's position are
    // measured with this font.
    title_->setFont(zyn::QuillaneTheme::of(this).textTheme().textSingle.toFont());
    if (props_.trailing) props_.trailing->setParent(content_);
    ToggleIconButton::Props star;
    star.value = props_.isStarred;
    // The button's own value is ignored, so a click and Ctrl+D share toggleStar and its idea of
    // the state.
    star.onChanged = [this](bool) { toggleStar(); };
    star.tooltipWhenOff = texts.sidebarStarTooltip();
    star.tooltipWhenOn = texts.sidebarUnstarTooltip();
    star_ = new ToggleIconButton(std::move(star), content_);
    star_->setObjectName(QStringLiteral("documentListTileStar"));
    // A child of the tile rather than content_, so it lies in the leading room, outside the
    // context menu's area.
    if (props_.expansion != TreeNodeExpansion::nonExpandable)
        chevron_ = new Chevron(props_.expansion == TreeNodeExpansion::expanded, props_.onExpansionToggle, this);
    // Focus stops at the row: nothing inside takes the keyboard.
    for (QWidget* inside : findChildren<QWidget*>()) inside->setFocusPolicy(Qt::NoFocus);
    if (props_.engine && props_.contextMenuBuilder) {
        // The system menu on a secondary click over the row's content; every event still
        // reaches the content.
        menu_ = new ZynContextMenuWidget(*props_.engine, content_, props_.contextMenuBuilder, EditorMenuContextProvider::maybeOf(this), {}, this);
    }
}

double DocumentListTile::leadingWidth() const {
    // Each level adds 24: level 2 stands 48 further in than level 0, before any extraIndent.
    return zyn::QuillaneTheme::of(this).spacingScheme().gutter + props_.level * kLevelIndent + props_.extraIndent;
}

QColor DocumentListTile::backgroundColor() const {
    const auto& c = zyn::QuillaneTheme::of(this).colorScheme();
    if (hovered_) return c.fill;
    if (focused_) return c.fillSubtle;
    return Qt::transparent;
}

int DocumentListTile::heightForWidth(int) const {
    // The tallest column decides. The star's 32 sets the floor at 4 * 2 + 32 = 40, and the 6 is
    // the emoji's offset in place.
    return kVerticalPadding * 2 + std::max({kTrailingSize, 6 + DocumentListTileEmojiButton::kBox, title_->wantedHeight()});
}

QSize DocumentListTile::sizeHint() const { return {480, heightForWidth(480)}; }

// Fills from the right, giving the title what remains. A 480 wide row with 48 leading and no emoji
// has 480 - 48 - 8 = 424 of content: star at 392, a 32 wide trailing widget at 360, title 360 - 4
// = 356 wide.
void DocumentListTile::place() {
    const int leading = static_cast<int>(std::lround(leadingWidth()));
    const int h = height() - 2 * kVerticalPadding;
    if (chevron_) chevron_->setGeometry(0, kVerticalPadding, leading, kChevronHeight);
    const QRect contentRect(leading, kVerticalPadding, std::max(0, width() - leading - 8), h);
    if (menu_) {
        menu_->setGeometry(contentRect);
        // With a menu, content_ sits inside it and is placed in its coordinates, hence from the
        // origin.
        content_->setGeometry(menu_->rect());
    } else {
        content_->setGeometry(contentRect);
    }
    const int w = content_->width();
    int right = w;
    star_->setGeometry(right - kTrailingSize, 0, kTrailingSize, kTrailingSize);
    right -= kTrailingSize;
    if (props_.trailing) {
        const QSize t = props_.trailing->sizeHint();
        props_.trailing->setGeometry(right - t.width(), 0, t.width(), t.height());
        right -= t.width();
    }
    int x = 0;
    if (props_.emoji) {
        props_.emoji->move(0, 6);
        x = DocumentListTileEmojiButton::kBox + 8;
    }
    // Clamped, as deep indentation can leave less than nothing for the title.
    title_->setGeometry(x, 0, std::max(0, right - x - 4), h);
}

void DocumentListTile::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

void DocumentListTile::paintEvent(QPaintEvent*) {
    const QColor background = backgroundColor();
    if (background.alpha() == 0) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(background);
    // Starts 8 before the content, leaving the indentation unpainted.
    p.drawRoundedRect(QRectF(rect()).adjusted(leadingWidth() - 8, 0, 0, 0), 8, 8);
}

void DocumentListTile::setHovered(bool hovered) {
    if (hovered_ == hovered) return;
    hovered_ = hovered;
    update();
}

void DocumentListTile::setFocused(bool focused) {
    if (focused_ == focused) return;
    focused_ = focused;
    update();
}

void DocumentListTile::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    setHovered(true);
}

void DocumentListTile::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    setHovered(false);
}

void DocumentListTile::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    setFocused(true);
}

void DocumentListTile::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    setFocused(false);
}

void DocumentListTile::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    setFocus(Qt::MouseFocusReason);
    // While this holds a value the press may still become a tap; a drag or the arena clears it.
    pressedAt_ = event->position().toPoint();
    // The press is the tile's tap until a long press (its touch menu) or a drag takes it.
    if (kit::WindowContext* context = kit::WindowContext::find(this))
        context->pointerArena().joinTap(this, [self = QPointer<DocumentListTile>(this)] {
            if (self) self->pressedAt_.reset();
        });
}

void DocumentListTile::mouseMoveEvent(QMouseEvent* event) {
    // Distance is across plus down: with a drag distance of 10, a move of 6 and 4 ends the tap,
    // and moving back does not restore it.
    if (pressedAt_ && (event->position().toPoint() - *pressedAt_).manhattanLength() >= QApplication::startDragDistance()) pressedAt_.reset();
    QWidget::mouseMoveEvent(event);
}

void DocumentListTile::mouseReleaseEvent(QMouseEvent* event) {
    // The exchange takes the press, so one press gives at most one tap; releasing another button
    // short-circuits first and leaves it pending.
    if (event->button() != Qt::LeftButton || !std::exchange(pressedAt_, std::nullopt)) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    // A release outside the row cancels. The callback comes last, and nothing of the tile is used
    // after it.
    if (rect().contains(event->position().toPoint()) && props_.onTap) props_.onTap();
}

void DocumentListTile::keyPressEvent(QKeyEvent* event) {
    // Keypad Enter carries KeypadModifier, which would fail the comparisons with the plain
    // modifiers.
    const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_D && modifiers == Qt::ControlModifier) {
        toggleStar();
        event->accept();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) && modifiers == Qt::NoModifier) {
        if (props_.onTap) props_.onTap();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

zyn::ZynButton* DocumentListTile::star() const { return star_->button(); }

// Updates the tile and the button together and does not itself call onStarChanged. Copying the
// button's props keeps its tooltips and handler.
void DocumentListTile::setStarred(bool starred) {
    if (props_.isStarred == starred) return;
    props_.isStarred = starred;
    ToggleIconButton::Props star = star_->props();
    star.value = starred;
    star_->setProps(std::move(star));
}

void DocumentListTile::toggleStar() {
    // Only asks: isStarred stays as it is until setStarred, so two toggles before that report the
    // same value.
    if (props_.onStarChanged) props_.onStarChanged(!props_.isStarred);
}

}  // namespace quillane
