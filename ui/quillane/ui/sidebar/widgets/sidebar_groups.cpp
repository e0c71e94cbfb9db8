/*
 * Builds the sidebar's groups as widgets from the view model's state: the pages on top, Recent,
 * the header above the lists, then sections and standalone lists. customGroupPlans() first works
 * out which of the latter show, how high each is and what a drop above it means, without making a
 * widget; build() turns one plan into its view and tells the rows their group's place. The
 * counting in listRowCount() and the building in addListRows() follow the same rules and have to
 * change together, or heights and rows disagree. Widgets take their state as it is when they are
 * built, while taps, menus and drops call the view model.
 */
#include "ui/quillane/ui/sidebar/widgets/sidebar_groups.h"

#include "kit/async/detached.h"
#include "kit/widgets/color_math.h"
#include "kit/widgets/interaction.h"
#include "kit/widgets/window_context.h"
#include "ui/quillane/ui/common/drag_and_drop/drop_aids.h"
#include "ui/quillane/design_system/components/sidebar/sidebar_tile.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/quillane/ui/navigation/paths.h"
#include "ui/quillane/ui/ownership/widgets/select_document_owner_popover.h"
#include "ui/quillane/ui/sidebar/sidebar_view_model.h"
#include "ui/quillane/ui/sidebar/widgets/active_sidebar_group.h"
#include "ui/quillane/ui/sidebar/widgets/editable_label.h"
#include "ui/quillane/ui/sidebar/widgets/sidebar_menu_style.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"
#include "ui/zyn_design/src/widgets/popovers/popover.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QApplication>
#include <QMouseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace quillane {
namespace {

// How far a list row at `level` stands in: 24 px more per level, as long as the title keeps its
// room. The column is 260 wide; a row spends 2 × 16 on its outer padding and 32 on each of its
// emoji and chevron boxes, which leaves 164 for the indentation and the title. The deepest row a
// chain of ten lists shows (level 9) keeps 64 for its title, and each level above it steps back
// by 4, so every level still stands right of its parent and no title is pushed out of sight.
int sublistIndent(int basePadding, int level) {
    // With a base of 24, levels 0 to 2 stand at 24, 48 and 72. Level 3 wants 96 but is capped at
    // 100 - 4 * 6 = 76, and level 9 ends at 100. Levels deeper than 9 stay at 100, because the
    // max() keeps the cap from growing.
    constexpr int kStep = 24, kDeepStep = 4, kDeepestLevel = 9, kDeepestIndent = 164 - 64;
    const int wanted = basePadding + kStep * level;
    const int cap = kDeepestIndent - kDeepStep * std::max(0, kDeepestLevel - level);
    return std::min(wanted, cap);
}

// Given the host as parent, the layout becomes host->layout(), which is where addListRows() looks
// for it.
QVBoxLayout* columnOf(QWidget* host) {
    auto* column = new QVBoxLayout(host);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return column;
}

// A small icon button of the sidebar's headers (24 × 24, the icon at 16 in the secondary
// text colour, a subtle fill while hovered).
class SidebarButton final : public QWidget {
public:
    SidebarButton(zyn::QuillaneIconData icon, QString tooltip, std::function<void(QWidget*)> onPress, QWidget* parent = nullptr)
        : QWidget(parent), icon_(std::move(icon)), onPress_(std::move(onPress)) {
        setFixedSize(24, 24);
        setToolTip(tooltip);
        setAccessibleName(tooltip);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        // Accepted for any mouse button, so the press does not go on to the header the button
        // stands in and count as a tap there.
        event->accept();
        // Acts on the press, not the release, and passes the button itself on, which createList()
        // uses as the popover's anchor.
        if (event->button() == Qt::LeftButton && onPress_) onPress_(this);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const auto& colours = zyn::QuillaneTheme::of(this).colorScheme();
        if (underMouse()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(colours.fill);
            painter.drawRoundedRect(QRectF(rect()), 6, 6);
        }
        zyn::paintQuillaneIcon(painter, QRectF(rect()), zyn::QuillaneIconProps{icon_, 16, colours.textSecondary}, zyn::iconDefaultsAt(this));
    }
    // The fill is drawn from underMouse(), so entering and leaving have to ask for a repaint.
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }

private:
    zyn::QuillaneIconData icon_;
    std::function<void(QWidget*)> onPress_;
};

// A widget with a menu on a secondary click.
class MenuHost final : public QWidget {
public:
    // A choice comes back as an index, so the menu shown and the entries it was made from must
    // keep the same order.
    struct Entry {
        QString text;
        std::function<void()> run;
        std::optional<zyn::QuillaneIconData> icon;
    };
    using Entries = std::vector<Entry>;
    // The entries are asked for anew at each opening instead of being stored, so their texts and
    // actions are those of that moment.
    MenuHost(std::function<Entries()> entries, QWidget* parent = nullptr) : QWidget(parent), entries_(std::move(entries)) {}
    std::function<void(bool)> onHover;
    bool hoverFill = false;

