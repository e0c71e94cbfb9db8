/*
 * Shows one row of the sidebar, for a fixed page or for a list, and turns what the user does to it
 * into calls on the view model. The constructor wraps a SidebarTile around the item's snapshot and
 * watches it through an event filter, since the tile covers the whole row. A drag leaves the row
 * as JSON under a private MIME type; the row beneath the pointer decodes it, picks a zone from the
 * pointer's height, asks canDrop and, on release, calls drop. Presses, drags and hovering drags
 * take a SidebarRowsHold, so that the rows stay in place meanwhile. Renaming, deleting and the
 * other menu actions are matched by their localized text.
 */
#include "ui/quillane/ui/sidebar/widgets/sidebar_item_tile.h"

#include "kit/async/clock.h"
#include "kit/async/detached.h"
#include "kit/json/json.h"
#include "kit/widgets/animated_value.h"
#include "kit/widgets/curves.h"
#include "kit/widgets/touch_drag.h"
#include "kit/widgets/window_context.h"
#include "ui/quillane/ui/common/context_menu/app_menu.h"
#include "ui/zyn_native_extensions/long_press_handler.h"
#include "ui/quillane/business_logic/drag_and_drop/drop_data.h"
#include "ui/quillane/design_system/components/chips/chips.h"
#include "ui/quillane/design_system/components/sidebar/sidebar_tile.h"
#include "ui/quillane/ui/common/animations/fade_collapse.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/quillane/ui/navigation/paths.h"
#include "ui/quillane/ui/sidebar/sidebar_view_model.h"
#include "ui/quillane/ui/sidebar/widgets/active_sidebar_group.h"
#include "ui/quillane/ui/common/dialogs/delete_document_popover.h"
#include "ui/quillane/ui/sidebar/widgets/editable_label.h"
#include "ui/quillane/ui/sidebar/widgets/sidebar_menu_style.h"
#include "ui/quillane/ui/sidebar/widgets/sidebar_page.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QGraphicsOpacityEffect>
#include <QMimeData>
#include <QHBoxLayout>
#include <QMargins>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QRectF>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

namespace quillane {
namespace {

// Side in pixels of the square that holds a row's icon, emoji, unread dot or chevron. The 24-pixel
// chevron is centred in it at (32 - 24) / 2 = 4.
constexpr int kBox = 32;

struct PageLook {
    zyn::QuillaneIconData icon, selectedIcon;
};

// Messages share the look of updates. Sent and completed leave the switch and get the task icons
// below it. Without a default label, compilers that check enum switches can point out a page type
// added later.
PageLook pageLook(SidebarPageType type) {
    using namespace zyn::QuillaneIcons;
    switch (type) {
    case SidebarPageType::inbox: return {inbox, inbox_filled};
    case SidebarPageType::today: return {calendar, calendar_filled};
    case SidebarPageType::allTasks: return {task, task_filled};
    case SidebarPageType::allLists: return {list_contained, list_contained_filled};
    case SidebarPageType::updates:
    case SidebarPageType::messages: return {updates, updates_filled};
    case SidebarPageType::sent:
    case SidebarPageType::completed: break;
    }
    return {task, task_filled};
}

// The expand chevron of a list with sublists, a 24-pixel button.
class ChevronButton final : public QWidget {
public:
    // The state is fixed when the button is made and a press does not flip it. The callback
    // changes the view model, and the arrow turns when the row is built again from it.
    ChevronButton(bool expanded, std::function<void()> onPress, QWidget* parent) : QWidget(parent), expanded_(expanded), onPress_(std::move(onPress)) {
        setFixedSize(24, 24);
        setCursor(Qt::PointingHandCursor);
        setObjectName(QStringLiteral("sidebarItemChevron"));
    }

protected:
    // Acts on the press, not the release. Accepting the event keeps it from travelling up to the
    // tile, where the same press would count towards a tap or a drag of the row.
    void mousePressEvent(QMouseEvent* event) override {
        event->accept();
        if (onPress_) onPress_();
    }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const auto theme = zyn::QuillaneTheme::of(this);
        auto props = zyn::expandChevronIcon(expanded_, theme.colorScheme().textSecondary);
        props.size = 16;
        zyn::paintQuillaneIcon(painter, QRectF(rect()), props, zyn::iconDefaultsAt(this));
    }

private:
    bool expanded_;
    std::function<void()> onPress_;
};

}  // namespace

// Page paths come without a leading slash. An empty result means the page has nowhere to go: the
// constructor then never marks the row selected and open() does not navigate. An item without a
// document id has to be a page, as asPage() is dereferenced unchecked.
QString sidebarItemPath(const SidebarItem& item) {
    if (const auto id = item.documentId()) return Paths::list(*id);
    switch (item.asPage()->type) {
    case SidebarPageType::inbox: return QStringLiteral("inbox");
    case SidebarPageType::today: return QStringLiteral("today");
    case SidebarPageType::allTasks: return QStringLiteral("all-tasks");
    case SidebarPageType::allLists: return QStringLiteral("all-lists");
    case SidebarPageType::updates: return QStringLiteral("updates");
    case SidebarPageType::messages:
    case SidebarPageType::sent:
    case SidebarPageType::completed: break;
    }
    return {};
}

// Completed has no case of its own and takes the title after the switch. The text is looked up in
// the current localization on each call, so a label keeps the language it was built with.
QString sidebarPageTitle(SidebarPageType type) {
    const AppLocalizations& t = AppLocalizations::current();
    switch (type) {
    case SidebarPageType::inbox: return t.inboxPageTitle();
    case SidebarPageType::today: return t.todayPageTitle();
    case SidebarPageType::allTasks: return t.quillaneNameAllTasks();
    case SidebarPageType::allLists: return t.zynbarSidebarAllLists();
    case SidebarPageType::updates:
    case SidebarPageType::messages: return t.updatesPageTitle();
    case SidebarPageType::sent: return t.quillaneNameSent();
    case SidebarPageType::completed: break;
    }
    return t.quillaneNameCompleted();
}

SidebarItemTile::~SidebarItemTile() = default;

