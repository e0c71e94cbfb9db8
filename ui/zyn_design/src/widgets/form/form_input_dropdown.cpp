/*
 * Draws a rounded field that shows the titles of its selected entries and opens a menu of the
 * entries over itself. A release on the field either hands the entries to onShowMenu or calls
 * openMenu(), which builds the menu from a copy of the props, places it in the window's overlay
 * host and pushes it as a route. The title row, a chosen entry and the field's destructor all
 * close the menu by removing that route. The callback pushed with the route clears menu_, and
 * openMenu() does nothing while menu_ is set.
 */
#include "ui/zyn_design/src/widgets/form/form_input_dropdown.h"

#include "kit/widgets/color_math.h"
#include "kit/widgets/curves.h"
#include "kit/widgets/transform_effect.h"
#include "kit/widgets/overlay_host.h"
#include "kit/widgets/text_style.h"
#include "kit/widgets/window_context.h"
#include "ui/zyn_design/src/theme/color_scheme.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/popovers/popover_layout.h"
#include "ui/zyn_design/src/widgets/popovers/route_transition.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace zyn {

namespace {

constexpr int kDropdownRowHeight = 32;

// Shared by the field and its open menu, so that the title keeps its place when the menu covers
// the field. Only the left and right padding count, since text and chevron centre on the row
// itself. A row 240 wide without padding puts the chevron at 220 and the text at 2, which leaves
// 220 - 14 - 2 = 204 for the title before it is elided. In a very narrow row that width is held at
// 0.
void paintTitleRow(QPainter& painter, const QRectF& row, const QMarginsF& padding, const QString& title, QColor titleColor,
                   QColor chevronColor, const QuillaneIconData& chevron, const QuillaneThemeData& theme) {
    const QRectF area = row.marginsRemoved(padding);
    const double x = area.left() + 2;
    const QRectF chevronRect(area.right() - 20, row.center().y() - 10, 20, 20);
    const kit::TextStyle style = theme.textTheme().controlsSingle.withColor(titleColor);
    const double available = chevronRect.left() - 14 - x;
    const QString shown = QFontMetricsF(style.toFont()).elidedText(title, Qt::ElideRight, std::max(0.0, available));
    kit::layoutText(shown, style, 0, Qt::AlignLeft, &painter, QPointF(x, row.center().y() - style.lineHeight() / 2));
    paintQuillaneIcon(painter, chevronRect, {chevron, 20.0, chevronColor}, theme.iconTheme());
}

// One entry of the menu, which reports a choice by mouse or keyboard through choose_. A disabled
// entry stays visible but faded, takes no focus and cannot be chosen.
class DropdownEntryRow final : public QWidget {
public:
    DropdownEntryRow(FormInputDropdownItem item, std::function<void(const FormInputDropdownItem&)> choose)
        : item_(std::move(item)), choose_(std::move(choose)) {
        setFixedHeight(kDropdownRowHeight);
        setObjectName(QStringLiteral("dropdownEntry:") + item_.title);
        setFocusPolicy(item_.isEnabled ? Qt::StrongFocus : Qt::NoFocus);
        if (item_.isEnabled) setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QuillaneThemeData theme = QuillaneTheme::of(this);
        const auto& c = theme.colorScheme();
        painter.setOpacity(item_.isEnabled ? 1 : 0.6);
        const bool active = hasFocus() || hovered_;
        QColor bg = Qt::transparent;
        // A disabled entry keeps the transparent background even when selected; its dot below
        // still marks the selection.
        if (item_.isEnabled) bg = item_.isSelected ? (active ? c.fillStrong : c.fill) : (active ? c.fillSubtle : bg);
        const QRectF box = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
        painter.fillRect(box, bg);
        // With an icon the text starts 36 from the box's left edge (8, then 20 for the icon and a
        // gap of 8), without one at 16.
        double x = box.left() + (item_.icon ? 8 : 16);
        if (item_.icon) {
            paintQuillaneIcon(painter, QRectF(x, box.center().y() - 10, 20, 20), {*item_.icon, 20.0, c.textPrimary},
                              theme.iconTheme());
            x += 28;
        }
        const kit::TextStyle style = theme.textTheme().controlsSingle.withColor(c.textPrimary);
        kit::layoutText(item_.title, style, 0, Qt::AlignLeft, &painter, QPointF(x, box.center().y() - style.lineHeight() / 2));
        x += QFontMetricsF(style.toFont()).horizontalAdvance(item_.title);
        if (item_.subtitle)
            kit::layoutText(*item_.subtitle, style.withColor(item_.subtitleColor.value_or(c.textSecondary)), 0,
                            Qt::AlignLeft, &painter, QPointF(x + 8, box.center().y() - style.lineHeight() / 2));
        if (item_.isSelected) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(accentRed());
            painter.drawEllipse(QRectF(box.right() - 16 - 6, box.center().y() - 3, 6, 6));
        }
    }
    void enterEvent(QEnterEvent*) override {
        hovered_ = true;
        update();
    }
    void leaveEvent(QEvent*) override {
        hovered_ = false;
        update();
    }
    void focusInEvent(QFocusEvent*) override { update(); }
    void focusOutEvent(QFocusEvent*) override { update(); }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // Letting go outside the row chooses nothing, so a press can be abandoned by dragging
        // away.
        if (item_.isEnabled && rect().contains(event->position().toPoint())) choose_(item_);
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (item_.isEnabled && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
            choose_(item_);
            return;
        }
        // The arrows walk the entries as Tab does, stopping at the first and the last.
        if ((event->key() == Qt::Key_Down || event->key() == Qt::Key_Up) && event->modifiers() == Qt::NoModifier) {
            // Without a further enabled entry the focus stays put, and the key still counts as
            // handled.
            if (QWidget* next = neighbour(event->key() == Qt::Key_Down ? 1 : -1)) next->setFocus(Qt::TabFocusReason);
            return;
        }
        event->ignore();
    }

