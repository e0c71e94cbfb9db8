/*
 * Turns candidate spans of a text into a list of results that do not overlap. Tokens come from
 * regex matches or from callers, are trimmed, sorted by position and then reduced to one token per
 * stretch. Offsets count from the start of the whole text, so the tokens and the text given to the
 * merge must belong together.
 */
#include "ui/nlp/src/date_time/token.h"

#include "ui/nlp/src/core/nlp_log.h"
#include <algorithm>

namespace nlp {

Token Token::trimmed() const {
    static const Regex whitespace = RegExpComposer::compile(uR"(^(?<lead>\s*).*(?<trail>\s*)$)"_qs);
    auto m = RegExpComposer::firstMatch(*whitespace, text());
    if (!m) {
        return *this;
    }
    Token t = *this;
    // The greedy middle of the pattern takes trailing blanks before the trail group can. A token
    // from 3 to 11 with the text " 5 days " therefore becomes 4 to 11.
    t.start += m->getGroup(u"lead"_qs).length;
    t.end -= m->getGroup(u"trail"_qs).length;
    return t;
}

QString Token::toString() const {
    // The last call fills two places in one pass, so a "%4" inside the token text is not taken for
    // a placeholder.
    return QStringLiteral("Token{start: %1, end: %2, text: %3, metadata: %4}")
        .arg(start)
        .arg(end)
        .arg(text(), metadata ? metadata->toString() : u"null"_qs);
}

std::vector<Token> Token::getTokenFromRegex(const NlpRegex& pattern, const QString& text) {
    std::vector<Token> tokens;
    for (const auto& m : pattern.allMatches(text)) {
        tokens.push_back(Token{text, m.start, m.end, std::nullopt});
    }
    return tokens;
}

ExtractResults Token::mergeAllTokens(std::vector<Token> tokens, const QString& text, const QString& type) {
    ExtractResults results;
    if (tokens.empty()) {
        logFine("Token", [&] { return QStringLiteral("No tokens extracted by \"%1\" from \"%2\"").arg(type, text); });
        return results;
    }
    // Trimming comes before the sort, because it moves the starts that the sort compares.
    for (Token& t : tokens) {
        t = t.trimmed();
    }
    // Spans 0-6, 0-3, 4-9 and 9-12 leave 0-6 and 9-12: the second lies inside the first, the third
    // starts inside it, and the last merely touches its end. For equal spans the stable sort keeps
    // input order, so the metadata of the later token wins.
    std::stable_sort(tokens.begin(), tokens.end(), [](const Token& a, const Token& b) {
        if (a.start != b.start) {
            return a.start < b.start;
        }
        return a.length() > b.length();
    });
    std::vector<Token> merged;
    for (const Token& token : tokens) {
        bool decided = false;
        // All three tests apply: a token of the same span as a kept one both lies inside it and
        // covers it, and then takes its place.
        for (Token& m : merged) {
            const bool inside = token.start >= m.start && m.end >= token.end;
            const bool startsInside = m.start < token.start && token.start < m.end;
            const bool covers = m.start >= token.start && token.end >= m.end;
            if (covers) {
                m = token;
            }
            if (inside || startsInside || covers) {
                decided = true;
                break;
            }
        }
        if (!decided) {
            merged.push_back(token);
        }
    }
    for (const Token& t : merged) {
        ExtractResult r;
        r.start = t.start;
        r.length = t.length();
        r.text = text.mid(t.start, t.length());
        r.type = type;
        r.metadata = t.metadata;
        results.push_back(std::move(r));
    }
    return results;
}

}  // namespace nlp
