/*
 * Builds the sidebar's bottom bar, the button in it and the menu which that button opens. For an
 * opening, the popover button's builder makes and initializes a view model, and the menu turns the
 * items resolved from it into tiles, dividers and switches. After that a notification from the
 * view model replaces the rows, while a switch only sends its request to the model. The button's
 * avatars come from a separate model, the sidebar's own. Callbacks that may run after their widget
 * is gone hold a QPointer to it and test that first.
 */
#include "ui/quillane/ui/sidebar/sidebar_menu/sidebar_menu_popover.h"

#include "ui/quillane/ui/sidebar/sidebar_menu/sidebar_menu_popover_view_model.h"

#include "kit/widgets/animated_value.h"
#include "ui/quillane/design_system/components/avatar/user_avatar.h"
#include "ui/quillane/design_system/components/images/cached_image.h"
#include "ui/quillane/design_system/components/images/image_cache_scope.h"
#include "kit/widgets/window_context.h"
#include "ui/zyn_image_cache/image_cache_service.h"
#include "ui/quillane/ui/sidebar/sidebar_view_model.h"
#include "ui/zyn_design/src/widgets/avatar/orbiting_avatars.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"
#include "ui/zyn_design/src/widgets/popovers/popover.h"
#include "ui/zyn_design/src/widgets/popovers/popover_tile.h"
#include "ui/zyn_design/src/widgets/toggles/zyn_checkbox.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

#include <map>

namespace quillane {
namespace {

// Without a default case, compiler switch warnings can point here when an enumerator is added; one
// left out would get no icon, just like none. rebuild() does not ask for team rows, since
// TeamLeading draws those.
std::optional<zyn::QuillaneIconData> iconFor(SidebarMenuItem::Leading leading) {
    using namespace zyn::QuillaneIcons;
    switch (leading) {
    case SidebarMenuItem::Leading::person: return person;
    case SidebarMenuItem::Leading::team: return group;
    case SidebarMenuItem::Leading::add: return add;
    case SidebarMenuItem::Leading::settings: return settings;
    case SidebarMenuItem::Leading::integrations: return app_link;
    case SidebarMenuItem::Leading::info: return info;
    case SidebarMenuItem::Leading::megaphone: return megaphone;
    case SidebarMenuItem::Leading::phone: return mobile;
    case SidebarMenuItem::Leading::bolt: return bolt;
    case SidebarMenuItem::Leading::none: break;
    }
    return std::nullopt;
}

// A team row's leading view, in the tile's leading box of 16: the team's avatar image in a
// circle once its address is known, else the 12-pixel group icon on a filled circle.
class TeamLeading final : public QWidget {
public:
    // The choice between image and icon is made once, here. An address that arrives later makes
    // the view model notify, and rebuild() then creates a new tile with a new leading view.
    TeamLeading(const QString& teamName, const std::optional<QString>& avatarUrl, zyn::PopoverTile* tile) : QWidget(tile), tile_(tile) {
        setObjectName(QStringLiteral("sidebarMenuTeamLeading"));
        // Presses on the picture have to reach the tile under it, which runs the row's action.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        if (avatarUrl) {
            UserStub stub;
            stub.displayName = teamName;
            stub.photoUrl = *avatarUrl;
            avatar_ = new UserAvatar({.user = stub, .size = kSize, .opacity = 1}, this);
            avatar_->setGeometry(0, 0, kSize, kSize);
        }
        // The position depends on the tile's height, which changes when the column lays the tile
        // out, so the tile's resizes are followed after the first place().
        tile->installEventFilter(this);
        place();
    }
    UserAvatar* avatar() const { return avatar_; }

protected:
    // Only watches: the base implementation returns false, so the tile still handles its own
    // resize.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == tile_ && event->type() == QEvent::Resize) place();
        return QWidget::eventFilter(watched, event);
    }
    void paintEvent(QPaintEvent*) override {
        // The avatar is a child covering the whole box and paints itself; a circle drawn here
        // would lie behind it.
        if (avatar_) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const auto& colours = zyn::QuillaneTheme::of(this).colorScheme();
        painter.setPen(Qt::NoPen);
        painter.setBrush(colours.fill);
        painter.drawEllipse(QRectF(rect()));
        zyn::paintQuillaneIcon(painter, QRectF(rect()), zyn::QuillaneIconProps{zyn::QuillaneIcons::group, 12, colours.textPrimary},
                               zyn::iconDefaultsAt(this));
    }

private:
    static constexpr int kSize = 16;
    // toAlignedRect() rounds outwards to whole pixels: a box from 7.5 to 23.5 becomes 7 to 24, so
    // the widget can be a pixel larger than kSize but does not cut the picture off.
    void place() { setGeometry(zyn::PopoverTile::leadingRect(tile_->height(), kSize).toAlignedRect()); }
    zyn::PopoverTile* tile_;
    UserAvatar* avatar_ = nullptr;
};

