/*
 * Draws a row of pill-shaped tabs that scrolls sideways under fading covers, and swaps the whole
 * row for a search field while the selected tab is the search tab. ZynTabBar holds one content
 * widget at a time and picks it in rebuild from the controller's selected index. A tap on a tile
 * writes its index to the controller and rebuilds; the search field hands its terms and its exit
 * to the same controller. A selection changed in another way is taken up at the next setProps,
 * which compares the controller's index with the one last built. Inside the scrolling row, changes
 * of the scroll position and of the size lead to refresh, which decides which covers and chevron
 * buttons show.
 */
#include "ui/zyn_design/src/widgets/tab_bar/zyn_tab_bar.h"

#include "kit/editor/view/attributed_text_field.h"
#include "kit/widgets/animation_driver.h"
#include "kit/widgets/color_math.h"
#include "kit/widgets/curves.h"
#include "kit/widgets/interaction.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "ui/zyn_utils/host_platform.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace zyn {

using kit::editor::AttributedText;
using kit::editor::TextFieldContext;
using kit::editor::TextSelection;
using Result = kit::editor::TextFieldKeyboardHandlerResult;

namespace {
// The sizes come in two sets by platform: height 32 goes with icons of 16, gaps of 4 and inner
// padding of 12, and height 36 with 20, 8 and 14. Change a value together with its neighbours on
// the same side.
double tabHeight() { return platformAdaptiveValue(32.0, 36.0); }
double iconSize() { return platformAdaptiveValue(16.0, 20.0); }
double spaceBetweenTabs() { return platformAdaptiveValue(4.0, 8.0); }
double innerPadding() { return platformAdaptiveValue(12.0, 14.0); }
// Between a tab's text and its trailing count.
constexpr double kTabTrailingGap = 4;

// A small icon button that takes no focus: textPrimary while hovered, else textSecondary.
QWidget* searchIconButton(const QuillaneIconData& icon, std::function<void()> onTap) {
    ZynButton::Props props;
    props.onPressed = std::move(onTap);
    props.padding = QMarginsF();
    props.minSize = QSizeF(iconSize(), iconSize());
    // The button is made before its style, because the foreground override finds the theme through
    // the button itself. The first call gets a copy of the props, so they are still whole when
    // they are moved into setProps with the style added.
    auto* button = new ZynButton(props);
    QPointer<ZynButton> self(button);
    props.style = ZynButtonStyle::withOverrides(PlainZynButtonStyle::make(ZynButtonVariant::text),
                                                {.foregroundOverride = [self](const InteractionState& s, QColor) {
                                                     const auto c = QuillaneTheme::of(self).colorScheme();
                                                     return s.hovered ? c.textPrimary : c.textSecondary;
                                                 },
                                                 .backgroundOverride = [](const InteractionState&, QColor) {
                                                     return QColor(Qt::transparent);
                                                 }});
    button->setProps(std::move(props));
    button->setChild(new QuillaneIcon({icon, iconSize()}));
    // A click on the arrow or the cross leaves the keyboard focus in the search field, so typing
    // can go on after a clear.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}
}  // namespace

// Colours are worked out at paint time from the interaction state, so a state change needs only a
// repaint. A change of selection reaches the row through new tiles made by ZynTabBar::rebuild.
TabTileContainer::TabTileContainer(TabLabel label, bool isSelected, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), label_(std::move(label)), selected_(isSelected) {
    interaction_ = new kit::ButtonInteraction(this);
    interaction_->setOnPressed(std::move(onTap));
    interaction_->setOnStateChanged([this](const kit::InteractionState&) { update(); });
    setFixedHeight(int(tabHeight()));
}

// The natural width is icon, gap, text and trailing count plus the inner padding on both sides.
// With height 32, an icon of 16 and text 40 wide it is 16 + 6 + 40 + 24 = 86. Text 5 wide gives
// 29, which is raised to 32, so a tile asks for no less width than its height. A search tile is a
// square whatever its label holds. The gaps must match those in paintEvent.
QSize TabTileContainer::sizeHint() const {
    const double h = tabHeight();
    if (label_.isSearch) return QSize(int(h), int(h));
    double w = 0;
    if (label_.icon) w += iconSize();
    if (!label_.text.isEmpty()) {
        if (label_.icon) w += 6;
        w += QFontMetricsF(QuillaneTheme::of(this).textTheme().controlsSingle.toFont()).horizontalAdvance(label_.text);
    }
    if (!label_.trailing.isEmpty()) w += kTabTrailingGap + QFontMetricsF(QuillaneTheme::of(this).textTheme().metadataSingle.toFont()).horizontalAdvance(label_.trailing);
    return QSize(int(std::ceil(std::max(h, w + 2 * innerPadding()))), int(h));
}

// Hover, focus and press each move the background one step up: from transparent to fill on an
// unselected tab, from fill to fillStrong on the selected one.
QColor TabTileContainer::shownBackground() const {
    const auto c = QuillaneTheme::of(this).colorScheme();
    const auto& s = interaction_->state();
    const bool active = s.hovered || s.focused;
    if (selected_) return active || s.pressed ? c.fillStrong : c.fill;
    return active || s.pressed ? c.fill : QColor(Qt::transparent);
}

// Unlike the background, the text does not react to a press alone.
QColor TabTileContainer::shownText() const {
    const auto c = QuillaneTheme::of(this).colorScheme();
    const auto& s = interaction_->state();
    return selected_ || s.hovered || s.focused ? c.textPrimary : c.textSecondary;
}

void TabTileContainer::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QuillaneThemeData theme = QuillaneTheme::of(this);
    const auto& s = interaction_->state();
    if (s.pressed) {
        // Pressed: the tab scales to 0.96 about its centre.
        painter.translate(rect().center());
        painter.scale(0.96, 0.96);
        painter.translate(-rect().center());
    }
    // The inset is half of the 1.5 outline, which is stroked centred on the path, so its outer
    // edge stays inside the widget. At height 32 the box is 30.5 high and its ends have a radius
    // of 15.25.
    const QRectF box = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    const double r = box.height() / 2;
    QPainterPath path;
    path.addRoundedRect(box, r, r);
    painter.fillPath(path, shownBackground());
    // Only a tab resting without a fill gets the outline; a selected, hovered or focused one is
    // marked by its background.
    if (!(selected_ || s.hovered || s.focused)) painter.strokePath(path, QPen(theme.colorScheme().fill, 1.5));
    const QColor color = shownText();
    const kit::TextStyle style = theme.textTheme().controlsSingle.withColor(color);
    // The full content width is added up before anything is drawn, because the content is centred
    // as one block. A tile 86 wide with 62 of content starts at 43 - 31 = 12, which is the inner
    // padding again.
    double contentWidth = (label_.icon ? iconSize() : 0);
    const double textWidth =
        label_.text.isEmpty() ? 0 : QFontMetricsF(style.toFont()).horizontalAdvance(label_.text);
    if (!label_.text.isEmpty()) contentWidth += textWidth + (label_.icon ? 6 : 0);
    const kit::TextStyle trailingStyle = theme.textTheme().metadataSingle.withColor(theme.colorScheme().textSecondary);
    const double trailingWidth = label_.trailing.isEmpty() ? 0 : QFontMetricsF(trailingStyle.toFont()).horizontalAdvance(label_.trailing);
    if (!label_.trailing.isEmpty()) contentWidth += kTabTrailingGap + trailingWidth;
    double x = width() / 2.0 - contentWidth / 2;
    if (label_.icon) {
        paintQuillaneIcon(painter, QRectF(x, height() / 2.0 - iconSize() / 2, iconSize(), iconSize()),
                          {*label_.icon, iconSize(), color}, theme.iconTheme());
        x += iconSize() + 6;
    }
    const double top = height() / 2.0 - style.lineHeight() / 2;
    if (!label_.text.isEmpty()) {
        kit::layoutText(label_.text, style, 0, Qt::AlignLeft, &painter, QPointF(x, top));
        x += textWidth;
    }
    if (!label_.trailing.isEmpty()) {
        // On the label's baseline.
        const auto baselineOf = [](const QString& text, const kit::TextStyle& in) {
            const kit::TextMetrics metrics = kit::layoutText(text, in, 0);
            return metrics.lines.isEmpty() ? 0.0 : metrics.lines.first().baseline;
        };
        // The two texts have different styles, so equal tops would not line them up. With the
        // label's top at 8 and its baseline 14 below, the shared baseline is 22; a count whose own
        // baseline is 11 below its top is drawn from 11. Without a label, the count's text
        // measured in the label's style stands in, which keeps the baseline a label would have.
        const double baseline = top + baselineOf(label_.text.isEmpty() ? label_.trailing : label_.text, style);
        kit::layoutText(label_.trailing, trailingStyle, 0, Qt::AlignLeft, &painter,
                        QPointF(x + kTabTrailingGap, baseline - baselineOf(label_.trailing, trailingStyle)));
    }
}

