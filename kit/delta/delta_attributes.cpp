/*
 * Holds the attributes of an operation as a small list of keys and JSON values, and works out how
 * two such lists compose, differ, invert and rebase. Copies share one list until own() detaches
 * the one being changed, and a null pointer stands for no entries. Lookup is a linear search;
 * set() keeps keys unique, while equality and hashing ignore the order of entries. A null value is
 * stored like any other and, in a change, means that the key is to be removed.
 */
#include "kit/delta/delta_attributes.h"

#include "kit/async/exception.h"

#include <QHash>

#include <algorithm>
#include <string>

namespace kit {

DeltaAttributes::DeltaAttributes(std::initializer_list<Entry> entries) {
    // Going through set() means a repeated key keeps its first place and takes its last value.
    for (const auto& [key, value] : entries) set(key, value);
}

const std::vector<DeltaAttributes::Entry>& DeltaAttributes::entries() const {
    static const std::vector<Entry> none;
    return entries_ ? *entries_ : none;
}

// Makes an empty list when there was none, so a caller that ends up with no entries resets
// entries_ to return to the null state.
std::vector<DeltaAttributes::Entry>& DeltaAttributes::own() {
    if (!entries_) {
        entries_ = std::make_shared<std::vector<Entry>>();
    } else if (entries_.use_count() > 1) {
        entries_ = std::make_shared<std::vector<Entry>>(*entries_);
    }
    return *entries_;
}

const Json* DeltaAttributes::find(const QString& key) const {
    for (const auto& entry : entries()) {
        if (entry.first == key) return &entry.second;
    }
    return nullptr;
}

void DeltaAttributes::set(const QString& key, Json value) {
    // Setting the value already present must not detach a shared list, so this is checked before
    // own().
    if (const Json* present = find(key); present != nullptr && *present == value) return;
    auto& entries = own();
    for (auto& entry : entries) {
        if (entry.first == key) {
            entry.second = std::move(value);
            return;
        }
    }
    entries.emplace_back(key, std::move(value));
}

bool DeltaAttributes::remove(const QString& key) {
    // Checked first so that removing an absent key copies nothing.
    if (!contains(key)) return false;
    auto& entries = own();
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (it->first == key) {
            entries.erase(it);
            break;
        }
    }
    if (entries.empty()) entries_.reset();
    return true;
}

bool DeltaAttributes::equalEntries(const DeltaAttributes& other) const {
    // With unique keys and equal sizes, finding each entry in the other list is enough; no search
    // the other way is needed.
    if (size() != other.size()) return false;
    for (const auto& [key, value] : entries()) {
        const Json* theirs = other.find(key);
        if (theirs == nullptr || *theirs != value) return false;
    }
    return true;
}

std::size_t DeltaAttributes::hash() const {
    // A sum of the entries' hashes does not depend on their order.
    std::size_t sum = 0;
    for (const auto& [key, value] : entries()) {
        sum += qHash(key) * 31 + std::hash<Json>{}(value);
    }
    return sum;
}

Json DeltaAttributes::toJson() const {
    Json object = Json::object();
    for (const auto& [key, value] : entries()) object[key.toStdString()] = value;
    return object;
}

namespace {

// Parsed bodies repeat a few keys on every operation; each thread keeps one copy of the first
// ones it met, shared by all the maps it reads.
QString sharedKey(const std::string& key) {
    // One list per thread needs no lock.
    thread_local std::vector<std::pair<std::string, QString>> keys;
    for (const auto& [utf8, text] : keys) {
        if (utf8 == key) return text;
    }
    QString text = QString::fromStdString(key);
    // The limit keeps unusual keys from growing the list and its linear search without end; later
    // keys are converted afresh at each call.
    if (keys.size() < 32) keys.emplace_back(key, text);
    return text;
}

}  // namespace

DeltaAttributes DeltaAttributes::fromJson(const Json& object) {
    if (!object.is_object()) {
        throw FormatException(QStringLiteral("Delta attributes must be an object"), QString::fromStdString(dumpJson(object)));
    }
    DeltaAttributes attributes;
    if (object.empty()) return attributes;
    auto& entries = attributes.own();
    entries.reserve(object.size());
    // Appended without set(), because a JSON object holds each key once.
    for (auto it = object.begin(); it != object.end(); ++it) entries.emplace_back(sharedKey(it.key()), it.value());
    return attributes;
}

// Values of b win over those of a. {bold: true} followed by {bold: null} gives {bold: null} with
// keepNull and no attributes without it.
DeltaAttributes DeltaAttributes::compose(const DeltaAttributes& a, const DeltaAttributes& b, bool keepNull) {
    DeltaAttributes result = a;
    for (const auto& [key, value] : b.entries()) result.set(key, value);
    if (!keepNull) {
        const auto& entries = result.entries();
        // Looked for before own(), so a result without nulls can go on sharing the list of a.
        if (std::any_of(entries.begin(), entries.end(), [](const Entry& entry) { return entry.second.is_null(); })) {
            std::erase_if(result.own(), [](const Entry& entry) { return entry.second.is_null(); });
            if (result.entries_->empty()) result.entries_.reset();
        }
    }
    return result;
}

DeltaAttributes DeltaAttributes::diff(const DeltaAttributes& a, const DeltaAttributes& b) {
    DeltaAttributes result;
    // The same list on both sides, or none on either, has no differences.
    if (a.entries_ == b.entries_) return result;
    for (const auto& [key, value] : a.entries()) {
        const Json* theirs = b.find(key);
        if (theirs == nullptr) {
            // Null marks a key that b lacks: from {x: 1, y: 2} to {y: 3, z: 4} the result is {x:
            // null, y: 3, z: 4}.
            result.set(key, nullptr);
        } else if (*theirs != value) {
            result.set(key, *theirs);
        }
    }
    for (const auto& [key, value] : b.entries()) {
        if (!a.contains(key)) result.set(key, value);
    }
    return result;
}

// Over the base {bold: true}, the change {bold: null, color: "red"} inverts to {bold: true, color:
// null}: the old value returns and the added key goes.
DeltaAttributes DeltaAttributes::invert(const DeltaAttributes& attributes, const DeltaAttributes& base) {
    DeltaAttributes result;
    for (const auto& [key, value] : base.entries()) {
        const Json* changed = attributes.find(key);
        if (changed != nullptr && *changed != value) result.set(key, value);
    }
    for (const auto& [key, value] : attributes.entries()) {
        // A null for a key the base lacks removed nothing, so there is nothing to undo.
        if (!base.contains(key) && !value.is_null()) result.set(key, nullptr);
    }
    return result;
}

DeltaAttributes DeltaAttributes::transform(const DeltaAttributes& a, const DeltaAttributes& b, bool priority) {
    // Without priority b applies last and its values win. With it, keys that a also sets are left
    // out: {color: "red"} against {color: "blue", bold: true} leaves {bold: true}.
    if (!priority) return b;
    DeltaAttributes result;
    for (const auto& [key, value] : b.entries()) {
        if (!a.contains(key)) result.set(key, value);
    }
    return result;
}

}  // namespace kit
