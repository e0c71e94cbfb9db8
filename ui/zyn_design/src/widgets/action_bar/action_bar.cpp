/*
 * Lays out a row of action buttons that can scroll beneath fading edge strips or give way to one
 * replacement widget. The constructor builds the row once from the props; later changes go through
 * transformContent() and scrollItemsTo(), which update the state and end in place(). That step
 * turns the size, scroll offset and replacement into geometry and mask widths, which the strips
 * read when they paint.
 */
#include "ui/zyn_design/src/widgets/action_bar/action_bar.h"

#include "kit/async/exception.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/action_bar/action_bar_overflow_mask.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "ui/zyn_design/src/widgets/popovers/popover.h"
#include "ui/zyn_design/src/widgets/text_field/quillane_text_field_tap_region.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

namespace zyn {

namespace {
constexpr int kActionBarHeight = 48;
constexpr int kLeadingWidth = 61;

// The leading button: the block-type icon in a circle, then the double caret.
class LeadingButton final : public QWidget {
public:
    // The icon goes at x = 61 - 18 - 26 + 3 = 20 and y = 24 - 10 = 14. As a child it is painted
    // after its parent, so it lies over the circle from paintEvent(). A null icon is allowed.
    LeadingButton(QWidget* icon, std::function<void()> onTap) : onTap_(std::move(onTap)) {
        setFixedSize(kLeadingWidth, kActionBarHeight);
        if (icon) {
            icon->setParent(this);
            icon->setGeometry(kLeadingWidth - 18 - 26 + 3, kActionBarHeight / 2 - 10, 20, 20);
        }
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const auto theme = QuillaneTheme::of(this);
        const double size = pressed_ ? 24 : 26;
        const QPointF centre(kLeadingWidth - 18 - 13 + 2, kActionBarHeight / 2.0);
        painter.setPen(Qt::NoPen);
        painter.setBrush(pressed_ ? theme.colorScheme().textPrimary : theme.colorScheme().textSecondary);
        painter.drawEllipse(centre, size / 2, size / 2);
        paintQuillaneIcon(painter, QRectF(kLeadingWidth - 17, kActionBarHeight / 2.0 - 8, 16, 16),
                          {QuillaneIcons::double_caret, 16.0, theme.colorScheme().textSecondary}, theme.iconTheme());
    }
    void mousePressEvent(QMouseEvent*) override {
        pressed_ = true;
        update();
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        pressed_ = false;
        update();
        // Qt sends the release here even when the pointer has left the button, so the bounds check
        // lets a press be cancelled by dragging off. The callback comes last; it may hide the row
        // this button sits in.
        if (rect().contains(event->position().toPoint()) && onTap_) onTap_();
    }

private:
    std::function<void()> onTap_;
    bool pressed_ = false;
};
// The two fading strips over the scrolling row, ignored by the pointer.
class OverflowMask final : public QWidget {
public:
    OverflowMask(ActionBar* bar, int left) : QWidget(bar), bar_(bar), left_(left) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const auto stops = overflowMaskStops(QuillaneTheme::of(this).colorScheme().backgroundSecondary);
        // Both strips run from the outer edge inward, so stop 0 lies at the edge. At a width of
        // 400 and an end mask of 72 the gradient goes from 400 back to 328; min and max turn that
        // into the rectangle 328 to 400.
        auto strip = [&](double from, double to) {
            QLinearGradient gradient(QPointF(from, 0), QPointF(to, 0));
            for (const auto& [at, color] : stops) gradient.setColorAt(at, color);
            painter.fillRect(QRectF(QPointF(std::min(from, to), 0), QPointF(std::max(from, to), height())), gradient);
        };
        if (bar_->startMaskWidth() > 0) strip(left_, left_ + bar_->startMaskWidth());
        if (bar_->endMaskWidth() > 0) strip(width(), width() - bar_->endMaskWidth());
    }

private:
    ActionBar* bar_;
    int left_;
};

}  // namespace

QWidget* makeActionBarButton(bool isSelected, std::function<void()> onPressed, const QuillaneIconData& icon,
                             std::optional<QColor> color, ZynButtonVariant variant) {
    ZynButton::Props props;
    props.onPressed = std::move(onPressed);
    props.fixedSize = QSizeF(36, 36);
    props.minSize = QSizeF(0, 0);
    props.padding = QMarginsF();
    props.borderRadius = 999;
    props.hitTargetPadding = QMarginsF(4, 6, 4, 6);
    props.animationScale = 0.95;
    props.disabledOpacity = 0.5;
    // Created before its style is set, because the style's callbacks need a pointer to the button;
    // setProps() then passes the complete props.
    auto* button = new ZynButton(props);
    // The overrides read the theme where the button stands.
    QPointer<ZynButton> self(button);
    props.style = ZynButtonStyle::withOverrides(
        PlainZynButtonStyle::make(variant),
        {.foregroundOverride =
             [isSelected, self](const InteractionState&, QColor) {
                 const auto c = QuillaneTheme::of(self).colorScheme();
                 return isSelected ? c.textInverse : c.textSecondary;
             },
         .backgroundOverride = [isSelected, self](const InteractionState&, QColor own) {
             return isSelected ? QuillaneTheme::of(self).colorScheme().textPrimary : own;
         }});
    button->setProps(std::move(props));
    button->setChild(new QuillaneIcon({icon, 20.0, color}));
    return button;
}

