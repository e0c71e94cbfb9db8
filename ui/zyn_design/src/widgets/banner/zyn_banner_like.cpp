/*
 * Lays out and paints a rounded strip holding a leading widget, a message and action buttons, and
 * builds a ready-made banner from it. The first resize with a real width counts the message's
 * lines and sets multiline_; until then the strip has no height, its parts are hidden and clicks
 * pass through. multiline_ decides the padding, which feeds messageWidthFor(), and measuring,
 * placing and painting all rely on that one width. The message is painted by the strip itself,
 * while the leading part and the actions are child widgets positioned by place(). A change of
 * multiline_ rebuilds the leading part, but the actions are built once, in the constructor.
 */
#include "ui/zyn_design/src/widgets/banner/zyn_banner_like.h"

#include <tuple>

#include "kit/widgets/text_style.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "ui/zyn_utils/host_platform.h"

#include <QFontMetricsF>
#include <QLayout>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace zyn {

namespace {
constexpr double kBannerGap = 10;
constexpr double kActionGap = 4;
// The strip's least height; half of it is also the corner radius.
double stripHeight() { return platformAdaptiveValue(40.0, 44.0); }

QString name(ZynBannerContentPadding p) { return p == ZynBannerContentPadding::small ? "small" : "large"; }
}  // namespace

QString ZynBannerLikeLayout::describe() const {
    return QStringLiteral("ZynBannerLikeLayout(contentPadding: ZynBannerContentPadding.%1, rowLayout: ZynBannerRowLayout.%2, "
                          "actionStyleOverride: %3)")
        .arg(name(contentPadding), rowLayout == ZynBannerRowLayout::oneRow ? "oneRow" : "twoRows",
             actionStyleOverride ? (*actionStyleOverride == ZynBannerActionStyle::icon ? "ZynBannerActionStyle.icon"
                                                                                       : "ZynBannerActionStyle.label")
                                 : "null");
}

ZynBannerLike::ZynBannerLike(Props props, QWidget* parent) : QWidget(parent), props_(std::move(props)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    for (const auto& builder : props_.actionBuilders) {
        // No style is imposed, so each builder uses its own. The result is used at once, so a
        // builder has to return a widget.
        QWidget* action = builder(std::nullopt);
        action->setParent(this);
        actions_.push_back(action);
    }
    rebuildLeading();
    // Not shown and not hit-testable until the message has been measured.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    for (QWidget* a : actions_) a->hide();
    QuillaneTheme::depend(this, [this] { update(); });
}

// Before measuring, the message counts as one line, so the first leading part is built for the
// small padding.
ZynBannerLikeLayout ZynBannerLike::layoutNow() const {
    return {multiline_.value_or(false) ? ZynBannerContentPadding::large : ZynBannerContentPadding::small,
            ZynBannerRowLayout::oneRow, std::nullopt};
}

double ZynBannerLike::padding() const { return multiline_.value_or(false) ? 12 : 4; }

void ZynBannerLike::rebuildLeading() {
    // A builder may hand back the widget it gave before (a banner's one leading part): it stays.
    QWidget* next = props_.leadingBuilder ? props_.leadingBuilder(layoutNow()) : nullptr;
    // A replaced part is deleted later, from the event loop, so that events still under way for it
    // can finish. A part handed back again is left alone.
    if (leading_ && leading_ != next) leading_->deleteLater();
    leading_ = next;
    if (leading_) {
        leading_->setParent(this);
        // setParent() hides a widget it moves to a new parent, so visibility is set after it, and
        // only once the message has been measured.
        leading_->setVisible(multiline_.has_value());
    }
}

// What is left for the message after the padding, both gaps, the leading part and the actions.
// With padding 4, width 400, a leading part of 20 and actions of 60 and 28, it is 400 - 28 - 20 -
// 92 = 260. Both gaps are kept even with nothing beside the message, and the floor of 1 gives the
// text layout a positive width in a strip that is too narrow.
double ZynBannerLike::messageWidthFor(double width) const {
    double used = 2 * padding() + 2 * kBannerGap;
    if (leading_) used += leading_->sizeHint().width();
    for (std::size_t i = 0; i < actions_.size(); ++i) used += actions_[i]->sizeHint().width() + (i ? kActionGap : 0);
    return std::max(1.0, width - used);
}

// The answer depends on the current look, because the multi-line padding leaves the message 16
// pixels less. A strip that has turned multi-line therefore needs that much more room to turn
// back, which keeps it from flipping between the looks at one width. With a limit of 1 the strip
// stays in the compact look.
int ZynBannerLike::lineCountFor(double width) const {
    const kit::TextStyle style = QuillaneTheme::of(this).textTheme().controlsMulti;
    const int lines = kit::layoutText(props_.message, style, messageWidthFor(width)).lineCount();
    return props_.maxLines ? std::min(lines, *props_.maxLines) : lines;
}

