/*
 * Keeps the builders of bar content by route path and lets pages find the registry by climbing
 * their parent widgets. A page's registration is a child object of the page: it adds the builder
 * when attached and removes it when the page goes. Additions and height changes are put off until
 * after the current work, while removal is immediate, so weak tokens guard both sides against
 * running for something already destroyed.
 */
#include "ui/quillane/ui/home/bottom_navigation_bar_scope.h"

#include "kit/async/clock.h"

#include <QVariant>

#include <chrono>

namespace quillane {

namespace {
// One key for writing, clearing and looking up, since these must agree exactly.
constexpr const char* kScopeProperty = "quillaneBottomNavigationBarScope";
}  // namespace

GlobalBottomNavigationBarScope::GlobalBottomNavigationBarScope(QWidget* host, std::map<QString, BottomBarContentBuilder> builders,
                                                               std::function<void(std::function<void()>)> post, bool compactLayout)
    : host_(host), builders_(std::move(builders)), post_(std::move(post)), compact_(compactLayout) {
    // Stored as `void*` made from this very type, which is what `maybeOf` casts back to.
    if (host_) host_->setProperty(kScopeProperty, QVariant::fromValue(static_cast<void*>(this)));
}

GlobalBottomNavigationBarScope::~GlobalBottomNavigationBarScope() {
    *alive_ = false;
    // An invalid value removes the dynamic property, so later lookups pass this host by and go on
    // to its parents.
    if (host_) host_->setProperty(kScopeProperty, QVariant());
}

GlobalBottomNavigationBarScope* GlobalBottomNavigationBarScope::maybeOf(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant scope = w->property(kScopeProperty);
        if (scope.isValid()) return static_cast<GlobalBottomNavigationBarScope*>(scope.value<void*>());
    }
    return nullptr;
}

// The work captures the raw scope, so the weak token is tested when it runs: if the scope is gone
// by then, the work is dropped.
void GlobalBottomNavigationBarScope::later(std::function<void()> work) {
    std::weak_ptr<bool> alive = alive_;
    auto guarded = [alive, work = std::move(work)] {
        if (!alive.expired()) work();
    };
    if (post_) post_(std::move(guarded));
    else kit::currentTimers().startTimer(std::chrono::microseconds(0), std::move(guarded));
}

void GlobalBottomNavigationBarScope::addContentBuilder(const QString& path, BottomBarContentBuilder builder,
                                                       std::optional<std::weak_ptr<void>> owner) {
    later([this, path, builder = std::move(builder), owner = std::move(owner)] {
        // No owner means store regardless; an owner that has expired means the page went before
        // its turn came.
        if (owner && owner->expired()) return;
        builders_[path] = builder;
        if (onChanged_) onChanged_();
    });
}

void GlobalBottomNavigationBarScope::removeContentBuilder(const QString& path) { builders_.erase(path); }

void GlobalBottomNavigationBarScope::updateHeight(double height) {
    if (height == height_) return;
    later([this, height] {
        height_ = height;
        if (onChanged_) onChanged_();
    });
}

GlobalBottomNavigationBarRegistration::~GlobalBottomNavigationBarRegistration() {
    // The token is tested before the raw pointer is used, because the scope may be destroyed
    // before the page.
    if (registered_ && scope_ && !scopeAlive_.expired()) scope_->removeContentBuilder(path_);
}

void GlobalBottomNavigationBarRegistration::attach(const QWidget* page, const QString& routePath) {
    // Only the first call counts, so the path that is removed at the end is the one that was
    // registered.
    if (registered_) return;
    registered_ = true;
    path_ = routePath;
    scope_ = GlobalBottomNavigationBarScope::maybeOf(page);
    if (!scope_) return;
    scopeAlive_ = scope_->aliveToken();
    // Handing over its own token cancels a pending addition if this registration is destroyed
    // first; otherwise the entry would appear after its removal.
    scope_->addContentBuilder(path_, build_, std::weak_ptr<void>(alive_));
}

namespace {

// The registration's life on the page: a child object, destroyed with it.
class BottomBarRegistrationHolder final : public QObject {
public:
    BottomBarRegistrationHolder(QWidget* page, BottomBarContentBuilder build) : QObject(page), registration(std::move(build)) {}
    GlobalBottomNavigationBarRegistration registration;
};

}  // namespace

void registerBottomNavigationBarContent(QWidget* page, const QString& routePath, BottomBarContentBuilder build) {
    if (!page) return;
    // Not leaked: the page is the holder's parent and deletes it.
    auto* holder = new BottomBarRegistrationHolder(page, std::move(build));
    holder->registration.attach(page, routePath);
}

}  // namespace quillane
