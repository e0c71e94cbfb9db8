#include "ui/quillane/business_logic/delta_documents/ipc_json_arguments.h"

#include "kit/async/exception.h"

namespace quillane::delta_ipc {

const kit::Json& requiredArgument(const kit::Json& json, const char* key) {
    if (!json.is_object() || !json.contains(key)) {
        throw kit::FormatException(QStringLiteral("Missing argument \"%1\"").arg(QLatin1String(key)), kit::dumpJsonText(json));
    }
    return json[key];
}

kit::Json textsJson(const QStringList& texts) {
    kit::Json list = kit::Json::array();
    for (const auto& text : texts) list.push_back(text);
    return list;
}

}  // namespace quillane::delta_ipc