private:
    // The nearest entry of the menu that takes focus, `step` = 1 below this one, -1 above.
    QWidget* neighbour(int step) const {
        if (!parentWidget()) return nullptr;
        QList<DropdownEntryRow*> rows;
        // The children come in the order the menu added them, which is the order on screen. The
        // cast is a dynamic_cast because the class has no Q_OBJECT, which qobject_cast needs.
        for (QObject* child : parentWidget()->children())
            if (auto* row = dynamic_cast<DropdownEntryRow*>(child)) rows.push_back(row);
        // Disabled entries are stepped over: with the middle one of three disabled, Down on the
        // first goes from index 0 past 1 to 2.
        for (qsizetype i = rows.indexOf(const_cast<DropdownEntryRow*>(this)) + step; i >= 0 && i < rows.size(); i += step)
            if (rows[i]->item_.isEnabled) return rows[i];
        return nullptr;
    }

    FormInputDropdownItem item_;
    std::function<void(const FormInputDropdownItem&)> choose_;
    bool hovered_ = false;
};

// The menu over the field: the title row (chevron up; a press closes), a divider, the entries.
class DropdownMenu final : public QWidget {
public:
    // The props are copied, so an open menu keeps the entries, title and colour it was opened
    // with, even if the field gets new props meanwhile.
    DropdownMenu(FormInputDropdown* field, const FormInputDropdown::Props& props, QString title, QColor titleColor)
        : field_(field), props_(props), title_(std::move(title)), titleColor_(titleColor) {
        auto* column = new QVBoxLayout(this);
        const int border = props_.showBorder ? 1 : 0;
        // The top margin leaves room for what paintEvent() draws: the title row, the divider of 1
        // and a gap of 4. At height 40 with a border it is 46 and the bottom 5, so three entries
        // of 32 make a menu 147 high.
        column->setContentsMargins(border, int(props_.height) + 1 + 4 + border, border, 4 + border);
        column->setSpacing(0);
        QPointer<DropdownMenu> self(this);
        for (const auto& entry : props_.entries)
            column->addWidget(new DropdownEntryRow(entry, [self](const FormInputDropdownItem& chosen) {
                // Copied out before closing, since `chosen` refers to the item inside a row of
                // this menu and must not be needed once close() has run. The callback comes last,
                // when the menu's removal has already been asked for.
                auto onSelected = chosen.onSelected;
                if (self) self->close();
                if (onSelected) onSelected();
            }));
    }
    void close() {
        // Works only once the menu is a child of the overlay host; before that it does nothing.
        if (auto* host = qobject_cast<kit::OverlayHost*>(parentWidget())) host->removeRoute(this);
    }
    // Placed over the field, fitted into the window.
    void place() {
        auto* host = parentWidget();
        if (!host || !field_) return;
        const QRectF fieldRect(QPointF(field_->mapTo(host->window(), QPoint(0, 0))), QSizeF(field_->size()));
        const double border = props_.showBorder ? 1 : 0;
        const QSizeF maxSize = dropdownMenuMaxSize(QSizeF(host->size()), {});
        // The border lies outside the field's width: a field 240 wide gets a menu 242 wide, whose
        // inner box is again 240, unless the window allows less.
        const QSizeF body(std::min(fieldRect.width() + 2 * border, maxSize.width()),
                          std::min<double>(sizeHint().height(), maxSize.height()));
        QPointF at = dropdownMenuPosition(QSizeF(host->size()), relativeRectOf(fieldRect, QRectF(host->rect())), body, {});
        // Moved by the border, so that the outside border lines up with the field's edges.
        at -= QPointF(border, border);
        setGeometry(QRectF(at, body).toRect());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QuillaneThemeData theme = QuillaneTheme::of(this);
        const auto& c = theme.colorScheme();
        const double border = props_.showBorder ? 1 : 0;
        const QRectF box = QRectF(rect()).adjusted(border, border, -border, -border);
        // Half the field's height, not the menu's, so the corners stay like the field's however
        // many entries there are.
        const double r = props_.height / 2;
        if (props_.showBorder) {
            // The border is a ring, the outer shape less the inner one, so its colour does not lie
            // beneath the menu's body. The outer radius is larger by the border's width to keep
            // the ring even around the corners.
            QPainterPath outer, inner;
            outer.addRoundedRect(QRectF(rect()), r + 1, r + 1);
            inner.addRoundedRect(box, r, r);
            painter.fillPath(outer.subtracted(inner), c.fillSubtle);
        }
        QPainterPath path;
        path.addRoundedRect(box, r, r);
        painter.fillPath(path, c.backgroundSecondary);
        const QRectF titleRow(box.left(), box.top(), box.width(), props_.height);
        paintTitleRow(painter, titleRow, props_.titlePadding, title_, titleColor_, c.textSecondary, QuillaneIcons::chevron_up,
                      theme);
        painter.fillRect(QRectF(box.left() + 12, titleRow.bottom(), box.width() - 24, 1), c.fill);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->position().y() < props_.height) close();
    }

