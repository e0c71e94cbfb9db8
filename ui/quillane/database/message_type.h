#pragma once

namespace quillane {

// The kinds of task conversation messages, stored (and sent in JSON) by index.
enum class MessageType { text, audio, dueDateChangeSuggested };

}  // namespace quillane
