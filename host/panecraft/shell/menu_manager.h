#pragma once

// Menus described by the UI program, as QMenu/QAction trees edited in place; the application
// menu's (or the active window's own menu's) actions live on the active shell window, so their
// shortcuts work there. Accelerators: `meta` is Ctrl, `control` is Super.

#include "host/panecraft/shell/api_model.h"
#include "host/panecraft/shell/message_manager.h"
#include "host/panecraft/util/handle.h"

#include <QKeySequence>
#include <QMenu>
#include <QPointer>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace panecraft {

inline constexpr const char* kMenuManagerChannel = "panecraft/menu-manager";

// Drops every odd "&" of the title ("&File" → "File", "Save && Exit" → "Save & Exit").
std::string remove_mnemonics(const std::string& title);
// The shortcut of an accelerator: named keys ("F5", "Arrow Up", "Escape", ...) and single
// characters; an empty or unknown multi-character label gives none (logged).
std::optional<QKeySequence> accelerator_key_sequence(const Accelerator& accelerator);

// The steps that turn one item list into another, items being equal when their ids are.
struct MenuDiffStep {
    enum class Kind { Match, Insert, Delete, Update } kind;
    std::size_t old_index = 0;
    std::size_t new_index = 0;
    bool operator==(const MenuDiffStep&) const = default;
};
std::vector<MenuDiffStep> diff_menu_items(const std::vector<MenuItem>& old_items, const std::vector<MenuItem>& new_items);

class PlatformMenu;

class MenuDelegate {
public:
    virtual ~MenuDelegate() = default;
    virtual void on_menu_open(MenuHandle menu) const = 0;
    virtual void on_menu_action(MenuHandle menu, std::int64_t id) const = 0;
    virtual Result<std::shared_ptr<PlatformMenu>> get_platform_menu(MenuHandle menu) const = 0;
};

class PlatformMenu {
public:
    // Runs a function with the delegate, when it still exists and is free to be read.
    using Delegate = std::function<void(const std::function<void(const MenuDelegate&)>&)>;

    PlatformMenu(MenuHandle handle, Delegate delegate);
    ~PlatformMenu();
    PlatformMenu(const PlatformMenu&) = delete;
    PlatformMenu& operator=(const PlatformMenu&) = delete;

    // Edits the native menu in place; submenus are looked up through `manager`.
    // Applies a new form of the menu in place; true when it added native items.
    bool update_from_menu(const Menu& menu, const MenuDelegate& manager);
    MenuHandle handle() const { return handle_; }
    QMenu* menu() const { return menu_.get(); }
    const Menu& previous_menu() const { return previous_; }
    QAction* item(std::int64_t id) const;

private:
    QAction* create_menu_item(const MenuItem& record, const MenuDelegate& manager);
    void update_menu_item(QAction* action, const MenuItem& record, const MenuDelegate& manager);
    void update_from_role(QAction* action, const MenuItem& record);

    MenuHandle handle_;
    Delegate delegate_;
    std::unique_ptr<QMenu> menu_;
    Menu previous_;
    std::map<std::int64_t, QAction*> items_by_id_;
};

// Pops the menu up at a global point. `closed` hears whether an item was chosen, on a run-loop
// pass after the menu has closed, so that the chosen item's action has been reported first; it
// is not called once the context is gone.
void popup_menu(const std::shared_ptr<PlatformMenu>& menu, QPoint at, const Context& context,
                std::function<void(bool item_selected)> closed);

// Chooses which menu's actions live on the active shell window; one update per run-loop pass.
class PlatformMenuManager {
public:
    explicit PlatformMenuManager(Context context) : context_(std::move(context)) {}
    ~PlatformMenuManager();

    void set_app_menu(std::shared_ptr<PlatformMenu> menu);
    void set_menu_for_window(QWidget* window, std::shared_ptr<PlatformMenu> menu);
    void window_will_close(QWidget* window);
    void schedule_update();
    // A menu gained items: the installed tree's actions are put on the window again, so that the
    // new items' shortcuts work there too.
    void items_added();
    void update_menu();
    // The window whose actions are installed, and the installed menu.
    QWidget* installed_window() const { return installed_window_; }
    const PlatformMenu* installed_menu() const { return installed_menu_.get(); }

private:
    void uninstall();

    Context context_;
    std::weak_ptr<PlatformMenuManager> weak_self_;
    std::shared_ptr<PlatformMenu> app_menu_;
    std::map<QWidget*, std::shared_ptr<PlatformMenu>> window_menus_;
    Handle pending_update_;
    QPointer<QWidget> last_engine_window_;
    QPointer<QWidget> installed_window_;
    std::shared_ptr<PlatformMenu> installed_menu_;
    std::vector<QPointer<QAction>> installed_actions_;

    friend class MenuManager;
};

class MenuManager : public MethodCallHandler, public MenuDelegate {
public:
    static RegisteredMethodCallHandler<MenuManager> new_(const ContextRef& context);

    void on_method_call(MethodCall call, MethodCallReply reply, EngineHandle engine) override;
    void on_menu_open(MenuHandle menu) const override;
    void on_menu_action(MenuHandle menu, std::int64_t id) const override;
    Result<std::shared_ptr<PlatformMenu>> get_platform_menu(MenuHandle menu) const override;
    const std::shared_ptr<PlatformMenuManager>& platform_menu_manager() const { return platform_; }

private:
    std::optional<MethodInvoker> invoker_for_menu(MenuHandle menu) const;

    std::weak_ptr<RefCell<MenuManager>> weak_self_;
    std::map<std::int64_t, std::pair<std::shared_ptr<PlatformMenu>, EngineHandle>> menus_;
    std::shared_ptr<PlatformMenuManager> platform_;
    std::int64_t next_handle_ = 1;
};

}  // namespace panecraft