// The field's text style and colours are taken from the parent's theme once, here, so the parent
// must not be left out. The background is looked up anew at each paint.
TabBarSearchInput::TabBarSearchInput(QString hint, std::function<void(const QString&)> onSearchTermChanged,
                                     std::function<void()> onExitSearch, QMarginsF margin, QWidget* parent)
    : QWidget(parent),
      onSearchTermChanged_(std::move(onSearchTermChanged)),
      onExitSearch_(std::move(onExitSearch)),
      margin_(margin) {
    const QuillaneThemeData theme = QuillaneTheme::of(parent);
    const double H = tabHeight();
    const kit::TextStyle style = theme.textTheme().controlsSingle.withColor(theme.colorScheme().textPrimary);
    const double L = style.size * style.height.value_or(1.0);
    // Half the height left over by one line, used above and below to centre the text: a height of
    // 32 and a line of 20 give 6.
    const double v = H / 2 - L / 2;
    namespace D = kit::editor::DefaultTextFieldKeyboardHandlers;
    // The order is the precedence. The two composing handlers stand before Enter and Escape, so
    // that a key meant for an input method is not taken as a command, and the general clipboard
    // and editing handlers are appended last, behind the field's own rules.
    std::vector<kit::editor::TextFieldKeyboardHandler> handlers{
        D::sendToOSWhenEscapeIsPressedOnMacAndImeIsComposing, D::sendToOSWhenEnterIsPressedOnMacAndImeIsComposing,
        // Enter does nothing, unless with the command key (the page's shortcuts).
        [](const QKeyEvent& e, TextFieldContext&) {
            if (e.key() != Qt::Key_Return && e.key() != Qt::Key_Enter) return Result::notHandled;
            return (e.modifiers() & Qt::ControlModifier) ? Result::notHandled : Result::handled;
        },
        [this](const QKeyEvent& e, TextFieldContext& context) {
            // Escape works in two steps: with text in the field it clears the text, and only on an
            // empty field does it leave the search.
            if (e.key() != Qt::Key_Escape) return Result::notHandled;
            if (!context.controller.text().isEmpty())
                clearSearchText();
            else
                exitSearch();
            return Result::handled;
        }};
    for (auto& h : D::clipboardHandlers()) handlers.push_back(std::move(h));
    for (auto& h : D::editingHandlers()) handlers.push_back(std::move(h));
    kit::editor::AttributedTextField::Props props;
    props.controller = &controller_;
    props.textStyle = style;
    props.hintText = std::move(hint);
    props.hintStyle = style.withColor(theme.colorScheme().textSecondary);
    props.caretColor = theme.colorScheme().textPrimary;
    props.selectionColor = theme.colorScheme().selection;
    props.caretWidth = 2;
    props.lineHeight = L;
    props.padding = QMarginsF(0, v, 0, v);
    props.keyboardHandlers = std::move(handlers);
    field_ = new kit::editor::AttributedTextField(std::move(props), this);
    back_ = searchIconButton(QuillaneIcons::arrow_left, [this] { exitSearch(); });
    back_->setParent(this);
    clear_ = searchIconButton(QuillaneIcons::dismiss, [this] { clearSearchText(); });
    clear_->setParent(this);
    clear_->hide();
    // Added last, because the listener uses clear_. The cross goes by the raw text, so a field of
    // spaces alone can still be cleared, while the term is trimmed and compared with the last one:
    // going from "ab" to "ab " sends nothing.
    subscription_ = controller_.addListener([this] {
        clear_->setVisible(!controller_.text().isEmpty());
        const QString term = controller_.text().text().trimmed();
        if (term != lastTerm_) {
            lastTerm_ = term;
            if (onSearchTermChanged_) onSearchTermChanged_(term);
        }
    });
    setFixedHeight(int(H + margin.top() + margin.bottom()));
}

