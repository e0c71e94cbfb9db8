#pragma once

#include "kit/async/mutex.h"
#include "kit/codec/value.h"
#include "kit/engine/method_channel.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace kit {
class EngineInstance;
}

namespace panecraft::client {

inline constexpr const char* kMenuManagerChannel = "panecraft/menu-manager";

enum class MenuItemRole { about, hide, hideOtherApplications, showAll, quitApplication, minimizeWindow, zoomWindow, bringAllToFront };
enum class MenuRole { window, services };

// A key combination: a logical key (a lower-case character here) and four flags.
struct Accelerator {
    std::optional<QString> key;
    bool alt = false, control = false, meta = false, shift = false;
    bool operator==(const Accelerator&) const = default;

    // A text's first code unit (upper case adds shift), a number's decimal text taken the same
    // way (+ 12 is the key "1"), or another accelerator's key and flags. Throws
    // kit::ArgumentError for an empty text.
    Accelerator operator+(const QString& text) const;
    Accelerator operator+(int number) const;
    Accelerator operator+(const Accelerator& other) const;
    // The key's label ("W" for w), "??" without a key.
    QString label() const;
};
// The command key: meta (Ctrl on this desktop), no key.
inline const Accelerator cmdOrCtrl{std::nullopt, false, false, true, false};

class Menu;

struct MenuItem {
    bool separator = false;
    QString title;
    std::optional<MenuItemRole> role;
    std::shared_ptr<std::function<void()>> action;
    std::shared_ptr<Menu> submenu;
    std::optional<Accelerator> accelerator;

    static MenuItem item(QString title, std::function<void()> action, std::optional<Accelerator> accelerator = std::nullopt);
    static MenuItem separatorItem();
    static MenuItem children(kit::EngineInstance& engine, QString title, std::vector<MenuItem> items,
                             std::optional<MenuRole> role = std::nullopt);
    static MenuItem builder(kit::EngineInstance& engine, QString title, std::function<std::vector<MenuItem>()> builder,
                            std::optional<MenuRole> role = std::nullopt);
    // Without a title, the role's standard one ("Zoom" for zoomWindow).
    static MenuItem withRole(MenuItemRole role, std::optional<QString> title = std::nullopt);

    // Title, submenu presence, role, accelerator and action presence (not their identity).
    bool operator==(const MenuItem& other) const;
    std::optional<QString> acceleratorLabel() const { return accelerator ? std::optional<QString>(accelerator->label()) : std::nullopt; }
};

struct MenuItemHash {
    std::size_t operator()(const MenuItem& item) const;
};

class MenuManager;

// What the last build of a menu made, and whose native menu it is.
struct MenuElement {
    std::int64_t id;
    MenuItem item;
    std::optional<QString> acceleratorLabel;
};

class MenuState {
public:
    MenuState(Menu& menu, MenuManager& manager) : menu_(menu), manager_(manager) {}
    // The state that owns the native menu now.
    MenuState& transferTarget();
    std::optional<std::int64_t> handle() const { return handle_; }
    const std::vector<MenuElement>& elements() const { return elements_; }

    // Under the engine's menu lock.
    QCoro::Task<std::int64_t> materialize();
    QCoro::Task<> update();
    QCoro::Task<> unmaterialize();

    QCoro::Task<std::int64_t> materializeLocked();
    QCoro::Task<> updateLocked();
    QCoro::Task<> unmaterializeLocked();
    bool handleAction(std::int64_t id);

private:
    friend class MenuManager;
    struct MergeResult {
        std::vector<MenuElement> elements;
        std::vector<MenuState*> removed, preserved, added;
    };
    MergeResult merge(std::vector<MenuItem> items);
    void takeOver(MenuState& old);
    panecraft::Value menuValue() const;

    Menu& menu_;
    MenuManager& manager_;
    MenuState* parent_ = nullptr;
    bool materialized_ = false;
    std::vector<MenuElement> elements_;
    std::map<std::int64_t, std::shared_ptr<std::function<void()>>> retired_;
    std::optional<std::int64_t> handle_;
    // The menu map the shell last took for `handle_`; an update with the same map sends nothing.
    std::optional<panecraft::Value> sent_;
    MenuState* transferredTo_ = nullptr;
};

// A menu described by a function of its items.
class Menu {
public:
    static std::shared_ptr<Menu> create(kit::EngineInstance& engine, std::function<std::vector<MenuItem>()> builder,
                                        std::optional<MenuRole> role = std::nullopt);
    Menu(MenuManager& manager, std::function<std::vector<MenuItem>()> builder, std::optional<MenuRole> role)
        : builder_(std::move(builder)), role_(role), state_(*this, manager) {}

    std::vector<MenuItem> build() const { return builder_(); }
    std::optional<MenuRole> role() const { return role_; }
    MenuState& state() { return state_; }
    // Rebuilds and sends the changes.
    QCoro::Task<> update() { return state_.update(); }

private:
    std::function<std::vector<MenuItem>()> builder_;
    std::optional<MenuRole> role_;
    MenuState state_;
};

// The engine's menus on "panecraft/menu-manager".
class MenuManager {
public:
    static MenuManager& of(kit::EngineInstance& engine);
    explicit MenuManager(kit::EngineInstance& engine);

    kit::Mutex& lock() { return lock_; }
    std::int64_t nextId() { return nextId_++; }
    QCoro::Task<std::int64_t> createOrUpdate(std::optional<std::int64_t> handle, panecraft::Value menu);
    QCoro::Task<> destroy(std::int64_t handle);
    void setActive(std::optional<std::int64_t> previous, std::int64_t handle, MenuState* state);
    void removeActive(std::int64_t handle) { active_.erase(handle); }
    void repointActive(std::int64_t handle, MenuState* state);
    std::size_t activeMenus() const { return active_.size(); }

private:
    QCoro::Task<panecraft::Value> handle(panecraft::MethodCall call);

    kit::MethodChannel channel_;
    kit::Mutex lock_;
    std::map<std::int64_t, MenuState*> active_;
    std::int64_t nextId_ = 1;
};

}  // namespace panecraft::client
