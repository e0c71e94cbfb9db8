#include "ui/panecraft/shell_managers.h"

#include "kit/async/detached.h"
#include "kit/codec/map_member.h"
#include "kit/engine/engine_instance.h"
#include "kit/engine/method_channel.h"

namespace panecraft::client {

namespace {

QRectF rectOf(const Value* v) {
    auto n = [&](const char* key) {
        const Value* m = v ? map_member(*v, key) : nullptr;
        if (!m) return 0.0;
        if (const auto* d = m->as_f64()) return *d;
        if (const auto* i = m->as_i64()) return double(*i);
        return 0.0;
    };
    return QRectF(n("x"), n("y"), n("width"), n("height"));
}

}  // namespace

ShellManagers& ShellManagers::of(kit::EngineInstance& engine) {
    return engine.object<ShellManagers>([&] { return new ShellManagers(engine); });
}

QCoro::Task<> ShellManagers::initialize() {
    kit::MethodChannel keyboard(engine_.uiMessenger(), kKeyboardMapManagerChannel);
    keyboard.setMethodCallHandler([this](MethodCall call) -> QCoro::Task<Value> {
        if (call.method == "KeyboardMap.onChanged") keyboardMap_ = call.arguments;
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
    std::vector<Screen> out;
    if (const auto* list = reply.as_list()) {
        for (const Value& s : *list) {
            const Value* id = map_member(s, "id");
            const Value* scale = map_member(s, "scalingFactor");
            out.push_back(Screen{id && id->as_i64() ? *id->as_i64() : 0, rectOf(map_member(s, "frame")), rectOf(map_member(s, "workArea")),
                                 scale && scale->as_f64() ? *scale->as_f64() : 1.0});
        }
    }
    screens_ = std::move(out);
}

std::optional<Screen> ShellManagers::screen(std::int64_t id) const {
    for (const auto& s : screens_)
        if (s.id == id) return s;
    return std::nullopt;
}

}  // namespace panecraft::client
