#pragma once

#include "kit/codec/value.h"

#include <QString>

#include <cstdint>
#include <string_view>

namespace zyn {

// Readers of the values that arrive on the native library's channels. Each throws
// kit::FormatException naming the key when the value has another shape.
const panecraft::ValueMap& requireMap(const panecraft::Value& value, std::string_view what);
const panecraft::Value& requireKey(const panecraft::ValueMap& map, std::string_view key);
std::int64_t requireInt(const panecraft::Value& value, std::string_view what);
std::int64_t requireIntKey(const panecraft::ValueMap& map, std::string_view key);
double requireDoubleKey(const panecraft::ValueMap& map, std::string_view key);
bool requireBoolKey(const panecraft::ValueMap& map, std::string_view key);
QString requireStringKey(const panecraft::ValueMap& map, std::string_view key);
// Text or null.
std::optional<QString> optionalStringKey(const panecraft::ValueMap& map, std::string_view key);
// A list of texts.
std::vector<QString> requireStringListKey(const panecraft::ValueMap& map, std::string_view key);

inline panecraft::Value text(const QString& s) { return panecraft::Value(s.toStdString()); }
inline QString fromText(const std::string& s) { return QString::fromStdString(s); }

}  // namespace zyn
