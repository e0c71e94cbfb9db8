#pragma once

#include <QList>
#include <QVariant>
#include <QVariantMap>

#include <optional>
#include <utility>

namespace quillane {

// A map as native code hands it over: entries in order, keys of any codec type (a null
// QVariant is an absent key).
using NativeMap = QList<std::pair<QVariant, QVariant>>;

class NativeInterfaceMapUtils {
public:
    // A text-keyed copy: an absent map gives an empty map, entries with an absent key are
    // skipped, values are copied unchanged (nested maps stay as they are). A key of another
    // type than text throws kit::ArgumentError.
    static QVariantMap toJsonMap(const std::optional<NativeMap>& map);
};

}  // namespace quillane
