#include "ui/zyn_design/src/widgets/tab_bar/zyn_tab_bar.h"

#include "kit/editor/view/attributed_text_field.h"
#include "kit/widgets/interaction.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "ui/zyn_utils/host_platform.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace zyn {

using kit::editor::AttributedText;
using kit::editor::TextFieldContext;
using kit::editor::TextSelection;
using Result = kit::editor::TextFieldKeyboardHandlerResult;

namespace {
double tabHeight() { return platformAdaptiveValue(32.0, 36.0); }
double iconSize() { return platformAdaptiveValue(16.0, 20.0); }
double spaceBetweenTabs() { return platformAdaptiveValue(4.0, 8.0); }
double innerPadding() { return platformAdaptiveValue(12.0, 14.0); }

// A small icon button that takes no focus: textPrimary while hovered, else textSecondary.
QWidget* searchIconButton(const QuillaneIconData& icon, std::function<void()> onTap) {
    ZynButton::Props props;
    props.onPressed = std::move(onTap);
    props.padding = QMarginsF();
    props.minSize = QSizeF(iconSize(), iconSize());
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
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}
}  // namespace

TabTileContainer::TabTileContainer(TabLabel label, bool isSelected, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), label_(std::move(label)), selected_(isSelected) {
    interaction_ = new kit::ButtonInteraction(this);
    interaction_->setOnPressed(std::move(onTap));
    interaction_->setOnStateChanged([this](const kit::InteractionState&) { update(); });
    setFixedHeight(int(tabHeight()));
}

QSize TabTileContainer::sizeHint() const {
    const double h = tabHeight();
    if (label_.isSearch) return QSize(int(h), int(h));
    double w = 0;
    if (label_.icon) w += iconSize();
    if (!label_.text.isEmpty()) {
        if (label_.icon) w += 6;
        w += QFontMetricsF(QuillaneTheme::of(this).textTheme().controlsSingle.toFont()).horizontalAdvance(label_.text);
    }
    return QSize(int(std::ceil(std::max(h, w + 2 * innerPadding()))), int(h));
}

