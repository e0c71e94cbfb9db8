/*
 * Draws search results as tiles in a scrolling list and supplies the text field that drives them.
 * The list and the field don't know each other; they share a SearchPopoverController, which
 * therefore has to outlive both. The field turns arrow keys into selection moves, the controller
 * notifies, and the list refreshes its highlights and scrolls the selected row into view. Enter in
 * the field and a click on a row both report an item through onItemSelected callbacks. Clearing
 * the field's text by Escape or after an invitation also empties the controller.
 */
#include "ui/quillane/ui/common/search/view/search_views.h"

#include "kit/editor/model/attributed_text_editing_controller.h"
#include "kit/editor/view/attributed_text_field.h"
#include "kit/widgets/curves.h"
#include "kit/widgets/frame_scheduler.h"
#include "kit/widgets/scroll_view.h"
#include "kit/widgets/text_style.h"
#include "kit/widgets/transform_effect.h"
#include "kit/widgets/window_context.h"
#include "ui/quillane/design_system/components/avatar/user_avatar.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/quillane/ui/textfields/simple_form_field.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "ui/zyn_design/src/widgets/button/zyn_button_style.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace quillane {
namespace {

// The text starts at 16 + 28 + 10 = 54 from the left edge.
constexpr double kLeading = 28, kGap = 10, kTrailingGap = 16, kLineGap = 2;
constexpr double kPadLeft = 16, kPadRight = 10, kPadVertical = 10;

}  // namespace

SearchTile::SearchTile(QWidget* leading, QString title, QString subtitle, QWidget* trailing, QWidget* parent)
    : QWidget(parent), leading_(leading), trailing_(trailing), title_(std::move(title)), subtitle_(std::move(subtitle)) {
    // A person known by address alone (an account without names) is named by the address, on
    // the title's line, rather than by an empty line above it.
    if (title_.trimmed().isEmpty() && !subtitle_.isEmpty()) title_ = std::exchange(subtitle_, QString());
    // Taking the widgets as children also hands the tile their ownership.
    if (leading_) leading_->setParent(this);
    if (trailing_) trailing_->setParent(this);
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    zyn::QuillaneTheme::depend(this, [this] { update(); });
}

QSize SearchTile::sizeHint() const {
    const auto t = zyn::QuillaneTheme::of(this).textTheme();
    // Counts both lines even when there is no subtitle, so tiles with one or two lines have the
    // same height in a list; paintEvent() centres what is really there.
    const double text = t.controlsSingle.lineHeight() + kLineGap + t.metadataSingle.lineHeight();
    return {320, static_cast<int>(std::ceil(std::max(kLeading, text) + 2 * kPadVertical))};
}

void SearchTile::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The leading widget is forced to 28 by 28 whatever its own hint says, while the trailing one
    // below keeps its hint.
    if (leading_) leading_->setGeometry(QRectF(kPadLeft, (height() - kLeading) / 2, kLeading, kLeading).toRect());
    if (trailing_) {
        const QSize hint = trailing_->sizeHint();
        trailing_->setGeometry(width() - kPadRight - hint.width(), (height() - hint.height()) / 2, hint.width(), hint.height());
    }
}

void SearchTile::paintEvent(QPaintEvent*) {
    const auto theme = zyn::QuillaneTheme::of(this);
    const auto& c = theme.colorScheme();
    const auto& t = theme.textTheme();
    QPainter p(this);
    const double left = kPadLeft + kLeading + kGap;
    double right = width() - kPadRight;
    // Uses the same hint as resizeEvent(), so the text ends 16 before the trailing widget. With a
    // tile 320 wide and a trailing widget of 40, right is 320 - 10 - 40 - 16 = 254, which leaves
    // 200 for the text.
    if (trailing_) right -= trailing_->sizeHint().width() + kTrailingGap;
    // A tile too narrow for its parts would give a negative width; at least 1 is passed on for
    // eliding.
    const double width = std::max(1.0, right - left);
    const double textHeight = subtitle_.isEmpty() ? t.controlsSingle.lineHeight() : t.controlsSingle.lineHeight() + kLineGap + t.metadataSingle.lineHeight();
    double y = (height() - textHeight) / 2;
    // Draws one line cut to the width and moves y down by its height plus the gap, the same sum
    // textHeight was centred with.
    const auto line = [&](const QString& text, const kit::TextStyle& style) {
        const QString shown = QFontMetricsF(style.toFont()).elidedText(text, Qt::ElideRight, width);
        kit::layoutText(shown, style, 0, Qt::AlignLeft, &p, QPointF(left, y));
        y += style.lineHeight() + kLineGap;
    };
    line(title_, t.controlsSingle.withColor(c.textPrimary));
    if (!subtitle_.isEmpty()) line(subtitle_, t.metadataSingle.withColor(c.textSecondary));
}