// The caller must keep the returned object for as long as the fade should run, and must not let it
// outlive the row: the step callback holds the row and the animation as plain pointers. `height`
// is the row's full height, and `changed` runs after each step has set the new height.
std::unique_ptr<kit::AnimatedValue<double>> startSidebarRowFade(QWidget* row, int height, bool out, std::function<void()> changed,
                                                                 bool releaseHeightWhenIn) {
    auto* opacity = new QGraphicsOpacityEffect(row);
    // The row owns the effect and deletes it when another one is set, for instance by a second
    // fade. The step callback therefore reaches it through a QPointer, which turns null by itself.
    row->setGraphicsEffect(opacity);
    QPointer<QGraphicsOpacityEffect> effect(opacity);
    // On the window's frames: a group whose every row comes in starts 0 high, and the column
    // hides it until it grows, which an animation of a hidden row would wait for.
    auto fade = std::make_unique<kit::AnimatedValue<double>>(row->window(), 300, kit::curves::easeInOut());
    // The unique_ptr moves to the caller, but the object stays at its address, so this pointer
    // remains good inside the object's own callback.
    kit::AnimatedValue<double>* run = fade.get();
    fade->setOnChange([row, run, effect, height, out, releaseHeightWhenIn, changed = std::move(changed)] {
        // 0 is a row fully shown and 1 a row fully collapsed, whichever way the fade runs.
        const double gone = 1 - run->value();
        // The row fades within the first half of the run while its height goes over the whole.
        if (effect) effect->setOpacity(FadeCollapse::opacity(gone));
        // Rounded rather than cut: a full height of 33 at a size factor of 0.5 gives 16.5, and so
        // 17 pixels.
        row->setFixedHeight(int(std::lround(height * FadeCollapse::sizeFactor(gone))));
        if (changed) changed();
        // Fully in again, the row draws without the effect.
        if (!out && gone <= 0) {
            // Setting no effect deletes the old one, so the QPointer is null if another step
            // follows and the opacity is left alone.
            if (effect) row->setGraphicsEffect(nullptr);
            if (releaseHeightWhenIn) {
                // setFixedHeight set both the minimum and the maximum, so both have to be undone
                // before the layout can size the row by its content again.
                row->setMinimumHeight(0);
                row->setMaximumHeight(QWIDGETSIZE_MAX);
            }
        }
    });
    // The first target puts the value at its start and the second sends it to its end: 0 then 1
    // for a row coming in, 1 then 0 for one going out. With the second alone there would be no
    // defined start to run from.
    fade->setTarget(out ? 1.0 : 0.0);
    fade->setTarget(out ? 0.0 : 1.0);
    // The first step at once: a row coming in starts from nothing.
    const double start = out ? 1.0 : 0.0;
    opacity->setOpacity(start);
    row->setFixedHeight(int(height * start));
    return fade;
}

// Replacing fade_ ends an earlier run. The height is not released at the end, because a tile row
// stands at rowHeight anyway.
void SidebarItemTile::fadeCollapse(bool out, std::function<void()> changed) {
    fade_ = startSidebarRowFade(this, SidebarTile::rowHeight, out, std::move(changed), false);
}

// A row that never faded counts as fully shown. After a fade out the animation is kept, so the
// answer stays at its end value.
double SidebarItemTile::shownFraction() const { return fade_ ? fade_->value() : 1.0; }

