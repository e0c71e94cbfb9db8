/*
 * Converts a native entry list to a text-keyed map, in one pass over the entries.
 */
#include "ui/quillane/utils/native_interface_map_utils.h"

#include "kit/async/exception.h"

namespace quillane {

QVariantMap NativeInterfaceMapUtils::toJsonMap(const std::optional<NativeMap>& map) {
    QVariantMap result;
    if (!map) return result;
    for (const auto& [key, value] : *map) {
        // Checked before the type, because a null key is not text and would throw. When a key
        // occurs twice, the later entry's value wins.
        if (key.isNull()) continue;
        if (key.typeId() != QMetaType::QString) {
            throw kit::ArgumentError(key.toString(), QStringLiteral("map"),
                                     QStringLiteral("Keys of a native map must be text"));
        }
        result.insert(key.toString(), value);
    }
    return result;
}

}  // namespace quillane