ActionBar::ActionBar(Props props, QWidget* parent) : QWidget(parent), props_(std::move(props)) {
    setFixedHeight(kActionBarHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QuillaneTextFieldTapRegion::wrap(this);
    build();
}

// The walk starts at `inside` itself and also works from replacement content, which
// transformContent() makes a child of the bar. A null `inside` ends in the throw.
ActionBar& ActionBar::of(const QWidget* inside) {
    for (const QWidget* w = inside; w; w = w->parentWidget())
        if (auto* bar = qobject_cast<ActionBar*>(const_cast<QWidget*>(w))) return *bar;
    throw kit::StateError(QStringLiteral("ActionBar.of() called outside an ActionBar"));
}

void ActionBar::build() {
    row_ = new QWidget(this);
    auto* layout = new QHBoxLayout(row_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (props_.leading && props_.leadingContentBuilder) {
        leadingButton_ = new LeadingButton(props_.leading(), [this] {
            QPointer<ActionBar> self(this);
            auto onClosed = props_.onLeadingContentClosed;
            // The close function may be kept longer than the bar, hence the guarded pointer; it
            // then does nothing. The items are back before onLeadingContentClosed runs, and
            // transformBack() on its own does not run it.
            QWidget* content = props_.leadingContentBuilder([self, onClosed] {
                if (!self) return;
                self->transformContent(nullptr);
                if (onClosed) onClosed();
            });
            transformContent(content);
            if (props_.onLeadingContentOpened) props_.onLeadingContentOpened();
        });
        layout->addWidget(leadingButton_);
    } else if (props_.centered) {
        // Reserves the width of the absent leading button, matching the offset used in place().
        layout->addSpacing(kLeadingWidth);
    }
    items_ = new QWidget;
    auto* itemsLayout = new QHBoxLayout(items_);
    itemsLayout->setContentsMargins(7, 0, 24, 0);
    itemsLayout->setSpacing(0);
    if (props_.centered) itemsLayout->addStretch(1);
    for (const auto& item : props_.items) {
        QWidget* w = nullptr;
        if (const auto* b = std::get_if<ActionBarButtonItem>(&item)) {
            w = makeActionBarButton(b->isSelected, b->onPressed, b->icon, b->color, b->variant);
        } else if (const auto* t = std::get_if<ActionBarTransformItem>(&item)) {
            std::function<void()> press;
            if (t->isEnabled) {
                auto content = t->content;
                press = [this, content] { transformContent(content ? content() : nullptr); };
            }
            w = makeActionBarButton(t->isSelected, press, QuillaneIcons::link, std::nullopt, ZynButtonVariant::outline);
        } else if (const auto* p = std::get_if<ActionBarPopoverItem>(&item)) {
            PopoverButton::Props pp;
            pp.buttonBuilder = p->buttonBuilder;
            pp.popoverBuilder = p->popoverBuilder;
            pp.onOpen = p->onOpen;
            pp.onClose = p->onClose;
            pp.width = p->width;
            pp.padding = QMarginsF();
            w = new PopoverButton(std::move(pp));
        } else if (const auto* c = std::get_if<ActionBarCustomItem>(&item)) {
            // The layout needs a widget, so an item without a builder becomes an empty one.
            w = c->child ? c->child() : new QWidget;
        }
        itemsLayout->addWidget(w);
    }
    // Centred between two stretches, else at the row's start with the room left after them.
    itemsLayout->addStretch(1);
    // Parented but not added to the row's layout: place() positions it by the scroll offset, which
    // a layout would overwrite.
    items_->setParent(row_);
    layout->addStretch(1);
    new OverflowMask(this, leadingButton_ || props_.centered ? kLeadingWidth : 0);
    place();
}

// The bar takes over `content` and disposes of the previous replacement. Deletion is deferred
// because the call may come from a handler inside that very widget. `content` must not be the
// replacement already shown, since that one is scheduled for deletion here.
void ActionBar::transformContent(QWidget* content) {
    if (replacement_) {
        replacement_->hide();
        replacement_->deleteLater();
    }
    replacement_ = content;
    if (content) {
        content->setParent(this);
        content->setGeometry(rect());
        // setParent() hides a widget, so it has to be shown again.
        content->show();
    }
    // The row is hidden rather than destroyed, so its items and scroll offset are still there when
    // the content goes.
    row_->setVisible(!content);
    place();
}

void ActionBar::scrollItemsTo(double offset) {
    scroll_ = offset;
    place();
}

void ActionBar::place() {
    row_->setGeometry(rect());
    const int left = leadingButton_ ? kLeadingWidth : (props_.centered ? kLeadingWidth : 0);
    // A bar of 400 with a leading button has left 61 and view 339; items wanting 500 give
    // maxScroll 161, and an offset of 100 puts them at x = -39. Narrower items are widened to the
    // view, so the offset returns to 0. Since content is never below view, the clamp's bounds stay
    // in order.
    const int view = std::max(0, width() - left);
    const int content = std::max(view, items_->sizeHint().width());
    const double maxScroll = content - view;
    scroll_ = std::clamp(scroll_, 0.0, maxScroll);
    items_->setGeometry(left - int(scroll_), 0, content, kActionBarHeight);
    const auto masks = dynamicOverflowMaskWidths(width() > 0 ? std::optional(scroll_) : std::nullopt, maxScroll);
    startMask_ = masks.start;
    endMask_ = masks.end;
    if (replacement_) replacement_->setGeometry(rect());
    if (auto* mask = findChild<OverflowMask*>(QString(), Qt::FindDirectChildrenOnly)) {
        mask->setGeometry(rect());
        mask->setVisible(!replacement_);
        mask->raise();
        mask->update();
    }
    update();
}

// The bar has no layout of its own, so its children follow a resize through this call.
void ActionBar::resizeEvent(QResizeEvent*) { place(); }

void ActionBar::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), QuillaneTheme::of(this).colorScheme().backgroundSecondary);
}

}  // namespace zyn

#include "moc_action_bar.cpp"