// The arguments are moved into the members, so the body has to read context_, item_, group_ and
// not the parameters, which are empty shells by then.
SidebarItemTile::SidebarItemTile(SidebarItemTileContext context, SidebarItemModel item, SidebarGroupIdentifier group, int level, int leftPadding,
                                 QWidget* parent)
    : QWidget(parent), context_(std::move(context)), item_(std::move(item)), group_(std::move(group)), level_(level) {
    const auto theme = zyn::QuillaneTheme::of(parent ? parent : this);
    const auto& colours = theme.colorScheme();
    const QString path = sidebarItemPath(item_.identifier);
    const QString current = context_.currentPath ? context_.currentPath() : QString();
    // The current path may come with or without its leading slash: "/today" and "today" both match
    // the today page. The test for an empty path matters, since every string starts with the empty
    // one and a page without a path would always look selected.
    const bool onPath = !path.isEmpty() && (current.startsWith(QLatin1Char('/') + path) || current.startsWith(path));
    const auto listId = item_.identifier.documentId();
    const bool inRecent = group_.is<SidebarGroupIdentifier::LastViewed>();
    const auto& opened = context_.viewModel->userOpenedRecentListId();
    // A list can stand both in Recent and in its own group, and only one of the two rows should
    // look selected. open() records the id when the list was opened from Recent and clears it
    // otherwise. Opened from Recent, the Recent row matches `opened` and the other row does not;
    // opened from a section, it is the other way round.
    if (!listId) selected_ = onPath;
    else if (inRecent) selected_ = onPath && opened == listId;
    else selected_ = opened != listId && onPath;
    highlighted_ = listId && !inRecent && context_.configuration.highlightedItemId == listId;
    setObjectName(listId ? QStringLiteral("sidebarItem:") + *listId : QStringLiteral("sidebarPage:") + sidebarPageTypeName(item_.identifier.asPage()->type));

    QWidget* leading = nullptr;
    QWidget* title = nullptr;
    QWidget* trailing = nullptr;
    if (const auto* page = item_.identifier.asPage()) {
        const PageLook look = pageLook(page->type);
        auto* icon = new zyn::QuillaneIcon(zyn::QuillaneIconProps{selected_ ? look.selectedIcon : look.icon, 16, colours.textPrimary});
        icon->setFixedSize(kBox, kBox);
        leading = icon;
        auto* label = new QLabel(sidebarPageTitle(page->type));
        // Mouse events pass through the label to the tile, which is the widget the event filter
        // watches for presses and hovering.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        title = label;
        // Read once, while the row is built. The dot sits in a box of the usual size so that it is
        // centred: a dot 8 pixels wide would start at (32 - 8) / 2 = 12.
        if (page->type == SidebarPageType::updates && context_.viewModel->hasUnreadUpdates()) {
            auto* box = new QWidget;
            box->setFixedSize(kBox, kBox);
            auto* dot = new Dot(std::nullopt, std::nullopt, box);
            dot->setObjectName(QStringLiteral("sidebarUnreadDot"));
            const QSize size = dot->sizeHint();
            dot->setGeometry((kBox - size.width()) / 2, (kBox - size.height()) / 2, size.width(), size.height());
            dot_ = box;
            trailing = box;
        }
    } else {
        // A list without an emoji still gets the empty 32-pixel box, so its title lines up with
        // those of the other rows.
        auto* emoji = emoji_ = new QLabel(item_.emoji.value_or(QString()));
        emoji->setFixedSize(kBox, kBox);
        emoji->setAlignment(Qt::AlignCenter);
        emoji->setAttribute(Qt::WA_TransparentForMouseEvents);
        emoji->setObjectName(QStringLiteral("sidebarEmojiButton"));
        leading = emoji;
        EditableLabel::Props props;
        props.text = item_.title.value_or(QString());
        props.hint = AppLocalizations::current().documentPlaceholderTitle();
        props.font = theme.textTheme().controlsSingle.toFont();
        props.color = colours.textPrimary;
        props.hintColor = colours.textSecondary;
        // The rename entry of the menu notifies this same object, which is how editing starts from
        // outside the label.
        props.editRequest = editRequest_;
        SidebarViewModel* model = context_.viewModel;
        const QString id = *listId;
        // The model and the id are captured, not the tile, so a submitted title does not depend on
        // this row still existing. The model does have to outlive the label.
        props.onSubmit = [model, id](const QString& text) { kit::startDetached(model->renameList(id, text)); };
        props.onEditingDone = context_.onEditingDone;
        title_ = new EditableLabel(std::move(props));
        title = title_;
        if (item_.expansion != TreeNodeExpansion::nonExpandable) {
            const bool expanded = item_.expansion == TreeNodeExpansion::expanded;
            const SidebarItem identifier = item_.identifier;
            auto* box = new QWidget;
            box->setFixedSize(kBox, kBox);
            // The present state is passed as the wanted "collapsed" value, which makes the press a
            // toggle: an expanded list passes true and collapses, a collapsed one passes false and
            // expands. The button stays hidden until eventFilter sees the pointer enter the tile.
            chevron_ = new ChevronButton(expanded, [model, identifier, expanded] { model->setItemCollapsed(expanded, identifier); }, box);
            chevron_->move(4, 4);
            chevron_->hide();
            trailing = box;
        }
    }

    SidebarTile::Props props;
    props.leading = leading;
    props.title = title;
    props.trailing = trailing;
    props.isSelected = selected_;
    props.isHighlighted = highlighted_;
    // The same list may have rows in several groups. Only the row in the active group asks to be
    // scrolled to, and Recent's rows never do, so the rows do not compete for the scroll position.
    props.scrollIntoViewWhenSelected = context_.configuration.activeGroupIdentifier == group_ && !inRecent;
    props.padding = QMargins(leftPadding, 0, 0, 0);
    QPointer<SidebarItemTile> self(this);
    props.onTap = [self] {
        if (self) self->open();
    };
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    tile_ = new SidebarTile(std::move(props), this);
    // With no margins around it the tile takes all the mouse events of the row, so the row learns
    // of hovering, presses and moves only through this filter.
    tile_->installEventFilter(this);
    layout->addWidget(tile_);
    // A hidden list's row may still be built, to fade out, and must not take a drop while it goes.
    // canDrop tests the same flag for calls that come by another way.
    setAcceptDrops(!item_.isHidden);
    if (context_.engine) followTouch();
}

// The callbacks handed over here can be called after the row is gone, so each tests the QPointer
// first and then answers with no menu, no picture or no drag. The last argument keeps the row from
// lifting while its title is being edited.
void SidebarItemTile::followTouch() {
    QPointer<SidebarItemTile> self(this);
    // A page's row has no menu but still lifts, to be dragged.
    auto* touch = followSidebarTouchMenu(*context_.engine, tile_, [self]() -> std::shared_ptr<const zyn::Menu> {
        if (!self) return nullptr;
        const QStringList entries = self->contextMenuEntries();
        if (entries.isEmpty()) return nullptr;
        // The entry runs on the list, whatever the row.
        return sidebarContextMenu(self->menuEntries(entries), [self, entries](std::size_t chosen) {
            // `chosen` is an index into the entries captured when the menu was made. It fits
            // because menuEntries makes one menu entry for each string, in the same order.
            if (self) self->triggerContextMenuEntry(entries[qsizetype(chosen)]);
        });
    }, QMargins(12, 8, 24, 8), [self](QPointF) { return self && (!self->title_ || !self->title_->isEditing()); });
    // Pulled away, the lifted row turns into its drag picture.
    touch->setDragPictureBuilder([self](QWidget&) -> std::optional<zyn::TargetedWidgetSnapshot> {
        return self ? self->touchDragPicture() : std::nullopt;
    });
    touch->setDragStarter([self](QPointF at, int pointer, std::optional<zyn::TargetedWidgetSnapshot> picture, std::function<void()> started) {
        return self && self->startTouchDrag(at, pointer, picture, std::move(started));
    });
}

