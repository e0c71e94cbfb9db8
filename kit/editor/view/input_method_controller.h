#pragma once

#include "kit/editor/input/text_input_types.h"
#include "kit/editor/model/attributed_text_editing_controller.h"

#include <functional>

namespace kit::editor {

// The connection of a field to the platform's text input: it wraps the caller's controller
// (all text and selection stay there; disposing the wrapper leaves it alone) and keeps what the
// on-screen keyboard is asked for as data. The desktop has no on-screen keyboard; its action
// key reaches the field through performAction.
class InputMethodController {
public:
    struct Configuration {
        TextInputAction action = TextInputAction::done;
        TextInputType type;
        TextCapitalization capitalization = TextCapitalization::sentences;
        KeyboardAppearance appearance = KeyboardAppearance::light;
        friend bool operator==(const Configuration&, const Configuration&) = default;
    };

    InputMethodController(AttributedTextEditingController& controller, Configuration configuration)
        : controller_(&controller), configuration_(configuration) {}

    AttributedTextEditingController& controller() const { return *controller_; }
    const Configuration& configuration() const { return configuration_; }
    // Reconfigures the connection (also while attached); counted for tests.
    void updateConfiguration(Configuration configuration) {
        configuration_ = configuration;
        ++reconfigurations_;
    }
    int reconfigurations() const { return reconfigurations_; }

    void setOnPerformAction(std::function<void(TextInputAction)> callback) { onPerformAction_ = std::move(callback); }
    void performAction(TextInputAction action) {
        if (onPerformAction_) onPerformAction_(action);
    }

private:
    AttributedTextEditingController* controller_;
    Configuration configuration_;
    int reconfigurations_ = 0;
    std::function<void(TextInputAction)> onPerformAction_;
};

}  // namespace kit::editor