    // A finger held on `header` opens the same menu as a touch menu beside the lifted header,
    // previewed with `previewPadding` around it.
    void followTouch(kit::EngineInstance* engine, QWidget* header, QMargins previewPadding) {
        // Without an engine or a header there is no touch menu; the secondary click works all the
        // same.
        if (!engine || !header) return;
        QPointer<MenuHost> self(this);
        followSidebarTouchMenu(*engine, header, [self]() -> std::shared_ptr<const zyn::Menu> {
            // The callback is kept beyond this call and may run when the host is gone, in which
            // case there is no menu to give.
            if (!self) return nullptr;
            // Fetched once for both the menu and the chooser, so that an index means the same
            // entry in each.
            const Entries entries = self->entries_();
            return sidebarContextMenu(menuOf(entries), chooser(entries));
        }, previewPadding);
    }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override {
        const Entries entries = entries_();
        // Accepting keeps the event from going on to a parent, which could open a menu of its own
        // on top.
        event->accept();
        openSidebarContextMenu(this, event->globalPos(), menuOf(entries), chooser(entries));
    }
    void enterEvent(QEnterEvent*) override {
        if (onHover) onHover(true);
        update();
    }
    void leaveEvent(QEvent*) override {
        if (onHover) onHover(false);
        update();
    }
    void paintEvent(QPaintEvent*) override {
        if (!hoverFill || !underMouse()) return;
        QPainter painter(this);
        painter.fillRect(rect(), zyn::QuillaneTheme::of(this).colorScheme().fillSubtle);
    }

private:
    // One menu row per entry, in order and with none left out: chooser() uses the chosen row
    // directly as an index.
    static std::vector<SidebarMenuEntry> menuOf(const Entries& entries) {
        std::vector<SidebarMenuEntry> menu;
        for (const auto& entry : entries) menu.push_back({entry.text, false, entry.icon});
        return menu;
    }
    // The entries' actions are copies: they run whether or not the group was built again.
    static std::function<void(std::size_t)> chooser(Entries entries) {
        return [entries = std::move(entries)](std::size_t chosen) {
            if (entries[chosen].run) entries[chosen].run();
        };
    }

    std::function<Entries()> entries_;
};

// Recent's header: the title, and the chevron while the pointer is over the sidebar.
class LastViewedHeader final : public QWidget {
public:
    LastViewedHeader(QString title, bool expanded, std::function<void()> onTap, QWidget* parent)
        : QWidget(parent), title_(std::move(title)), expanded_(expanded), onTap_(std::move(onTap)) {
        setFixedHeight(32);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        setObjectName(QStringLiteral("sidebarRecentHeader"));
        const auto theme = zyn::QuillaneTheme::of(parent);
        auto props = zyn::expandChevronIcon(expanded_, theme.colorScheme().textSecondary);
        props.size = 16;
        chevron_ = new zyn::QuillaneIcon(props, this);
        chevron_->setObjectName(QStringLiteral("sidebarRecentChevron"));
        // Lets the pointer through, so a tap on the chevron counts as one on the header.
        chevron_->setAttribute(Qt::WA_TransparentForMouseEvents);
        const int textWidth = QFontMetrics(theme.textTheme().controlsSingle.toFont()).horizontalAdvance(title_);
        // The title starts at 24 and the chevron follows 4 px after its end: a title 40 wide puts
        // it at 68. With 8 above and below, its 16 px are centred in the height of 32.
        chevron_->setGeometry(24 + textWidth + 4, 8, 16, 16);
        // A tap (the release) folds or unfolds Recent; a finger held on it is its menu's, not a tap.
        auto* button = new kit::ButtonInteraction(this);
        button->setOnPressed([this] {
            if (onTap_) kit::WindowContext::of(this).call(onTap_);
        });
    }
    // Shown while the pointer is over the sidebar.
    QWidget* chevron() const { return chevron_; }

protected:
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const auto theme = zyn::QuillaneTheme::of(this);
        const auto& colours = theme.colorScheme();
        const bool active = underMouse();
        if (active) painter.fillRect(rect(), colours.fillSubtle);
        const QFont font = theme.textTheme().controlsSingle.toFont();
        painter.setFont(font);
        painter.setPen(active ? colours.textPrimary : colours.textSecondary);
        // The 40 taken off are the 24 at the left and 16 kept free at the right.
        painter.drawText(QRect(24, 0, width() - 40, height()), Qt::AlignVCenter | Qt::AlignLeft, title_);
        auto props = chevron_->props();
        props.color = active ? colours.textPrimary : colours.textSecondary;
        // Set only when the colour differs, so that a repaint does not set the icon's props anew
        // each time.
        if (props.color != chevron_->props().color) chevron_->setProps(props);
    }

