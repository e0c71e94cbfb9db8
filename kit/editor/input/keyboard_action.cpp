/*
 * Offers a key to each action in list order; the first answer other than `continueExecution`
 * decides, so earlier actions take precedence.
 */
#include "kit/editor/input/keyboard_action.h"

namespace kit::editor {

ExecutionInstruction runKeyboardActions(const std::vector<KeyboardAction>& actions, EditorViewContext& context,
                                        const KeyEvent& event, const std::function<void(std::exception_ptr)>& onError) {
    for (const auto& action : actions) {
        ExecutionInstruction result = ExecutionInstruction::continueExecution;
        try {
            result = action(context, event);
        } catch (...) {
            // Without a handler the exception goes on to the caller, and so does one thrown by
            // `onError` itself.
            if (!onError) throw;
            onError(std::current_exception());
            return ExecutionInstruction::haltExecution;
        }
        if (result != ExecutionInstruction::continueExecution) return result;
    }
    return ExecutionInstruction::continueExecution;
}

}  // namespace kit::editor
