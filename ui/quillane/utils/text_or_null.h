#pragma once

#include <QString>

#include <optional>

namespace quillane {

// Optional values as the toString() forms and the logs show them: the text, or "true" or
// "false", and "null" when absent.
inline QString textOrNull(const std::optional<QString>& value) { return value ? *value : QStringLiteral("null"); }
inline QString textOrNull(const std::optional<bool>& value) {
    if (!value) return QStringLiteral("null");
    return *value ? QStringLiteral("true") : QStringLiteral("false");
}

}  // namespace quillane
