#pragma once

// Readers of JSON text (and of its MessagePack form) beside json.h's parseJson, kept in their own
// header so that adding one does not rebuild every file that includes json.h. All of them run the
// one parser compiled in json.cpp: a direct call of Json::parse compiles nlohmann's whole reader
// (lexer, parser and the value builders, about 0.8 s and 45 KB of code) into the calling file.
#include "kit/json/json.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kit {

// parseJson for a literal or other NUL-terminated text (the text up to its NUL).
inline Json parseJson(const char* utf8) { return parseJson(std::string_view(utf8)); }

// For text that may not be JSON: the value of the text, or a value for which is_discarded() holds
// when the text is malformed (nothing is thrown). Exactly nlohmann's reading with exceptions off,
// so unlike parseJson a lone surrogate escape makes the text malformed too.
Json parseJsonOrDiscarded(std::string_view utf8);
Json parseJsonOrDiscarded(const QByteArray& utf8);

// Reads the JSON string whose opening quote is at text[pos] into `out`, its escapes decoded (a
// lone surrogate escape kept in its three-byte form, as parseJson keeps it), and returns the
// position after its closing quote. A string that is cut short, holds a control character or a
// malformed escape, or (with `checkUtf8`) bytes that are not UTF-8, throws FormatException.
std::size_t readJsonString(std::string_view text, std::size_t pos, std::string& out, bool checkUtf8 = true);

// The value of the MessagePack bytes [first, last) (as Json::to_msgpack writes them); bytes that
// are not exactly one value throw Json::parse_error, as Json::from_msgpack does.
Json jsonFromMsgpack(const std::uint8_t* first, const std::uint8_t* last);

}  // namespace kit