// The 40 × 40 settings button of the bottom bar.
class SettingsIconButton final : public QWidget {
public:
    explicit SettingsIconButton(std::function<void()> onPress, QWidget* parent = nullptr) : QWidget(parent), onPress_(std::move(onPress)) {
        setFixedSize(40, 40);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
    }
    bool open = false;

protected:
    // Acts on the press, not on the release. The other buttons are accepted as well, so their
    // presses do not travel on to the parent widget.
    void mousePressEvent(QMouseEvent* event) override {
        event->accept();
        if (event->button() == Qt::LeftButton && onPress_) onPress_();
    }
    // The paint reads underMouse() itself, so entering and leaving only have to ask for a repaint.
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const auto& colours = zyn::QuillaneTheme::of(this).colorScheme();
        painter.setPen(QPen(colours.fill, 1));
        painter.setBrush(underMouse() || open ? colours.fillSubtle : QColor(Qt::transparent));
        // A 1-pixel pen is centred on its path. Inset by half a pixel, the path runs from 0.5 to
        // 39.5 and the stroke fills exactly 0 to 40; without the inset its outer half would be
        // clipped.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        zyn::paintQuillaneIcon(painter, QRectF(rect()), zyn::QuillaneIconProps{zyn::QuillaneIcons::settings, 20, colours.textPrimary},
                               zyn::iconDefaultsAt(this));
    }

private:
    std::function<void()> onPress_;
};

// The settings button of the merged menu: the spaces as orbiting avatars (the first, the
// personal space while it is on, large in the middle; a switched-off space at 40 %; past five
// spaces an overflow mark), the centre tinted while hovered or while the menu is open.
class OrbitingSettingsButton final : public QWidget {
public:
    // The model must not be null, as it is used at once for the listener and the first refresh();
    // the button builder below makes this widget only when it has one.
    OrbitingSettingsButton(std::shared_ptr<SidebarViewModel> model, std::function<void()> onPress, QWidget* parent = nullptr)
        : QWidget(parent), model_(std::move(model)), onPress_(std::move(onPress)) {
        setFixedSize(40, 40);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        setObjectName(QStringLiteral("sidebarOrbitingSettingsButton"));
        orbit_ = new zyn::OrbitingAvatars(zyn::OrbitingAvatars::Props{}, this);
        orbit_->setGeometry(rect());
        // The orbit covers the whole button, so presses must pass through it to reach
        // mousePressEvent().
        orbit_->setAttribute(Qt::WA_TransparentForMouseEvents);
        QPointer<OrbitingSettingsButton> self(this);
        listener_ = model_->addListener([self] {
            if (self) self->refresh();
        });
        zyn::QuillaneTheme::depend(this, [self] {
            if (self) self->refresh();
        });
        refresh();
    }
    // The model is shared and may outlive the button, so the listener is taken off by the id that
    // addListener() returned.
    ~OrbitingSettingsButton() override { model_->removeListener(listener_); }
    // Called from the popover button's openChanged signal, so that the tint stays while the menu
    // is open even after the pointer has left.
    void setOpen(bool open) {
        open_ = open;
        refresh();
    }
    std::size_t avatarCount() const { return shown_.size(); }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        event->accept();
        if (event->button() == Qt::LeftButton && onPress_) onPress_();
    }
    void enterEvent(QEnterEvent*) override { refresh(); }
    void leaveEvent(QEvent*) override { refresh(); }