// Lets go of the listener before the members it uses are destroyed.
TabBarSearchInput::~TabBarSearchInput() { subscription_ = {}; }

// Going through the controller makes the listener hide the cross and report the empty term. The
// caret is set back to 0 because its old offset may lie beyond the end of the emptied text.
void TabBarSearchInput::clearSearchText() {
    controller_.setText(AttributedText());
    controller_.setSelection(TextSelection::collapsed(0));
}

// Sends no empty term first; what becomes of the term is left to the callback.
void TabBarSearchInput::exitSearch() {
    if (onExitSearch_) onExitSearch_();
}

QSize TabBarSearchInput::sizeHint() const { return QSize(300, int(tabHeight() + margin_.top() + margin_.bottom())); }

// For a width of 300, no margin and icons of 16, the box runs from 12 to 288, the arrow sits at
// 12, the cross at 272, and the field takes 36 to 264. Room for the cross is kept while it is
// hidden, so the field does not change width at the first key. In a very narrow bar the field's
// width stops at 0.
void TabBarSearchInput::resizeEvent(QResizeEvent*) {
    const QRectF box = QRectF(rect()).marginsRemoved(margin_).adjusted(12, 0, -12, 0);
    const int icon = int(iconSize());
    const int cy = int(box.center().y());
    back_->setGeometry(int(box.left()), cy - icon / 2, icon, icon);
    clear_->setGeometry(int(box.right()) - icon, cy - icon / 2, icon, icon);
    const int left = int(box.left()) + icon + 8;
    const int right = int(box.right()) - icon - 8;
    field_->setGeometry(left, int(box.top()), std::max(0, right - left), int(box.height()));
}

