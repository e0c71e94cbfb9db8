#include "ui/quillane/utils/equal_list.h"

#include "kit/async/exception.h"

namespace quillane::detail {

nlohmann::ordered_json parseArrayOfObjects(const QString& text) {
    nlohmann::ordered_json json;
    try {
        json = nlohmann::ordered_json::parse(text.toStdString());
    } catch (const nlohmann::json::parse_error& error) {
        throw kit::FormatException(QString::fromUtf8(error.what()), text,
                                   static_cast<qint64>(error.byte));
    }
    if (!json.is_array()) throw kit::FormatException(QStringLiteral("Expected a JSON array"), text);
    for (const auto& element : json) {
        if (!element.is_object()) {
            throw kit::FormatException(QStringLiteral("Expected a JSON object in the array"), text);
        }
    }
    return json;
}

}  // namespace quillane::detail