QSizeF ZynBannerLike::stripSizeFor(double width) const {
    const kit::TextStyle style = QuillaneTheme::of(this).textTheme().controlsMulti;
    const double messageMax = messageWidthFor(width);
    const auto metrics = kit::layoutText(props_.message, style, messageMax);
    const int lines = props_.maxLines ? std::min(metrics.lineCount(), *props_.maxLines) : metrics.lineCount();
    const double textHeight = lines * style.lineHeight();
    double contentHeight = textHeight;
    // An expanding strip takes all the message room; otherwise it shrinks to the longest line.
    double natural = 2 * padding() + 2 * kBannerGap + (props_.expand ? messageMax : std::min(messageMax, metrics.longestLine));
    if (leading_) {
        natural += leading_->sizeHint().width();
        contentHeight = std::max(contentHeight, double(leading_->sizeHint().height()));
    }
    for (std::size_t i = 0; i < actions_.size(); ++i) {
        natural += actions_[i]->sizeHint().width() + (i ? kActionGap : 0);
        contentHeight = std::max(contentHeight, double(actions_[i]->sizeHint().height()));
    }
    // Rounding up keeps a fraction of a pixel from being lost. For the height, one line of 20 with
    // padding 4 makes 28 and is raised to the strip's least height, while two such lines with
    // padding 12 make 64.
    return {std::min(width, std::ceil(natural)), std::max(stripHeight(), contentHeight + 2 * padding())};
}

int ZynBannerLike::heightForWidth(int width) const {
    if (!multiline_) return 0;  // takes no room until measured
    return int(std::ceil(stripSizeFor(width).height()));
}

QSize ZynBannerLike::sizeHint() const {
    const double w = parentWidget() ? parentWidget()->width() : 400;
    // The width is offered even before measuring, because resizeEvent() can count lines only once
    // the widget has one.
    if (!multiline_) return QSize(int(w), 0);
    return stripSizeFor(w).toSize();
}

QRectF ZynBannerLike::stripRect() const {
    const QSizeF size = stripSizeFor(width());
    // The widget may be given less height than the strip asks for, so the box stops at the
    // widget's bottom.
    return QRectF(QPointF(0, 0), QSizeF(size.width(), std::min<double>(size.height(), height())));
}

void ZynBannerLike::resizeEvent(QResizeEvent*) {
    if (width() <= 0) return;
    const bool multiline = lineCountFor(width()) > 1;
    // An empty optional differs from both true and false, so the first real width always gets in
    // here.
    if (multiline_ != multiline) {
        const bool first = !multiline_;
        // Set before rebuildLeading(), which reads it for the layout passed to the builder and for
        // the part's visibility.
        multiline_ = multiline;
        rebuildLeading();
        setAttribute(Qt::WA_TransparentForMouseEvents, false);
        for (QWidget* a : actions_) a->show();
        if (leading_) leading_->show();
        updateGeometry();
        // The hint has just grown from no height. Activating the parent's layout now gives the
        // strip its room at once instead of after a later event. If that resizes the strip again,
        // multiline_ is already set, so the nested call does not count as the first.
        if (first && parentWidget() && parentWidget()->layout()) parentWidget()->layout()->activate();
    }
    place();
}

void ZynBannerLike::place() {
    if (!multiline_) return;
    const QRectF strip = stripRect();
    const double p = padding();
    const bool top = props_.multilineAlignTop && *multiline_;
    auto yFor = [&](double h) { return top ? strip.top() + p : strip.center().y() - h / 2; };
    double x = strip.left() + p;
    if (leading_) {
        const QSize s = leading_->sizeHint();
        leading_->setGeometry(QRectF(x, yFor(s.height()), s.width(), s.height()).toRect());
        x += s.width();
    }
    double right = strip.right() - p;
    // Actions are placed from the right edge inwards, last one first, so they read left to right
    // in builder order. With the strip's right edge at 400 and padding 4, a last action 28 wide
    // spans 368 to 396, and one 60 wide before it spans 304 to 364.
    for (auto it = actions_.rbegin(); it != actions_.rend(); ++it) {
        const QSize s = (*it)->sizeHint();
        right -= s.width();
        (*it)->setGeometry(QRectF(right, yFor(s.height()), s.width(), s.height()).toRect());
        right -= kActionGap;
    }
    update();
}