void TabBarSearchInput::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).marginsRemoved(margin_);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QuillaneTheme::of(this).colorScheme().fill);
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
}

// An end's fading cover: a gradient from the covered edge inwards, letting pointers through,
// 2H wide with a chevron button, H/2 without; it fades in and out over 250 ms.
class ScrollableTabBarContent::Overlay final : public QWidget {
public:
    Overlay(ScrollableTabBarContent* owner, ScrollablePosition position)
        : QWidget(owner), owner_(owner), position_(position),
          fade_(this, kit::AnimationDriver::Options{250}) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        fade_.addListener([this] { update(); });
        hide();
    }

    double opacity() const { return kit::curves::easeInOut().transform(fade_.value()); }
    ZynButton* button() const { return button_; }

    // Runs at each scroll step, so a fade is started only when it is not already running that way
    // and has not reached its end; otherwise it would be started over on each step. A cover turned
    // round halfway fades back from where it is. The button is made or deleted only when the need
    // for it changes, which keeps its hover and press state during a scroll.
    void setShown(bool shown, bool withButton) {
        if (shown) show();
        if (shown && fade_.status() != kit::AnimationStatus::forward && fade_.value() < 1) fade_.forward();
        if (!shown && fade_.value() > 0 && fade_.status() != kit::AnimationStatus::reverse) fade_.reverse();
        if (withButton != (button_ != nullptr)) {
            // The deletion turns the QPointer null, which place and button() take to mean that
            // there is no button.
            delete button_.data();
            if (withButton) makeButton();
        }
        place();
    }

    // In a bar 400 wide and 32 high, a cover is 64 wide with its button and 16 without, so the end
    // cover starts at 336 or at 384. The button sits against the outer edge. It has to run after
    // the button is made or deleted, since the width depends on it.
    void place() {
        const double h = owner_->height();
        const int w = int(button_ ? 2 * h : h / 2);
        setGeometry(position_ == ScrollablePosition::start ? 0 : owner_->width() - w, 0, w, int(h));
        if (button_) {
            const QSize b = button_->sizeHint();
            button_->setGeometry(position_ == ScrollablePosition::start ? 0 : w - b.width(), (int(h) - b.height()) / 2,
                                 b.width(), b.height());
        }
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const double o = opacity();
        // A cover that has faded out is not hidden; it just paints nothing.
        if (o <= 0) return;
        QPainter painter(this);
        painter.setOpacity(o);
        const QColor c = owner_->color_.value_or(QuillaneTheme::of(this).colorScheme().background);
        const bool start = position_ == ScrollablePosition::start;
        QLinearGradient gradient(start ? QPointF(0, height() / 2.0) : QPointF(width(), height() / 2.0),
                                 start ? QPointF(width(), height() / 2.0) : QPointF(0, height() / 2.0));
        gradient.setColorAt(0.0, c);
        // The cover stays almost opaque over the first two fifths and fades out over the rest. At
        // a width of 64 that is about 26 pixels from the outer edge.
        gradient.setColorAt(0.401, kit::withOpacity(c, 0.98));
        gradient.setColorAt(1.0, kit::withOpacity(c, 0.0));
        painter.fillRect(rect(), gradient);
    }

