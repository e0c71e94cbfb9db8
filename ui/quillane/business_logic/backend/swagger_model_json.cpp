/*
 * Reports a JSON value of the wrong type as one exception naming model, key, expected and actual
 * type.
 */
#include "ui/quillane/business_logic/backend/swagger_model_json.h"

namespace quillane::swagger::detail {

void throwWrongType(std::string_view model, const char* key, const char* expected, const kit::Json& value) {
    // The size is passed explicitly since a string_view need not be null-terminated.
    throw kit::CheckedFromJsonException(QString::fromUtf8(model.data(), qsizetype(model.size())), QString::fromUtf8(key),
                                        QStringLiteral("Expected %1, got %2").arg(QString::fromLatin1(expected),
                                                                                QString::fromLatin1(value.type_name())));
}

}  // namespace quillane::swagger::detail
