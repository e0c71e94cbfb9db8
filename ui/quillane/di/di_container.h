#pragma once

#include "kit/async/exception.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <type_traits>
#include <typeindex>
#include <unordered_map>

namespace quillane {

// A request the registry cannot serve: the type has no row, or its builders ask for each other.
class DependencyException : public kit::Exception {
public:
    using kit::Exception::Exception;
    QString typeName() const override;
};

class EngineContext;

// The rows of one engine's dependency registry, keyed by registered type (an interface or a
// class; each template instance such as SyncEngine<TaskEvent> is its own key). A row is a
// factory (a new object per request, owned by the requester), a lazy singleton (built on the
// first request, then the same object for the engine's life) or a singleton (the object given).
// Builders get the registry and request their collaborators at the moment they run, so graphs
// are built on demand, depth first; a builder's failure reaches the request that ran it through
// every builder above it, and a failed lazy singleton is built again on the next request. A
// builder that asks, directly or through others, for a type being built fails with
// DependencyException instead of recursing without end. Used on the engine's thread only.
class DIContainer {
public:
    template <class T>
    using Builder = std::function<std::shared_ptr<T>(DIContainer&)>;

    DIContainer() = default;
    // The engine's one container, made (empty) on first use.
    static DIContainer& of(EngineContext& context);
    DIContainer(const DIContainer&) = delete;
    DIContainer& operator=(const DIContainer&) = delete;

    // Registering a type twice throws DependencyException: rows are never replaced. The builder
    // is any callable of DIContainer& that yields what converts to std::shared_ptr<T> (a lambda, a
    // Builder<T>); it is wrapped once, in the row's erased builder.
    template <class T, class F>
    void registerFactory(F&& builder) {
        add(key<T>(), Lifetime::factory, erase<T>(std::forward<F>(builder)), {});
    }
    template <class T, class F>
    void registerLazySingleton(F&& builder) {
        add(key<T>(), Lifetime::lazySingleton, erase<T>(std::forward<F>(builder)), {});
    }
    template <class T>
    void registerSingleton(std::shared_ptr<T> object) {
        add(key<T>(), Lifetime::singleton, {}, std::static_pointer_cast<void>(std::move(object)));
    }

    // The object the row of T yields; throws DependencyException for a type without row and
    // passes on any failure of a builder.
    template <class T>
    std::shared_ptr<T> get() {
        return std::static_pointer_cast<T>(resolve(key<T>()));
    }
    // As get(), but any failure yields null.
    template <class T>
    std::shared_ptr<T> maybeGet() noexcept {
        try {
            return get<T>();
        } catch (...) {
            return nullptr;
        }
    }

    // The object of the row registered under `typeName` (a name of registeredTypeNames()), for
    // diagnostics and tests that walk every row; fails as get() does.
    std::shared_ptr<void> getByName(const QString& typeName);

    template <class T>
    bool isRegistered() const {
        return rows_.contains(key<T>().type);
    }
    std::size_t size() const { return rows_.size(); }
    // The registered types' names in registration order, for diagnostics and tests.
    const QStringList& registeredTypeNames() const { return order_; }

private:
    enum class Lifetime { factory, lazySingleton, singleton };
    using ErasedBuilder = std::function<std::shared_ptr<void>(DIContainer&)>;

    struct Key {
        std::type_index type;
        const char* mangledName;
    };
    struct Row {
        Lifetime lifetime;
        ErasedBuilder build;
        std::shared_ptr<void> instance;
        QString typeName;
        bool building = false;
    };

    template <class T>
    static Key key() {
        return Key{std::type_index(typeid(T)), typeid(T).name()};
    }
    // A builder that yields std::shared_ptr<T> itself is stored as it is (its pointer converts to
    // void as a T*); any other result is made a std::shared_ptr<T> first, so that get<T>() casts
    // back from the T* even where T is a base at an offset.
    template <class T, class F>
    static ErasedBuilder erase(F&& builder) {
        if constexpr (std::is_same_v<std::invoke_result_t<std::decay_t<F>&, DIContainer&>, std::shared_ptr<T>>) {
            return ErasedBuilder(std::forward<F>(builder));
        } else {
            return [builder = std::decay_t<F>(std::forward<F>(builder))](DIContainer& registry) -> std::shared_ptr<void> {
                return std::static_pointer_cast<void>(std::shared_ptr<T>(builder(registry)));
            };
        }
    }

    void add(const Key& key, Lifetime lifetime, ErasedBuilder build, std::shared_ptr<void> instance);
    std::shared_ptr<void> resolve(const Key& key);

    std::unordered_map<std::type_index, Row> rows_;
    std::map<QString, std::type_index> typesByName_;
    QStringList order_;
    QStringList resolving_;
};

// The readable name of a C++ type ("quillane::SyncEngine<quillane::TaskEvent>").
QString demangledTypeName(const char* mangledName);

}  // namespace quillane
