#pragma once

// A finger held on a view that has a touch menu: after 150 ms the long-press recogniser asks for
// a drag at the finger; the view is asked for its touch menu there, a placeholder drag keeps what
// the finger does meanwhile, and once the answer is in an interaction session starts with its
// lift overlay over the window. A view that can also be dragged hands the lifted item over to
// its drag when the finger pulls it away. One interaction runs at a time in an engine (the long-press
// scope stays open until its session, and the overlay with it, has ended).

#include "ui/zyn_native_extensions/drag_interaction.h"
#include "ui/zyn_native_extensions/menu.h"
#include "ui/zyn_native_extensions/menu_context.h"
#include "ui/zyn_native_extensions/mobile_menu.h"
#include "ui/zyn_native_extensions/pointer_tracking.h"
#include "ui/zyn_native_extensions/widget_snapshot.h"
#include "ui/zyn_utils/change_notifier.h"

#include <QObject>

#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kit {
class EngineInstance;
}

namespace zyn {

// What a screen is asked for a menu with: the click position and notifiers of the menu's life.
struct MenuRequest {
    SimpleNotifier onShowMenu;
    // Told when the menu has closed; `hideResult` then holds the result.
    SimpleNotifier onHideMenu;
    std::optional<MenuResult> hideResult;
    // The touch menu's preview was tapped (the screen opens the item).
    SimpleNotifier onPreviewAction;
    // The touch interaction that asked for the menu has ended (its overlay gone, a drag it
    // handed over started): told once, after the menu's hide. A screen holding its views still
    // for the interaction lets go here.
    SimpleNotifier onTouchEnded;
    QPointF location;
};

// A view's touch menu at a position: the picture that lifts, the preview (none: the lifted
// picture), the menu, its look, and what the screen is told (shown, gone, the preview tapped).
struct TouchMenuAnswer {
    TargetedWidgetSnapshot liftImage;
    // The picture the lifted item turns into when it is pulled into a drag (none: the lifted
    // picture itself).
    std::optional<TargetedWidgetSnapshot> dragImage;
    std::optional<TargetedWidgetSnapshot> previewImage;
    std::shared_ptr<const Menu> menu;
    bool dark = false;
    // Who paints the menu's images (none: icon-font glyphs only).
    mobile_menu::MenuStack::ImagePainter paintImage;
    drag_interaction::MenuConfiguration callbacks;
    // Hands a pulled item over to a drag (absent: the item only has its menu).
    drag_interaction::Configuration::BeginDrag beginDrag;
    // The pictures of the other items that drag with this one (window coordinates): hidden while
    // the item lifts, they fly in under the finger and fan out behind it as it turns into a drag.
    std::vector<TargetedWidgetSnapshot> companions;
    // Once, when the interaction has ended (also when none could start).
    std::function<void()> onDone;
};
using TouchMenuQuestion = std::function<QCoro::Task<std::optional<TouchMenuAnswer>>(QPointF globalPosition)>;

// The drag a long press of `pointer` at `position` (global) on `context` drives, or none while
// another interaction (or its clean-up) runs. The answer's images are disposed when the
// interaction's scope closes; `onHide` is called once in every case where an answer came.
std::shared_ptr<SingleDrag> touchMenuGestureForPosition(kit::EngineInstance& engine, QPointer<QWidget> context, int pointer,
                                                        QPointF position, const TouchMenuQuestion& question);

class SingleDragDelayedGestureRecognizer;

// A view whose descendants' touch menus hand a pulled item over to its drag (a draggable area
// around views with menus): a touch menu without a drag starter of its own takes the nearest
// such ancestor's.
class TouchDragSource {
public:
    virtual ~TouchDragSource() = default;
    virtual drag_interaction::Configuration::BeginDrag touchDragStarter() = 0;
    // The pictures, as they show now, of the other items a drag from here carries (none by default).
    virtual std::vector<TargetedWidgetSnapshot> touchDragCompanions() { return {}; }
};

// The long press on a view (its host) that opens its touch menu: the fingers that go down on the
// host reach it through the window's touch router, which takes none, so a tap stays the host's.
// Held 150 ms the host lifts; recognised at 300 ms the press is no tap any more and the menu the
// provider gives at the finger opens beside the preview; let go earlier the lift falls back.
class TouchMenuDetector final : public QObject {
public:
    using MenuProvider = std::function<QCoro::Task<std::shared_ptr<const Menu>>(std::shared_ptr<MenuRequest>)>;
    using PermissionTest = std::function<bool(QPointF globalPosition)>;
    using PictureBuilder = std::function<std::optional<TargetedWidgetSnapshot>(QWidget& host)>;