private:
    QString title_;
    bool expanded_;
    std::function<void()> onTap_;
    zyn::QuillaneIcon* chevron_ = nullptr;
};

// A section's header: dragged, it moves the section among the groups; a dragged section dropped
// on its top half lands before the section, on its bottom half after it. Collapsed, it also takes
// a list, task or content node: held there for 500 ms the section opens, a list dropped there
// moves into the section (no place given).
class SectionHeaderDrops final : public QObject {
public:
    // Becomes a child of the header, which deletes it. The expander's callback copies group_ and
    // not the parameter, which has been moved from by then, so group_ has to stay declared before
    // expander_. The group must be a section, since its customId() is dereferenced below.
    SectionHeaderDrops(QWidget* header, SidebarViewModel* model, SidebarGroupIdentifier group, bool collapsed, SidebarDropAfter before)
        : QObject(header), header_(header), model_(model), group_(std::move(group)), collapsed_(collapsed), before_(std::move(before)),
          expander_(false, std::chrono::milliseconds(500), [model, group = group_] { kit::startDetached(model->setGroupIsExpanded(group, true)); },
                    nullptr, [this] { showHighlight(); }, &kit::WindowContext::of(header).timers()) {
        header->setAcceptDrops(true);
        header->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != header_) return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* press = static_cast<QMouseEvent*>(event);
            // Not from a finger: the presses Qt makes of it would start a drag no lift ends.
            if (press->button() == Qt::LeftButton && press->source() == Qt::MouseEventNotSynthesized) {
                pressedAt_ = press->position().toPoint();
                // The hold started here ends at the release or, when a drag comes of the press,
                // after the drag has returned.
                pressHold_.start(header_);
            }
            // The press is only noted and then passed on, so the header can still take it as a
            // tap.
            return false;
        }
        case QEvent::MouseMove: {
            auto* move = static_cast<QMouseEvent*>(event);
            if (!pressedAt_ || !(move->buttons() & Qt::LeftButton)) return false;
            // Below Qt's drag distance the press may still turn out to be a tap.
            if ((move->position().toPoint() - *pressedAt_).manhattanLength() < QApplication::startDragDistance()) return false;
            const QPoint at = *pressedAt_;
            // Cleared before the drag starts, so further moves cannot start a second one from the
            // same press.
            pressedAt_.reset();
            // The drag holds the rows itself while it runs; the press's hold ends once it has.
            QPointer<QObject> self(this);
            startSidebarSectionDrag(header_, *group_.customId(), at);
            // The header, and this object with it, may be deleted while the drag runs, so members
            // are touched only if it still exists.
            if (self) pressHold_.end();
            return true;
        }
        case QEvent::MouseButtonRelease:
            pressedAt_.reset();
            pressHold_.end();
            return false;
        case QEvent::DragEnter: {
            auto* drag = static_cast<QDragEnterEvent*>(event);
            // A refused drag is ignored, yet the event counts as handled and does not reach the
            // header's own code.
            if (!takes(drag)) {
                drag->ignore();
                return true;
            }
            // The action is set to move by hand, because the one proposed may be another of those
            // the source allows.
            drag->setDropAction(Qt::MoveAction);
            drag->accept();
            // Only something that can go into the section starts the timer that opens it; a
            // dragged section lands beside it.
            if (!isSection(drag)) expander_.enter();
            return true;
        }
        case QEvent::DragMove: {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            const bool taken = takes(drag);
            // The line marks a place between groups, so only a section gets one. For a list, or a
            // drag that is not taken, the empty value removes it.
            showSidebarInsertionLine(header_, taken && isSection(drag) ? std::optional(zoneAt(drag->position().y())) : std::nullopt);
            if (!taken) drag->ignore();
            else {
                drag->setDropAction(Qt::MoveAction);
                drag->accept();
            }
            return true;
        }
        case QEvent::DragLeave:
            showSidebarInsertionLine(header_, std::nullopt);
            expander_.leave();
            return true;
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            showSidebarInsertionLine(header_, std::nullopt);
            const auto data = sidebarLocalDragData(drop->mimeData());
            // The expander is told of the drop and the leave before the check below, so a drop
            // that is refused also ends the pending opening and the highlight.
            expander_.dropped();
            expander_.leave();
            if (!data || !takes(drop)) return true;
            drop->setDropAction(Qt::MoveAction);
            drop->accept();
            if (const auto* section = data->as<LocalDragData::SidebarGroup>()) {
                // On the top half the section goes after the group above this one, on the bottom
                // half after this section itself.
                const auto target = zoneAt(drop->position().y()) == SidebarRowDropZone::top ? sidebarGroupTarget(before_) : group_.customId();
                // The two are equal when the section just above is dropped on this header's top
                // half. It would go after itself, and it already stands there.
                if (target != section->groupId) model_->moveGroup(target, section->groupId);
                return true;
            }
            // Only a list moves; a task or a node dropped here changes nothing.
            if (const auto* document = data->as<LocalDragData::Document>())
                model_->moveDocument(document->documentId, sidebarDocumentSource(document->source), SidebarDropAfter{}, group_);
            return true;
        }
        default:
            return false;
        }
    }

