#include "host/panecraft/shell/screen_manager.h"

#include "host/panecraft/util/ok_log.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <map>

namespace panecraft {
namespace {

Rect rect_of(const QRect& r) { return Rect{double(r.x()), double(r.y()), double(r.width()), double(r.height())}; }

template <typename T>
void answer(MethodCallReply reply, const std::expected<T, ValueError>& value) {
    if (value) {
        std::move(reply).send(MethodCallResult(to_value(*value)));
    } else {
        std::move(reply).send(std::unexpected(method_call_error_from(Error::value(value.error()))));
    }
}

}  // namespace

std::int64_t PlatformScreenManager::get_screen_id(const QScreen* screen) {
    if (!screen) return 0;
    static std::map<QString, std::int64_t> ids;
    const QString key = screen->name() + QLatin1Char('\n') + screen->serialNumber();
    auto [it, inserted] = ids.try_emplace(key, std::int64_t(ids.size() + 1));
    return it->second;
}

double PlatformScreenManager::top_line(const std::vector<Rect>& system_frames) {
    double top = 0;
    for (const Rect& frame : system_frames) top = std::min(top, frame.y);
    return top;
}

double PlatformScreenManager::global_top() {
    std::vector<Rect> frames;
    for (const QScreen* screen : QGuiApplication::screens()) frames.push_back(rect_of(screen->geometry()));
    return top_line(frames);
}

std::vector<Screen> PlatformScreenManager::get_screens() {
    const QList<QScreen*> screens = QGuiApplication::screens();
    std::vector<Rect> frames;
    for (const QScreen* screen : screens) frames.push_back(rect_of(screen->geometry()));
    const double top = top_line(frames);
    std::vector<Screen> out;
    for (const QScreen* screen : screens) {
        out.push_back(Screen{get_screen_id(screen), to_global(rect_of(screen->geometry()), top),
                             to_global(rect_of(screen->availableGeometry()), top), screen->devicePixelRatio()});
    }
    return out;
}

std::int64_t PlatformScreenManager::get_main_screen_id() {
    if (const QWindow* focus = QGuiApplication::focusWindow()) return get_screen_id(focus->screen());
    return get_screen_id(QGuiApplication::primaryScreen());
}

void PlatformScreenManager::observe(std::function<void()> on_change) {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app) return;
    auto watch = [on_change](QScreen* screen) {
        QObject::connect(screen, &QScreen::geometryChanged, screen, [on_change] { on_change(); });
        QObject::connect(screen, &QScreen::availableGeometryChanged, screen, [on_change] { on_change(); });
        QObject::connect(screen, &QScreen::physicalDotsPerInchChanged, screen, [on_change] { on_change(); });
    };
    for (QScreen* screen : QGuiApplication::screens()) watch(screen);
    QObject::connect(app, &QGuiApplication::screenAdded, app, [watch, on_change](QScreen* screen) {
        watch(screen);
        on_change();
    });
    QObject::connect(app, &QGuiApplication::screenRemoved, app, [on_change](QScreen*) { on_change(); });
    QObject::connect(app, &QGuiApplication::primaryScreenChanged, app, [on_change](QScreen*) { on_change(); });
}

RegisteredMethodCallHandler<ScreenManager> ScreenManager::new_(const ContextRef& context) {
    auto handler = std::make_shared<RefCell<ScreenManager>>();
    std::weak_ptr<RefCell<ScreenManager>> weak = handler;
    PlatformScreenManager::observe([weak] {
        if (auto manager = weak.lock()) manager->borrow()->screen_configuration_changed();
    });
    return RegisteredMethodCallHandler<ScreenManager>::new_ref(context, kScreenManagerChannel, handler);
}

void ScreenManager::on_method_call(MethodCall call, MethodCallReply reply, EngineHandle engine) {
    listening_engines_.insert(engine);
    if (call.method == "ScreenManager.getScreens") {
        std::move(reply).send(MethodCallResult(to_value(PlatformScreenManager::get_screens())));
    } else if (call.method == "ScreenManager.getMainScreen") {
        std::move(reply).send(MethodCallResult(Value(PlatformScreenManager::get_main_screen_id())));
    } else if (call.method == "ScreenManager.logicalToSystem" || call.method == "ScreenManager.systemToLogical") {
        answer(std::move(reply), from_value<Point>(call.arguments));
    }
}

void ScreenManager::screen_configuration_changed() const {
    for (EngineHandle engine : listening_engines_) {
        ok_log(invoker_provider().get_method_invoker_for_engine(engine).call_method("ScreenManager.screensChanged", Value(),
                                                                                 [](MethodCallResult) {}));
    }
}

}  // namespace panecraft
