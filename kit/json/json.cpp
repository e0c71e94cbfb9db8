/*
 * Reads JSON text and MessagePack into Json values and writes them back as text through one
 * recursive writer. The parse overloads end in the string_view version, which switches to a second
 * parser when the library rejects a surrogate. The dump and append functions share write(), which
 * uses writeString() for keys and strings and formatDouble() for floating-point numbers. Strings
 * may hold lone surrogates in a three-byte form that is not valid UTF-8, and the writer turns
 * these back into escapes.
 */
#include "kit/json/json.h"
#include "kit/json/json_parse.h"
#include "kit/json/json_write.h"

#include "kit/async/exception.h"

#include <charconv>
#include <cmath>
#include <system_error>

// The one compiled copy of Json's members (json.h declares them extern).
template class nlohmann::basic_json<nlohmann::ordered_map>;
template struct nlohmann::ordered_map<std::string, kit::Json>;
template class std::vector<kit::Json>;
template class nlohmann::detail::iter_impl<const kit::Json>;
template class nlohmann::detail::json_ref<kit::Json>;
template class nlohmann::detail::serializer<kit::Json>;

namespace kit {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

void writeString(std::string& out, std::string_view text) {
    out += '"';
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A run of characters that need no escape goes in at once.
        std::size_t plain = i;
        while (plain < text.size()) {
            const auto b = static_cast<unsigned char>(text[plain]);
            // 0xED leads the three-byte forms of U+D000 to U+DFFF, so the run also stops at
            // ordinary characters up to U+D7FF. Those are sorted out below and copied unchanged.
            if (b < 0x20 || b == '"' || b == '\\' || b == 0xED) break;
            ++plain;
        }
        if (plain > i) {
            out.append(text.substr(i, plain - i));
            // The loop's own ++i then lands on the character that ended the run.
            i = plain - 1;
            continue;
        }
        const char c = text[i];
        // A lone surrogate (kept as its three-byte form, see textToJsonString) goes out as its
        // \u escape: UTF-8 has no other way to carry it.
        if (static_cast<unsigned char>(c) == 0xED && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0xA0) {
            const unsigned unit = 0xD000u | ((static_cast<unsigned char>(text[i + 1]) & 0x3Fu) << 6) |
                                  (static_cast<unsigned char>(text[i + 2]) & 0x3Fu);
            out += "\\u";
            for (int shift = 12; shift >= 0; shift -= 4) out += kHexDigits[(unit >> shift) & 0xf];
            i += 2;
            continue;
        }
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    out += "\\u00";
                    out += kHexDigits[(c >> 4) & 0xf];
                    out += kHexDigits[c & 0xf];
                } else {
                    // Reached by an 0xED that starts an ordinary character; its remaining bytes
                    // follow with the next plain run.
                    out += c;
                }
        }
    }
    out += '"';
}

void newLine(std::string& out, int indent, int level) {
    out += '\n';
    out.append(static_cast<std::size_t>(indent * level), ' ');
}

// Appends to out and recurses once per nesting level. A negative indent gives compact text with no
// whitespace; zero still breaks lines but adds no spaces. When a nested value throws, the text
// appended before it stays in out.
void write(std::string& out, const Json& json, int indent, int level) {
    switch (json.type()) {
        case Json::value_t::null: out += "null"; return;
        case Json::value_t::boolean: out += json.get<bool>() ? "true" : "false"; return;
        case Json::value_t::number_integer: out += std::to_string(json.get<std::int64_t>()); return;
        case Json::value_t::number_unsigned: out += std::to_string(json.get<std::uint64_t>()); return;
        case Json::value_t::number_float: {
            const double value = json.get<double>();
            // JSON has no spelling for NaN or the infinities, though formatDouble() would return
            // one, so they have to be stopped here.
            if (!std::isfinite(value)) {
                throw ArgumentError(QString::fromStdString(formatDouble(value)), QStringLiteral("value"),
                                    QStringLiteral("Converting object to an encodable object failed"));
            }
            out += formatDouble(value);
            return;
        }
        case Json::value_t::string: writeString(out, json.get_ref<const std::string&>()); return;
        case Json::value_t::array:
        case Json::value_t::object: {
            const bool isObject = json.is_object();
            out += isObject ? '{' : '[';
            bool first = true;
            for (auto it = json.begin(); it != json.end(); ++it) {
                if (!first) out += ',';
                first = false;
                if (indent >= 0) newLine(out, indent, level + 1);
                if (isObject) {
                    writeString(out, it.key());
                    out += indent >= 0 ? ": " : ":";
                }
                write(out, it.value(), indent, level + 1);
            }
            // first is still true for an empty container, which therefore stays {} or [] on one
            // line even when indenting.
            if (!first && indent >= 0) newLine(out, indent, level);
            out += isObject ? '}' : ']';
            return;
        }
        case Json::value_t::binary:
        case Json::value_t::discarded: break;
    }
    throw ArgumentError(std::nullopt, QStringLiteral("json"), QStringLiteral("Value has no JSON text"));
}

}  // namespace

