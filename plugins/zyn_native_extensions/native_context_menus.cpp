/*
 * Shows context menus described by the app as native QMenu popups and reports what was chosen. The
 * app must first call newContext, then register a menu description, and may then show it by
 * handle; widgets are built from the stored description at each showing. A choice travels back in
 * two ways: "onAction" carries the action's id, and the reply to showContextMenu, held until the
 * menu closes, says whether anything was selected.
 */
#include "plugins/zyn_native_extensions/native_context_menus.h"

#include "plugins/zyn_native_extensions/native_engine.h"

#include "kit/async/completer.h"
#include "kit/async/detached.h"
#include "kit/codec/map_member.h"
#include "kit/engine/platform_exception.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QKeySequence>
#include <QMenu>
#include <QPixmap>
#include <QTimer>

namespace quillane::plugins {

using panecraft::map_member;
using panecraft::Value;
using panecraft::ValueMap;

namespace {

// A missing key or a value that is not text gives an empty string.
QString textAt(const Value& v, std::string_view key) {
    const Value* s = map_member(v, key);
    return s && s->as_string() ? QString::fromStdString(*s->as_string()) : QString();
}

// False unless the key holds a true boolean, so an absent flag counts as off.
bool flagAt(const Value& v, std::string_view key) {
    const Value* b = map_member(v, key);
    return b && b->as_bool() && *b->as_bool();
}

// The activator as a shortcut text: Control for the app's "meta" (Command), Super for its Control.
QString activatorText(const Value& activator) {
    if (!activator.as_map()) return {};
    QStringList parts;
    if (flagAt(activator, "meta")) parts << QStringLiteral("Ctrl");
    if (flagAt(activator, "alt")) parts << QStringLiteral("Alt");
    if (flagAt(activator, "shift")) parts << QStringLiteral("Shift");
    if (flagAt(activator, "control")) parts << QStringLiteral("Meta");
    // The trigger goes last, as QKeySequence expects: "meta" and "shift" with trigger "k" join to
    // "Ctrl+Shift+k", which comes out as "Ctrl+Shift+K".
    parts << textAt(activator, "trigger");
    return QKeySequence(parts.join(QLatin1Char('+'))).toString(QKeySequence::NativeText);
}

// A "system" image is looked up by name in the icon theme; otherwise raw RGBA pixels are expected
// under "data". Input that does not fit gives an empty icon, so the menu item still appears, just
// without a picture.
QIcon iconOf(const Value& image) {
    if (!image.as_map()) return {};
    if (textAt(image, "type") == QLatin1String("system")) return QIcon::fromTheme(textAt(image, "name"));
    const Value* data = map_member(image, "data");
    if (!data) return {};
    const Value* width = map_member(*data, "width");
    const Value* height = map_member(*data, "height");
    const Value* row = map_member(*data, "bytesPerRow");
    const Value* bytes = map_member(*data, "data");
    if (!width || !height || !row || !bytes || !width->as_i64() || !height->as_i64() || !row->as_i64() || !bytes->as_u8_list()) return {};
    const std::int64_t w = *width->as_i64(), h = *height->as_i64(), r = *row->as_i64();
    // A row may be padded but not shorter than four bytes per pixel: a 16 by 16 image needs
    // bytesPerRow of at least 64 and, at 64, at least 1024 bytes.
    if (w <= 0 || h <= 0 || w > 1024 || h > 1024 || r < w * 4 || std::int64_t(bytes->as_u8_list()->size()) < r * h) return {};
    // This QImage only borrows the value's buffer; copy() below gives the pixmap's source pixels
    // of its own.
    QImage bitmap(bytes->as_u8_list()->data(), int(w), int(h), int(r), QImage::Format_RGBA8888);
    QPixmap pixmap = QPixmap::fromImage(bitmap.copy());
    // With a ratio of 2, a bitmap 32 pixels wide is drawn 16 units wide.
    if (const Value* ratio = map_member(*data, "devicePixelRatio"); ratio && ratio->as_f64()) pixmap.setDevicePixelRatio(*ratio->as_f64());
    return QIcon(pixmap);
}

}  // namespace

NativeContextMenus::NativeContextMenus(NativeEngine& engine) : engine_(engine) {
    engine_.channel("MenuManager").setMethodCallHandler([this](panecraft::MethodCall call) { return handle(std::move(call)); });
}

// Deletion waits for the event loop. The menu's destroyed signal then completes the reply that
// show is waiting for, and show touches no member after that wait.
NativeContextMenus::~NativeContextMenus() {
    if (open_) open_->deleteLater();
}

// Calls itself for submenus, so nesting follows the description. Each submenu and action belongs
// to the menu it is added to and goes with it. Elements without content or of an unknown type are
// skipped.
void NativeContextMenus::fill(QMenu& menu, const Value& children) {
    if (!children.as_list()) return;
    for (const Value& element : *children.as_list()) {
        const QString type = textAt(element, "type");
        const Value* content = map_member(element, "content");
        if (!content) continue;
        if (type == QLatin1String("separator")) {
            menu.addSeparator();
            continue;
        }
        const Value* idValue = map_member(*content, "uniqueId");
        // An action without an integer id is still shown, and reports 0 when chosen.
        const std::int64_t id = idValue && idValue->as_i64() ? *idValue->as_i64() : 0;
        const Value* image = map_member(*content, "image");
        if (type == QLatin1String("menu")) {
            QMenu* sub = menu.addMenu(textAt(*content, "title"));
            if (image) sub->setIcon(iconOf(*image));
            if (const Value* grand = map_member(*content, "children")) fill(*sub, *grand);
            continue;
        }
        if (type != QLatin1String("action")) continue;
        QString title = textAt(*content, "title");
        // Shown beside the title, not registered as a shortcut.
        if (const Value* activator = map_member(*content, "activator")) {
            const QString keys = activatorText(*activator);
            // QMenu draws the text after a tab in its shortcut column, so "Copy" becomes
            // "Copy\tCtrl+C".
            if (!keys.isEmpty()) title += QLatin1Char('\t') + keys;
        }
        QAction* action = menu.addAction(title);
        if (image) action->setIcon(iconOf(*image));
        // An action without attributes stays enabled, which is Qt's default.
        if (const Value* attributes = map_member(*content, "attributes")) action->setEnabled(!flagAt(*attributes, "disabled"));
        QObject::connect(action, &QAction::triggered, action, [this, id, alive = engine_.aliveToken()] {
            // Tested before this or the engine is touched, since the call goes out through the
            // engine's channel.
            if (alive.expired()) return;
            kit::startDetached(engine_.channel("MenuManager").invokeMethod("onAction", Value(id)));
        });
    }
}

QCoro::Task<Value> NativeContextMenus::handle(panecraft::MethodCall call) {
    if (call.method == "newContext") {
        const Value* handle = map_member(call.arguments, "engineHandle");
        if (!handle || !handle->as_i64() || *handle->as_i64() != engine_.handle())
            throw kit::PlatformException("invalid_engine", std::string("The context belongs to another engine"));
        // Set only after the engine handle matched, so a rejected newContext does not open the way
        // for the calls below.
        contextMade_ = true;
        // The platform layer shows its own menus on X11 only; elsewhere, or when
        // QUILLANE_CONTEXT_MENUS=drawn asks for it, the program draws them in the window.
        const bool platformMenus = QGuiApplication::platformName() == QLatin1String("xcb") &&
                                   qEnvironmentVariable("QUILLANE_CONTEXT_MENUS") != QLatin1String("drawn");
        co_return Value(ValueMap{{"platformMenus", platformMenus}});
    }
    if (!contextMade_) throw kit::PlatformException("no_context", std::string("newContext was not called"));
    if (call.method == "registerMenu") {
        if (textAt(call.arguments, "type") != QLatin1String("menu")) throw kit::PlatformException("invalid_argument", std::string("not a menu"));
        const std::int64_t handle = nextHandle_++;
        // The description is only stored here, so mistakes deeper in it do not show until fill
        // skips them.
        menus_.emplace(handle, call.arguments);
        co_return Value(handle);
    }
    if (call.method == "disposeMenu") {
        // Disposing a menu while it is open does not disturb it: show reads the description only
        // before it starts waiting.
        if (const auto* handle = call.arguments.as_i64()) menus_.erase(*handle);
        co_return Value();
    }
    if (call.method == "showContextMenu") {
        const Value* handle = map_member(call.arguments, "menuHandle");
        const Value* location = map_member(call.arguments, "location");
        const Value* x = location ? map_member(*location, "x") : nullptr;
        const Value* y = location ? map_member(*location, "y") : nullptr;
        if (!handle || !handle->as_i64() || !x || !y || !x->as_f64() || !y->as_f64())
            throw kit::PlatformException("invalid_argument", std::string("showContextMenu needs a menu handle and a location"));
        co_return co_await show(*handle->as_i64(), *x->as_f64(), *y->as_f64());
    }
    co_return Value();
}

// Starts the popup and suspends until it closes, so the event loop keeps running meanwhile.
QCoro::Task<Value> NativeContextMenus::show(std::int64_t handle, double x, double y) {
    auto it = menus_.find(handle);
    if (it == menus_.end()) throw kit::PlatformException("invalid_argument", std::string("unknown menu"));
    // Closing the earlier menu also ends the wait of the call that opened it, so that call gets
    // its own reply.
    if (open_) open_->close();
    // A popup of the window it opens over (that window's probe lists it, and it goes with it).
    auto* menu = new QMenu(QApplication::topLevelAt(QPoint(int(x), int(y))));
    menu->setObjectName(QStringLiteral("platformContextMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (const Value* content = map_member(it->second, "content"))
        if (const Value* children = map_member(*content, "children")) fill(*menu, *children);
    // Shared, because the signal handlers and their timers may run after the menu itself is
    // deleted.
    auto selected = std::make_shared<bool>(false);
    auto closed = std::make_shared<kit::Completer<bool>>();
    QObject::connect(menu, &QMenu::triggered, menu, [selected](QAction*) { *selected = true; });
    // Qt hides the menu before it triggers the chosen action: the reply waits a pass, so that
    // "onAction" goes first.
    QObject::connect(menu, &QMenu::aboutToHide, menu, [selected, closed] {
        // The flag is read when the timer fires, not when the menu hides. For a chosen item the
        // order is hide, triggered sets true, timer completes with true; for a dismissed menu
        // nothing sets it and the reply is false.
        QTimer::singleShot(0, [selected, closed] { closed->complete(*selected); });
    });
    // A window that goes with the menu open closes it too (a second completion is ignored).
    QObject::connect(menu, &QObject::destroyed, [selected, closed] {
        QTimer::singleShot(0, [selected, closed] { closed->complete(*selected); });
    });
    open_ = menu;
    // popup() returns at once, unlike exec(), so the handlers above must already be connected.
    menu->popup(QPoint(int(x), int(y)));
    const bool itemSelected = co_await closed->future();
    co_return ValueMap{{"itemSelected", itemSelected}};
}

}  // namespace quillane::plugins
