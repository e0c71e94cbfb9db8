#pragma once

#include "kit/async/mutex.h"
#include "kit/engine/engine_instance.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace zyn {

// The engine's one T, made at the first call and handed out only once its initialize() has
// ended. Calls are ordered by a mutex, so concurrent first calls make and initialise one T; a
// failed initialisation fails its caller and the T stays (later calls get it as it is).
template <class T>
QCoro::Task<T*> initializedInstance(kit::EngineInstance& engine) {
    struct Slot {
        kit::Mutex mutex;
        std::unique_ptr<T> instance;
    };
    auto& slot = engine.object<Slot>([] { return new Slot(); });
    std::function<QCoro::Task<T*>()> make = [&slot, &engine]() -> QCoro::Task<T*> {
        if (!slot.instance) {
            slot.instance = std::make_unique<T>(engine);
            co_await slot.instance->initialize();
        }
        co_return slot.instance.get();
    };
    auto made = slot.mutex.protect(std::move(make));
    co_return co_await std::move(made);
}

}  // namespace zyn