Json parseJson(std::string_view utf8) {
    try {
        return Json::parse(utf8.begin(), utf8.end());
    } catch (const Json::parse_error& e) {
        // The library has no separate error for this case, so it is recognised by the wording of
        // the message. A library update that rewords it would turn lone surrogates into a
        // FormatException.
        if (std::string_view(e.what()).find("surrogate") != std::string_view::npos) {
            return parseJsonAllowingLoneSurrogates(utf8);
        }
        throw FormatException(QString::fromUtf8(e.what()), QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())),
                              static_cast<qint64>(e.byte));
    }
}

Json parseJson(const QByteArray& utf8) { return parseJson(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size()))); }

Json parseJson(const QString& text) { return parseJson(text.toUtf8()); }

// With exceptions switched off, malformed text comes back as a value whose is_discarded() is true.
// The surrogate fallback is not tried here, so text that parseJson() accepts through it is
// discarded.
Json parseJsonOrDiscarded(std::string_view utf8) { return Json::parse(utf8.begin(), utf8.end(), nullptr, false); }

Json parseJsonOrDiscarded(const QByteArray& utf8) {
    return parseJsonOrDiscarded(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

// Reads the half-open range [first, last). Malformed input throws the library's own parse_error,
// which is not converted to FormatException as in parseJson().
Json jsonFromMsgpack(const std::uint8_t* first, const std::uint8_t* last) {
    // Read as chars: the class's own instantiation above already compiled the binary reader for
    // char pointers, so this adds no second one.
    return Json::from_msgpack(reinterpret_cast<const char*>(first), reinterpret_cast<const char*>(last));
}

std::string dumpJson(const Json& json, int indent) {
    std::string out;
    write(out, json, indent, 0);
    return out;
}

void appendJson(std::string& out, const Json& json) { write(out, json, -1, 0); }

void appendJsonString(std::string& out, std::string_view utf8) { writeString(out, utf8); }

QString dumpJsonText(const Json& json, int indent) { return QString::fromStdString(dumpJson(json, indent)); }

// Collects the shortest digits that read back as the same double, then places the decimal point
// itself. Finite results always contain a point or an exponent, so 5.0 gives "5.0" and is read
// back as a floating-point number, not an integer.
std::string formatDouble(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";

    // Shortest round-trip digits in scientific form: d[.ddd]e±x.
    char buffer[64];
    // The sign is left out here and added later from signbit(), which also keeps it for negative
    // zero: the result is "-0.0".
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::abs(value), std::chars_format::scientific);
    const std::string_view scientific(buffer, static_cast<std::size_t>(result.ptr - buffer));
    const auto e = scientific.find('e');
    std::string digits;
    for (const char c : scientific.substr(0, e)) {
        if (c != '.') digits += c;
    }
    int exponent = 0;
    const std::string_view exponentText = scientific.substr(e + 1);
    // from_chars accepts a minus sign but not a plus, so a plus has to be skipped.
    std::from_chars(exponentText.data() + (exponentText.front() == '+' ? 1 : 0),
                    exponentText.data() + exponentText.size(), exponent);

    // The value is 0.digits × 10^point.
    const int point = exponent + 1;
    const int count = static_cast<int>(digits.size());
    std::string out = std::signbit(value) ? "-" : "";
    // Whole numbers, padded with zeros up to the point. 1e20 has point 21 and is written out in
    // full; 1e21 has point 22 and falls through to the exponent form, "1e+21".
    if (count <= point && point <= 21) {
        out += digits;
        out.append(static_cast<std::size_t>(point - count), '0');
        out += ".0";
    } else if (0 < point && point <= 21) {
        // The point falls inside the digits: "12345" with point 4 gives 1234.5.
        out += digits.substr(0, static_cast<std::size_t>(point));
        out += '.';
        out += digits.substr(static_cast<std::size_t>(point));
    } else if (-6 < point && point <= 0) {
        // Small fractions: 0.000001 has point -5, so five zeros go before the 1. 1e-7 has point -6
        // and takes the exponent form.
        out += "0.";
        out.append(static_cast<std::size_t>(-point), '0');
        out += digits;
    } else {
        out += digits.substr(0, 1);
        if (count > 1) {
            out += '.';
            out += digits.substr(1);
        }
        out += 'e';
        // The exponent counts from the first digit, hence point - 1. Its sign is written even when
        // positive, and it has no leading zeros: 1.5e-7, not 1.5e-07.
        out += point - 1 < 0 ? '-' : '+';
        out += std::to_string(std::abs(point - 1));
    }
    return out;
}

}  // namespace kit
