/*
 * Fetches the shell's keyboard map, screens and status item setup over three method channels and
 * keeps the first two as local copies, so their getters need no round trip. initialize() awaits
 * its steps one after another, and an exception in one skips those after it. Later pushes arrive
 * through the two handlers it installs: one stores the new map and fires its event, the other runs
 * the same refresh as the start. Both capture this, so the object has to outlive them.
 */
#include "ui/panecraft/shell_managers.h"

#include "kit/async/detached.h"
#include "kit/async/exception.h"
#include "kit/codec/map_member.h"
#include "kit/engine/engine_instance.h"
#include "kit/engine/method_channel.h"

#include <algorithm>
#include <compare>

namespace panecraft::client {

namespace {

[[noreturn]] void malformed(const QString& what) {
    throw kit::FormatException(QStringLiteral("ScreenManager.getScreens: %1").arg(what));
}

// Takes a double or an integer, so a width sent as the integer 1280 reads as 1280.0. A null map, a
// missing key and another type all end in malformed(), which never returns.
double numberOf(const Value* v, const char* key) {
    const Value* m = v ? map_member(*v, key) : nullptr;
    if (m) {
        if (const auto* d = m->as_f64()) return *d;
        if (const auto* i = m->as_i64()) return double(*i);
    }
    malformed(QStringLiteral("\"%1\" is not a number").arg(QLatin1String(key)));
}

QRectF rectOf(const Value& screen, const char* key) {
    const Value* v = map_member(screen, key);
    if (!v || !v->as_map()) malformed(QStringLiteral("\"%1\" is not a rect").arg(QLatin1String(key)));
    return QRectF(numberOf(v, "x"), numberOf(v, "y"), numberOf(v, "width"), numberOf(v, "height"));
}

Screen screenOf(const Value& s) {
    const Value* id = map_member(s, "id");
    if (!id || !id->as_i64()) malformed(QStringLiteral("\"id\" is not an int"));
    return Screen{*id->as_i64(), rectOf(s, "frame"), rectOf(s, "workArea"), numberOf(&s, "scalingFactor")};
}

// Top edge first, then left edge, in the total order of doubles.
bool above(const Screen& a, const Screen& b) {
    // A plain < on NaN would break the strict weak ordering std::stable_sort requires;
    // std::strong_order ranks every double, with -0.0 before 0.0. Two screens with top 0 and lefts
    // 1280 and 0 come out as 0, then 1280.
    if (const auto top = std::strong_order(a.frame.top(), b.frame.top()); top != 0) return top < 0;
    return std::strong_order(a.frame.left(), b.frame.left()) < 0;
}

}  // namespace

ShellManagers& ShellManagers::of(kit::EngineInstance& engine) {
    return engine.object<ShellManagers>([&] { return new ShellManagers(engine); });
}

QCoro::Task<> ShellManagers::initialize() {
    kit::MethodChannel keyboard(engine_.uiMessenger(), kKeyboardMapManagerChannel);
    keyboard.setMethodCallHandler([this](MethodCall call) -> QCoro::Task<Value> {
        if (call.method == "KeyboardMap.onChanged") {
            keyboardMap_ = call.arguments;
            keyboardMapChanged_.fire(std::monostate{});
        }
        co_return Value();
    });
    auto map = keyboard.invokeMethod("KeyboardMap.get");
    keyboardMap_ = co_await std::move(map);

    kit::MethodChannel screens(engine_.uiMessenger(), kScreenManagerChannel);
    screens.setMethodCallHandler([this](MethodCall call) -> QCoro::Task<Value> {
        if (call.method == "ScreenManager.screensChanged") co_await refreshScreens();
        co_return Value();
    });
    co_await refreshScreens();

    auto items = kit::MethodChannel(engine_.uiMessenger(), kStatusItemManagerChannel).invokeMethod("StatusItem.init");
    co_await std::move(items);
}

QCoro::Task<> ShellManagers::refreshScreens() {
    auto asked = kit::MethodChannel(engine_.uiMessenger(), kScreenManagerChannel).invokeMethod("ScreenManager.getScreens");
    const Value reply = co_await std::move(asked);
    const auto* list = reply.as_list();
    if (!list) malformed(QStringLiteral("the reply is not a list"));
    std::vector<Screen> out;
    out.reserve(list->size());
    for (const Value& s : *list) out.push_back(screenOf(s));
    std::stable_sort(out.begin(), out.end(), above);
    // Compared only after sorting, so the same screens reported in another order fire nothing.
    // Screens sharing both top and left keep the reply's order, so swapping those does count as a
    // change.
    if (out == screens_) co_return;
    screens_ = std::move(out);
    screensChanged_.fire(std::monostate{});
}

QCoro::Task<std::optional<Screen>> ShellManagers::mainScreen() {
    auto asked = kit::MethodChannel(engine_.uiMessenger(), kScreenManagerChannel).invokeMethod("ScreenManager.getMainScreen");
    const Value reply = co_await std::move(asked);
    const auto* id = reply.as_i64();
    // A reply without an integer id means no main screen. The lookup triggers no refresh, so
    // before the first one it finds nothing.
    if (!id) co_return std::nullopt;
    co_return screen(*id);
}

std::optional<Screen> ShellManagers::screen(std::int64_t id) const {
    for (const auto& s : screens_)
        if (s.id == id) return s;
    return std::nullopt;
}

}  // namespace panecraft::client
