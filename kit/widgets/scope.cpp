#include "kit/widgets/scope.h"

#include <QEvent>

namespace kit {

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
            QMetaObject::invokeMethod(this, [this] { refresh(); }, Qt::QueuedConnection);
        });
    }
}

void ScopeDependencyBase::refresh() {
    if (!dependant_) return;
    ScopeBase* found = resolve_(dependant_);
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
