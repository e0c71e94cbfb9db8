#pragma once

// A cursor over JSON text for readers that walk the text themselves instead of building its whole
// tree first: the tree reader that accepts lone surrogate escapes (json_text.cpp), and the reader
// that reads a text straight into a protobuf message. It holds the text to nlohmann's grammar
// (numbers as JSON writes them, no control characters in strings, at most 512 levels of nesting)
// and reads numbers as nlohmann does, so that every reader accepts and refuses the same texts and
// gives the same values. Malformed text throws kit::FormatException with the byte offset of the
// fault (no copy of the text: it may be megabytes long).
#include "kit/json/json.h"
#include "kit/json/json_parse.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace kit {

class JsonScanner {
public:
    static constexpr int kMaxDepth = 512;

    // With `checkUtf8`, a string's bytes must be UTF-8, as nlohmann's reader holds them; without,
    // they are taken as they come.
    explicit JsonScanner(std::string_view text, bool checkUtf8 = true) : text_(text), checkUtf8_(checkUtf8) {}

    std::size_t position() const { return pos_; }

    void skipSpace() {
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (c != ' ' && c != '\n' && c != '\r' && c != '\t') return;
            ++pos_;
        }
    }
    // The next character after white space, or NUL at the end.
    char peek() {
        skipSpace();
        return pos_ < text_.size() ? text_[pos_] : '\0';
    }
    // Steps over the character peek() has just returned.
    void advance() { ++pos_; }
    bool take(char c) {
        if (peek() != c) return false;
        ++pos_;
        return true;
    }
    void expect(char c, const char* what) {
        if (!take(c)) fail(what);
    }
    bool takeNull() {
        if (peek() != 'n') return false;
        if (text_.substr(pos_, 4) != "null") fail("unexpected character");
        pos_ += 4;
        return true;
    }
    void checkDepth(int depth) const {
        if (depth > kMaxDepth) fail("nesting too deep");
    }
    // The string whose opening quote is at the cursor, into `out`.
    void readString(std::string& out) { pos_ = readJsonString(text_, pos_, out, checkUtf8_); }
    // An object's key and its colon, into `out`.
    void readKey(std::string& out) {
        if (peek() != '"') fail("expected a key");
        readString(out);
        expect(':', "expected ':'");
    }
    // Any value as a tree, `depth` levels down from the document.
    Json readValue(int depth);
    // The number at the cursor: an integer without a sign as unsigned, with a minus as signed,
    // anything else (or too large) as a double.
    Json readNumber();
    // Nothing but white space is left.
    void expectEnd() {
        skipSpace();
        if (pos_ != text_.size()) fail("unexpected text after the value");
    }

    [[noreturn]] void fail(const char* what) const;

private:
    std::string_view text_;
    std::size_t pos_ = 0;
    bool checkUtf8_;
};

}  // namespace kit