QWidget* makeSearchUserAvatar(const SearchUser& user, QWidget* parent) {
    UserStub stub;
    // A pending user's stub stays empty, so the avatar receives no name, address or picture for
    // them.
    if (user.status != UserStatus::pending) stub = UserStub{user.id, std::nullopt, user.name, user.email, user.avatarUrl, std::nullopt};
    return new UserAvatar({stub, kLeading}, parent);
}

QWidget* makeSearchTeamAvatar(const std::optional<QString>& avatarUrl, QWidget* parent) {
    UserStub stub;
    stub.photoUrl = avatarUrl;
    return new UserAvatar({stub, kLeading}, parent);
}

// One result: its content over the highlight (hovered or selected while enabled), which fades
// in and out over 100 ms; a click on an enabled row picks it.
class SearchResultList::Row final : public QWidget {
public:
    Row(SearchResultList& list, int index, QWidget* content)
        : list_(list), index_(index), content_(content), background_(this, 100, {}, [this] { update(); }) {
        content_->setParent(this);
        // Lets the mouse through to the row, which handles hovering and clicks for its whole area.
        content_->setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_Hover);
        // Cursor and focus policy are settled once, here; highlighting and clicks ask isEnabled()
        // again each time.
        const bool enabled = isEnabled();
        setFocusPolicy(enabled ? Qt::StrongFocus : Qt::NoFocus);
        if (enabled) setCursor(Qt::PointingHandCursor);
        background_.setTarget(0.0);
    }
    // Without a predicate every row is enabled. This hides QWidget::isEnabled(), which is not
    // virtual, so a call through a QWidget pointer gets Qt's own flag instead.
    bool isEnabled() const { return !list_.props_.isEnabled || list_.props_.isEnabled(item()); }
    const Item& item() const { return list_.props_.items[static_cast<std::size_t>(index_)]; }
    bool highlighted() const {
        if (!isEnabled()) return false;
        // Compares the items by value, not the indexes, because the list holds its own items and
        // the controller may already have moved on to newer results.
        const auto selected = list_.props_.controller->selectedItem();
        return hovered_ || (selected && *selected == *item());
    }
    void refresh() { background_.setTarget(highlighted() ? 1.0 : 0.0); }
    QSize sizeHint() const override { return content_->sizeHint(); }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        content_->setGeometry(rect());
    }
    void enterEvent(QEnterEvent*) override {
        hovered_ = true;
        refresh();
    }
    void leaveEvent(QEvent*) override {
        hovered_ = false;
        refresh();
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // Letting go outside the row cancels the click, as with a button.
        if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()) || !isEnabled()) return;
        if (list_.props_.onItemSelected) kit::WindowContext::of(this).call([&] { list_.props_.onItemSelected(item()); });
    }
    // QWidget ignores a press by default and would pass it to the parent; accepting it makes this
    // row the one that receives the release.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void paintEvent(QPaintEvent*) override {
        const double v = background_.value();
        if (v <= 0) return;
        QColor fill = zyn::QuillaneTheme::of(this).colorScheme().fill;
        // Scales the theme colour's own alpha: a fill of 0.5 halfway through the fade is drawn at
        // 0.25.
        fill.setAlphaF(static_cast<float>(fill.alphaF() * v));
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(rect()), 8, 8);
    }

private:
    // Rows read the list's props through this reference, so the list fills props_ before it
    // creates any row.
    SearchResultList& list_;
    int index_;
    QWidget* content_;
    bool hovered_ = false;
    kit::AnimatedValue<double> background_;
};

SearchResultList::SearchResultList(Props props, QWidget* parent) : QWidget(parent), props_(std::move(props)) {
    scroll_ = new kit::BoxScrollView(kit::ScrollAxis::vertical, this);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    // The 10 at the bottom is counted again in sizeHint(); change both together.
    column->setContentsMargins(0, 0, 0, 10);
    column->setSpacing(0);
    for (std::size_t i = 0; i < props_.items.size(); ++i) {
        auto* row = new Row(*this, static_cast<int>(i), props_.rowBuilder(props_.items[i]));
        rows_.push_back(row);
        column->addWidget(row);
    }
    // Takes up spare height, so that a few rows in a tall view stay at the top instead of
    // spreading out.
    column->addStretch(1);
    scroll_->setContent(content);
    // With -1 the first selection counts as a move down, since no valid index is below it.
    lastSelected_ = -1;
    listener_ = props_.controller->selectedIndexChanged().addListener([this] { selectionChanged(); });
    // Shows a selection the controller already had when the list was built; it doesn't scroll,
    // since only selectionChanged() does.
    for (auto* row : rows_) row->refresh();
}