private:
    // Compares the spaces and the highlight with what was last handed to the orbit, and on a
    // difference builds new hidden avatars and new draw functions. The orbit gets them in one
    // setProps() at the end.
    void refresh() {
        const auto spaces = model_->getModelsForSettingsButton();
        const bool highlighted = underMouse() || open_;
        // Hover events and notifications that change nothing stop here and cost no new avatars.
        // The test on avatars_ lets the call through as long as none have been built, as on the
        // first one from the constructor.
        if (spaces == shown_ && highlighted == highlighted_ && !avatars_.empty()) return;
        shown_ = spaces;
        highlighted_ = highlighted;
        // One hidden avatar per space draws its initials or the default picture, scaled into its
        // slot. A photo is drawn from the image itself, fetched here: a hidden avatar's own
        // picture never fades in (its animations wait until it shows) and its arrival repaints
        // nothing of the orbit.
        for (auto* avatar : avatars_) avatar->deleteLater();
        // Only the pointers go now; the widgets are deleted once control is back in the event
        // loop. A draw function that still refers to one finds its QPointer null afterwards and
        // paints nothing.
        avatars_.clear();
        zyn::OrbitingAvatars::Props props;
        QPointer<OrbitingSettingsButton> self(this);
        for (const auto& space : spaces) {
            auto* avatar = new UserAvatar({.user = space.userStub, .size = 26, .opacity = 1}, this);
            avatar->setGeometry(0, 0, 26, 26);
            avatar->hide();
            avatars_.push_back(avatar);
            QPointer<UserAvatar> drawn(avatar);
            const bool enabled = space.enabled;
            QString photoUrl;
            if (UserAvatar::contentFor(space.userStub) == UserAvatar::Content::photo) {
                // The dereference relies on contentFor() answering photo only for a user with an
                // address.
                photoUrl = *space.userStub.photoUrl;
                fetchPhoto(photoUrl);
            }
            // This function runs when the orbit paints, after the loop has ended, so it captures
            // copies and QPointers and no reference to the loop's space.
            props.avatars.push_back({QStringLiteral("space"), space.spaceId, [self, drawn, enabled, photoUrl](QPainter& painter, const QRectF& slot) {
                                         if (!drawn || !self) return;
                                         painter.save();
                                         painter.setOpacity(enabled ? 1 : 0.4);
                                         painter.setRenderHint(QPainter::Antialiasing);
                                         painter.setRenderHint(QPainter::SmoothPixmapTransform);
                                         QPainterPath circle;
                                         circle.addEllipse(slot);
                                         painter.setClipPath(circle, Qt::IntersectClip);
                                         // Looked up at paint time, not when the function is made:
                                         // a photo that arrives later needs only a repaint of the
                                         // orbit, no new props. A null image means the fetch is
                                         // still running or has failed.
                                         const auto photo = photoUrl.isEmpty() ? self->photos_.end() : self->photos_.find(photoUrl);
                                         if (photo != self->photos_.end() && !photo->second.isNull()) {
                                             paintImageFitted(painter, slot, photo->second, ImageFit::cover);
                                         } else {
                                             // grab() renders the hidden widget into a pixmap, and
                                             // the empty source rectangle stands for all of that
                                             // pixmap, which is then scaled from 26 pixels to the
                                             // slot's size.
                                             painter.drawPixmap(slot, drawn->grab(), QRectF());
                                         }
                                         painter.restore();
                                     }});
        }
        const auto theme = zyn::QuillaneTheme::of(this);
        const auto colours = theme.colorScheme();
        // The mark is added after the spaces and replaces none of them: five spaces give five
        // entries, six give seven.
        if (spaces.size() > 5) {
            const zyn::IconThemeData icons = zyn::iconDefaultsAt(this);
            props.avatars.push_back({QStringLiteral("overflow"), QStringLiteral("overflow"), [colours, icons](QPainter& painter, const QRectF& slot) {
                                         painter.save();
                                         painter.setPen(Qt::NoPen);
                                         painter.setBrush(kit::lerpValue(colours.fill, colours.background, 0.5));
                                         painter.drawEllipse(slot);
                                         // Half of 12 is 6, so stepping back 6 both ways from the
                                         // centre puts the icon in the middle of the slot whatever
                                         // the slot's size.
                                         const QRectF icon(slot.center() - QPointF(6, 6), QSizeF(12, 12));
                                         zyn::paintQuillaneIcon(painter, icon, zyn::QuillaneIconProps{zyn::QuillaneIcons::overflow, 12, colours.textSecondary}, icons);
                                         painter.restore();
                                     }});
        }
        props.size = 40;
        // Set only while highlighted; otherwise the colour stays at the default of the new props,
        // which is how the tint goes away again.
        if (highlighted) props.ringColor = colours.fillSubtle;
        orbit_->setProps(std::move(props));
        orbit_->update();
    }

    // Starts fetching a space's photo through the window's image cache once; the orbit is
    // painted again when it arrives. Until then (and when it cannot be had) the slot shows the
    // hidden avatar's placeholder.
    void fetchPhoto(const QString& url) {
        // An entry, even one with a null image, means that the fetch was started, so the refreshes
        // caused by hovering do not start it again. A failed fetch keeps its null entry and is not
        // repeated by this button.
        if (photos_.count(url)) return;
        const auto cache = imageCacheAt(this);
        // Leaves before the entry is written, so a later refresh() can try again when a cache is
        // there.
        if (!cache) return;
        photos_[url] = QImage();
        // The coroutine takes what it needs as parameters, which are copied into its frame.
        // Captures would live in the lambda object, which is gone when fetchPhoto() returns while
        // the fetch is still waiting.
        auto fetch = [](QPointer<OrbitingSettingsButton> self, std::shared_ptr<zyn::ImageCacheService> cache, QString url) -> QCoro::Task<> {
            QImage image;
            try {
                image = co_await cache->imageForUrl(url);
            } catch (...) {
            }
            // The button may have been destroyed during the wait, so it is tested before its
            // members are touched.
            if (!self || image.isNull()) co_return;
            self->photos_[url] = std::move(image);
            self->orbit_->update();
        };
        kit::WindowContext::of(this).startDetached(fetch(QPointer<OrbitingSettingsButton>(this), cache, url));
    }

    std::shared_ptr<SidebarViewModel> model_;
    std::function<void()> onPress_;
    // Keyed by address, so spaces with the same photo share one fetch.
    std::map<QString, QImage> photos_;
    zyn::OrbitingAvatars* orbit_ = nullptr;
    // Owned by Qt as children of this button; the list serves to delete them at the next
    // refresh().
    std::vector<UserAvatar*> avatars_;
    std::vector<SettingsButtonSpaceModel> shown_;
    bool highlighted_ = false, open_ = false;
    std::uint64_t listener_ = 0;
};

}  // namespace

