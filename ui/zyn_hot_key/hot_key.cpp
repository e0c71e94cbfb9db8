#include "ui/zyn_hot_key/hot_key.h"

#include "ui/zyn_native_extensions/hot_keys.h"

namespace zyn {

QCoro::Task<std::shared_ptr<HotKey>> HotKey::create(kit::EngineInstance& engine, HotKeyDefinition definition,
                                                    std::function<void()> callback, QString description) {
    KeyboardLayoutManager* layouts = co_await KeyboardLayoutManager::instance(engine);
    const auto platformCode = layouts->currentLayout().getPlatformKeyCode(definition.physicalKey);
    if (!platformCode) co_return std::shared_ptr<HotKey>();
    const RawHotKeyDefinition raw{*platformCode, definition.alt, definition.shift, definition.meta, definition.control, description};
    auto created = HotKeyRegistry::of(engine).createHotKey(raw, std::move(callback));
    const auto handle = co_await std::move(created);
    if (!handle) co_return std::shared_ptr<HotKey>();
    co_return std::make_shared<HotKey>(*handle);
}

QCoro::Task<QString> HotKey::support(kit::EngineInstance& engine) {
    auto asking = HotKeyRegistry::of(engine).hotKeySupport();
    const QString answer = co_await std::move(asking);
    co_return answer;
}

}  // namespace zyn
