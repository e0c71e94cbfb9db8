/*
 * Parses JSON text and checks the whole array before returning it, so callers can convert elements
 * without testing their type.
 */
#include "ui/quillane/utils/equal_list.h"

#include "kit/async/exception.h"

namespace quillane::detail {

kit::Json parseArrayOfObjects(const QString& text) {
    kit::Json json = kit::parseJson(text);
    if (!json.is_array()) throw kit::FormatException(QStringLiteral("Expected a JSON array"), text);
    // An empty array skips the loop and is returned as it is.
    for (const auto& element : json) {
        if (!element.is_object()) {
            throw kit::FormatException(QStringLiteral("Expected a JSON object in the array"), text);
        }
    }
    return json;
}

}  // namespace quillane::detail