private:
    void makeButton() {
        ZynButton::Props props;
        const bool start = position_ == ScrollablePosition::start;
        props.icon = start ? QuillaneIcons::chevron_left : QuillaneIcons::chevron_right;
        props.padding = QMarginsF(8, 0, 8, 0);
        QPointer<QWidget> self(this);
        ScrollableTabBarContent* owner = owner_;
        // Goes all the way to that end of the row, not one tab further. The extent is read when
        // the callback runs, so it is the one of that moment.
        props.onPressed = [owner, start] {
            kit::ScrollPosition& p = owner->view()->position();
            p.animateTo(start ? 0 : p.maxExtent(), 250, kit::curves::easeInOut());
        };
        // Resting on `fill` (or `fillStrong` when hovered or pressed) blended over the background,
        // so the button stays opaque over the tabs it covers.
        props.style = ZynButtonStyle::withOverrides(
            PlainZynButtonStyle::make(ZynButtonVariant::contained),
            {.backgroundOverride = [self](const InteractionState& s, QColor own) {
                if (!self) return own;
                const auto c = QuillaneTheme::of(self).colorScheme();
                if (s.hovered || s.pressed) return kit::alphaBlend(c.fillStrong, c.background);
                // Tested after hover and press, so a focused button that is also hovered takes the
                // blended fillStrong; focus alone keeps the style's own background.
                if (s.focused) return own;
                return kit::alphaBlend(c.fill, c.background);
            }});
        // A child made after its parent was shown stays hidden until it is shown itself. Its
        // geometry comes from place, which setShown calls next.
        button_ = new ZynButton(props, this);
        // The cover lets pointers through; its button takes them.
        button_->show();
    }

    ScrollableTabBarContent* owner_;
    ScrollablePosition position_;
    kit::AnimationDriver fade_;
    QPointer<ZynButton> button_;
};

ScrollableTabBarContent::ScrollableTabBarContent(QWidget* row, QMarginsF padding, bool showScrollButtons,
                                                 std::optional<QColor> overlayColor, QWidget* parent)
    : QWidget(parent), view_(new kit::BoxScrollView(kit::ScrollAxis::horizontal, this)), padding_(padding),
      showScrollButtons_(showScrollButtons), color_(overlayColor) {
    // The margins go on before the width is read, because the size hint counts them. The width is
    // then fixed at the natural one, so the row can be wider than the view and scroll instead of
    // being squeezed. It is measured once, so other labels need a new row.
    row->setContentsMargins(padding.toMargins());
    row->setFixedWidth(row->sizeHint().width());
    view_->setContent(row);
    start_ = new Overlay(this, ScrollablePosition::start);
    end_ = new Overlay(this, ScrollablePosition::end);
    // Connected after both covers exist, since refresh uses them.
    connect(&view_->position(), &kit::ScrollPosition::changed, this, [this] { refresh(); });
    connect(&view_->position(), &kit::ScrollPosition::metricsChanged, this, [this] {
        measured_ = true;
        refresh();
    });
}

