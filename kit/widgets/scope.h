#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <typeinfo>
#include <utility>
#include <vector>

namespace kit {

// The untyped part of a scope: a child object of the widget that provides it, with a signal for
// changes of its data. Each scope is listed under its host by its type, so that a lookup from a
// widget asks each ancestor once instead of casting each ancestor's children (lookups run at
// every paint of every row). A scope stays on the host it was made for.
class ScopeBase : public QObject {
    Q_OBJECT
public:
    ScopeBase(QWidget* host, const std::type_info& type);
    ~ScopeBase() override;
    QWidget* host() const { return host_; }

    // The first scope of `type` made on `host` and still alive, or null.
    static ScopeBase* find(const QWidget* host, const std::type_info& type);

signals:
    void changed();

private:
    QWidget* host_;
    const std::type_info& type_;
};

// A value provided to a widget's subtree (the theme, a button's interaction state, ...). It
// lives on its host widget; lookups walk from a widget through parentWidget() to the nearest
// host of a Scope<T>. setData notifies dependants only when the new data is not equal to the
// old.
template <class T>
class Scope final : public ScopeBase {
public:
    Scope(QWidget* host, T data) : ScopeBase(host, typeid(Scope)), data_(std::move(data)) {}

    const T& data() const { return data_; }
    void setData(T data) {
        if (data_ == data) return;
        data_ = std::move(data);
        emit changed();
    }

    // The scope on `widget` itself, if any.
    static Scope* on(const QWidget* widget) {
        return static_cast<Scope*>(ScopeBase::find(widget, typeid(Scope)));
    }
    // The nearest scope at or above `widget`.
    static Scope* nearest(const QWidget* widget) {
        for (const QWidget* w = widget; w; w = w->parentWidget()) {
            if (Scope* scope = on(w)) return scope;
        }
        return nullptr;
    }
    // The nearest data, or null (no subscription).
    static const T* maybeOf(const QWidget* widget) {
        Scope* scope = nearest(widget);
        return scope ? &scope->data_ : nullptr;
    }

private:
    T data_;
};

// The untyped part of a dependency: follows the dependant's ancestor chain (a ParentChange
// anywhere on it re-resolves) and the resolved scope's changes.
class ScopeDependencyBase : public QObject {
    Q_OBJECT
public:
    ScopeDependencyBase(QWidget* dependant, std::function<ScopeBase*(const QWidget*)> resolve,
                        std::function<void()> onChange);

    ScopeBase* current() const { return scope_; }
    // Re-resolves now; calls onChange when the scope found differs from the one before.
    void refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchChain();

    QPointer<QWidget> dependant_;
    std::function<ScopeBase*(const QWidget*)> resolve_;
    std::function<void()> onChange_;
    QPointer<ScopeBase> scope_;
    const void* resolved_ = nullptr;  // compared by address: the QPointer clears when it ends
    std::vector<QPointer<QWidget>> chain_;
    QMetaObject::Connection changed_, destroyed_;
};

// A dependant's subscription to the nearest Scope<T>: `onChange` runs when that scope's data
// changes, or when another scope (or none) becomes the nearest after a reparenting or the
// scope's end. Owned by the dependant (a child object of it).
template <class T>
class ScopeDependency final : public ScopeDependencyBase {
public:
    ScopeDependency(QWidget* dependant, std::function<void()> onChange)
        : ScopeDependencyBase(dependant,
                              [](const QWidget* w) -> ScopeBase* { return Scope<T>::nearest(w); },
                              std::move(onChange)) {}

    // The current data, or null outside every scope.
    const T* data() const {
        auto* scope = static_cast<Scope<T>*>(current());
        return scope ? &scope->data() : nullptr;
    }
};

// A shared object offered to a subtree, compared by identity: a new object notifies the
// dependants, the same one again does not.
template <class T>
struct SharedScope {
    static void provide(QWidget* host, std::shared_ptr<const T> data) {
        if (auto* scope = Scope<std::shared_ptr<const T>>::on(host)) {
            scope->setData(std::move(data));
        } else {
            new Scope<std::shared_ptr<const T>>(host, std::move(data));
        }
    }
    // The nearest object at or above `widget`, none without one.
    static std::shared_ptr<const T> maybeOf(const QWidget* widget) {
        const auto* data = Scope<std::shared_ptr<const T>>::maybeOf(widget);
        return data ? *data : nullptr;
    }
};

}  // namespace kit