private:
    // In a header 32 high, y = 15 is still the top half and y = 16 already the bottom.
    SidebarRowDropZone zoneAt(double y) const { return y < header_->height() / 2.0 ? SidebarRowDropZone::top : SidebarRowDropZone::bottom; }
    static bool isSection(const QDropEvent* event) {
        const auto data = sidebarLocalDragData(event->mimeData());
        return data && data->is<LocalDragData::SidebarGroup>();
    }
    // Asked again at enter, move and drop. A section is taken by any header but its own, open or
    // collapsed; a list, task or node only by a collapsed one. A drag that does not allow moving
    // is refused outright.
    bool takes(const QDropEvent* event) const {
        if (!(event->possibleActions() & Qt::MoveAction)) return false;
        const auto data = sidebarLocalDragData(event->mimeData());
        if (!data) return false;
        if (const auto* section = data->as<LocalDragData::SidebarGroup>()) return section->groupId != *group_.customId();
        return collapsed_ && (data->as<LocalDragData::Document>() || data->as<LocalDragData::Task>() || data->as<LocalDragData::DocumentNode>());
    }
    // Runs when the expander reports a change. The overlay is made on first need, found again by
    // its object name and then only hidden and shown.
    void showHighlight() {
        QWidget* highlight = header_->findChild<QWidget*>(QStringLiteral("sidebarDropHighlight"), Qt::FindDirectChildrenOnly);
        if (!expander_.highlighted()) {
            if (highlight) highlight->hide();
            return;
        }
        if (!highlight) highlight = new HeaderHighlight(header_);
        // Set each time it is shown, since no layout keeps the overlay in step with the header's
        // size.
        highlight->setGeometry(header_->rect());
        highlight->show();
        highlight->raise();
    }
    // The hover fill over the header while a drag it takes is over it.
    class HeaderHighlight final : public QWidget {
    public:
        explicit HeaderHighlight(QWidget* parent) : QWidget(parent) {
            setAttribute(Qt::WA_TransparentForMouseEvents);
            setObjectName(QStringLiteral("sidebarDropHighlight"));
        }

    protected:
        void paintEvent(QPaintEvent*) override {
            QPainter painter(this);
            painter.fillRect(rect(), zyn::QuillaneTheme::of(this).colorScheme().fillSubtle);
        }
    };

    QWidget* header_;
    SidebarViewModel* model_;
    SidebarGroupIdentifier group_;
    bool collapsed_;
    // What stands above this section, or empty when it is the first group.
    SidebarDropAfter before_;
    // Holds a value only from a press until its release or the start of a drag; without it a move
    // is no drag.
    std::optional<QPoint> pressedAt_;
    SidebarPressHold pressHold_;
    DelayedDropExpanderModel expander_;
};

}  // namespace

QWidget* SidebarGroupsBuilder::topGroup() const {
    auto* host = new QWidget(parent);
    host->setObjectName(QStringLiteral("sidebarTopGroup"));
    auto* column = columnOf(host);
    const auto group = viewModel->groupForIdentifier(SidebarGroupIdentifier::topItems());
    // Without pages the host keeps a height of 2 px, and the caller still gets a widget.
    if (!group || group->items.empty()) {
        column->addSpacing(2);
        return host;
    }
    SidebarDropAfter previous;
    for (const auto& item : group->items) {
        auto* tile = new SidebarItemTile(tileContext, item, SidebarGroupIdentifier::topItems(), 0, 0, host);
        // Hands the tile the place below its predecessor and keeps the tile's own for the next
        // one. The first tile gets the empty value, which means before everything.
        tile->setDropAfterAbove(std::exchange(previous, tile->dropAfter()));
        column->addWidget(tile);
    }
    return host;
}

