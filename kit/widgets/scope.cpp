/*
 * Keeps a registry of the scopes on each host widget and lets a dependant follow the nearest one.
 * A scope lists itself when made and delists itself when destroyed, so lookups never meet a dead
 * one. A dependency resolves once on construction, then watches its whole ancestor chain and the
 * scope it found; a reparenting or the scope's end leads to refresh(), which resolves again and
 * rebuilds both watches.
 */
#include "kit/widgets/scope.h"

#include <QEvent>
#include <QHash>

namespace kit {

namespace {

// The scopes alive on each host, in the order they were made. Scopes are widgets' children, so
// this is only touched from the GUI thread.
QHash<const QWidget*, std::vector<ScopeBase*>>& scopesByHost() {
    static QHash<const QWidget*, std::vector<ScopeBase*>> scopes;
    return scopes;
}

}  // namespace

ScopeBase::ScopeBase(QWidget* host, const std::type_info& type)
    : QObject(host), host_(host), type_(type) {
    scopesByHost()[host].push_back(this);
}

ScopeBase::~ScopeBase() {
    auto& byHost = scopesByHost();
    auto it = byHost.find(host_);
    if (it == byHost.end()) return;
    // host_ serves only as a key here, because a host deletes its child scopes while it is itself
    // being destroyed.
    std::erase(it.value(), this);
    if (it.value().empty()) byHost.erase(it);
}

ScopeBase* ScopeBase::find(const QWidget* host, const std::type_info& type) {
    if (!host) return nullptr;
    const auto& byHost = scopesByHost();
    auto it = byHost.constFind(host);
    if (it == byHost.constEnd()) return nullptr;
    for (ScopeBase* scope : it.value()) {
        if (scope->type_ == type) return scope;
    }
    return nullptr;
}

ScopeDependencyBase::ScopeDependencyBase(QWidget* dependant,
                                         std::function<ScopeBase*(const QWidget*)> resolve,
                                         std::function<void()> onChange)
    : QObject(dependant), dependant_(dependant), resolve_(std::move(resolve)),
      onChange_(std::move(onChange)) {
    scope_ = resolve_(dependant);
    resolved_ = scope_.data();
    watchChain();
}

void ScopeDependencyBase::watchChain() {
    for (auto& w : chain_) {
        if (w) w->removeEventFilter(this);
    }
    chain_.clear();
    for (QWidget* w = dependant_; w; w = w->parentWidget()) {
        w->installEventFilter(this);
        chain_.emplace_back(w);
    }
    disconnect(changed_);
    disconnect(destroyed_);
    if (scope_) {
        changed_ = connect(scope_, &ScopeBase::changed, this, [this] {
            if (onChange_) onChange_();
        });
        // A scope that ends re-resolves once its object is gone from the chain.
        destroyed_ = connect(scope_, &QObject::destroyed, this, [this] {
            // ~ScopeBase has already delisted the scope when destroyed fires. Queuing lets the
            // teardown of a larger subtree finish first, and the call is dropped if this object
            // dies with it.
            QMetaObject::invokeMethod(this, [this] { refresh(); }, Qt::QueuedConnection);
        });
    }
}

void ScopeDependencyBase::refresh() {
    if (!dependant_) return;
    ScopeBase* found = resolve_(dependant_);
    // Comparing with scope_ would miss a scope that ended: its QPointer is already null, so
    // finding none would look like no change.
    const bool differs = found != resolved_;
    scope_ = found;
    resolved_ = found;
    watchChain();
    if (differs && onChange_) onChange_();
}

bool ScopeDependencyBase::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ParentChange) refresh();
    return QObject::eventFilter(watched, event);
}

}  // namespace kit

#include "moc_scope.cpp"
