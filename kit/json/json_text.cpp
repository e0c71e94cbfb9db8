// Texts with lone surrogates inside JSON. A QString may hold a surrogate without its partner
// (a change can cut a pair in two); UTF-8 cannot. Inside a kit::Json string such a surrogate is
// kept as its three-byte generalised UTF-8 form, written out as its \u escape, and read back
// from that escape by a reader over kit::JsonScanner (nlohmann's reader refuses it).
#include "kit/json/json.h"
#include "kit/json/json_scanner.h"

#include "kit/async/exception.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace kit {
namespace {

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool validUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        std::uint32_t point = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
            point = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            point = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            point = c & 0x07;
        } else {
            return false;
        }
        if (i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            point = (point << 6) | (next & 0x3F);
        }
        const bool overlong = (length == 3 && point < 0x800) || (length == 4 && point < 0x10000);
        if (overlong || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return false;
        i += length;
    }
    return true;
}

}  // namespace

std::size_t readJsonString(std::string_view text, std::size_t pos, std::string& out, bool checkUtf8) {
    // The offset tells where; the text itself may be megabytes long and is not copied.
    const auto fail = [&](const char* what) { throw FormatException(QString::fromUtf8(what), QString(), static_cast<qint64>(pos)); };
    const auto hex4 = [&] {
        if (pos + 4 > text.size()) fail("short \\u escape");
        unsigned value = 0;
        for (int i = 0; i < 4; ++i) {
            const char h = text[pos++];
            value <<= 4;
            if (h >= '0' && h <= '9') value |= static_cast<unsigned>(h - '0');
            else if (h >= 'a' && h <= 'f') value |= static_cast<unsigned>(h - 'a' + 10);
            else if (h >= 'A' && h <= 'F') value |= static_cast<unsigned>(h - 'A' + 10);
            else fail("malformed \\u escape");
        }
        return value;
    };
    out.clear();
    ++pos;  // the opening quote
    for (;;) {
        // A run of plain characters is copied at once. It is found eight bytes at a time while
        // none of them is a quote, a backslash or a control character (a stream's frames hold
        // megabytes of ids and titles), then byte by byte up to the one that ends it.
        const std::size_t start = pos;
        constexpr std::uint64_t ones = 0x0101010101010101ull;
        constexpr std::uint64_t highs = 0x8080808080808080ull;
        // Whether a byte of `v` is below `n` (at most 128); bytes of 128 and above never count.
        const auto anyBelow = [&](std::uint64_t v, std::uint64_t n) { return ((v - ones * n) & ~v & highs) != 0; };
        std::uint64_t seen = 0;
        while (pos + 8 <= text.size()) {
            std::uint64_t v;
            std::memcpy(&v, text.data() + pos, 8);
            if (anyBelow(v, 0x20) || anyBelow(v ^ (ones * '"'), 1) || anyBelow(v ^ (ones * '\\'), 1)) break;
            seen |= v;
            pos += 8;
        }
        bool ascii = (seen & highs) == 0;
        while (pos < text.size()) {
            const auto c = static_cast<unsigned char>(text[pos]);
            if (c == '"' || c == '\\' || c < 0x20) break;
            ascii = ascii && c < 0x80;
            ++pos;
        }
        const std::string_view run = text.substr(start, pos - start);
        if (checkUtf8 && !ascii && !validUtf8(run)) {
            pos = start;
            fail("invalid UTF-8 in a string");
        }
        out.append(run);
        if (pos >= text.size()) fail("unterminated string");
        const char c = text[pos++];
        if (c == '"') return pos;
        if (c != '\\') {
            --pos;
            fail("control character in a string");
        }
        if (pos >= text.size()) fail("unterminated string");
        const char e = text[pos++];
        switch (e) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                char32_t unit = hex4();
                if (unit >= 0xD800 && unit <= 0xDBFF && text.substr(pos, 2) == "\\u") {
                    const std::size_t mark = pos;
                    pos += 2;
                    const char32_t low = hex4();
                    if (low >= 0xDC00 && low <= 0xDFFF) {
                        unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                    } else {
                        pos = mark;
                    }
                }
                appendUtf8(out, unit);
                break;
            }
            default:
                --pos;
                fail("unknown escape");
        }
    }
}

Json parseJsonAllowingLoneSurrogates(std::string_view utf8) {
    // Strings are taken as their bytes come: only nlohmann's reader holds them to UTF-8 here.
    JsonScanner scanner(utf8, false);
    try {
        Json value = scanner.readValue(0);
        scanner.expectEnd();
        return value;
    } catch (const FormatException& e) {
        throw FormatException(e.message(), QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())), e.offset());
    }
}

std::string textToJsonString(const QString& text) {
    const char16_t* units = reinterpret_cast<const char16_t*>(text.utf16());
    const qsizetype n = text.size();
    bool lone = false;
    for (qsizetype i = 0; i < n && !lone; ++i) {
        if (QChar::isHighSurrogate(units[i])) {
            if (i + 1 < n && QChar::isLowSurrogate(units[i + 1])) {
                ++i;
            } else {
                lone = true;
            }
        } else if (QChar::isLowSurrogate(units[i])) {
            lone = true;
        }
    }
    if (!lone) return text.toStdString();
    std::string out;
    out.reserve(static_cast<std::size_t>(n) * 3);
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = units[i];
        if (QChar::isHighSurrogate(units[i]) && i + 1 < n && QChar::isLowSurrogate(units[i + 1])) {
            c = QChar::surrogateToUcs4(units[i], units[i + 1]);
            ++i;
        }
        appendUtf8(out, c);
    }
    return out;
}

QString jsonStringToText(std::string_view bytes) {
    // Only a three-byte form starting ED A0..BF is a surrogate; the common case is plain UTF-8.
    bool surrogate = false;
    for (std::size_t i = 0; i + 1 < bytes.size() && !surrogate; ++i) {
        surrogate = static_cast<unsigned char>(bytes[i]) == 0xED && static_cast<unsigned char>(bytes[i + 1]) >= 0xA0;
    }
    if (!surrogate) return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QString out;
    out.reserve(static_cast<qsizetype>(bytes.size()));
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        const int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
        if (i + static_cast<std::size_t>(extra) >= bytes.size()) {
            out += QChar::ReplacementCharacter;
            break;
        }
        char32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
        for (int k = 1; k <= extra; ++k) c = (c << 6) | (static_cast<unsigned char>(bytes[i + static_cast<std::size_t>(k)]) & 0x3F);
        i += static_cast<std::size_t>(extra) + 1;
        if (c >= 0x10000) {
            out += QChar(QChar::highSurrogate(c));
            out += QChar(QChar::lowSurrogate(c));
        } else {
            out += QChar(static_cast<char16_t>(c));
        }
    }
    return out;
}

}  // namespace kit
