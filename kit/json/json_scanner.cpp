/*
 * Reads values by recursive descent: readValue picks a branch from the first character after white
 * space and calls itself for members and elements, one level deeper each time. What starts like no
 * other value goes to readNumber. A branch that succeeds leaves the cursor just past its value, so
 * the caller can go straight on to a comma or closing bracket.
 */
#include "kit/json/json_scanner.h"

#include "kit/async/exception.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <system_error>

namespace kit {

void JsonScanner::fail(const char* what) const {
    throw FormatException(QString::fromUtf8(what), QString(), static_cast<qint64>(pos_));
}

Json JsonScanner::readValue(int depth) {
    // Bounds the recursion, and so the stack, on input such as a long row of '[': depth 512 is
    // read, 513 throws.
    checkDepth(depth);
    switch (peek()) {
        case '{': {
            ++pos_;
            Json object = Json::object();
            // An immediate close is accepted only here, so {} passes but {"a":1,} fails, because
            // readKey wants a quote after the comma.
            if (take('}')) return object;
            std::string key;
            do {
                readKey(key);
                // A key given twice keeps its last value.
                object[key] = readValue(depth + 1);
            } while (take(','));
            expect('}', "expected ',' or '}'");
            return object;
        }
        case '[': {
            ++pos_;
            Json array = Json::array();
            if (take(']')) return array;
            do {
                array.push_back(readValue(depth + 1));
            } while (take(','));
            expect(']', "expected ',' or ']'");
            return array;
        }
        case '"': {
            std::string text;
            readString(text);
            return Json(std::move(text));
        }
        case 't':
        case 'f':
        case 'n':
            for (const std::string_view word : {std::string_view("true"), std::string_view("false"), std::string_view("null")}) {
                if (text_.substr(pos_, word.size()) == word) {
                    pos_ += word.size();
                    return word[0] == 'n' ? Json(nullptr) : Json(word[0] == 't');
                }
            }
            fail("unexpected character");
        case '\0':
            // peek() gives NUL both at the end and for a real NUL byte in the text; only the
            // position tells them apart.
            if (pos_ >= text_.size()) fail("unexpected end of text");
            fail("unexpected character");
        default:
            return readNumber();
    }
}

Json JsonScanner::readNumber() {
    const std::size_t start = pos_;
    while (pos_ < text_.size() && std::string_view("+-.0123456789eE").find(text_[pos_]) != std::string_view::npos) ++pos_;
    if (start == pos_) fail("unexpected character");
    const std::string_view token = text_.substr(start, pos_ - start);
    // The common case, a plain integer that fits, without the full parser; what nlohmann makes
    // of it is the same.
    const bool negative = token.front() == '-';
    const std::string_view digits = token.substr(negative ? 1 : 0);
    // A leading zero, as in 01, is not plain, so the full parser gets to refuse it.
    const bool plainInteger = !digits.empty() && (digits == "0" || (digits.front() >= '1' && digits.front() <= '9')) &&
                              std::all_of(digits.begin(), digits.end(), [](char d) { return d >= '0' && d <= '9'; });
    if (plainInteger) {
        if (negative) {
            std::int64_t n = 0;
            if (std::from_chars(token.data(), token.data() + token.size(), n).ec == std::errc()) return Json(n);
        } else {
            std::uint64_t n = 0;
            if (std::from_chars(token.data(), token.data() + token.size(), n).ec == std::errc()) return Json(n);
        }
    }
    // Fractions, exponents and integers out of range come here: 18446744073709551615 still fits
    // above, one more becomes a double. So do malformed runs such as 1-2, which come back
    // discarded.
    Json number = parseJsonOrDiscarded(token);
    if (number.is_discarded() || !number.is_number()) {
        // Back to the first character, so the reported offset is where the number starts.
        pos_ = start;
        fail("malformed number");
    }
    return number;
}

}  // namespace kit