private:
    QPointer<FormInputDropdown> field_;
    FormInputDropdown::Props props_;
    QString title_;
    QColor titleColor_;
};

// Places the menu again whenever the host is resized. As a child of the menu it goes away with it,
// and Qt then drops the event filter. It returns false so that the host still gets its own events.
class MenuPlacer final : public QObject {
public:
    MenuPlacer(DropdownMenu* menu, QWidget* host) : QObject(menu), menu_(menu) { host->installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize && menu_) menu_->place();
        return false;
    }

private:
    QPointer<DropdownMenu> menu_;
};

// The menu unfolds from its top edge over 80 ms (folding back the same way when it closes): its
// shown height and its opacity follow the transition through the dropdown's curve.
RouteTransition* unfold(QWidget* menu) {
    static const kit::Curve curve = kit::Curve::cubic(0.24, 0.22, 0.13, 1.0);
    return new RouteTransition(menu, 80, 80, [menu](double value, bool closing) {
        kit::TransformEffect* effect = RouteTransition::effectFor(menu, value, closing);
        if (!effect) return;
        // The curved value drives both effects: at 0.5 a menu 147 high shows its top 73.5 at half
        // opacity.
        const double shown = curve.transform(value);
        QPainterPath clip;
        clip.addRect(QRectF(0, 0, menu->width(), menu->height() * shown));
        effect->setClipPath(clip);
        effect->setOpacity(shown);
    });
}

}  // namespace

// Joins the selected titles in entry order, such as "Red, Blue". An empty result makes the callers
// show the placeholder, in the secondary colour while the field is enabled.
QString dropdownTitle(const std::vector<FormInputDropdownItem>& entries) {
    QStringList titles;
    for (const auto& e : entries)
        if (e.isSelected) titles << e.title;
    return titles.join(QStringLiteral(", "));
}

