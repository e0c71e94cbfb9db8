#pragma once

// The window menu of the signed-out and first-run screens: App (About, "Check for Updates...",
// hide, hide others, show all, quit), File ("Close", Ctrl+W: a close request to the window) and
// Window (minimize, zoom). Its items are built anew on every rebuild; none once the page is gone.
#include <functional>
#include <memory>

class QWidget;

namespace kit {
class EngineInstance;
}
namespace panecraft::client {
class Menu;
}

namespace quillane {

struct SignedOutMenuActions {
    std::function<void()> checkForUpdates;  // the page's update operation
    std::function<void()> requestClose;     // the window's close request
    std::function<bool()> pageShown;        // false once the page is gone
};

std::shared_ptr<panecraft::client::Menu> makeSignedOutMenu(kit::EngineInstance& engine, SignedOutMenuActions actions);

// Sets the signed-out menu as the window's menu once `page` is first shown in a window of the
// shell; "Close" asks that window to handle a close request. F10 pops the menu up at the
// window's top-left corner.
void installSignedOutMenu(QWidget* page, kit::EngineInstance& engine, std::function<void()> checkForUpdates);

}  // namespace quillane