QWidget* SidebarGroupsBuilder::lastViewedGroup() const {
    auto* host = new MenuHost([model = viewModel] {
        return MenuHost::Entries{{AppLocalizations::current().sidebarOptionHideLastViewGroup(), [model] { model->hideLastViewedSection(); }, zyn::QuillaneIcons::visibility_off}};
    }, parent);
    host->setObjectName(QStringLiteral("sidebarRecentGroup"));
    auto* column = columnOf(host);
    const auto& group = viewModel->lastViewed();
    // Without Recent the host stays empty, so the caller need not handle a null.
    if (!group) return host;
    SidebarViewModel* model = viewModel;
    const bool expanded = viewModel->lastViewedExpanded();
    // The tap sets the opposite of the state at build time and does not look at the current one,
    // so the header has to be built again after each change.
    auto* header = new LastViewedHeader(group->title, expanded, [model, expanded] { model->setLastViewedIsExpanded(!expanded); }, host);
    host->followTouch(tileContext.engine, header, QMargins());
    if (hoverOnly) hoverOnly->append(header->chevron());
    column->addWidget(header);
    // recentItems, when given, takes the place of the view model's items; the title and the open
    // state still come from the view model.
    if (expanded)
        for (const auto& item : recentItems ? *recentItems : group->items)
            column->addWidget(new SidebarItemTile(tileContext, item, SidebarGroupIdentifier::lastViewed(), 0, 0, host));
    return host;
}

// Creates a list in the given section, or on its own without one, asking for a team first when the
// owner is not clear. The work goes on after this returns, so the callbacks copy what they need
// from the builder and hold widgets only by QPointer.
void SidebarGroupsBuilder::createList(QWidget* anchor, std::optional<QString> groupId) const {
    SidebarViewModel* model = viewModel;
    auto open = tileContext.open;
    QPointer<QWidget> from(anchor);
    auto create = [model, open, groupId, from](std::optional<QString> teamId) {
        // The values are passed as parameters because a coroutine keeps those in its own frame.
        // Captures live in the lambda object, which is a temporary here and gone once the
        // coroutine has first been suspended.
        kit::startDetached([](SidebarViewModel* model, auto open, std::optional<QString> groupId, std::optional<QString> teamId,
                              QPointer<QWidget> from) -> QCoro::Task<> {
            const QString id = co_await model->createNewDocument(groupId, teamId);
            // Sent only after the list exists, and only while the button is still there, since the
            // notification climbs its parent chain.
            if (groupId && from) dispatchActiveSidebarGroupNotification(from, ActiveSidebarGroupNotification{SidebarGroupIdentifier::custom(*groupId)});
            if (open) open(Paths::list(id));
        }(model, open, groupId, teamId, from));
    };
    // The owner is clear, so the list is created at once and the view model picks where it goes.
    if (!model->shouldSelectOwnerForNewDocument()) {
        create(std::nullopt);
        return;
    }
    // Which space the list goes to, when it cannot be told without asking: nothing is created
    // until a team is picked.
    std::function<void(std::optional<QString>)> createFor = create;
    // The button (and the hover-only row it stands in) stays shown while the popover is open,
    // though the pointer leaves the sidebar for it.
    QPointer<QWidget> kept = anchor->parentWidget();
    // Both are marked: the section's hover handler reads the property from the button itself,
    // while in the lists' header the button stands inside a row of controls.
    for (QWidget* widget : {anchor, kept.data()})
        if (widget) widget->setProperty("keepShown", true);
    auto shown = this->rebuild;
    // Undoes the marking with an invalid QVariant, which removes a dynamic property. It then calls
    // rebuild, if there is one, because the pointer may have left while the popover was open.
    std::function<void()> release = [from, kept, shown] {
        for (QWidget* widget : {from.data(), kept.data()})
            if (widget) widget->setProperty("keepShown", QVariant());
        if (shown) shown();
    };
    kit::startDetached([](QPointer<QWidget> anchor, std::vector<TeamModel> owners, int hidden,
                          std::function<void(std::optional<QString>)> createFor, std::function<void()> release) -> QCoro::Task<> {
        // The button can be deleted before this runs, and a popover needs something to stand
        // beside.
        if (!anchor) co_return;
        zyn::PopoverOptions options;
        options.width = 240;
        options.builder = [owners, hidden]() -> QWidget* {
            // The callback is made before the popover it has to close exists, so it reaches it
            // through a shared holder that is filled right after. The QPointer inside turns null
            // if the popover goes first.
            auto holder = std::make_shared<QPointer<QWidget>>();
            auto* popover = new SelectDocumentOwnerPopover({owners, hidden, [holder](const QString& teamId) {
                                                                // The id given to closePopover() is what the
                                                                // co_await below receives.
                                                                if (*holder) zyn::closePopover(*holder, teamId);
                                                            }});
            *holder = popover;
            return popover;
        };
        QCoro::Task<std::optional<QString>> choosing = zyn::openPopover<QString>(anchor, std::move(options));
        const std::optional<QString> teamId = co_await std::move(choosing);
        // Runs whether a team was picked or the popover was just closed, so the button does not
        // stay marked.
        release();
        // Empty when the popover was closed without a choice, and then no list is created.
        if (teamId) createFor(*teamId);
    }(from, model->selectableOwners(), model->hiddenSpacesCount(), createFor, release));
}