QColor TabTileContainer::shownBackground() const {
    const auto c = QuillaneTheme::of(this).colorScheme();
    const auto& s = interaction_->state();
    const bool active = s.hovered || s.focused;
    if (selected_) return active || s.pressed ? c.fillStrong : c.fill;
    return active || s.pressed ? c.fill : QColor(Qt::transparent);
}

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
    const QRectF box = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    const double r = box.height() / 2;
    QPainterPath path;
    path.addRoundedRect(box, r, r);
    painter.fillPath(path, shownBackground());
    if (!(selected_ || s.hovered || s.focused)) painter.strokePath(path, QPen(theme.colorScheme().fill, 1.5));
    const QColor color = shownText();
    const kit::TextStyle style = theme.textTheme().controlsSingle.withColor(color);
    double contentWidth = (label_.icon ? iconSize() : 0);
    const double textWidth =
        label_.text.isEmpty() ? 0 : QFontMetricsF(style.toFont()).horizontalAdvance(label_.text);
    if (!label_.text.isEmpty()) contentWidth += textWidth + (label_.icon ? 6 : 0);
    double x = width() / 2.0 - contentWidth / 2;
    if (label_.icon) {
        paintQuillaneIcon(painter, QRectF(x, height() / 2.0 - iconSize() / 2, iconSize(), iconSize()),
                          {*label_.icon, iconSize(), color}, theme.iconTheme());
        x += iconSize() + 6;
    }
    if (!label_.text.isEmpty())
        kit::layoutText(label_.text, style, 0, Qt::AlignLeft, &painter, QPointF(x, height() / 2.0 - style.lineHeight() / 2));
}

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
    const double v = H / 2 - L / 2;
    namespace D = kit::editor::DefaultTextFieldKeyboardHandlers;
    std::vector<kit::editor::TextFieldKeyboardHandler> handlers{
        D::sendToOSWhenEscapeIsPressedOnMacAndImeIsComposing, D::sendToOSWhenEnterIsPressedOnMacAndImeIsComposing,
        // Enter does nothing, unless with the command key (the page's shortcuts).
        [](const QKeyEvent& e, TextFieldContext&) {
            if (e.key() != Qt::Key_Return && e.key() != Qt::Key_Enter) return Result::notHandled;
            return (e.modifiers() & Qt::ControlModifier) ? Result::notHandled : Result::handled;
        },
        [this](const QKeyEvent& e, TextFieldContext& context) {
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

TabBarSearchInput::~TabBarSearchInput() { subscription_ = {}; }

void TabBarSearchInput::clearSearchText() {
    controller_.setText(AttributedText());
    controller_.setSelection(TextSelection::collapsed(0));
}

void TabBarSearchInput::exitSearch() {
    if (onExitSearch_) onExitSearch_();
}

QSize TabBarSearchInput::sizeHint() const { return QSize(300, int(tabHeight() + margin_.top() + margin_.bottom())); }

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

ZynTabBar::ZynTabBar(Props props, QWidget* parent) : QWidget(parent), props_(std::move(props)) { rebuild(); }

void ZynTabBar::setProps(Props props) {
    props_ = std::move(props);
    rebuild();
}

bool ZynTabBar::searchActive() const {
    return searchIndex_ >= 0 && props_.controller && props_.controller->selectedIndex() == searchIndex_;
}

TabBarSearchInput* ZynTabBar::searchInput() const { return qobject_cast<TabBarSearchInput*>(content_.data()); }

std::vector<TabTileContainer*> ZynTabBar::tiles() const {
    std::vector<TabTileContainer*> list;
    if (content_)
        for (auto* t : content_->findChildren<TabTileContainer*>(QString(), Qt::FindDirectChildrenOnly)) list.push_back(t);
    return list;
}

void ZynTabBar::rebuild() {
    searchIndex_ = -1;
    for (std::size_t i = 0; i < props_.tabs.size(); ++i)
        if (props_.tabs[i].isSearch) {
            searchIndex_ = int(i);
            break;
        }
    // The search input keeps its state (text, focus) across the owner's rebuilds while search
    // stays active; it starts anew each time search becomes active.
    if (searchActive() && searchInput()) {
        focusSearch_ = false;
        return;
    }
    if (content_) {
        content_->hide();
        content_->deleteLater();
    }
    if (searchActive()) {
        ZynTabBarController* controller = props_.controller;
        content_ = new TabBarSearchInput(
            props_.searchHint, [controller](const QString& term) { controller->updateSearchTerm(term); },
            [controller] { controller->revertToPreviousSelection(); }, props_.searchMargin, this);
    } else {
        auto* row = new QWidget(this);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(props_.tabsPadding.toMargins());
        layout->setSpacing(0);
        const int count = int(props_.tabs.size());
        for (int i = 0; i < count; ++i) {
            const QMarginsF pad = tabOuterPadding(i, count, spaceBetweenTabs());
            layout->addSpacing(int(pad.left()));
            const bool selected = props_.controller && props_.controller->selectedIndex() == i;
            layout->addWidget(new TabTileContainer(props_.tabs[std::size_t(i)], selected, [this, i] { onTapAt(i); }, row));
            layout->addSpacing(int(pad.right()));
        }
        layout->addStretch(1);
        content_ = row;
    }
    resizeEvent(nullptr);
    content_->show();
    if (focusSearch_ && searchInput()) {
        focusSearch_ = false;
        searchInput()->field().setFocus(Qt::OtherFocusReason);
    }
}

void ZynTabBar::onTapAt(int index) {
    if (!props_.controller || index == props_.controller->selectedIndex()) return;
    // The search field has focus from the moment it shows.
    focusSearch_ = index == searchIndex_;
    props_.controller->setSelectedIndex(index);
    rebuild();
}

QSize ZynTabBar::sizeHint() const {
    return QSize(400, int(tabHeight() + props_.padding.top() + props_.padding.bottom() +
                          (searchActive() ? props_.searchMargin.top() + props_.searchMargin.bottom() : 0)));
}

void ZynTabBar::resizeEvent(QResizeEvent*) {
    if (content_) content_->setGeometry(QRectF(rect()).marginsRemoved(props_.padding).toRect());
}

}  // namespace zyn