void ZynBannerLike::paintEvent(QPaintEvent*) {
    if (!multiline_) return;  // measured first: never a flash of the wrong look
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QuillaneThemeData theme = QuillaneTheme::of(this);
    // The strip fills its whole box, fully rounded (h ÷ 2); a border takes the outermost pixel
    // of it, the fill what lies inside.
    const QRectF box = stripRect();
    // The radius comes from the least height and not from the box, so a taller multi-line strip
    // keeps the same corners.
    const double r = stripHeight() / 2;
    QPainterPath outer;
    outer.addRoundedRect(box, r, r);
    QColor background = props_.backgroundColor;
    std::optional<QColor> border = props_.borderColor;
    // Replaces both colours: if it returns no border, none is drawn, even when borderColor is set.
    if (props_.coloursOf) std::tie(background, border) = props_.coloursOf(theme);
    if (border) {
        QPainterPath inner;
        // Shrinking the radius along with the box keeps the border equally wide around the
        // corners. Border and fill do not overlap, so a translucent border does not show the
        // background through it.
        inner.addRoundedRect(box.adjusted(1, 1, -1, -1), r - 1, r - 1);
        painter.fillPath(outer.subtracted(inner), *border);
        painter.fillPath(inner, background);
    } else {
        painter.fillPath(outer, background);
    }
    const kit::TextStyle style =
        theme.textTheme().controlsMulti.withColor(props_.textColor.value_or(theme.colorScheme().textPrimary));
    const double p = padding();
    double x = stripRect().left() + p + (leading_ ? leading_->sizeHint().width() : 0) + kBannerGap;
    // Taken from the widget's width, as in stripSizeFor(), and not from the shrunken strip, so
    // that the text wraps here as it did when measured.
    const double messageWidth = messageWidthFor(width());
    const int lines = lineCountFor(width());
    const double textHeight = lines * style.lineHeight();
    const bool top = props_.multilineAlignTop && *multiline_;
    const double y = top ? stripRect().top() + p : stripRect().center().y() - textHeight / 2;
    // Lines beyond the limit are cut, the last one shown with an ellipsis.
    QString message = props_.message;
    if (props_.maxLines) {
        const auto all = kit::layoutText(message, style, messageWidth);
        if (all.lineCount() > *props_.maxLines) {
            QString kept;
            const QFontMetricsF fm(style.toFont());
            QString rest = message;
            // Cuts off the lines before the last one allowed; what remains is elided into that
            // last line. With a limit of 1 the loop does not run and the whole message is elided.
            for (int line = 0; line < *props_.maxLines - 1; ++line) {
                // Starting at 1 takes at least one character for each line, however narrow the
                // strip is.
                int n = 1;
                while (n < rest.size() && fm.horizontalAdvance(rest.left(n + 1)) <= messageWidth) ++n;
                // Looks one character past what fits, so a space right after the last fitting word
                // still counts. For "save the file" with 6 characters fitting, the last space is
                // at 4, so "save " is kept and the next line starts at "the". A word too long for
                // the line has no such space and is cut where it stops fitting.
                const int space = rest.left(n + 1).lastIndexOf(QLatin1Char(' '));
                if (space > 0 && n < rest.size()) n = space + 1;
                kept += rest.left(n);
                rest = rest.mid(n);
            }
            // No line breaks are inserted: the joined text is wrapped again by layoutText() at the
            // same width.
            message = kept + fm.elidedText(rest, Qt::ElideRight, messageWidth);
        }
    }
    // Keeps text that is wider than its room from running under the action buttons.
    painter.setClipRect(QRectF(x, stripRect().top(), messageWidth, stripRect().height()));
    kit::layoutText(message, style, messageWidth, Qt::AlignLeft, &painter, QPointF(x, y));
}

QWidget* makeZynBanner(QWidget* leading, const QString& message, QColor textColor, std::optional<QColor> backgroundColor,
                       std::optional<ZynBannerAction> action, std::function<void()> onDismiss, bool expand,
                       QWidget* parent) {
    ZynBannerLike::Props props;
    props.message = message;
    // The same widget is handed back for each layout, so rebuildLeading() keeps it when the look
    // changes. The guarded pointer turns null if the widget is destroyed elsewhere, and the strip
    // then has no leading part.
    QPointer<QWidget> shared(leading);
    props.leadingBuilder = [shared](const ZynBannerLikeLayout&) -> QWidget* { return shared; };
    if (action) {
        props.actionBuilders.push_back([a = *action](std::optional<ZynBannerActionStyle> style) -> QWidget* {
            ZynButton::Props b;
            b.onPressed = a.onPressed;
            b.borderRadius = 999;
            b.animationScale = 0.95;
            b.style = PlainZynButtonStyle::make(ZynButtonVariant::contained);
            // The icon look needs an icon; without one the button falls back to its label. With an
            // icon, the label moves to the tooltip.
            if (style.value_or(a.style) == ZynBannerActionStyle::icon && a.icon) {
                b.icon = a.icon;
                b.tooltip = a.label;
            } else {
                b.label = a.label;
            }
            return new ZynButton(std::move(b));
        });
    }
    // Added after the action, so place() puts it at the right end. An empty callback means no
    // dismiss button.
    if (onDismiss) {
        props.actionBuilders.push_back([onDismiss](std::optional<ZynBannerActionStyle>) -> QWidget* {
            ZynButton::Props b;
            b.onPressed = onDismiss;
            b.icon = QuillaneIcons::dismiss;
            b.tooltip = QStringLiteral("Dismiss");
            b.style = PlainZynButtonStyle::make(ZynButtonVariant::contained);
            return new ZynButton(std::move(b));
        });
    }
    // The fallback colour is read from the parent's theme once, here. As coloursOf stays unset,
    // later paints reuse it.
    props.backgroundColor = backgroundColor.value_or(QuillaneTheme::of(parent).colorScheme().fillSubtle);
    props.textColor = textColor;
    props.expand = expand;
    return new ZynBannerLike(std::move(props), parent);
}

}  // namespace zyn

#include "moc_zyn_banner_like.cpp"
