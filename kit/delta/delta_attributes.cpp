#include "kit/delta/delta_attributes.h"

#include "kit/async/exception.h"

#include <QHash>

namespace kit {

DeltaAttributes::DeltaAttributes(std::initializer_list<Entry> entries) {
    for (const auto& [key, value] : entries) set(key, value);
}

const Json* DeltaAttributes::find(const QString& key) const {
    for (const auto& entry : entries_) {
        if (entry.first == key) return &entry.second;
    }
    return nullptr;
}

void DeltaAttributes::set(const QString& key, Json value) {
    for (auto& entry : entries_) {
        if (entry.first == key) {
            entry.second = std::move(value);
            return;
        }
    }
    entries_.emplace_back(key, std::move(value));
}

bool DeltaAttributes::remove(const QString& key) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->first == key) {
            entries_.erase(it);
            return true;
        }
    }
    return false;
}

bool DeltaAttributes::operator==(const DeltaAttributes& other) const {
    if (entries_.size() != other.entries_.size()) return false;
    for (const auto& [key, value] : entries_) {
        const Json* theirs = other.find(key);
        if (theirs == nullptr || *theirs != value) return false;
    }
    return true;
}

std::size_t DeltaAttributes::hash() const {
    // A sum of the entries' hashes does not depend on their order.
    std::size_t sum = 0;
    for (const auto& [key, value] : entries_) {
        sum += qHash(key) * 31 + std::hash<Json>{}(value);
    }
    return sum;
}

Json DeltaAttributes::toJson() const {
    Json object = Json::object();
    for (const auto& [key, value] : entries_) object[key.toStdString()] = value;
    return object;
}

DeltaAttributes DeltaAttributes::fromJson(const Json& object) {
    if (!object.is_object()) {
        throw FormatException(QStringLiteral("Delta attributes must be an object"), QString::fromStdString(dumpJson(object)));
    }
    DeltaAttributes attributes;
    for (auto it = object.begin(); it != object.end(); ++it) {
        attributes.entries_.emplace_back(QString::fromStdString(it.key()), it.value());
    }
    return attributes;
}

DeltaAttributes DeltaAttributes::compose(const DeltaAttributes& a, const DeltaAttributes& b, bool keepNull) {
    DeltaAttributes result = a;
    for (const auto& [key, value] : b.entries_) result.set(key, value);
    if (!keepNull) {
        std::erase_if(result.entries_, [](const Entry& entry) { return entry.second.is_null(); });
    }
    return result;
}

DeltaAttributes DeltaAttributes::diff(const DeltaAttributes& a, const DeltaAttributes& b) {
    DeltaAttributes result;
    for (const auto& [key, value] : a.entries_) {
        const Json* theirs = b.find(key);
        if (theirs == nullptr) {
            result.set(key, nullptr);
        } else if (*theirs != value) {
            result.set(key, *theirs);
        }
    }
    for (const auto& [key, value] : b.entries_) {
        if (!a.contains(key)) result.set(key, value);
    }
    return result;
}

DeltaAttributes DeltaAttributes::invert(const DeltaAttributes& attributes, const DeltaAttributes& base) {
    DeltaAttributes result;
    for (const auto& [key, value] : base.entries_) {
        const Json* changed = attributes.find(key);
        if (changed != nullptr && *changed != value) result.set(key, value);
    }
    for (const auto& [key, value] : attributes.entries_) {
        if (!base.contains(key) && !value.is_null()) result.set(key, nullptr);
    }
    return result;
}

DeltaAttributes DeltaAttributes::transform(const DeltaAttributes& a, const DeltaAttributes& b, bool priority) {
    if (!priority) return b;
    DeltaAttributes result;
    for (const auto& [key, value] : b.entries_) {
        if (!a.contains(key)) result.set(key, value);
    }
    return result;
}

}  // namespace kit