ScrollableTabBarContent::~ScrollableTabBarContent() = default;

QWidget* ScrollableTabBarContent::overlay(ScrollablePosition position) const {
    return position == ScrollablePosition::start ? static_cast<QWidget*>(start_) : end_;
}

// Answers the eased value of the running fade, so in the middle of a fade it lies between 0 and 1
// and does not tell whether the cover is wanted.
double ScrollableTabBarContent::overlayOpacity(ScrollablePosition position) const {
    return (position == ScrollablePosition::start ? start_ : end_)->opacity();
}

ZynButton* ScrollableTabBarContent::scrollButton(ScrollablePosition position) const {
    return (position == ScrollablePosition::start ? start_ : end_)->button();
}

QSize ScrollableTabBarContent::sizeHint() const { return view_->content() ? view_->content()->sizeHint() : QSize(); }

// The view gets its new size before refresh reads the scroll extent that goes with it.
void ScrollableTabBarContent::resizeEvent(QResizeEvent*) {
    view_->setGeometry(rect());
    measured_ = true;
    refresh();
}

void ScrollableTabBarContent::refresh() {
    const kit::ScrollPosition& p = view_->position();
    // Until the first resize or change of metrics the scroll offset means nothing yet, so none is
    // passed on, rather than a 0 that would read as standing at the start.
    overlays_ = tabBarOverlays(measured_ ? std::optional<double>(p.pixels()) : std::nullopt, p.maxExtent());
    // A button needs three things: scroll buttons are wanted, this cover shows, and this end is
    // the active one. As active cannot equal both ends, at most one cover has a button at a time.
    start_->setShown(overlays_.start, showScrollButtons_ && overlays_.start && overlays_.active == ScrollablePosition::start);
    end_->setShown(overlays_.end, showScrollButtons_ && overlays_.end && overlays_.active == ScrollablePosition::end);
    // The covers are siblings of the view and must stay above it to hide the tabs under them.
    start_->raise();
    end_->raise();
}

ZynTabBar::ZynTabBar(Props props, QWidget* parent) : QWidget(parent), props_(std::move(props)) { rebuild(); }

void ZynTabBar::setProps(Props props) {
    // Owners call this on every change of their models (a search's each key and answer): the
    // same tabs with the same one selected keep their tiles, so that a press on a tile is not
    // lost to a tile put in its place, and the tiles stay where the last layout pass put them.
    const int selected = props.controller ? props.controller->selectedIndex() : -1;
    // The controller is compared by pointer, which does not show that its selection moved, hence
    // the separate check against the index last built. A property that the content reads only when
    // it is made has to be compared here too, or a change of it will not show.
    const bool same = content_ && selected == builtSelected_ && props.tabs == props_.tabs && props.controller == props_.controller &&
                      props.padding == props_.padding && props.tabsPadding == props_.tabsPadding && props.searchMargin == props_.searchMargin &&
                      props.searchHint == props_.searchHint && props.scrollOverlayColor == props_.scrollOverlayColor;
    props_ = std::move(props);
    if (!same) rebuild();
}

bool ZynTabBar::searchActive() const {
    // Without a search tab searchIndex_ is -1, and the first test keeps a selected index of -1
    // from matching it.
    return searchIndex_ >= 0 && props_.controller && props_.controller->selectedIndex() == searchIndex_;
}

// Null while the tabs are shown, so it also tells which of the two contents is in place.
TabBarSearchInput* ZynTabBar::searchInput() const { return qobject_cast<TabBarSearchInput*>(content_.data()); }

// Empty while the search input is shown, as there are no tiles then.
std::vector<TabTileContainer*> ZynTabBar::tiles() const {
    std::vector<TabTileContainer*> list;
    if (content_)
        for (auto* t : content_->findChildren<TabTileContainer*>()) list.push_back(t);
    return list;
}

