#pragma once

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace kit {

// JSON that is stored, sent or compared keeps its key order and keeps integers and floats apart.
using Json = nlohmann::ordered_json;

}  // namespace kit

// Json's own members, its object map, its array and the const iterator are compiled once, in
// json.cpp, instead of in every file that reads or writes JSON (about a tenth of the code of each
// object that did). Member templates (get<T>, the constructors from values) are still compiled
// where they are used.
extern template class nlohmann::basic_json<nlohmann::ordered_map>;
extern template struct nlohmann::ordered_map<std::string, kit::Json>;
extern template class std::vector<kit::Json>;
extern template class nlohmann::detail::iter_impl<const kit::Json>;
extern template class nlohmann::detail::json_ref<kit::Json>;
extern template class nlohmann::detail::serializer<kit::Json>;

namespace kit {

// Parses JSON text. Integers stay integers ("1"), numbers with a fraction or exponent are floats
// ("1.0", "1e2"). Malformed text fails with kit::FormatException carrying the text and the byte
// offset of the problem.
Json parseJson(std::string_view utf8);
Json parseJson(const QByteArray& utf8);
Json parseJson(const QString& text);

// A text as a JSON string value: UTF-8, except that a lone surrogate (half of a pair that a
// change cut in two) is kept as its three-byte form; dumpJson writes it as its \u escape and
// parseJson reads that escape back. jsonStringToText turns such a value back into the text.
std::string textToJsonString(const QString& text);
QString jsonStringToText(std::string_view bytes);
// parseJson's reader for text that holds a lone surrogate escape.
Json parseJsonAllowingLoneSurrogates(std::string_view utf8);

// Writes JSON text the way the rest of the system writes it: compact with no spaces
// ({"a":1,"b":[1.0,"x"]}), or with `indent` spaces per level as {\n  "a": 1\n}; keys in their
// order; non-ASCII characters as UTF-8; control characters escaped. Floats follow
// formatDouble(). A NaN or infinite float fails with kit::ArgumentError.
std::string dumpJson(const Json& json, int indent = -1);
QString dumpJsonText(const Json& json, int indent = -1);

// The text of a finite double: the shortest digits that read back as the same value, in fixed
// notation for magnitudes from 1e-7 up to 1e21 (exclusive) and in exponent notation otherwise
// ("1e+21", "1.5e-7"); an integral value in fixed notation ends in ".0" ("1.0", "-0.0").
// NaN gives "NaN" and infinities "Infinity" / "-Infinity".
std::string formatDouble(double value);

}  // namespace kit

namespace nlohmann {

// QString converts to and from a JSON string (UTF-8 inside the JSON value).
template <>
struct adl_serializer<QString> {
    template <class BasicJson>
    static void to_json(BasicJson& json, const QString& text) {
        json = text.toStdString();
    }
    template <class BasicJson>
    static void from_json(const BasicJson& json, QString& text) {
        text = QString::fromStdString(json.template get<std::string>());
    }
};

// An absent optional is JSON null and JSON null reads as absent.
template <class T>
struct adl_serializer<std::optional<T>> {
    template <class BasicJson>
    static void to_json(BasicJson& json, const std::optional<T>& value) {
        if (value) {
            json = *value;
        } else {
            json = nullptr;
        }
    }
    template <class BasicJson>
    static void from_json(const BasicJson& json, std::optional<T>& value) {
        if (json.is_null()) {
            value.reset();
        } else {
            value = json.template get<T>();
        }
    }
};

}  // namespace nlohmann