QWidget* SidebarGroupsBuilder::listsHeader() const {
    const AppLocalizations& t = AppLocalizations::current();
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("sidebarListsHeader"));
    row->setFixedHeight(32);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(24, 0, 14, 0);
    layout->setSpacing(0);
    auto* title = new QLabel(t.sidebarDefaultSectionName(), row);
    const auto theme = zyn::QuillaneTheme::of(parent);
    title->setFont(theme.textTheme().controlsSingle.toFont());
    QPalette palette = title->palette();
    palette.setColor(QPalette::WindowText, theme.colorScheme().textSecondary);
    title->setPalette(palette);
    layout->addWidget(title);
    layout->addStretch(1);
    auto* controls = new QWidget(row);
    controls->setObjectName(QStringLiteral("sidebarListsHeaderControls"));
    auto* buttons = new QHBoxLayout(controls);
    buttons->setContentsMargins(4, 0, 0, 0);
    buttons->setSpacing(2);
    auto createSection = this->createSection;
    auto* section = new SidebarButton(zyn::QuillaneIcons::section_new, t.sidebarNewSectionTileTitle(), [createSection](QWidget*) {
        if (createSection) createSection();
    });
    section->setObjectName(QStringLiteral("sidebarNewSectionButton"));
    // The button's callback outlives this call and maybe the builder too, so it holds a copy. The
    // pointers in that copy have to outlive the button.
    SidebarGroupsBuilder self = *this;
    auto* list = new SidebarButton(zyn::QuillaneIcons::list_new, t.sidebarNewListTileTitle(), [self](QWidget* anchor) { self.createList(anchor, std::nullopt); });
    list->setObjectName(QStringLiteral("sidebarNewListButton"));
    buttons->addWidget(section);
    buttons->addWidget(list);
    layout->addWidget(controls);
    // Only the buttons depend on the pointer; the title is always there.
    if (hoverOnly) hoverOnly->append(controls);
    return row;
}

// Decides whether an item gets a row: if it is not hidden, if everyListStands is set, or while its
// list is still fading out.
bool SidebarGroupsBuilder::stands(const SidebarItemModel& item) const {
    if (!item.isHidden || everyListStands) return true;
    const auto id = item.identifier.documentId();
    // A page has no document id, so a hidden one does not stay on for a fade.
    return id && fadingOut && fadingOut->contains(*id);
}

// Counts the rows addListRows() would make for the item and adds their document ids in the same
// top-down order. An expanded list with two sublists, one of them hidden, gives 1 + 1 = 2.
int SidebarGroupsBuilder::listRowCount(const SidebarItemModel& item, QStringList& documentIds) const {
    if (!stands(item)) return 0;
    int rows = 1;
    if (const auto id = item.identifier.documentId()) documentIds << *id;
    // Past this point the item has to be a list: its document id is dereferenced without a check,
    // on the rule that a page is not expanded.
    if (item.expansion != TreeNodeExpansion::expanded) return rows;
    for (const auto& childId : viewModel->getSublistIds(*item.identifier.documentId()))
        if (auto child = viewModel->itemForStandaloneList(childId)) rows += listRowCount(*child, documentIds);
    return rows;
}

// Adds the row, then its sublists depth first. `previous` is passed by reference through the whole
// recursion, so after an expanded A with the sublist A1, the row following A1 gets A1's place
// above it and not A's.
void SidebarGroupsBuilder::addListRows(QWidget* host, const SidebarItemModel& item, const SidebarGroupIdentifier& group, int level,
                                       int basePadding, SidebarDropAfter& previous) const {
    // A list of a switched-off space stands nowhere, its sublists with it.
    if (!stands(item)) return;
    // Relies on the host having been set up by columnOf(); with another layout, or none, the cast
    // would be wrong.
    auto* column = static_cast<QVBoxLayout*>(host->layout());
    auto* tile = new SidebarItemTile(tileContext, item, group, level, sublistIndent(basePadding, level), host);
    // The level becomes part of the object name, so rows at different depths can be told apart by
    // it.
    tile->setObjectName(tile->objectName() + QStringLiteral("-%1").arg(level));
    tile->setDropAfterAbove(std::exchange(previous, tile->dropAfter()));
    column->addWidget(tile);
    if (item.expansion != TreeNodeExpansion::expanded) return;
    for (const auto& childId : viewModel->getSublistIds(*item.identifier.documentId())) {
        // A sublist whose row is not known gives no item and is left out, as it is in the count.
        if (auto child = viewModel->itemForStandaloneList(childId)) addListRows(host, *child, group, level + 1, basePadding, previous);
    }
}

