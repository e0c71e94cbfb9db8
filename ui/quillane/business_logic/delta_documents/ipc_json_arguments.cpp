/*
 * Helpers that pack and unpack call arguments, turning a missing one into a FormatException that
 * names the key and carries the arguments received.
 */
#include "ui/quillane/business_logic/delta_documents/ipc_json_arguments.h"

#include "kit/async/exception.h"
#include "kit/delta/delta_text.h"

#include <optional>
#include <string>

namespace quillane::delta_ipc {

// The result refers into `json`, so the caller must keep that object alive while using it.
const kit::Json& requiredArgument(const kit::Json& json, const char* key) {
    if (!json.is_object() || !json.contains(key)) {
        throw kit::FormatException(QStringLiteral("Missing argument \"%1\"").arg(QLatin1String(key)), kit::dumpJsonText(json));
    }
    return json[key];
}

IpcValue deltaTextValue(const kit::Delta& delta) { return IpcValue(kit::deltaToJsonText(delta)); }

kit::Delta deltaTextArgument(const IpcValue& arguments, std::string_view key) {
    const IpcValue* value = nullptr;
    if (const auto* map = arguments.as_map()) value = map->find_key(key);
    // Arguments that are no map, an absent key and a value that is no text all end as an empty
    // optional, hence one error.
    const auto text = value ? value->string_view() : std::nullopt;
    if (!text) {
        const QString name = QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
        throw kit::FormatException(QStringLiteral("Missing argument \"%1\"").arg(name), QString::fromStdString(arguments.debug()));
    }
    return kit::deltaFromJsonText(*text);
}

kit::Json textsJson(const QStringList& texts) {
    // Starts as an array so that no texts give [] and not null.
    kit::Json list = kit::Json::array();
    for (const auto& text : texts) list.push_back(text);
    return list;
}

}  // namespace quillane::delta_ipc
