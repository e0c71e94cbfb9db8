/*
 * Reads typed values out of channel messages and throws a format exception as soon as one has the
 * wrong shape. The readers for keys first look the key up through requireKey, so a missing key
 * fails before its type is looked at, and the error names the key.
 */
#include "ui/zyn_native_extensions/channel_values.h"

#include "kit/async/exception.h"

namespace zyn {
namespace {

// Never returns, which lets the readers end with this call and no return value. The text reads
// like "width is not an integer".
[[noreturn]] void wrongShape(std::string_view what, const char* expected) {
    throw kit::FormatException(QStringLiteral("%1 is not %2").arg(QString::fromUtf8(what.data(), qsizetype(what.size())),
                                                                    QString::fromLatin1(expected)));
}

}  // namespace

// The result refers into the given value, which must outlive it.
const panecraft::ValueMap& requireMap(const panecraft::Value& value, std::string_view what) {
    if (const auto* map = value.as_map()) return *map;
    wrongShape(what, "a map");
}

const panecraft::Value& requireKey(const panecraft::ValueMap& map, std::string_view key) {
    if (const auto* value = map.find_key(key)) return *value;
    wrongShape(key, "present");
}

std::int64_t requireInt(const panecraft::Value& value, std::string_view what) {
    if (const auto* i = value.as_i64()) return *i;
    wrongShape(what, "an integer");
}

std::int64_t requireIntKey(const panecraft::ValueMap& map, std::string_view key) { return requireInt(requireKey(map, key), key); }

double requireDoubleKey(const panecraft::ValueMap& map, std::string_view key) {
    if (const auto* d = requireKey(map, key).as_f64()) return *d;
    wrongShape(key, "a double");
}

bool requireBoolKey(const panecraft::ValueMap& map, std::string_view key) {
    if (const auto* b = requireKey(map, key).as_bool()) return *b;
    wrongShape(key, "a Boolean");
}

QString requireStringKey(const panecraft::ValueMap& map, std::string_view key) {
    if (const auto* s = requireKey(map, key).as_string()) return QString::fromStdString(*s);
    wrongShape(key, "text");
}

// Only the value may be null; the key itself must be there, or requireKey throws.
std::optional<QString> optionalStringKey(const panecraft::ValueMap& map, std::string_view key) {
    const panecraft::Value& value = requireKey(map, key);
    if (value.is_null()) return std::nullopt;
    if (const auto* s = value.as_string()) return QString::fromStdString(*s);
    wrongShape(key, "text or null");
}

std::vector<QString> requireStringListKey(const panecraft::ValueMap& map, std::string_view key) {
    const auto* list = requireKey(map, key).as_list();
    // Does not come back, so the list can be dereferenced below.
    if (!list) wrongShape(key, "a list");
    std::vector<QString> out;
    for (const auto& entry : *list) {
        const auto* s = entry.as_string();
        // One entry of another type rejects the whole list; an empty list is fine and gives an
        // empty vector.
        if (!s) wrongShape(key, "a list of texts");
        out.push_back(QString::fromStdString(*s));
    }
    return out;
}

}  // namespace zyn