// Returns the picture with its rectangle in window coordinates, which startTouchDrag needs to find
// the finger's place within it. A row without a window or a size yields nothing, and then no touch
// drag starts.
std::optional<zyn::TargetedWidgetSnapshot> SidebarItemTile::touchDragPicture() {
    QWidget* window = tile_->window();
    if (!window || tile_->width() <= 0 || tile_->height() <= 0) return std::nullopt;
    // The content (icon, title, trailing) as wide as it asks, without the row's padding, in a box
    // of the surface colour with 8 rounded corners and 12 after it, at most 300 wide in all. The
    // row's own look (selected, hovered, highlighted) is its background, left out: only its
    // children are drawn.
    constexpr int kEndPadding = 12, kMaxWidth = 300;
    const QMargins padding = tile_->props().padding;
    // The size hint includes the row's padding, which is taken off. A hint of 240 with 20 on the
    // left leaves 220 and a picture 232 wide; content of 400 would need 412 and is held to 300.
    const int content = std::max(1, tile_->layout() ? tile_->layout()->sizeHint().width() - padding.left() - padding.right() : tile_->width());
    const int width = std::min(kMaxWidth, content + kEndPadding);
    const int height = tile_->height();
    const qreal ratio = tile_->devicePixelRatioF();
    // The image is sized in device pixels and rounded up so that no part of the last column or row
    // is lost: 201 wide at a ratio of 1.5 is 301.5, and so 302.
    QImage image(QSize(int(std::ceil(width * ratio)), int(std::ceil(height * ratio))), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QColor surface = zyn::QuillaneTheme::of(tile_).colorScheme().background;
    surface.setAlpha(255);
    painter.setBrush(surface);
    painter.drawRoundedRect(QRectF(0, 0, width, height), 8, 8);
    // Laid out at the picture's width for it, then back (no pass of the event loop between).
    const QSize was = tile_->size();
    // Gives the children exactly the picture's content width once the padding is added back. For a
    // picture held to 300 with 20 of left padding the tile becomes 20 + 288 = 308 wide, and the
    // title has to fit into what remains.
    tile_->resize(padding.left() + width - kEndPadding + padding.right(), height);
    // Keeps long content out of the 12 pixels after it.
    painter.setClipRect(QRectF(0, 0, width - kEndPadding, height));
    // Direct children are enough, as render() draws their own descendants with them; a recursive
    // search would draw nested widgets twice. The left padding is subtracted so that the first
    // child starts at the picture's edge.
    for (QWidget* child : tile_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (child->isVisible()) child->render(&painter, child->pos() - QPoint(padding.left(), 0), QRegion(), QWidget::DrawChildren);
    tile_->resize(was);
    // The painter has to let go of the image before it is moved into the snapshot.
    painter.end();
    return zyn::TargetedWidgetSnapshot{std::make_shared<zyn::WidgetSnapshot>(std::move(image)),
                                       QRectF(QPointF(tile_->mapTo(window, QPoint(0, 0))), QSizeF(width, height))};
}

// The result tells whether a drag really began; without a picture none does. The payload is the
// same as for a mouse drag, so the receiving rows need not tell the two apart.
bool SidebarItemTile::startTouchDrag(QPointF globalPosition, int pointer, const std::optional<zyn::TargetedWidgetSnapshot>& picture,
                                     std::function<void()> started) {
    if (!picture || !picture->snapshot) return false;
    auto* mime = new QMimeData;
    mime->setData(kLocalDragMimeType, QByteArray::fromStdString(kit::dumpJson(dragData().toJson())));
    kit::TouchDrag::Options options;
    options.picture = QPixmap::fromImage(picture->snapshot->image());
    // Both points are in window coordinates. A finger at (120, 210) over a picture whose corner is
    // at (100, 200) gives the hot spot (20, 10), so the picture does not jump when the drag
    // begins.
    options.hotSpot = (window()->mapFromGlobal(globalPosition) - picture->rect.topLeft()).toPoint();
    // The rows stay while the drag runs (built again under the finger, a row would lose the drop).
    auto hold = std::make_shared<SidebarRowsHold>(this);
    // The callback it is used in may run many times during a drag. Exchanging the shared function
    // for an empty one makes `started` run the first time only.
    auto once = std::make_shared<std::function<void()>>(std::move(started));
    return kit::TouchDrag::start(
               window(), pointer, globalPosition, mime, std::move(options),
               [once](QPointF) {
                   if (auto first = std::exchange(*once, {})) first();
               },
               [hold](Qt::DropAction) {}) != nullptr;
}

// Changes the row in place, without building it again. item_ is updated along with the labels
// because the delete confirmation takes the title from there. Page rows have fixed titles and
// ignore the call.
void SidebarItemTile::updateTitle(const QString& title, const QString& emoji) {
    if (!item_.identifier.documentId()) return;
    item_.title = title;
    item_.emoji = emoji;
    if (title_) title_->setText(title);
    if (emoji_) emoji_->setText(emoji);
}

// Hovering is handled first and works even while the title is edited; the drag part is skipped
// then, so that the mouse can select text. Events go on to the tile, except for the move that
// started a drag.
bool SidebarItemTile::eventFilter(QObject* watched, QEvent* event) {
    if (watched == tile_ && chevron_) {
        if (event->type() == QEvent::Enter) chevron_->show();
        else if (event->type() == QEvent::Leave) chevron_->hide();
    }
    if (watched == tile_ && (!title_ || !title_->isEditing())) {
        // The row is a drag source: a press that moves past the drag distance starts a drag.
        if (event->type() == QEvent::MouseButtonPress) {
            const auto* press = static_cast<QMouseEvent*>(event);
            // A mouse drags the row; a finger only once held and pulled away (the presses Qt
            // makes of a finger would start a drag that no lift of the finger ends).
            pressed_ = press->button() == Qt::LeftButton && press->source() == Qt::MouseEventNotSynthesized;
            pressPosition_ = press->position().toPoint();
            // The hold starts with the press, before it is known whether a drag will follow. If
            // the rows were built again in between, the source of the drag would be gone. The
            // release or startDrag ends it.
            if (pressed_) pressHold_.start(this);
        } else if (event->type() == QEvent::MouseButtonRelease) {
            pressed_ = false;
            pressHold_.end();
        } else if (event->type() == QEvent::MouseMove && pressed_) {
            const auto* move = static_cast<QMouseEvent*>(event);
            // Adds the horizontal and vertical distances: with a drag distance of 10, a move of 6
            // across and 4 down is enough.
            if ((move->position().toPoint() - pressPosition_).manhattanLength() >= QApplication::startDragDistance()) {
                // Cleared before the drag, whose own loop takes the mouse release; the tile may
                // never see it, and the next move would start a second drag.
                pressed_ = false;
                startDrag();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// A sublist's row reports only that it is a sublist, while a top-level row names its group. The
// receiving row turns this into the source it gives the view model, so the same list dragged from
// Recent and from a section arrives with different sources.
LocalDragData SidebarItemTile::dragData() const {
    if (const auto* page = item_.identifier.asPage()) return LocalDragData::page(page->type, group_);
    const auto source = level_ > 0 ? DocumentLocation::sidebarSublist() : DocumentLocation::sidebarGroup(group_);
    return LocalDragData::document(source, *item_.identifier.documentId());
}

// The flag is true for a sublist's row and for an expanded list, where the spot below the row can
// lie among sublists. A collapsed list at level 0 gives false.
SidebarItemDocumentAnchor SidebarItemTile::anchor() const {
    const auto id = item_.identifier.documentId().value_or(QString());
    return SidebarItemDocumentAnchor{{id}, level_ > 0 || item_.expansion == TreeNodeExpansion::expanded};
}

QPixmap SidebarItemTile::dragPicture() const { return sidebarDragPicture(tile_); }

QPixmap sidebarDragPicture(QWidget* row) {
    // The row on the theme's surface inside a one-pixel line: a plain grab would lay it on the
    // default (light) window fill whatever the theme. Every pixel is opaque: without a
    // compositing manager the drag's window shows clear or translucent pixels light.
    const qreal ratio = row->devicePixelRatioF();
    // Sized in device pixels, while the ratio set next lets the painter work in the row's own
    // units: a row of 240 by 32 at a ratio of 2 gets 480 by 64 pixels.
    QPixmap picture(row->size() * ratio);
    picture.setDevicePixelRatio(ratio);
    const auto& colours = zyn::QuillaneTheme::of(row).colorScheme();
    QColor base = colours.background;
    base.setAlpha(255);
    picture.fill(base);
    QPainter painter(&picture);
    painter.setPen(QPen(colours.fill, 1));
    painter.setBrush(colours.backgroundSecondary);
    // A one-pixel outline covers one pixel more than the rectangle's width and height, so it is
    // made smaller by one to keep the right and bottom lines inside the picture.
    painter.drawRect(QRect(QPoint(), row->size()).adjusted(0, 0, -1, -1));
    row->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    painter.end();
    return picture;
}

// Does not return until the drag is over, since exec() runs its own event loop. Whatever the drop
// changes has been asked of the view model by then.
void SidebarItemTile::startDrag() {
    QPointer<SidebarItemTile> self(this);
    auto* mime = new QMimeData;
    mime->setData(kLocalDragMimeType, QByteArray::fromStdString(kit::dumpJson(dragData().toJson())));
    auto* drag = new QDrag(this);
    // The drag owns the mime data from here on.
    drag->setMimeData(mime);
    drag->setPixmap(dragPicture());
    // The picture hangs just below the pointer, so the row under it (its drop highlight or
    // insertion line) stays in sight.
    drag->setHotSpot(QPoint(pressPosition_.x(), -6));
    {
        // The rows stay while the drag runs its own loop (the drag's hold takes over the press's).
        SidebarRowsHold hold(this);
        // Ended only once the drag's hold stands. In the opposite order there would be a moment
        // without any hold, in which the rows could be built again.
        pressHold_.end();
        drag->exec(Qt::MoveAction);
    }
    drag->deleteLater();
}

namespace {

// The drop highlight over a row: an accent outline on a light tint.
class DropHighlight final : public QWidget {
public:
    // Lies over the row as a child, so it lets mouse events through to the tile. setDropTarget
    // finds it again by its object name instead of keeping a pointer.
    explicit DropHighlight(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(QStringLiteral("sidebarDropHighlight"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor accent = zyn::QuillaneTheme::of(this).colorScheme().purple;
        QColor tint = accent;
        tint.setAlphaF(0.12);
        painter.setBrush(tint);
        painter.setPen(QPen(accent, 1.5));
        // The pen is 1.5 wide and reaches 0.75 to each side of the rectangle, so insets of 4.75
        // and 1.75 leave exactly 4 pixels free at the sides and 1 above and below.
        painter.drawRoundedRect(QRectF(rect()).adjusted(4.75, 1.75, -4.75, -1.75), 6, 6);
    }
};

// The insertion line at a row's edge: a 2-pixel accent line from a small ring, where a drop there
// lands between rows.
class InsertionLine final : public QWidget {
public:
    explicit InsertionLine(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(QStringLiteral("sidebarInsertionLine"));
        setFixedHeight(8);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor accent = zyn::QuillaneTheme::of(this).colorScheme().purple;
        painter.setPen(QPen(accent, 2));
        painter.setBrush(Qt::NoBrush);
        // The ring spans 1 to 7 in height and its 2-pixel pen reaches 0 to 8, which fills the
        // widget's 8 pixels. The line starts at the ring's right edge, 11 + 6 = 17, at its middle
        // height of 4.
        painter.drawEllipse(QRectF(11, 1, 6, 6));
        painter.drawLine(QPointF(17, 4), QPointF(width() - 8, 4));
    }
};

// The sidebar page the row stands in, if any.
SidebarPage* pageOf(QWidget* row) {
    // Walks up the parents anew on each call. A row that stands outside a SidebarPage gets null,
    // which the drag handlers test for.
    for (QWidget* widget = row->parentWidget(); widget; widget = widget->parentWidget())
        if (auto* page = dynamic_cast<SidebarPage*>(widget)) return page;
    return nullptr;
}

}  // namespace

// The counterpart of the three places here that write the payload. Missing data, a foreign format
// and a payload that fails to parse all come back as nothing, so callers have a single case to
// refuse.
std::optional<LocalDragData> sidebarLocalDragData(const QMimeData* mime) {
    if (!mime || !mime->hasFormat(kLocalDragMimeType)) return std::nullopt;
    try {
        return LocalDragData::fromJson(kit::parseJson(mime->data(kLocalDragMimeType)));
    } catch (const std::exception&) {
        return std::nullopt;  // another version's or another program's payload: not ours to take
    }
}

// A location that is neither a sidebar group nor a sublist counts as "other", which covers lists
// dragged in from elsewhere.
SidebarDocumentSource sidebarDocumentSource(const DocumentLocation& location) {
    if (const auto* group = location.as<DocumentLocation::SidebarGroup>()) return SidebarDocumentSource::group(group->groupIdentifier);
    if (location.is<DocumentLocation::SidebarSublist>()) return SidebarDocumentSource::sublist();
    return SidebarDocumentSource::other();
}


// Moving and dropping both get their zone here, so a drop lands where the line was shown. In a row
// 32 high, a section held at y = 10 gives top on the first row of a group but bottom on a later
// row. A section never gets the middle zone.
SidebarRowDropZone SidebarItemTile::groupDropZone(const std::optional<LocalDragData>& data, double y) const {
    // A dragged section lands before or after a whole group: the row's halves tell which.
    if (data && data->is<LocalDragData::SidebarGroup>()) {
        if (groupPlace_ && groupPlace_->firstOfGroup && y < height() / 2.0) return SidebarRowDropZone::top;
        return SidebarRowDropZone::bottom;
    }
    return sidebarRowDropZone(y, height());
}

// The one rule for what a row takes: dragMoveEvent asks it to show the highlight or the line, and
// drop() asks it again before acting. It changes nothing, so it can be called on every move.
bool SidebarItemTile::canDrop(const LocalDragData& data, SidebarRowDropZone zone) const {
    if (item_.isHidden) return false;
    const bool listRow = item_.identifier.documentId().has_value();
    if (const auto* document = data.as<LocalDragData::Document>()) {
        if (group_.is<SidebarGroupIdentifier::LastViewed>()) return false;  // nothing lands among Recent's rows
        if (group_.is<SidebarGroupIdentifier::TopItems>()) return false;    // nor among the fixed pages
        if (zone != SidebarRowDropZone::middle) return true;                // a reorder next to the row
        // In the middle the list would become a sublist of this row's list, so the row has to be a
        // list, and not the dragged one.
        return listRow && document->documentId != *item_.identifier.documentId();
    }
    // The zone does not matter for a task: it goes into the list or page from any height of the
    // row. Among the pages only inbox and today take one.
    if (data.is<LocalDragData::Task>()) {
        if (listRow) return true;
        const auto type = item_.identifier.asPage()->type;
        return type == SidebarPageType::inbox || type == SidebarPageType::today;
    }
    if (data.is<LocalDragData::DocumentNode>()) return listRow;
    // Sections reorder among the sections and standalone favourites, never onto themselves.
    if (const auto* group = data.as<LocalDragData::SidebarGroup>()) return groupPlace_ && group->groupId != groupPlace_->groupId;
    // Pages reorder among the fixed pages only, next to a row, never onto one.
    if (data.is<LocalDragData::Page>()) return !listRow && group_.is<SidebarGroupIdentifier::TopItems>() && zone != SidebarRowDropZone::middle;
    return false;
}

// The kind of value tells the readers what stands there: a list gives an anchor, a page gives the
// item itself. drop() looks for the item when it moves pages, and sidebarGroupTarget looks for the
// anchor.
SidebarDropAfter SidebarItemTile::dropAfter() const {
    if (item_.identifier.documentId()) return anchor();
    return item_.identifier;
}

// A place is always named by what stands before it. Dropping on the lower edge of one row and on
// the upper edge of the next therefore means the same spot: the first uses its own anchor, the
// second its afterAbove_. A target group is passed only when this row's group has a custom id.
void SidebarItemTile::reorder(const QString& documentId, const SidebarDocumentSource& source, SidebarRowDropZone zone) {
    const auto toGroup = group_.customId() ? std::optional<SidebarGroupIdentifier>(group_) : std::nullopt;
    context_.viewModel->moveDocument(documentId, source, zone == SidebarRowDropZone::bottom ? dropAfter() : afterAbove_, toGroup);
}

void SidebarItemTile::drop(const LocalDragData& data, SidebarRowDropZone zone) {
    // The branches below rely on this test: it ensures that a list dropped in the middle finds a
    // list id here, and that a dragged section finds groupPlace_ set.
    if (!canDrop(data, zone)) return;
    SidebarViewModel* model = context_.viewModel;
    const auto listId = item_.identifier.documentId();
    if (const auto* document = data.as<LocalDragData::Document>()) {
        const auto source = sidebarDocumentSource(document->source);
        if (zone == SidebarRowDropZone::middle) model->moveDocumentToParentDocument(document->documentId, *listId, source);
        else reorder(document->documentId, source, zone);
        return;
    }
    if (const auto* group = data.as<LocalDragData::SidebarGroup>()) {
        const bool before = zone == SidebarRowDropZone::top && groupPlace_->firstOfGroup;
        // An empty target means that no section or standalone list stands before the spot.
        const auto target = sidebarGroupTarget(before ? groupPlace_->before : groupPlace_->after);
        // Dropping a section right after itself would change nothing. With two sections in a row,
        // dragging the first to the top edge of the second makes the first its own target, and the
        // move is skipped.
        if (target != group->groupId) model->moveGroup(target, group->groupId);
        return;
    }
    if (const auto* page = data.as<LocalDragData::Page>()) {
        // One branch returns a new value, so the conditional makes a temporary in either case, and
        // the reference keeps it alive to the end of the block.
        const SidebarDropAfter& after = zone == SidebarRowDropZone::bottom ? dropAfter() : afterAbove_;
        const auto* afterPage = std::get_if<SidebarItem>(&after);
        // Empty when what stands before the spot is not a page.
        const auto afterType = afterPage && afterPage->asPage() ? std::optional(afterPage->asPage()->type) : std::nullopt;
        model->movePage(afterType, page->sourceGroupIdentifier, page->type);
        return;
    }
    if (const auto* task = data.as<LocalDragData::Task>()) {
        const auto& from = task->source;
        // Null unless the task comes from a box. Both halves below use it, as the view model has
        // separate calls for tasks leaving a box, a document, another task's notes, or none of
        // these.
        const auto* box = from.as<TaskLocation::Box>();
        if (listId) {
            const auto target = DocumentIdentifier::document(*listId);
            if (box) model->moveTaskFromBoxToDocument(box->boxId, target, task->taskId);
            else if (const auto* list = from.as<TaskLocation::Document>()) model->moveTaskBetweenDocuments(DocumentIdentifier::document(list->documentId), target, task->taskId);
            else if (const auto* notes = from.as<TaskLocation::Task>()) model->moveTaskBetweenDocuments(DocumentIdentifier::task(notes->taskId), target, task->taskId);
            else model->moveTaskFromQuillaneToDocument(target, task->taskId);
            return;
        }
        const auto type = item_.identifier.asPage()->type;
        // canDrop has let through only inbox and today. A task that comes from a box and is
        // dropped on inbox matches no branch and stays where it is.
        if (type == SidebarPageType::inbox && !box) model->moveTaskFromDocumentToBox(task->taskId);
        else if (type == SidebarPageType::today && box) model->moveTaskFromBoxToQuillane(box->boxId, task->taskId);
        else if (type == SidebarPageType::today) model->moveTaskBetweenQuillanes(task->taskId);
        return;
    }
}

void SidebarItemTile::setDropTarget(bool target) {
    // Called on every move of a drag. Returning early when nothing changed lets the timer below
    // run on; otherwise each small movement would start the second again.
    if (target == dropTarget_) return;
    dropTarget_ = target;
    if (!target && expandTimer_) {
        expandTimer_->cancel();
        expandTimer_.reset();
    }
    // A drag the row takes, held over it for a second: a collapsed list opens its sublists, any
    // other row opens its list or page.
    if (target) {
        QPointer<SidebarItemTile> self(this);
        SidebarViewModel* model = context_.viewModel;
        const SidebarItem identifier = item_.identifier;
        const bool collapsed = item_.expansion == TreeNodeExpansion::collapsed;
        // Whether the list was collapsed is noted as the drag arrives. Moving to an edge of the
        // row or leaving it cancels the timer through the branch above.
        expandTimer_ = kit::WindowContext::of(this).timers().startTimer(std::chrono::milliseconds(1000), [self, model, identifier, collapsed] {
            if (!self) return;
            if (collapsed) model->setItemCollapsed(false, identifier);
            else self->open();
        });
    }
    if (target) {
        // One highlight is made at the first need, then hidden and shown again. Its geometry is
        // set each time because the row may have changed size, and it is raised to lie above the
        // tile.
        QWidget* highlight = findChild<QWidget*>(QStringLiteral("sidebarDropHighlight"), Qt::FindDirectChildrenOnly);
        if (!highlight) highlight = new DropHighlight(this);
        highlight->setGeometry(rect());
        highlight->show();
        highlight->raise();
    } else {
        for (auto* child : findChildren<QWidget*>(QStringLiteral("sidebarDropHighlight"), Qt::FindDirectChildrenOnly)) child->hide();
    }
}

void SidebarItemTile::setInsertionEdge(std::optional<SidebarRowDropZone> edge) {
    if (edge == insertionEdge_) return;
    insertionEdge_ = edge;
    showSidebarInsertionLine(this, edge);
}

// Takes any widget as its row, so it does not depend on the tile's own state. The line is made
// once and reused. In a row 32 high it covers y 0 to 8 for the top edge and 24 to 32 for the
// bottom one.
void showSidebarInsertionLine(QWidget* row, std::optional<SidebarRowDropZone> edge) {
    QWidget* line = row->findChild<QWidget*>(QStringLiteral("sidebarInsertionLine"), Qt::FindDirectChildrenOnly);
    if (!edge) {
        if (line) line->hide();
        return;
    }
    if (!line) line = new InsertionLine(row);
    // Along the edge, inside the row (a child draws nowhere else).
    line->setGeometry(0, *edge == SidebarRowDropZone::top ? 0 : row->height() - 8, row->width(), 8);
    line->show();
    line->raise();
}

// Sections are named by their own id and standalone lists by the id of their document. Anything
// else, such as a page, gives an empty result.
std::optional<QString> sidebarGroupTarget(const SidebarDropAfter& after) {
    if (const auto* id = std::get_if<QString>(&after)) return *id;
    if (const auto* anchor = std::get_if<SidebarItemDocumentAnchor>(&after)) return anchor->anchorDocument.id;
    return std::nullopt;
}

// Follows the same steps as a row's drag and likewise blocks until the drop. Only the x of
// `hotSpot` is used: the fixed y of -6 puts the top of the picture 6 pixels below the pointer.
void startSidebarSectionDrag(QWidget* header, const QString& groupId, QPoint hotSpot) {
    auto* mime = new QMimeData;
    mime->setData(kLocalDragMimeType, QByteArray::fromStdString(kit::dumpJson(LocalDragData::sidebarGroup(groupId).toJson())));
    auto* drag = new QDrag(header);
    drag->setMimeData(mime);
    drag->setPixmap(sidebarDragPicture(header));
    drag->setHotSpot(QPoint(hotSpot.x(), -6));
    {
        SidebarRowsHold hold(header);
        drag->exec(Qt::MoveAction);
    }
    drag->deleteLater();
}

void SidebarItemTile::dragEnterEvent(QDragEnterEvent* event) {
    const auto data = sidebarLocalDragData(event->mimeData());
    // Any of our drags is followed over the row: what it may do depends on where it moves to.
    if (!data) return event->ignore();
    // Qt sends move events only to a widget that accepted the enter, so accepting here is needed
    // even if the row ends up refusing each position.
    event->acceptProposedAction();
    // This hold belongs to the row under the pointer, so the rows also stay for drags that did not
    // start in the sidebar.
    if (!dropHold_) dropHold_ = std::make_unique<SidebarRowsHold>(this);
}

void SidebarItemTile::dragMoveEvent(QDragMoveEvent* event) {
    const auto data = sidebarLocalDragData(event->mimeData());
    const auto zone = groupDropZone(data, event->position().y());
    const bool takes = data && canDrop(*data, zone);
    // The page hears of the position whether or not this row takes the drag.
    if (SidebarPage* page = pageOf(this)) page->dragMovedOver(mapToGlobal(event->position().toPoint()));
    dragOver_ = DragOver{zone, takes};
    // The highlight and the insertion line exclude each other: the middle shows the first, an edge
    // the second, and a refused drag clears both.
    setDropTarget(takes && zone == SidebarRowDropZone::middle);
    setInsertionEdge(takes && zone != SidebarRowDropZone::middle ? std::optional(zone) : std::nullopt);
    if (takes) event->acceptProposedAction();
    else event->ignore();
}

void SidebarItemTile::dragLeaveEvent(QDragLeaveEvent*) {
    if (SidebarPage* page = pageOf(this)) page->dragEnded();
    dragOver_.reset();
    setDropTarget(false);
    setInsertionEdge(std::nullopt);
    dropHold_.reset();
}

// Qt sends no leave event after a drop, so the traces of the hovering drag are cleared here as
// well.
void SidebarItemTile::dropEvent(QDropEvent* event) {
    if (SidebarPage* page = pageOf(this)) page->dragEnded();
    dragOver_.reset();
    setDropTarget(false);
    setInsertionEdge(std::nullopt);
    dropHold_.reset();
    const auto data = sidebarLocalDragData(event->mimeData());
    if (!data || (event->proposedAction() != Qt::MoveAction && event->proposedAction() != Qt::CopyAction)) return event->ignore();
    // The zone is worked out again from the drop's own position, and drop() tests it once more, so
    // nothing depends on the last move event.
    drop(*data, groupDropZone(data, event->position().y()));
    event->acceptProposedAction();
}


// What decides the selection is recorded before navigating: a row built for the new path reads in
// its constructor whether the list was opened from Recent. Any row outside Recent clears that id.
void SidebarItemTile::open() {
    const auto listId = item_.identifier.documentId();
    context_.viewModel->setUserOpenedRecentListId(group_.is<SidebarGroupIdentifier::LastViewed>() ? listId : std::nullopt);
    dispatchActiveSidebarGroupNotification(this, ActiveSidebarGroupNotification{group_});
    const QString path = sidebarItemPath(item_.identifier);
    if (!path.isEmpty() && context_.open) context_.open(path);
}

// The localized texts also serve as the entries' identity, compared again when one is chosen. A
// top-level list of another author gets rename, remove and leave; a sublist gets rename and
// delete, whoever wrote it.
QStringList SidebarItemTile::contextMenuEntries() const {
    if (!item_.identifier.documentId()) return {};
    const AppLocalizations& t = AppLocalizations::current();
    QStringList entries{t.sidebarOptionRename()};
    if (level_ == 0) entries << t.sidebarOptionRemove();
    entries << ((item_.currentUserIsAuthor || level_ > 0) ? t.generalListDelete() : t.generalListLeave());
    return entries;
}

void SidebarItemTile::triggerContextMenuEntry(const QString& entry) {
    const auto listId = item_.identifier.documentId();
    if (!listId) return;
    const AppLocalizations& t = AppLocalizations::current();
    SidebarViewModel* model = context_.viewModel;
    if (entry == t.sidebarOptionRename()) {
        editRequest_->notify();
    } else if (entry == t.sidebarOptionRemove()) {
        kit::startDetached(model->unstar(*listId, group_));
    } else if (entry == t.generalListDelete()) {
        confirmDeletion();
    } else if (entry == t.generalListLeave()) {
        const QString id = *listId;
        auto removed = context_.onRemoved;
        // The lambda captures nothing and takes its values as parameters. Parameters are copied
        // into the coroutine's frame, while captures would die with the temporary lambda at the
        // end of this statement, before the coroutine resumes.
        kit::startDetached([](SidebarViewModel* model, QString id, std::function<void(const QString&)> removed) -> QCoro::Task<> {
            co_await model->leave(id);
            // Runs only after leaving has finished, unlike a deletion, which reports the removal
            // before it starts.
            if (removed) removed(id);
        }(model, id, removed));
    }
}

void SidebarItemTile::confirmDeletion() {
    const QString id = *item_.identifier.documentId();
    SidebarViewModel* model = context_.viewModel;
    auto removed = context_.onRemoved;
    // The callback holds copies and not the tile, so it still works if the row is gone by the time
    // the user confirms.
    showDeleteDocumentPopover(this, item_.title.value_or(QString()), [model, id, removed] {
        if (removed) removed(id);
        kit::startDetached(model->deleteDocument(id));
    });
}

// Has to return one entry for each string in the same order, since the callers use the chosen
// index on their own string list. An unknown text still gets its entry, only without an icon.
std::vector<SidebarMenuEntry> SidebarItemTile::menuEntries(const QStringList& entries) const {
    const AppLocalizations& t = AppLocalizations::current();
    std::vector<SidebarMenuEntry> menu;
    for (const auto& entry : entries) {
        using namespace zyn::QuillaneIcons;
        const bool destructive = entry == t.generalListDelete();
        std::optional<zyn::QuillaneIconData> icon;
        if (entry == t.sidebarOptionRename()) icon = pencil;
        else if (entry == t.sidebarOptionRemove()) icon = star;
        else if (destructive) icon = delete_;
        else if (entry == t.generalListLeave()) icon = leave;
        menu.push_back({entry, destructive, icon});
    }
    return menu;
}

void SidebarItemTile::contextMenuEvent(QContextMenuEvent* event) {
    const QStringList entries = contextMenuEntries();
    // A page's row has no entries; the base class ignores the event, which then goes on to the
    // parent widget.
    if (entries.isEmpty()) return QWidget::contextMenuEvent(event);
    event->accept();
    QPointer<SidebarItemTile> self(this);
    openSidebarContextMenu(this, event->globalPos(), menuEntries(entries), [self, entries](std::size_t chosen) {
        // The row may be built again while the menu is open, in which case the choice is dropped.
        if (self) self->triggerContextMenuEntry(entries[qsizetype(chosen)]);
    });
}

}  // namespace quillane