// The first rebuild() fills the menu with what the model already holds; what arrives later comes
// through the listener.
SidebarMenuPopover::SidebarMenuPopover(SidebarMenuPopoverMode mode, std::shared_ptr<SidebarMenuPopoverViewModel> model, SidebarMenuActions actions,
                                       QWidget* parent)
    : QWidget(parent), mode_(mode), model_(std::move(model)), actions_(std::move(actions)) {
    setObjectName(QStringLiteral("sidebarMenuPopover"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QPointer<SidebarMenuPopover> self(this);
    listener_ = model_->addListener([self] {
        if (self) self->rebuild();
    });
    rebuild();
}

// This runs before the base class emits destroyed, the signal on which the popover builder below
// disposes the model, so the listener is removed while the model is still in use.
SidebarMenuPopover::~SidebarMenuPopover() { model_->removeListener(listener_); }

// Keys that the row navigation does not take go to the base class, from where they can travel on
// to the parent.
void SidebarMenuPopover::keyPressEvent(QKeyEvent* event) {
    if (!zyn::handleRowColumnKey(this, event)) QWidget::keyPressEvent(event);
}

void SidebarMenuPopover::rebuild() {
    auto* column = static_cast<QVBoxLayout*>(layout());
    // The rows are replaced as the spaces and teams arrive, after the menu took the focus: the
    // focus stays in the menu (a row that goes with it would leave the window without one, and
    // Escape would no longer reach the popover to close it).
    QWidget* focused = QApplication::focusWidget();
    // isAncestorOf() is false for the menu itself, so focus that already rests on the menu is left
    // alone, as is focus elsewhere in the window.
    if (focused && isAncestorOf(focused)) {
        setFocusPolicy(Qt::ClickFocus);
        setFocus(Qt::OtherFocusReason);
    }
    // takeAt() hands over the layout item but not its widget, so both are released here. The
    // widget goes by deleteLater(), because the change that led here may have started in that
    // row's own handler.
    while (QLayoutItem* item = column->takeAt(0)) {
        if (QWidget* widget = item->widget()) widget->deleteLater();
        delete item;
    }
    QPointer<SidebarMenuPopover> self(this);
    for (const auto& item : resolveSidebarMenuItems(mode_, *model_, actions_)) {
        if (item.isDivider) {
            column->addWidget(new zyn::PopoverDivider(zyn::PopoverDividerProps{}, this));
            continue;
        }
        zyn::PopoverTile::Props props;
        props.title = item.label;
        const bool team = item.leading == SidebarMenuItem::Leading::team;
        // A team's row draws its own leading view (its avatar or the group icon).
        if (!team) props.icon = iconFor(item.leading);
        // A row with a switch stays enabled even if its item is not: enabled false together with a
        // toggleSpaceId gives true.
        props.enabled = item.enabled || item.toggleSpaceId.has_value();
        props.showNavigationIndicator = item.showNavigationIndicator;
        if (item.onTap) {
            auto tap = item.onTap;
            const bool closes = item.closesPopover;
            // The menu is closed first and the action runs after it. The action also runs when the
            // menu is already gone; only the closing depends on self.
            props.onTap = [self, tap, closes] {
                if (closes && self) zyn::closePopover(self);
                tap();
            };
        } else {
            // A row without an action is shown but does not respond as a button.
            props.interactive = false;
        }
        // Made without a parent: adding it to the column or to the row's layout below gives it
        // one.
        auto* tile = new zyn::PopoverTile(std::move(props));
        tile->setObjectName(QStringLiteral("sidebarMenuRow:") + item.label);
        if (team) new TeamLeading(item.label, item.avatarUrl, tile);
        if (!item.toggleSpaceId) {
            column->addWidget(tile);
            continue;
        }
        // Empty until the first set of disabled spaces has arrived. The row then shows without a
        // switch, and the notification that comes with the set rebuilds it with one.
        const auto active = model_->isSpaceActive(*item.toggleSpaceId);
        auto* row = new QWidget(this);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 8, 0);
        line->setSpacing(0);
        // The stretch gives the tile all the width that the switch leaves free.
        line->addWidget(tile, 1);
        if (active) {
            auto model = model_;
            const QString id = *item.toggleSpaceId;
            const bool on = *active;
            // The state is fixed when the row is built, so a press asks for its opposite: with on
            // true it calls setSpaceActive(false, id). A switch with the new state is made when
            // the model notifies. The function holds the model, not the menu.
            auto* toggle = new zyn::ZynToggleButton(
                zyn::ZynToggleButton::Props{on, [model, id, on] { model->setSpaceActive(!on, id); }, zyn::ZynToggleButtonSize::large}, row);
            toggle->setObjectName(QStringLiteral("spaceToggle:") + id);
            line->addWidget(toggle, 0, Qt::AlignVCenter);
        }
        column->addWidget(row);
    }
}

// Only describes the button and the menu by two builders. The view model is made inside the
// popover builder, so nothing is watched on its behalf before the menu opens.
QWidget* makeSidebarMenuPopoverButton(SidebarMenuPopoverMode mode, std::function<std::shared_ptr<SidebarMenuPopoverViewModel>()> makeViewModel,
                                      SidebarMenuActions actions, QWidget* parent, std::shared_ptr<SidebarViewModel> sidebar) {
    zyn::PopoverButton::Props props;
    props.width = 200;
    props.positioning = zyn::PopoverPositioningType::rightAligned;
    props.corner = zyn::RectCornerType::bottomLeft;
    props.buttonBuilder = [mode, sidebar](zyn::PopoverButton& button) -> QWidget* {
        QPointer<zyn::PopoverButton> owner(&button);
        auto open = [owner] {
            if (owner) owner->open();
        };
        // The merged and team modes show the spaces; the regular one the settings icon.
        if (sidebar && mode != SidebarMenuPopoverMode::regularItems) {
            auto* orbiting = new OrbitingSettingsButton(sidebar, open);
            QPointer<OrbitingSettingsButton> shown(orbiting);
            // With the avatar button as context object, the connection ends when that button is
            // destroyed.
            QObject::connect(&button, &zyn::PopoverButton::openChanged, orbiting, [shown](bool isOpen) {
                if (shown) shown->setOpen(isOpen);
            });
            return orbiting;
        }
        return new SettingsIconButton(open);
    };
    props.popoverBuilder = [mode, makeViewModel, actions]() -> QWidget* {
        // makeViewModel must return a model, since the result is used without a test.
        auto model = makeViewModel();
        // Started before the menu exists: what the model has by then is read in the menu's
        // constructor, and the rest reaches the menu through its listener.
        model->initialize();
        auto* popover = new SidebarMenuPopover(mode, model, actions);
        // The connection holds a reference of its own, which keeps the model alive until the menu
        // is destroyed and then ends its subscriptions.
        QObject::connect(popover, &QObject::destroyed, [model] { model->dispose(); });
        return popover;
    };
    auto* button = new zyn::PopoverButton(std::move(props), parent);
    button->setObjectName(QStringLiteral("com.quillane.toolbar.settings_page_button"));
    return button;
}

}  // namespace quillane

namespace quillane {

// Uses the merged mode, so the avatars appear when a sidebar model is given and the settings icon
// when it is null.
QWidget* makeSidebarBottomBar(std::function<std::shared_ptr<SidebarMenuPopoverViewModel>()> makeViewModel, SidebarMenuActions actions,
                              QWidget* parent, std::shared_ptr<SidebarViewModel> sidebar) {
    auto* bar = new QWidget(parent);
    bar->setObjectName(QStringLiteral("sidebarBottomBar"));
    // The 8-pixel margins above and below leave 40 of the 56, exactly the height of the button.
    bar->setFixedHeight(56);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(14, 8, 14, 8);
    row->addWidget(makeSidebarMenuPopoverButton(SidebarMenuPopoverMode::merged, std::move(makeViewModel), std::move(actions), bar, std::move(sidebar)));
    // Takes up the remaining width and so keeps the button at the left.
    row->addStretch(1);
    return bar;
}

}  // namespace quillane