FormInputDropdown::FormInputDropdown(Props props, QWidget* parent) : QWidget(parent), props_(std::move(props)) {
    setFixedHeight(int(props_.height));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_TransparentForMouseEvents, !props_.enabled);
    QuillaneTheme::depend(this, [this] { update(); });
}

FormInputDropdown::~FormInputDropdown() {
    // The menu is a child of the overlay host, not of the field, so Qt would not remove it along
    // with the field. The cast holds because openMenu() stores nothing but a DropdownMenu in
    // menu_.
    if (menu_) static_cast<DropdownMenu*>(menu_.data())->close();
}

void FormInputDropdown::setProps(Props props) {
    const double height = props_.height;  // read once
    props_ = std::move(props);
    // The widget's fixed height is set only in the constructor, so a new height here would put the
    // title row and the menu's layout out of step with it.
    props_.height = height;
    setAttribute(Qt::WA_TransparentForMouseEvents, !props_.enabled);
    update();
}

QColor FormInputDropdown::shownTitleColor() const {
    const auto c = QuillaneTheme::of(this).colorScheme();
    if (!props_.enabled) return kit::withOpacity(c.textSecondary, 0.5);
    return dropdownTitle(props_.entries).isEmpty() ? c.textSecondary : c.textPrimary;
}

QSize FormInputDropdown::sizeHint() const { return QSize(240, int(props_.height)); }

void FormInputDropdown::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QuillaneThemeData theme = QuillaneTheme::of(this);
    const auto& c = theme.colorScheme();
    QColor fill = c.fillSubtle;
    if (props_.enabled) fill = hovered_ ? props_.hoverColor.value_or(c.fill) : props_.backgroundColor.value_or(c.fillSubtle);
    // The inset is half the pen's width of 1.5, so the stroke stays within the widget and is not
    // cut off at its edges.
    const QRectF box = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    QPainterPath path;
    path.addRoundedRect(box, box.height() / 2, box.height() / 2);
    painter.fillPath(path, fill);
    if (props_.showBorder) painter.strokePath(path, QPen(c.fill, 1.5));
    const QString title = dropdownTitle(props_.entries);
    paintTitleRow(painter, QRectF(rect()), props_.titlePadding, title.isEmpty() ? props_.placeholder : title,
                  shownTitleColor(), props_.enabled ? c.textSecondary : kit::withOpacity(c.textSecondary, 0.5),
                  QuillaneIcons::chevron_down, theme);
}

void FormInputDropdown::enterEvent(QEnterEvent*) {
    hovered_ = true;
    update();
}

void FormInputDropdown::leaveEvent(QEvent*) {
    hovered_ = false;
    update();
}

void FormInputDropdown::mouseReleaseEvent(QMouseEvent* event) {
    if (!props_.enabled || !rect().contains(event->position().toPoint())) return;
    // A caller's onShowMenu replaces the built-in menu entirely; menu_ stays unset.
    if (props_.onShowMenu) {
        props_.onShowMenu(props_.entries);
        return;
    }
    openMenu();
}

void FormInputDropdown::openMenu() {
    if (menu_) return;
    const QString title = dropdownTitle(props_.entries);
    auto* menu = new DropdownMenu(this, props_, title.isEmpty() ? props_.placeholder : title, shownTitleColor());
    kit::OverlayHost& host = kit::WindowContext::of(this).overlay();
    // The parent must be set before place(), which reads the host's size from it and returns early
    // without one.
    menu->setParent(&host);
    new MenuPlacer(menu, &host);
    menu->place();
    menu_ = menu;
    kit::OverlayHost::RouteOptions route;
    route.barrier = true;
    route.barrierDismissible = true;
    route.closeTransition = RouteTransition::closer(unfold(menu));
    // The field may open a new menu while the closed one still folds away.
    QPointer<FormInputDropdown> self(this);
    // The field may be gone by the time the route ends, so the callback reaches it through a
    // guarded pointer.
    host.pushRoute(menu, route, [self](std::any) {
        if (self) self->menu_ = nullptr;
    });
}

}  // namespace zyn

#include "moc_form_input_dropdown.cpp"
