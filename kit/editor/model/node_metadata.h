#pragma once

#include "kit/editor/model/attribution.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace kit::editor {

// A metadata value: none, a flag, an integer, a number, a text, an attribution (block types are
// attributions) or bytes.
using MetadataValue = std::variant<std::monostate, bool, qint64, double, QString, AttributionPtr, QByteArray>;

bool metadataValuesEqual(const MetadataValue& a, const MetadataValue& b);

// A node's metadata: text keys to values, in the order the keys were first set.
class NodeMetadata {
public:
    NodeMetadata() = default;
    NodeMetadata(std::initializer_list<std::pair<QString, MetadataValue>> entries);

    bool contains(const QString& key) const;
    std::optional<MetadataValue> value(const QString& key) const;
    // The value when it is an attribution, else null.
    AttributionPtr attribution(const QString& key) const;
    // Sets a key in place (kept at its first position) or appends it.
    void set(const QString& key, MetadataValue value);
    void remove(const QString& key);
    // This metadata with every entry of `other` set over it.
    NodeMetadata mergedWith(const NodeMetadata& other) const;
    bool isEmpty() const { return entries_.empty(); }
    const std::vector<std::pair<QString, MetadataValue>>& entries() const { return entries_; }

    friend bool operator==(const NodeMetadata& a, const NodeMetadata& b);

private:
    std::vector<std::pair<QString, MetadataValue>> entries_;
};

inline const QString kBlockTypeKey = QStringLiteral("blockType");
inline const QString kIsDeletableKey = QStringLiteral("isDeletable");

}  // namespace kit::editor