void ZynTabBar::rebuild() {
    builtSelected_ = props_.controller ? props_.controller->selectedIndex() : -1;
    searchIndex_ = -1;
    // If several tabs are marked as search, the first one counts.
    for (std::size_t i = 0; i < props_.tabs.size(); ++i)
        if (props_.tabs[i].isSearch) {
            searchIndex_ = int(i);
            break;
        }
    // The search input keeps its state (text, focus) across the owner's rebuilds while search
    // stays active; it starts anew each time search becomes active.
    if (searchActive() && searchInput()) {
        // The flag is meant for a field about to be made; the one kept here is already in place.
        focusSearch_ = false;
        return;
    }
    if (content_) {
        // Rebuild can run from inside a tile's own tap callback, where deleting the tile at once
        // would destroy an object whose code is still running. Hiding takes the old content off
        // the screen now, and the deletion waits for the event loop.
        content_->hide();
        content_->deleteLater();
    }
    if (searchActive()) {
        // Not null here, since searchActive has tested it. Leaving the search changes only the
        // controller's selection; the tabs come back when the owner next calls setProps.
        ZynTabBarController* controller = props_.controller;
        content_ = new TabBarSearchInput(
            props_.searchHint, [controller](const QString& term) { controller->updateSearchTerm(term); },
            [controller] { controller->revertToPreviousSelection(); }, props_.searchMargin, this);
    } else {
        auto* row = new QWidget;
        auto* layout = new QHBoxLayout(row);
        // Margins and spacing are set to zero so that the style's defaults do not add to the gaps
        // taken from tabOuterPadding.
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        const int count = int(props_.tabs.size());
        for (int i = 0; i < count; ++i) {
            const QMarginsF pad = tabOuterPadding(i, count, spaceBetweenTabs());
            layout->addSpacing(int(pad.left()));
            const bool selected = props_.controller && props_.controller->selectedIndex() == i;
            // The tile keeps its position in the list, not the tab itself, so a changed list needs
            // new tiles; setProps sees to that by comparing the tabs.
            layout->addWidget(new TabTileContainer(props_.tabs[std::size_t(i)], selected, [this, i] { onTapAt(i); }, row));
            layout->addSpacing(int(pad.right()));
        }
        content_ = new ScrollableTabBarContent(row, props_.tabsPadding, true, props_.scrollOverlayColor, this);
    }
    // Qt sends the bar no resize event when only its child is replaced, so the geometry is set by
    // a direct call. The handler does not use its event, so null will do.
    resizeEvent(nullptr);
    content_->show();
    // Focus moves only when a tap opened the search; a rebuild after the selection was changed
    // elsewhere leaves the focus where it is.
    if (focusSearch_ && searchInput()) {
        focusSearch_ = false;
        searchInput()->field().setFocus(Qt::OtherFocusReason);
    }
}

void ZynTabBar::onTapAt(int index) {
    if (!props_.controller || index == props_.controller->selectedIndex()) return;
    // The search field has focus from the moment it shows.
    focusSearch_ = index == searchIndex_;
    // The focus flag has to be set before this call: an owner that answers the change at once with
    // setProps makes the bar rebuild in here, and that rebuild gives the focus. The rebuild below
    // then finds the search input in place and keeps it.
    props_.controller->setSelectedIndex(index);
    rebuild();
}

// The search margin counts only while the search is active: with a height of 32, padding of 8
// above and below and a search margin of 4 above and below, the hint is 48 for tabs and 56 for
// search.
QSize ZynTabBar::sizeHint() const {
    return QSize(400, int(tabHeight() + props_.padding.top() + props_.padding.bottom() +
                          (searchActive() ? props_.searchMargin.top() + props_.searchMargin.bottom() : 0)));
}

void ZynTabBar::resizeEvent(QResizeEvent*) {
    if (content_) content_->setGeometry(QRectF(rect()).marginsRemoved(props_.padding).toRect());
}

}  // namespace zyn

#include "moc_zyn_tab_bar.cpp"