    TouchMenuDetector(kit::EngineInstance& engine, QWidget* host, MenuProvider menuProvider, PermissionTest allow = {});
    ~TouchMenuDetector() override;

    // Whether the menu takes its dark look (default: when the host's window colour is dark).
    void setDark(std::function<bool()> dark) { dark_ = std::move(dark); }
    // Who paints the menu's images (by default only icon-font glyphs show).
    void setMenuImages(mobile_menu::MenuStack::ImagePainter painter) { menuImages_ = std::move(painter); }
    // The picture that lifts (default: the host as it shows) and the one the menu previews
    // (default: none, the lifted picture previews itself).
    void setLiftBuilder(PictureBuilder builder) { liftBuilder_ = std::move(builder); }
    void setPreviewBuilder(PictureBuilder builder) { previewBuilder_ = std::move(builder); }
    // The picture the lifted item turns into when the finger pulls it into a drag, as the
    // drag starter carries it (default: the lifted picture). Asked only where the item drags.
    void setDragPictureBuilder(PictureBuilder builder) { dragPictureBuilder_ = std::move(builder); }
    // What a finger that pulls the lifted item away starts (more than 20 px while it lifts, 80
    // once its menu is open): given the finger's screen position and id, the overlay's picture
    // of the lifted item and a callback for the drag's first move or end, it answers whether a
    // drag started. None: the item only opens its menu.
    void setDragStarter(drag_interaction::Configuration::BeginDrag starter) { dragStarter_ = std::move(starter); }
    // The pictures of the other items that drag with the lifted one (asked at each lift; only
    // with a drag starter of this detector's own; an ancestor's source gives its own).
    using CompanionsBuilder = std::function<std::vector<TargetedWidgetSnapshot>()>;
    void setDragCompanions(CompanionsBuilder companions) { companions_ = std::move(companions); }
    // Told when the system takes back a finger that went down on the host (a touch cancelled):
    // the press Qt made of it ends with a release of its own, which is no lift of the finger.
    void setTouchCancelled(std::function<void()> cancelled) { cancelled_ = std::move(cancelled); }

    // The host's touch menu for the native side: the menu at the request's position registered
    // with the menu service, the host's pictures to lift and (with a preview builder) to
    // preview, and the request's show, hide and preview callbacks under its id; none where the
    // permission test refuses the position, the provider gives no menu or nothing lifts. The
    // configuration's hide disposes its menu handle.
    QCoro::Task<std::optional<MobileMenuConfiguration>> menuConfiguration(MobileMenuConfigurationRequest request);
    // How the touch menu's items serialise for the native side: 24-point icons, dark or light.
    static MenuSerializationOptions serializationOptions(bool dark, double devicePixelRatio);

    // A widget's picture as it shows, on its window's colour (window coordinates).
    static std::optional<TargetedWidgetSnapshot> pictureOf(QWidget& widget);
    // The same of a part of it (its own coordinates); none when that part is empty.
    static std::optional<TargetedWidgetSnapshot> pictureOf(QWidget& widget, QRect part);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow();
    void touchPoint(int kind, int id, QPointF globalPosition, quint64 timestamp);
    QCoro::Task<std::optional<TouchMenuAnswer>> menuAt(QPointF globalPosition);
    bool isDark() const;

    kit::EngineInstance& engine_;
    QPointer<QWidget> host_;
    MenuProvider menuProvider_;
    PermissionTest allow_;
    std::function<bool()> dark_;
    PictureBuilder liftBuilder_, previewBuilder_, dragPictureBuilder_;
    drag_interaction::Configuration::BeginDrag dragStarter_;
    CompanionsBuilder companions_;
    std::function<void()> cancelled_;
    mobile_menu::MenuStack::ImagePainter menuImages_;
    std::unique_ptr<SingleDragDelayedGestureRecognizer> longPress_;
    std::shared_ptr<void> recognizer_;
    QPointer<QWidget> window_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace zyn
