/*
 * Keeps one handler per EngineContext and settles its back requests: the disabled flag is tested
 * before the override, so an override isn't even asked while back is disabled.
 */
#include "ui/quillane/ui/navigation/back_button_handler.h"

#include "ui/quillane/ipc/engine_context.h"

namespace quillane {

BackButtonHandler& BackButtonHandler::of(EngineContext& context) {
    return context.object<BackButtonHandler>([] { return std::make_shared<BackButtonHandler>(); });
}

bool BackButtonHandler::handlePopRoute() {
    if (backDisabled) return true;
    if (backOverride) {
        // The override may clear itself while it runs.
        const std::function<bool()> override = backOverride;
        return override();
    }
    return false;
}

}  // namespace quillane
