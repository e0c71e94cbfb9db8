/*
 * Mirrors the menus that engines describe as Qt menus and makes their shortcuts work in the active
 * window. Menu.createOrUpdate hands a menu to its PlatformMenu, which diffs it against the
 * previous one and edits the QActions to suit; clicks and openings travel back through a delegate
 * to the engine that created the menu. PlatformMenuManager chooses between a window's own menu and
 * the app menu, and puts the actions on the window in a later run-loop pass. Both managers reach
 * themselves through weak_self_, which new_ sets before registering the handler.
 */
#include "host/panecraft/shell/menu_manager.h"

#include "host/panecraft/shell/context.h"
#include "host/panecraft/shell/platform/linux/platform_window.h"
#include "host/panecraft/util/log.h"
#include "host/panecraft/util/ok_log.h"

#include <QApplication>
#include <QWidget>

#include <chrono>

namespace panecraft {
namespace {

using namespace std::chrono_literals;

const char* const kMenuManagerLogTarget = "panecraft::shell::menu_manager";

// Named keys a user can write in an accelerator label, lowercased.
const std::map<std::string, int>& named_keys() {
    static const std::map<std::string, int> keys = {
        {"f1", Qt::Key_F1},       {"f2", Qt::Key_F2},         {"f3", Qt::Key_F3},          {"f4", Qt::Key_F4},
        {"f5", Qt::Key_F5},       {"f6", Qt::Key_F6},         {"f7", Qt::Key_F7},          {"f8", Qt::Key_F8},
        {"f9", Qt::Key_F9},       {"f10", Qt::Key_F10},       {"f11", Qt::Key_F11},        {"f12", Qt::Key_F12},
        {"arrow up", Qt::Key_Up}, {"arrow down", Qt::Key_Down}, {"arrow left", Qt::Key_Left}, {"arrow right", Qt::Key_Right},
        {"insert", Qt::Key_Insert}, {"delete", Qt::Key_Delete}, {"home", Qt::Key_Home},      {"end", Qt::Key_End},
        {"page up", Qt::Key_PageUp}, {"page down", Qt::Key_PageDown}, {"tab", Qt::Key_Tab}, {"enter", Qt::Key_Return},
        {"return", Qt::Key_Return}, {"space", Qt::Key_Space}, {"backspace", Qt::Key_Backspace},
        {"escape", Qt::Key_Escape}, {"esc", Qt::Key_Escape},  {"plus", Qt::Key_Plus},      {"minus", Qt::Key_Minus},
        {"comma", Qt::Key_Comma}, {"period", Qt::Key_Period}, {"print screen", Qt::Key_Print}, {"pause", Qt::Key_Pause},
    };
    return keys;
}

// meta and control cross over: meta becomes Qt's Control and control becomes Qt's Meta, so an
// accelerator with meta and shift fires on Ctrl+Shift.
Qt::KeyboardModifiers modifiers_of(const Accelerator& a) {
    Qt::KeyboardModifiers m;
    if (a.meta) m |= Qt::ControlModifier;
    if (a.control) m |= Qt::MetaModifier;
    if (a.alt) m |= Qt::AltModifier;
    if (a.shift) m |= Qt::ShiftModifier;
    return m;
}

// Qt reads a single "&" as a mnemonic; the title shows literally.
QString action_text(const std::string& title) {
    // The doubling must come after the mnemonics are removed: "Save && Quit" is first reduced to
    // "Save & Quit" and then doubled again, which Qt draws with one ampersand.
    return QString::fromStdString(remove_mnemonics(title)).replace("&", "&&");
}

}  // namespace

std::string remove_mnemonics(const std::string& title) {
    std::string out;
    bool flag = false;
    for (char c : title) {
        if (c == '&') {
            if (flag) out.push_back(c);
            flag = !flag;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::optional<QKeySequence> accelerator_key_sequence(const Accelerator& accelerator) {
    const QString label = QString::fromStdString(accelerator.label).toLower();
    if (label.isEmpty() || label.at(0) == QChar(0)) return std::nullopt;
    int key = 0;
    if (auto it = named_keys().find(label.toStdString()); it != named_keys().end()) {
        key = it->second;
    } else if (label.size() == 1 || (label.size() == 2 && label.at(0).isHighSurrogate())) {
        // Qt's key codes for letters are the upper-case Unicode values: "s" becomes "S", 83, which
        // is Qt::Key_S. A surrogate pair has size 2 but is one character, and toUcs4 joins it.
        key = int(label.toUpper().toUcs4().value(0));
    } else {
        log(LogLevel::Warning, kMenuManagerLogTarget, "No key for accelerator label \"" + accelerator.label + "\"; the item gets no shortcut");
        return std::nullopt;
    }
    return QKeySequence(QKeyCombination(modifiers_of(accelerator), Qt::Key(key)));
}

// Finds how to get from the old items to the new ones, comparing ids alone. Equal items at both
// ends are matched directly, the stretch between goes through a longest common subsequence, and
// deletions are then paired with insertions. Old ids 1, 2, 3 and new ids 1, 4, 3 give Match,
// Update of 2 to 4, Match.
std::vector<MenuDiffStep> diff_menu_items(const std::vector<MenuItem>& old_items, const std::vector<MenuItem>& new_items) {
    using Kind = MenuDiffStep::Kind;
    std::vector<MenuDiffStep> steps;
    std::size_t head = 0;
    while (head < old_items.size() && head < new_items.size() && old_items[head].id == new_items[head].id) {
        steps.push_back({Kind::Match, head, head});
        ++head;
    }
    std::size_t old_end = old_items.size();
    std::size_t new_end = new_items.size();
    std::vector<MenuDiffStep> tail;
    // Stopping at head keeps an item from being matched from both ends: with old ids 1 and new ids
    // 1, 1 the head takes the old item and the tail finds none left.
    while (old_end > head && new_end > head && old_items[old_end - 1].id == new_items[new_end - 1].id) {
        --old_end;
        --new_end;
        tail.push_back({Kind::Match, old_end, new_end});
    }
    // Common-subsequence lengths of the old and new prefixes of the middle stretch.
    const std::size_t n = old_end - head;
    const std::size_t m = new_end - head;
    std::vector<std::vector<std::size_t>> lcs(n + 1, std::vector<std::size_t>(m + 1, 0));
    for (std::size_t i = 1; i <= n; ++i)
        for (std::size_t j = 1; j <= m; ++j)
            lcs[i][j] = old_items[head + i - 1].id == new_items[head + j - 1].id ? lcs[i - 1][j - 1] + 1
                                                                                 : std::max(lcs[i - 1][j], lcs[i][j - 1]);
    std::vector<MenuDiffStep> middle;
    std::size_t i = n;
    std::size_t j = m;
    while (i > 0 || j > 0) {
        // The walk goes from the end to the start and prefers insertions. After the reversal
        // below, deletions therefore stand before the insertions that replace them, the order the
        // pairing at the end relies on.
        if (j > 0 && (i == 0 || lcs[i][j] == lcs[i][j - 1])) {
            middle.push_back({Kind::Insert, 0, head + j - 1});
            --j;
        } else if (i > 0 && (j == 0 || lcs[i][j] == lcs[i - 1][j])) {
            middle.push_back({Kind::Delete, head + i - 1, 0});
            --i;
        } else {
            middle.push_back({Kind::Match, head + i - 1, head + j - 1});
            --i;
            --j;
        }
    }
    steps.insert(steps.end(), middle.rbegin(), middle.rend());
    steps.insert(steps.end(), tail.rbegin(), tail.rend());

    // A deletion followed (past further deletions) by an insertion of the same kind reuses the item.
    for (std::size_t k = 0; k < steps.size(); ++k) {
        if (steps[k].kind != Kind::Delete) continue;
        std::size_t next = k + 1;
        while (next < steps.size() && steps[next].kind == Kind::Delete) ++next;
        // A separator is paired only with a separator, since update_menu_item does not turn one
        // kind into the other. Delete a, Delete b, Insert x, Insert y becomes Update a to x and
        // Update b to y when the kinds agree.
        if (next < steps.size() && steps[next].kind == Kind::Insert &&
            old_items[steps[k].old_index].separator == new_items[steps[next].new_index].separator) {
            steps[k] = {Kind::Update, steps[k].old_index, steps[next].new_index};
            steps.erase(steps.begin() + std::ptrdiff_t(next));
        }
    }
    return steps;
}

PlatformMenu::PlatformMenu(MenuHandle handle, Delegate delegate)
    : handle_(handle), delegate_(std::move(delegate)), menu_(std::make_unique<QMenu>()) {
    QObject::connect(menu_.get(), &QMenu::aboutToShow, menu_.get(), [this] {
        delegate_([this](const MenuDelegate& d) { d.on_menu_open(handle_); });
    });
}

PlatformMenu::~PlatformMenu() = default;

QAction* PlatformMenu::item(std::int64_t id) const {
    auto it = items_by_id_.find(id);
    return it == items_by_id_.end() ? nullptr : it->second;
}

// Brings the QMenu in line with the new record in two passes, deletions first. Returns true only
// when an action was created: a reused QAction is already on the window if the menu is installed,
// while a new one must still be put there, which the caller starts through items_added.
bool PlatformMenu::update_from_menu(const Menu& menu, const MenuDelegate& manager) {
    using Kind = MenuDiffStep::Kind;
    bool added = false;
    const std::vector<MenuDiffStep> steps = diff_menu_items(previous_.items, menu.items);
    for (const MenuDiffStep& step : steps) {
        if (step.kind != Kind::Delete) continue;
        auto it = items_by_id_.find(previous_.items[step.old_index].id);
        if (it == items_by_id_.end()) continue;
        menu_->removeAction(it->second);
        // Deleting the action also clears the QPointers to it in installed_actions_, so uninstall
        // skips it.
        delete it->second;
        items_by_id_.erase(it);
    }
    // With the deleted actions gone, position is the index in the QMenu of the step at hand;
    // matches only move it on.
    int position = 0;
    for (const MenuDiffStep& step : steps) {
        if (step.kind == Kind::Delete) continue;
        const MenuItem& record = menu.items[step.new_index];
        if (step.kind == Kind::Update) {
            auto node = items_by_id_.extract(previous_.items[step.old_index].id);
            QAction* action = node.mapped();
            items_by_id_[record.id] = action;
            update_menu_item(action, record, manager);
        } else if (step.kind == Kind::Insert) {
            QAction* action = create_menu_item(record, manager);
            items_by_id_[record.id] = action;
            // Past the last action value() gives null, and insertAction appends when the action to
            // insert before is null: with three actions, position 3 adds a fourth at the end.
            menu_->insertAction(menu_->actions().value(position, nullptr), action);
            added = true;
        }
        ++position;
    }
    previous_ = menu;
    return added;
}

QAction* PlatformMenu::create_menu_item(const MenuItem& record, const MenuDelegate& manager) {
    auto* action = new QAction(menu_.get());
    if (record.separator) {
        action->setSeparator(true);
        return action;
    }
    update_menu_item(action, record, manager);
    return action;
}

void PlatformMenu::update_menu_item(QAction* action, const MenuItem& record, const MenuDelegate& manager) {
    if (record.separator) return;
    // Role items are carried out here in the host, and the engine gets no Menu.onAction for them.
    if (record.role) {
        update_from_role(action, record);
        return;
    }
    QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
    QObject::connect(action, &QAction::triggered, action, [this, action] {
        const std::int64_t id = action->data().toLongLong();
        delegate_([this, id](const MenuDelegate& d) { d.on_menu_action(handle_, id); });
    });
    std::shared_ptr<PlatformMenu> submenu;
    if (record.submenu) {
        // The handle is resolved now, so the submenu has to be created before the menu that uses
        // it; with an unknown handle the item becomes a plain one.
        if (auto found = manager.get_platform_menu(*record.submenu)) submenu = *found;
    }
    if (submenu) {
        submenu->menu()->setTitle(action_text(record.title));
        action->setMenu(submenu->menu());
    } else {
        action->setMenu(nullptr);
        if (record.accelerator) {
            if (auto keys = accelerator_key_sequence(*record.accelerator)) action->setShortcut(*keys);
        }
    }
    action->setText(action_text(record.title));
    action->setEnabled(record.enabled);
    const bool checkable = record.check_status != CheckStatus::None;
    action->setCheckable(checkable);
    action->setChecked(record.check_status == CheckStatus::CheckOn || record.check_status == CheckStatus::RadioOn);
    action->setData(QVariant::fromValue<qlonglong>(record.id));
}

void PlatformMenu::update_from_role(QAction* action, const MenuItem& record) {
    action->setText(action_text(record.title));
    QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
    // Called at click time, so the role applies to the window active then and not to the one
    // active when the menu was built. It gives null when no window of the application is active.
    const auto active = [] { return QApplication::activeWindow(); };
    std::function<void()> perform;
    switch (*record.role) {
    case MenuItemRole::About: perform = [] { QApplication::aboutQt(); }; break;
    case MenuItemRole::Hide:
        action->setShortcut(QKeySequence(Qt::ControlModifier | Qt::Key_H));
        perform = [active] { if (QWidget* w = active()) w->showMinimized(); };
        break;
    case MenuItemRole::HideOtherApplications:
        action->setShortcut(QKeySequence(Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_H));
        break;
    case MenuItemRole::ShowAll:
    case MenuItemRole::BringAllToFront:
        perform = [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible()) w->raise();
        };
        break;
    case MenuItemRole::QuitApplication:
        action->setShortcut(QKeySequence(Qt::ControlModifier | Qt::Key_Q));
        perform = [] { QCoreApplication::quit(); };
        break;
    case MenuItemRole::MinimizeWindow:
        action->setShortcut(QKeySequence(Qt::ControlModifier | Qt::Key_M));
        perform = [active] { if (QWidget* w = active()) w->showMinimized(); };
        break;
    case MenuItemRole::ZoomWindow:
        perform = [active] {
            if (QWidget* w = active()) w->isMaximized() ? w->showNormal() : w->showMaximized();
        };
        break;
    }
    if (perform) QObject::connect(action, &QAction::triggered, action, perform);
}

PlatformMenuManager::~PlatformMenuManager() { uninstall(); }

void PlatformMenuManager::set_app_menu(std::shared_ptr<PlatformMenu> menu) {
    app_menu_ = std::move(menu);
    schedule_update();
}

void PlatformMenuManager::set_menu_for_window(QWidget* window, std::shared_ptr<PlatformMenu> menu) {
    if (menu) {
        window_menus_[window] = std::move(menu);
    } else {
        window_menus_.erase(window);
    }
    schedule_update();
}

// Has to run while the window still exists, because uninstall removes actions from it. Dropping
// the entry from window_menus_ also keeps a later window at the same address from inheriting this
// menu.
void PlatformMenuManager::window_will_close(QWidget* window) {
    if (last_engine_window_ == window) last_engine_window_ = nullptr;
    window_menus_.erase(window);
    if (installed_window_ == window) uninstall();
    schedule_update();
}

void PlatformMenuManager::schedule_update() {
    auto context = context_.get();
    if (!context) return;
    // The manager may be gone when the pass runs, so the task holds only a weak pointer.
    // weak_self_ must be set before this call; an empty one turns the update into nothing.
    std::weak_ptr<PlatformMenuManager> weak = weak_self_;
    pending_update_ = (*context)->run_loop.borrow()->schedule(0us, [weak] {
        if (auto self = weak.lock()) self->update_menu();
    });
}

// update_menu returns early when menu and window are unchanged, so actions added to an installed
// menu would not reach the window. Uninstalling first makes the comparison fail.
void PlatformMenuManager::items_added() {
    if (!installed_menu_) return;
    // The same menu and window are installed anew on the next pass.
    uninstall();
    schedule_update();
}

void PlatformMenuManager::uninstall() {
    if (installed_window_) {
        for (const QPointer<QAction>& action : installed_actions_)
            if (action) installed_window_->removeAction(action);
    }
    installed_actions_.clear();
    installed_window_ = nullptr;
    installed_menu_ = nullptr;
}

void PlatformMenuManager::update_menu() {
    QWidget* active = QApplication::activeWindow();
    // When something other than an engine window is active, such as a dialog, the last engine
    // window keeps its menu. With neither at hand, nothing is installed.
    QWidget* chosen = dynamic_cast<EngineWindow*>(active) ? active : last_engine_window_.data();
    last_engine_window_ = chosen;
    std::shared_ptr<PlatformMenu> menu = app_menu_;
    if (chosen) {
        if (auto it = window_menus_.find(chosen); it != window_menus_.end()) menu = it->second;
    }
    if (menu == installed_menu_ && chosen == installed_window_) return;
    uninstall();
    if (!menu || !chosen) {
        // Without a window the menu is only noted. installed_window_ stays null, so the comparison
        // above fails as soon as a window is chosen, and the actions are then installed.
        installed_menu_ = menu;
        return;
    }
    // Every action of the tree lives on the window, so its shortcut works there.
    std::vector<QMenu*> pending{menu->menu()};
    while (!pending.empty()) {
        QMenu* current = pending.back();
        pending.pop_back();
        for (QAction* action : current->actions()) {
            if (action->menu()) {
                pending.push_back(action->menu());
                continue;
            }
            if (action->isSeparator()) continue;
            action->setShortcutContext(Qt::WindowShortcut);
            chosen->addAction(action);
            installed_actions_.emplace_back(action);
        }
    }
    installed_window_ = chosen;
    installed_menu_ = menu;
}

// Returns at once; closed is called later with whether an item was chosen. The handler for
// aboutToHide holds a share of menu, which keeps it alive while it is on screen.
void popup_menu(const std::shared_ptr<PlatformMenu>& menu, QPoint at, const Context& context,
                std::function<void(bool item_selected)> closed) {
    QMenu* qmenu = menu->menu();
    auto chosen = std::make_shared<bool>(false);
    auto connections = std::make_shared<std::vector<QMetaObject::Connection>>();
    connections->push_back(QObject::connect(qmenu, &QMenu::triggered, qmenu, [chosen](QAction*) { *chosen = true; }));
    connections->push_back(QObject::connect(qmenu, &QMenu::aboutToHide, qmenu, [menu, chosen, connections, closed, context] {
        // Disconnecting itself makes this a one-time handler, so a second popup of the same menu
        // doesn't report to the first caller. The triggered connection stays on until the later
        // pass reads the result.
        QObject::disconnect((*connections)[1]);
        // The chosen action is triggered right after the menu hides: answer on a later pass.
        auto ctx = context.get();
        if (!ctx) return;
        (*ctx)->run_loop.borrow()->schedule(0us, [menu, chosen, connections, closed] {
            QObject::disconnect((*connections)[0]);
            closed(*chosen);
        }).detach();
    }));
    qmenu->popup(at);
}

RegisteredMethodCallHandler<MenuManager> MenuManager::new_(const ContextRef& context) {
    auto handler = std::make_shared<RefCell<MenuManager>>();
    {
        auto manager = handler->borrow_mut();
        manager->weak_self_ = handler;
        manager->platform_ = std::make_shared<PlatformMenuManager>(context.weak());
        manager->platform_->weak_self_ = manager->platform_;
    }
    return RegisteredMethodCallHandler<MenuManager>::new_ref(context, kMenuManagerChannel, handler);
}

void MenuManager::on_method_call(MethodCall call, MethodCallReply reply, EngineHandle engine) {
    const auto value_error = [&](const ValueError& e) {
        std::move(reply).send(std::unexpected(method_call_error_from(Error::value(e))));
    };
    if (call.method == "Menu.createOrUpdate") {
        auto request = from_value<MenuCreateRequest>(call.arguments);
        if (!request) return value_error(request.error());
        // A request without a handle takes the next number, and the reply returns it, so that the
        // engine can name the menu in later calls.
        const MenuHandle handle = request->handle ? *request->handle : MenuHandle{next_handle_++};
        auto it = menus_.find(handle.value);
        if (it == menus_.end()) {
            std::weak_ptr<RefCell<MenuManager>> weak = weak_self_;
            auto menu = std::make_shared<PlatformMenu>(handle, [weak](const std::function<void(const MenuDelegate&)>& use) {
                auto manager = weak.lock();
                // The delegate does nothing while the manager is mutably borrowed or gone, so a
                // menu signal raised then does not reach the engine.
                if (manager && !manager->is_borrowed()) use(*manager->borrow());
            });
            // The engine is stored once, on creation; later updates leave it, so events go to the
            // engine that made the menu.
            it = menus_.emplace(handle.value, std::make_pair(menu, engine)).first;
        }
        if (it->second.first->update_from_menu(request->menu, *this)) platform_->items_added();
        std::move(reply).send(MethodCallResult(Value(handle.value)));
    } else if (call.method == "Menu.destroy") {
        auto request = from_value<MenuDestroyRequest>(call.arguments);
        if (!request) return value_error(request.error());
        // Only the map's share is dropped: a menu that is installed or on screen lives on through
        // the pointers held elsewhere. An unknown handle is answered in the same way.
        menus_.erase(request->handle.value);
        std::move(reply).send(MethodCallResult(Value()));
    } else if (call.method == "Menu.setAppMenu") {
        auto request = from_value<SetMenuRequest>(call.arguments);
        if (!request) return value_error(request.error());
        if (!request->handle) {
            platform_->set_app_menu(nullptr);
        } else if (auto menu = get_platform_menu(*request->handle)) {
            platform_->set_app_menu(*menu);
        } else {
            std::move(reply).send(std::unexpected(method_call_error_from(menu.error())));
            // The reply has been used up, so the success reply below must not be reached.
            return;
        }
        std::move(reply).send(MethodCallResult(Value()));
    }
}

std::optional<MethodInvoker> MenuManager::invoker_for_menu(MenuHandle menu) const {
    auto it = menus_.find(menu.value);
    if (it == menus_.end()) return std::nullopt;
    return invoker_provider().get_method_invoker_for_engine(it->second.second);
}

void MenuManager::on_menu_open(MenuHandle menu) const {
    if (auto invoker = invoker_for_menu(menu))
        ok_log(invoker->call_method("Menu.onOpen", to_value(MenuOpen{menu}), [](MethodCallResult) {}));
}

void MenuManager::on_menu_action(MenuHandle menu, std::int64_t id) const {
    if (auto invoker = invoker_for_menu(menu))
        ok_log(invoker->call_method("Menu.onAction", to_value(MenuAction{menu, id}), [](MethodCallResult) {}));
}

// An unknown handle gives an error and not a null pointer; update_menu_item ignores it, while
// Menu.setAppMenu passes it on to the engine.
Result<std::shared_ptr<PlatformMenu>> MenuManager::get_platform_menu(MenuHandle menu) const {
    auto it = menus_.find(menu.value);
    if (it == menus_.end()) return std::unexpected(Error::invalid_menu_handle());
    return it->second.first;
}

}  // namespace panecraft
