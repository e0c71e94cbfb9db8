/*
 * Copies a native map entry by entry into a sorted std::map; a key of a wrong type ends the copy
 * with an exception, so the caller gets no partial result.
 */
#include "ui/zyn_utils/native_interface_map_utils.h"

#include "kit/async/exception.h"

namespace zyn {

JsonMap NativeInterfaceMapUtils::toJsonMap(const panecraft::Value& map) {
    JsonMap result;
    if (map.is_null()) return result;
    const auto* entries = map.as_map();
    if (!entries)
        throw kit::ArgumentError(QString::fromStdString(map.debug()), QStringLiteral("map"), QStringLiteral("Not a map"));
    for (const auto& [key, value] : *entries) {
        if (key.is_null()) continue;
        const auto* text = key.as_string();
        if (!text)
            throw kit::ArgumentError(QString::fromStdString(key.debug()), QStringLiteral("map"),
                                     QStringLiteral("Keys of a native map must be text"));
        // Should two entries carry the same key, the later one wins.
        result.insert_or_assign(*text, value);
    }
    return result;
}

}  // namespace zyn
