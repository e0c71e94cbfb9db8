#pragma once

#include "ui/zyn_native_extensions/native_extensions_context.h"
#include "ui/zyn_utils/change_notifier.h"

#include "kit/codec/value.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace kit {
class EngineInstance;
}

namespace zyn {

inline constexpr const char* kDataProviderManagerChannel = "DataProviderManager";

// One representation of an item: a platform format identifier and the data in that format (a
// channel value: text or bytes, or null where a format has nothing to say).
struct DataRepresentationSimple {
    QString format;
    panecraft::Value data;
    bool operator==(const DataRepresentationSimple&) const = default;
};

// What one clipboard or drag item offers the native side.
struct DataProvider {
    std::vector<DataRepresentationSimple> representations;
    std::optional<QString> suggestedName;

    // The "registerDataProvider" argument.
    panecraft::Value toValue() const;
};

class DataProviderManager;

// One registration of a provider, alive until disposed.
class DataProviderHandle {
public:
    DataProviderHandle(DataProviderManager& manager, std::int64_t id, DataProvider provider)
        : manager_(manager), id_(id), provider_(std::move(provider)) {}

    std::int64_t id() const { return id_; }
    const DataProvider& provider() const { return provider_; }
    bool isDisposed() const { return disposed_; }
    // Fired once, when the handle is disposed.
    SimpleNotifier& onDispose() { return onDispose_; }

    // Marks the handle disposed, fires and disposes the notifier, then unregisters the provider.
    // A second call does nothing.
    QCoro::Task<> dispose();

private:
    DataProviderManager& manager_;
    std::int64_t id_;
    DataProvider provider_;
    SimpleNotifier onDispose_;
    bool disposed_ = false;
};

// The engine's registry of offered data on "DataProviderManager".
class DataProviderManager {
public:
    static DataProviderManager& of(kit::EngineInstance& engine);
    explicit DataProviderManager(kit::EngineInstance& engine);

    // Registers the provider; the reply must be the integer id.
    QCoro::Task<std::shared_ptr<DataProviderHandle>> registerProvider(DataProvider provider);
    QCoro::Task<> unregisterDataProvider(std::int64_t id);
    bool holds(std::int64_t id) const { return handles_.count(id) > 0; }
    bool hasVirtualFileSession(std::int64_t sessionId) const { return sessions_.count(sessionId) > 0; }

private:
    struct VirtualFileSession {
        std::int64_t written = 0;
        std::optional<std::int64_t> size;
        double progress = 0.0;
        std::shared_ptr<SimpleNotifier> cancel = std::make_shared<SimpleNotifier>();
    };

    QCoro::Task<panecraft::Value> handle(panecraft::MethodCall call);
    void getVirtualFile(std::int64_t sessionId, std::int64_t virtualFileId, std::int32_t streamHandle);
    void cancelVirtualFile(std::int64_t sessionId);

    NativeExtensionsContext& context_;
    NativeChannel channel_;
    std::map<std::int64_t, std::shared_ptr<DataProviderHandle>> handles_;
    std::map<std::int64_t, VirtualFileSession> sessions_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace zyn