// Builds a section: its header with title, menu and drop handling, then its rows if it is open.
// `previous` is the place above the section, used by the header alone.
QWidget* SidebarGroupsBuilder::customGroup(const QString& groupId, SidebarDropAfter previous) const {
    const auto group = viewModel->groupForIdentifier(SidebarGroupIdentifier::custom(groupId));
    const AppLocalizations& t = AppLocalizations::current();
    SidebarViewModel* model = viewModel;
    // Joins the menu to the title: the rename entry notifies it, and the label, listening to it,
    // starts its edit.
    auto editRequest = std::make_shared<SimpleNotifier>();
    auto createSection = this->createSection;
    auto* host = new MenuHost([model, groupId, editRequest, createSection] {
        const AppLocalizations& t = AppLocalizations::current();
        return MenuHost::Entries{
            {t.sidebarOptionCreateGroup(), createSection, zyn::QuillaneIcons::add},
            {t.sidebarOptionRenameGroup(), [editRequest] { editRequest->notify(); }, zyn::QuillaneIcons::pencil},
            {t.sidebarOptionDeleteGroup(), [model, groupId] { kit::startDetached(model->deleteGroup(groupId)); }, zyn::QuillaneIcons::delete_},
        };
    }, parent);
    host->setObjectName(QStringLiteral("sidebarSection:") + groupId);
    host->hoverFill = true;
    auto* column = columnOf(host);
    // For a section the view model does not know, an empty host is returned.
    if (!group) return host;
    const auto theme = zyn::QuillaneTheme::of(parent);
    const bool startsEditing = editingGroupId == groupId;
    EditableLabel::Props title;
    title.text = group->title;
    title.hint = t.sidebarDefaultGroupName();
    title.font = theme.textTheme().controlsSingle.toFont();
    title.color = theme.colorScheme().textPrimary;
    title.hintColor = theme.colorScheme().textSecondary;
    title.startEditing = startsEditing;
    title.editRequest = editRequest;
    // An emptied title is replaced by the default name before it is stored. The label submits only
    // changed text, so confirming a title as it was renames nothing.
    title.onSubmit = [model, groupId](const QString& text) {
        kit::startDetached(model->renameGroup(groupId, text.isEmpty() ? AppLocalizations::current().sidebarDefaultGroupName() : text));
    };
    // A section built with its title open for editing is deleted again when that edit is
    // dismissed; in one built without, dismissing only restores the title.
    title.onDismiss = [model, groupId, startsEditing] {
        if (startsEditing) kit::startDetached(model->deleteGroup(groupId));
    };
    auto done = editingDone;
    // The label calls this before onSubmit or onDismiss, so `done` runs before a rename or a
    // delete is started.
    title.onEditingDone = [done, groupId] {
        if (done) done(groupId);
    };
    auto* label = new EditableLabel(std::move(title));
    SidebarGroupsBuilder self = *this;
    QWidget* newList = nullptr;
    // Only an open section has the button; a collapsed one leaves newList null, which the header
    // and the hover handler below receive as it is.
    if (group->isExpanded) {
        newList = new SidebarButton(zyn::QuillaneIcons::list_new, t.sidebarNewListTileTitle(), [self, groupId](QWidget* anchor) { self.createList(anchor, groupId); });
        newList->setObjectName(QStringLiteral("sidebarSectionNewListButton"));
        // Starts hidden and is shown by the hover handler below.
        newList->hide();
    }
    const bool expanded = group->isExpanded;
    const auto identifier = group->identifier;
    SidebarGroupHeader::Props header;
    header.title = label;
    header.trailing = newList;
    header.isExpanded = expanded;
    header.onTap = [model, identifier, expanded] { kit::startDetached(model->setGroupIsExpanded(identifier, !expanded)); };
    auto* headerWidget = new SidebarGroupHeader(std::move(header), host);
    headerWidget->setObjectName(QStringLiteral("sidebarSectionHeader"));
    host->followTouch(tileContext.engine, headerWidget, QMargins(4, 8, 4, 8));
    // The pointer is not kept, as the header becomes its parent and deletes it. It takes lists
    // only while the section is collapsed, hence the negation.
    new SectionHeaderDrops(headerWidget, model, identifier, !expanded, previous);
    QPointer<QWidget> button = newList;
    host->onHover = [button, expanded](bool hovered) {
        // While the owner popover is open createList() has set keepShown, so the button stays
        // although the pointer has left the section.
        if (button) button->setVisible((hovered || button->property("keepShown").toBool()) && expanded);
    };
    column->addWidget(headerWidget);
    if (expanded) {
        // Hides the parameter of the same name, which is the place above the header and would put
        // a drop outside the section.
        SidebarDropAfter previous;  // the section's first row lands first in it
        for (const auto& item : group->items) {
            // Lists go through addListRows(), where a hidden one may stay while it fades. Other
            // items have no sublists and go as soon as they are hidden.
            if (item.identifier.documentId()) {
                addListRows(host, item, group->identifier, 0, 24, previous);
            } else if (!item.isHidden) {
                auto* tile = new SidebarItemTile(tileContext, item, group->identifier, 0, 24, host);
                tile->setDropAfterAbove(std::exchange(previous, tile->dropAfter()));
                column->addWidget(tile);
            }
        }
    }
    return host;
}