// The listener captures `this`, and the controller can live on after the list.
SearchResultList::~SearchResultList() { props_.controller->selectedIndexChanged().removeListener(listener_); }

QWidget* SearchResultList::rowAt(int index) const {
    if (index < 0 || index >= static_cast<int>(rows_.size())) return nullptr;
    return rows_[static_cast<std::size_t>(index)];
}

bool SearchResultList::rowHighlighted(int index) const {
    // A null from rowAt() stays null through the cast, so an index out of range reads as not
    // highlighted.
    const auto* row = static_cast<const Row*>(rowAt(index));
    return row && row->highlighted();
}

QSize SearchResultList::sizeHint() const {
    int height = 10;
    for (const auto* row : rows_) height += row->sizeHint().height();
    return {320, height};
}

void SearchResultList::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    scroll_->setGeometry(rect());
}

// A new selection scrolls its row into view over 200 ms: to the start of the view when it moved
// up, to the end when it moved down.
void SearchResultList::selectionChanged() {
    // All rows are refreshed, because the one that lost the selection has to fade out as well.
    for (auto* row : rows_) row->refresh();
    const int index = props_.controller->selectedIndex();
    // A cleared selection leaves lastSelected_ alone, so the next direction is judged against the
    // last row that was selected.
    if (index < 0 || index == lastSelected_) return;
    const bool up = index < lastSelected_;
    lastSelected_ = index;
    QWidget* row = rowAt(index);
    if (!row) return;
    // Only a row not wholly in view moves the list.
    const double top = row->mapTo(scroll_, QPoint(0, 0)).y();
    // In a view 200 high, a row 50 high at 170 ends at 220 and scrolls; at 150 it just fits and
    // nothing moves.
    if (top >= 0 && top + row->height() <= scroll_->height()) return;
    if (const auto offset = scroll_->offsetToReveal(row, QRectF(row->rect()), up ? 0.0 : 1.0)) {
        scroll_->position().animateTo(*offset, 200, kit::curves::ease());
    }
}

SearchItemField::SearchItemField(Props props, QWidget* parent)
    : QWidget(parent), props_(std::move(props)), text_(std::make_unique<kit::editor::AttributedTextEditingController>()) {
    using namespace kit::editor;
    using Result = TextFieldKeyboardHandlerResult;
    // The order decides who gets a key. The input method handlers come first, so that Enter and
    // Escape can end a composition on macOS. The field's own handlers precede the general editing
    // ones, which would otherwise take Enter and the arrows as text editing.
    std::vector<TextFieldKeyboardHandler> handlers = {
        DefaultTextFieldKeyboardHandlers::sendToOSWhenEnterIsPressedOnMacAndImeIsComposing,
        DefaultTextFieldKeyboardHandlers::sendToOSWhenEscapeIsPressedOnMacAndImeIsComposing,
        [this](const QKeyEvent& e, TextFieldContext&) {
            if (e.key() != Qt::Key_Return && e.key() != Qt::Key_Enter) return Result::notHandled;
            // Inviting takes precedence: while there is an onInvite, Enter never picks the
            // selected result.
            if (props_.onInvite) {
                invite();
                return Result::handled;
            }
            // `item` is a shared pointer of its own, so it stays valid even if the callback
            // replaces the controller's results.
            if (const auto item = props_.controller->selectedItem()) {
                if (props_.onItemSelected) props_.onItemSelected(item);
                return Result::handled;
            }
            return Result::notHandled;
        },
        [this](const QKeyEvent& e, TextFieldContext&) {
            if (e.key() != Qt::Key_Escape) return Result::notHandled;
            // Escape works in two stages: the first press clears the text, and one with the field
            // already empty calls onEscape.
            if (text_->text().text().isEmpty()) {
                if (props_.onEscape) props_.onEscape();
            } else {
                clearText();
            }
            return Result::handled;
        },
    };
    for (auto& h : DefaultTextFieldKeyboardHandlers::clipboardHandlers()) handlers.push_back(std::move(h));
    handlers.push_back([this](const QKeyEvent& e, TextFieldContext&) {
        if (e.key() == Qt::Key_Up) {
            props_.controller->moveSelectionUp();
            return Result::handled;
        }
        if (e.key() == Qt::Key_Down) {
            props_.controller->moveSelectionDown();
            return Result::handled;
        }
        return Result::notHandled;
    });
    for (auto& h : DefaultTextFieldKeyboardHandlers::editingHandlers()) handlers.push_back(std::move(h));
    auto selectors = defaultTextFieldSelectorHandlers();
    // macOS can deliver the arrows as these named commands rather than as key events, so the
    // selection is moved on both routes.
    selectors[QStringLiteral("moveUp:")] = [this](TextFieldContext&) { props_.controller->moveSelectionUp(); };
    selectors[QStringLiteral("moveDown:")] = [this](TextFieldContext&) { props_.controller->moveSelectionDown(); };

    SimpleFormField::Props field;
    field.controller = text_.get();
    field.hint = props_.hint.value_or(AppLocalizations::current().shareListDropDownSearchFieldHint());
    field.autofocus = props_.autofocus;
    field.showBorder = props_.bordered;
    field.onClear = [this] { props_.controller->cancel(); };
    field.keyboardHandlers = std::move(handlers);
    field.selectorHandlers = std::move(selectors);
    if (props_.onInvite) field.action = makeInviteButton();
    field_ = new SimpleFormField(std::move(field), this);
    listening_ = text_->addListener([this] {
        if (props_.onSearchTermChanged) props_.onSearchTermChanged(text_->text().text());
    });
    // The flag is compared with itself on this first call, so it sets the field's state and
    // opacity but never schedules the clearing.
    setEnabledFlag(props_.enabled);
}

