/*
 * Mirrors a tree of menu items in the platform shell over a method channel and brings the user's
 * choices back to the items' actions. A Menu's builder yields items; its MenuState gives them ids,
 * and the shell's answer gives the menu a handle. An update builds the items again and merges them
 * with the old ones, so that unchanged entries keep their ids and submenus their handles.
 * MenuManager sends the calls and maps handles to states, which is how an incoming action finds
 * its item. Creating, updating and removing go through the manager's lock, because they are
 * suspended while the shell answers.
 */
#include "ui/panecraft/menu.h"

#include "kit/async/exception.h"
#include "kit/engine/engine_instance.h"
#include "kit/engine/platform_exception.h"

#include <QTimer>

#include <algorithm>
#include <unordered_map>
#include <utility>

namespace panecraft::client {

// --- accelerators -------------------------------------------------------------------------------

Accelerator Accelerator::operator+(const QString& text) const {
    // Checked first because the key is the first character of the text.
    if (text.isEmpty()) throw kit::ArgumentError(text, QStringLiteral("x"), QStringLiteral("An empty key"));
    const QString first = text.left(1);
    // An upper-case letter implies shift: "S" gives key "s" with shift set. A digit is the same in
    // both cases and leaves shift off.
    Accelerator key{first.toLower(), false, false, false, first != first.toLower()};
    return *this + key;
}

Accelerator Accelerator::operator+(int number) const {
    // A number is its decimal text, of which the first character is the key (+ 12 gives "1").
    return *this + QString::number(number);
}

Accelerator Accelerator::operator+(const Accelerator& other) const {
    // The right side's key wins if it has one, and the modifiers add up. Control + "S" is thus key
    // "s" with control and shift.
    return Accelerator{other.key ? other.key : key, alt || other.alt, control || other.control, meta || other.meta, shift || other.shift};
}

QString Accelerator::label() const { return key ? key->toUpper() : QStringLiteral("??"); }

// --- items --------------------------------------------------------------------------------------

MenuItem MenuItem::item(QString title, std::function<void()> action, std::optional<Accelerator> accelerator) {
    MenuItem out;
    out.title = std::move(title);
    // An empty function leaves action null, which is what marks the item as disabled when it has
    // no submenu. The shared pointer lets a dropped item's action outlive the item.
    if (action) out.action = std::make_shared<std::function<void()>>(std::move(action));
    out.accelerator = std::move(accelerator);
    return out;
}

MenuItem MenuItem::separatorItem() {
    MenuItem out;
    out.separator = true;
    return out;
}

MenuItem MenuItem::children(kit::EngineInstance& engine, QString title, std::vector<MenuItem> items, std::optional<MenuRole> role) {
    // The items are captured once, so each build returns the same Menu objects for nested
    // submenus, and merge() can match them by identity.
    return builder(engine, std::move(title), [items] { return items; }, role);
}

MenuItem MenuItem::builder(kit::EngineInstance& engine, QString title, std::function<std::vector<MenuItem>()> builder,
                           std::optional<MenuRole> role) {
    MenuItem out;
    out.title = std::move(title);
    // Makes a new Menu on each call. A parent builder that calls this anew for each rebuild relies
    // on merge() to move the old submenu's state into the new one.
    out.submenu = Menu::create(engine, std::move(builder), role);
    return out;
}

MenuItem MenuItem::withRole(MenuItemRole role, std::optional<QString> title) {
    // Indexed by the enum's value, so the order must follow MenuItemRole; the same goes for the
    // names in itemRoleName().
    static const char* const titles[] = {"About", "Hide", "Hide Others", "Show All", "Quit", "Minimize", "Zoom", "Bring All to Front"};
    MenuItem out;
    out.role = role;
    out.title = title.value_or(QString::fromLatin1(titles[int(role)]));
    return out;
}

bool MenuItem::operator==(const MenuItem& other) const {
    if (separator && other.separator) return true;
    // Submenu and action are compared by presence, not identity, since a rebuild makes new
    // closures and menus for what is the same entry.
    return separator == other.separator && title == other.title && bool(submenu) == bool(other.submenu) && role == other.role &&
           accelerator == other.accelerator && bool(action) == bool(other.action);
}

std::size_t MenuItemHash::operator()(const MenuItem& item) const {
    // Equal items must hash alike. Separators are equal whatever else they hold, so they share one
    // value; the rest use title and submenu presence, both of which equality compares.
    if (item.separator) return 1;
    return qHash(item.title) ^ (item.submenu ? 0x9e3779b9u : 0u);
}

namespace {

const char* itemRoleName(MenuItemRole role) {
    static const char* const names[] = {"about", "hide", "hideOtherApplications", "showAll", "quitApplication", "minimizeWindow", "zoomWindow", "bringAllToFront"};
    return names[int(role)];
}

Value acceleratorValue(const std::optional<Accelerator>& a) {
    // Modifiers without a key are no shortcut and are sent as null.
    if (!a || !a->key) return Value();
    return ValueMap{{"label", a->label().toStdString()}, {"alt", a->alt}, {"shift", a->shift}, {"meta", a->meta}, {"control", a->control}};
}

// One pass of the event loop.
QCoro::Task<> yieldOnce() {
    // Shared with the timer's lambda, so the completer is still there when the timer fires.
    auto done = std::make_shared<kit::Completer<void>>();
    QTimer::singleShot(0, [done] { done->complete(); });
    co_await done->future();
}

}  // namespace

// --- merge --------------------------------------------------------------------------------------

MenuState& MenuState::transferTarget() {
    // States can be replaced repeatedly: after A was taken over by B and B by C, a call on A must
    // reach C, which now has the handle.
    MenuState* s = this;
    while (s->transferredTo_) s = s->transferredTo_;
    return *s;
}

// Moves the shell's menu from the state of a replaced Menu to this one. The exchange leaves the
// old state without a handle, so it can no longer destroy the menu that lives on here. This state
// must have no handle of its own, which would be overwritten; merge() checks that before it pairs
// two different submenus.
void MenuState::takeOver(MenuState& old) {
    handle_ = std::exchange(old.handle_, std::nullopt);
    sent_ = std::exchange(old.sent_, std::nullopt);
    elements_ = std::exchange(old.elements_, {});
    parent_ = std::exchange(old.parent_, nullptr);
    materialized_ = std::exchange(old.materialized_, false);
    retired_ = std::exchange(old.retired_, {});
    old.transferredTo_ = this;
    MenuState& target = transferTarget();
    // The manager still maps the handle to the old state; without this an action would be looked
    // up there.
    if (target.handle_) manager_.repointActive(*target.handle_, &target);
}

// Pairs the new items with the old elements and sorts the submenus into added, preserved and
// removed for updateLocked(). It does not store the new elements; the caller does. With no old
// elements everything is added, which is how the first build gets its ids.
MenuState::MergeResult MenuState::merge(std::vector<MenuItem> items) {
    // Retired actions last for one merge: those of the previous round go here, and those dropped
    // now are put in at the end.
    retired_.clear();
    MergeResult result;
    std::unordered_map<MenuItem, std::size_t, MenuItemHash> byItem;
    std::map<const Menu*, std::size_t> bySubmenu;
    std::vector<std::size_t> separators;
    for (std::size_t i = 0; i < elements_.size(); ++i) {
        const MenuItem& item = elements_[i].item;
        // Of several equal items the last index stays. With two equal old items at 0 and 1, the
        // first new one pairs with 1 and the second gets a new id.
        byItem.insert_or_assign(item, i);
        if (item.submenu) bySubmenu[item.submenu.get()] = i;
        if (item.separator) separators.push_back(i);
    }
    std::vector<bool> taken(elements_.size(), false);
    const bool hadElements = !elements_.empty();
    for (MenuItem& item : items) {
        std::optional<std::size_t> match;
        if (item.separator) {
            while (!separators.empty() && taken[separators.front()]) separators.erase(separators.begin());
            // Separators have nothing to tell them apart, so they are paired in order, first with
            // first.
            if (!separators.empty()) {
                match = separators.front();
                separators.erase(separators.begin());
            }
        } else if (hadElements) {
            if (item.submenu) {
                // The same Menu object is the surest match and is tried first; it holds even if
                // the title has changed.
                if (auto it = bySubmenu.find(item.submenu.get()); it != bySubmenu.end() && !taken[it->second]) {
                    match = it->second;
                    bySubmenu.erase(it);
                }
            }
            // Matching by equal looks would move the old handle into the new submenu. One that
            // already has a handle is left out, since that handle would be lost.
            if (!match && (!item.submenu || !item.submenu->state().transferTarget().handle_)) {
                if (auto it = byItem.find(item); it != byItem.end() && !taken[it->second]) {
                    match = it->second;
                    byItem.erase(it);
                }
            }
        }
        const auto label = item.acceleratorLabel();
        if (!match) {
            if (item.submenu) result.added.push_back(&item.submenu->state());
            result.elements.push_back({manager_.nextId(), item, label});
            continue;
        }
        taken[*match] = true;
        const MenuElement& previous = elements_[*match];
        // An element matched through its submenu may have a new title or shortcut; it then gets a
        // new id, while the submenu is still preserved.
        const bool keep = previous.item == item && previous.acceleratorLabel == label;
        result.elements.push_back({keep ? previous.id : manager_.nextId(), item, label});
        // Takes the old element out of the map too when it was matched another way.
        if (auto it = byItem.find(previous.item); it != byItem.end() && it->second == *match) byItem.erase(it);
        if (previous.item.submenu) {
            if (previous.item.submenu != item.submenu && item.submenu) item.submenu->state().takeOver(previous.item.submenu->state());
            if (item.submenu) result.preserved.push_back(&item.submenu->state());
        }
    }
    for (std::size_t i = 0; i < elements_.size(); ++i) {
        if (taken[i]) continue;
        const MenuElement& dropped = elements_[i];
        // What no new item claimed is either a submenu to take down or an action that stays
        // callable for a while.
        if (dropped.item.submenu) result.removed.push_back(&dropped.item.submenu->state());
        else if (dropped.item.action) retired_[dropped.id] = dropped.item.action;
    }
    return result;
}

Value MenuState::menuValue() const {
    Value::List items;
    for (const MenuElement& e : elements_) {
        // Stays null for a submenu without a handle, so the children must be materialised before
        // this is called. The lookup goes through transferTarget() because the handle may have
        // moved.
        Value submenu;
        if (e.item.submenu)
            if (auto h = e.item.submenu->state().transferTarget().handle_) submenu = Value(*h);
        items.push_back(ValueMap{{"id", e.id},
                                 {"title", e.item.title.toStdString()},
                                 {"submenu", submenu},
                                 {"enabled", bool(e.item.action) || bool(e.item.submenu)},
                                 {"separator", e.item.separator},
                                 {"checkStatus", "none"},
                                 {"role", e.item.role ? Value(itemRoleName(*e.item.role)) : Value()},
                                 {"accelerator", acceleratorValue(e.item.accelerator)}});
    }
    Value role;
    if (menu_.role()) role = Value(*menu_.role() == MenuRole::window ? "window" : "services");
    return ValueMap{{"role", role}, {"items", Value(std::move(items))}};
}

// --- materialising ------------------------------------------------------------------------------

QCoro::Task<std::int64_t> MenuState::materialize() {
    auto locked = manager_.lock().protect(std::function<QCoro::Task<std::int64_t>()>([this] {
        materialized_ = false;
        return materializeLocked();
    }));
    co_return co_await std::move(locked);
}

QCoro::Task<> MenuState::update() {
    auto locked = manager_.lock().protect(std::function<QCoro::Task<>()>([this] { return updateLocked(); }));
    co_await std::move(locked);
}

QCoro::Task<> MenuState::unmaterialize() {
    // The target is looked up inside the locked function, since an update that was ahead in the
    // queue may have moved the state.
    auto locked = manager_.lock().protect(std::function<QCoro::Task<>()>([this] { return transferTarget().unmaterializeLocked(); }));
    co_await std::move(locked);
}

QCoro::Task<std::int64_t> MenuState::materializeLocked() {
    // A menu the shell already knows is not created twice.
    if (handle_) co_return std::int64_t(*handle_);
    elements_ = merge(menu_.build()).elements;
    materialized_ = true;
    co_await yieldOnce();
    for (const MenuElement& e : elements_) {
        if (!e.item.submenu) continue;
        MenuState& sub = e.item.submenu->state();
        sub.parent_ = this;
        sub.materialized_ = true;
        // Children come first, because the parent's value refers to them by handle.
        co_await sub.materializeLocked();
    }
    const auto previous = handle_;
    Value value = menuValue();
    // No handle means a new menu; the shell's answer provides it.
    const std::int64_t handle = co_await manager_.createOrUpdate(std::nullopt, value);
    handle_ = handle;
    sent_ = std::move(value);
    manager_.setActive(previous, handle, this);
    co_return handle;
}

QCoro::Task<> MenuState::updateLocked() {
    // A menu that is not materialised has nothing to bring up to date.
    if (!materialized_) co_return;
    MergeResult merged = merge(menu_.build());
    // The old elements own the submenus the rebuild dropped: they stay alive until those are
    // unmaterialised below.
    const std::vector<MenuElement> replaced = std::exchange(elements_, std::move(merged.elements));
    co_await yieldOnce();
    // Runs before this menu's own value is built, so the value carries the handles the submenus
    // have after their update.
    for (MenuState* s : merged.preserved) co_await s->updateLocked();
    for (MenuState* s : merged.removed) co_await s->transferTarget().unmaterializeLocked();
    if (!handle_) co_return;
    // A submenu new in this update becomes a child of the updated menu.
    for (MenuState* s : merged.added) {
        s->parent_ = this;
        s->materialized_ = true;
        co_await s->materializeLocked();
    }
    // A menu whose map is the one the shell already shows (a submenu the rebuild left as it was,
    // whose own submenus kept their handles) needs no round trip.
    Value value = menuValue();
    if (sent_ && *sent_ == value) co_return;
    const auto previous = handle_;
    const std::int64_t handle = co_await manager_.createOrUpdate(handle_, value);
    handle_ = handle;
    // Stored after the reply: if the call throws, the old value stays and the next update sends
    // the menu again.
    sent_ = std::move(value);
    manager_.setActive(previous, handle, this);
}

QCoro::Task<> MenuState::unmaterializeLocked() {
    if (handle_ && materialized_) {
        for (const MenuElement& e : elements_) {
            if (!e.item.submenu) continue;
            MenuState& sub = e.item.submenu->state();
            if (sub.parent_ == this) co_await sub.transferTarget().unmaterializeLocked();
        }
        parent_ = nullptr;
        // The entry and the handle are cleared before the shell is asked to destroy the menu. An
        // action that arrives during that wait finds no state, and a second call sees no handle
        // and sends nothing.
        const std::int64_t handle = *handle_;
        manager_.removeActive(handle);
        materialized_ = false;
        handle_.reset();
        sent_.reset();
        co_await manager_.destroy(handle);
    }
    retired_.clear();
    elements_.clear();
}

// Looks for the id among the menu's own items, then in its submenus, then among the retired
// actions, and returns whether an action ran.
bool MenuState::handleAction(std::int64_t id) {
    MenuState& target = transferTarget();
    for (const MenuElement& e : target.elements_)
        if (e.id == id && e.item.action) {
            // The copy keeps the function alive while it runs, as it may start an update that
            // replaces the elements.
            const auto action = e.item.action;
            (*action)();
            return true;
        }
    for (const MenuElement& e : target.elements_)
        if (e.item.submenu && e.item.submenu->state().handleAction(id)) return true;
    // The user may have chosen an item just before the update that removed it; its action still
    // runs.
    if (auto it = retired_.find(id); it != retired_.end()) {
        const auto action = it->second;
        (*action)();
        return true;
    }
    return false;
}

// --- menus and the manager ----------------------------------------------------------------------

std::shared_ptr<Menu> Menu::create(kit::EngineInstance& engine, std::function<std::vector<MenuItem>()> builder, std::optional<MenuRole> role) {
    return std::make_shared<Menu>(MenuManager::of(engine), std::move(builder), role);
}

MenuManager& MenuManager::of(kit::EngineInstance& engine) {
    // The engine holds the manager, so the menus of one engine share its ids, handles and lock.
    return engine.object<MenuManager>([&] { return new MenuManager(engine); });
}

MenuManager::MenuManager(kit::EngineInstance& engine) : channel_(engine.uiMessenger(), kMenuManagerChannel) {
    channel_.setMethodCallHandler([this](MethodCall call) { return handle(std::move(call)); });
}

QCoro::Task<std::int64_t> MenuManager::createOrUpdate(std::optional<std::int64_t> handle, Value menu) {
    // A null handle asks for a new menu, a number for an update of that one.
    ValueMap argument{{"handle", handle ? Value(*handle) : Value()}, {"menu", std::move(menu)}};
    auto sent = channel_.invokeMethod("Menu.createOrUpdate", Value(std::move(argument)));
    const Value reply = co_await std::move(sent);
    // Any reply but an integer is an error, so no state ever stores a handle the shell did not
    // give.
    if (!reply.as_i64()) throw kit::PlatformException("format", std::string("Invalid response format"));
    co_return *reply.as_i64();
}

QCoro::Task<> MenuManager::destroy(std::int64_t handle) {
    auto sent = channel_.invokeMethod("Menu.destroy", ValueMap{{"handle", handle}});
    co_await std::move(sent);
}

void MenuManager::setActive(std::optional<std::int64_t> previous, std::int64_t handle, MenuState* state) {
    // An update may come back with another handle, and the old entry must not keep pointing at the
    // state.
    if (previous && *previous != handle) active_.erase(*previous);
    active_[handle] = state;
}

void MenuManager::repointActive(std::int64_t handle, MenuState* state) {
    // A handle that is not active is ignored rather than added.
    if (auto it = active_.find(handle); it != active_.end()) it->second = state;
}

QCoro::Task<Value> MenuManager::handle(MethodCall call) {
    if (call.method == "Menu.onAction") {
        const Value* handle = call.arguments.as_map() ? call.arguments.as_map()->find_key("handle") : nullptr;
        const Value* id = call.arguments.as_map() ? call.arguments.as_map()->find_key("id") : nullptr;
        // Missing or mistyped arguments and unknown handles, such as that of a menu just
        // destroyed, are passed over; the shell gets a null reply in each case.
        if (handle && id && handle->as_i64() && id->as_i64())
            if (auto it = active_.find(*handle->as_i64()); it != active_.end()) it->second->handleAction(*id->as_i64());
    }
    co_return Value();
}

}  // namespace panecraft::client