// One list with its sublists as a group of its own, indented from 0 where a section's rows start
// at 24. Without a row for the list the host stays empty.
QWidget* SidebarGroupsBuilder::standaloneList(const QString& documentId, SidebarDropAfter previous) const {
    auto* host = new QWidget(parent);
    host->setObjectName(QStringLiteral("sidebarStandalone:") + documentId);
    // The result is not needed here, but addListRows() expects the layout on the host.
    columnOf(host);
    if (auto item = viewModel->itemForStandaloneList(documentId))
        addListRows(host, *item, SidebarGroupIdentifier::standaloneList(), 0, 0, previous);
    return host;
}

// Plans the groups in order without building widgets, so that heights and document ids are known
// beforehand. Groups that show nothing get no plan.
std::vector<SidebarGroupsBuilder::GroupPlan> SidebarGroupsBuilder::customGroupPlans() const {
    std::vector<GroupPlan> plans;
    // Above a standalone list's row a drop lands after the group before it: a section by its
    // id, a standalone list by its collapsed anchor (after the whole group, not among its
    // sublists); before the first group, first.
    SidebarDropAfter previousGroup;
    for (const auto& record : viewModel->customSidebarGroups()) {
        // Takes previousGroup before this group replaces it further down, so the plan holds what
        // stands above.
        GroupPlan plan{record, 0, {}, previousGroup};
        int rows = 0;
        if (record.identifier.customId()) {
            const auto group = viewModel->groupForIdentifier(record.identifier);
            // A section whose lists all stand in switched-off spaces shows nothing of itself
            // (once its rows have faded out).
            if (group && group->isHidden && std::none_of(group->items.begin(), group->items.end(), [this](const SidebarItemModel& item) { return stands(item); }))
                continue;
            rows = 1;  // the header
            // Counts by the same rules by which customGroup() adds rows; a collapsed section keeps
            // its header alone.
            if (group && group->isExpanded) {
                for (const auto& item : group->items) {
                    if (item.identifier.documentId()) rows += listRowCount(item, plan.documentIds);
                    else if (!item.isHidden) ++rows;
                }
            }
            // Reached only by a section that shows. With s1 shown, s2 skipped and s3 shown, the
            // plan of s3 names s1 as the group above.
            previousGroup = record.id;
        } else {
            const auto item = viewModel->itemForStandaloneList(record.id);
            // A standalone list without a row, or one that is hidden and not fading, is passed
            // over in the same way and leaves previousGroup as it was.
            if (!item || !stands(*item)) continue;
            rows = listRowCount(*item, plan.documentIds);
            previousGroup = SidebarItemDocumentAnchor{SidebarItem::Document{record.id}, false};
        }
        // The header counts as one row of the same height, so an open section with three rows is
        // four row heights high.
        plan.height = rows * SidebarTile::rowHeight;
        plans.push_back(std::move(plan));
    }
    return plans;
}

// Builds the group's view, then goes through its rows once more to tell each where a section
// dropped on it should land.
QWidget* SidebarGroupsBuilder::build(const GroupPlan& plan) const {
    const bool section = plan.record.identifier.customId().has_value();
    QWidget* view = section ? customGroup(plan.record.id, plan.previous) : standaloneList(plan.record.id, plan.previous);
    // Where a dragged section dropped on one of the rows lands: before the group (on the top
    // half of a standalone favourite's own row), else after it.
    SidebarDropAfter own = plan.record.id;
    if (!section) own = SidebarItemDocumentAnchor{SidebarItem::Document{plan.record.id}, false};
    // In a section no row counts as the first, because the header above them takes the drops that
    // go before the group.
    bool first = !section;
    // Searches all levels below the view, so labels, buttons and the header turn up too and are
    // passed over by the cast.
    for (QWidget* widget : view->findChildren<QWidget*>()) {
        auto* tile = dynamic_cast<SidebarItemTile*>(widget);
        if (!tile) continue;
        // The exchange gives true to the first row found and false after it. The rows come in the
        // order they were added, so in a standalone group that is the list itself and not a
        // sublist.
        tile->setGroupPlace({plan.record.id, plan.previous, own, std::exchange(first, false)});
    }
    return view;
}

}  // namespace quillane