SearchItemField::~SearchItemField() {
    *alive_ = false;
    listening_.cancel();
    // Qt would delete this child only in the base destructor, after text_ is gone, yet the field
    // holds a raw pointer to that controller. Deleting it here keeps the order right.
    delete field_;
    field_ = nullptr;
}

QWidget* SearchItemField::makeInviteButton() {
    zyn::ZynButton::Props invite;
    invite.label = AppLocalizations::current().shareListInviteButton();
    invite.borderRadius = 999;
    invite.style = zyn::PlainZynButtonStyle::make(zyn::ZynButtonVariant::bright);
    // `this->` is needed because the local `invite` hides the method of the same name.
    invite.onPressed = [this] { this->invite(); };
    auto* button = new zyn::ZynButton(std::move(invite));
    button->setObjectName(QStringLiteral("searchInviteButton"));
    return button;
}

void SearchItemField::setOnInvite(std::function<void(const QString&)> onInvite) {
    const bool had = bool(props_.onInvite);
    props_.onInvite = std::move(onInvite);
    // Exchanging one callback for another keeps the button, since its click goes through invite(),
    // which reads the current callback.
    if (had == bool(props_.onInvite)) return;
    // The old button slides out and goes once out of sight (never under its own click).
    field_->setAction(props_.onInvite ? makeInviteButton() : nullptr);
}

void SearchItemField::invite() {
    // The invitation may change what the field offers (setOnInvite) while it runs: it runs from a
    // copy, and the text it invites is taken before.
    const auto onInvite = props_.onInvite;
    // A button that is still sliding out can be clicked after the callback was taken away.
    if (!onInvite) return;
    // The callback may close the popover and destroy this field; the weak pointer then expires and
    // the text is left alone.
    const std::weak_ptr<bool> alive = alive_;
    onInvite(text_->text().text());
    if (!alive.expired()) clearText();
}

void SearchItemField::clearText() {
    text_->clear();
    props_.controller->cancel();
}

void SearchItemField::setEnabledFlag(bool enabled) {
    const bool wasEnabled = props_.enabled;
    props_.enabled = enabled;
    field_->setEnabled(enabled);
    kit::setFadeOpacity(field_, enabled ? 1.0 : 0.5);
    // Only the change from enabled to disabled clears the text, and only after the next frame. The
    // callback can outlive the field, hence the weak pointer.
    if (wasEnabled && !enabled && !text_->text().text().isEmpty()) {
        const std::weak_ptr<bool> alive = alive_;
        kit::WindowContext::of(this).scheduler().addPostFrameCallback([this, alive] {
            if (!alive.expired()) text_->clear();
        });
        // Adding the callback doesn't itself ask for a frame; without this call the text could
        // stay until something else causes one.
        kit::WindowContext::of(this).scheduler().scheduleFrame();
    }
}

QSize SearchItemField::sizeHint() const { return field_->sizeHint(); }

void SearchItemField::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    field_->setGeometry(rect());
}

}  // namespace quillane
