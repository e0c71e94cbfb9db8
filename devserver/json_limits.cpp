/*
 * Measures nesting in one pass over the bytes, without recursion, and passes only text within the
 * limit on to the parser.
 */
#include "devserver/json_limits.h"

#include "kit/json/json_parse.h"

namespace devserver {

bool jsonDepthWithin(const QByteArray& text, int maxDepth) {
    int depth = 0;
    bool inString = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // Skips the escaped character, so an escaped quote does not end the string.
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // With maxDepth 2, "[[1]]" passes and "[[[" stops at its third bracket. Unbalanced
            // brackets are left to the parser.
            if (++depth > maxDepth) return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

nlohmann::ordered_json parseBoundedJson(const QByteArray& text) {
    if (!jsonDepthWithin(text, kMaxJsonDepth)) return nlohmann::ordered_json(nlohmann::ordered_json::value_t::discarded);
    return kit::parseJsonOrDiscarded(text);
}

}  // namespace devserver
