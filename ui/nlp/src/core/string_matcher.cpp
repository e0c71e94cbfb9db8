/*
 * Finds stored phrases in a text by walking a trie of tokens. StringMatcher cuts phrases and query
 * with the same tokenizer, files each phrase's tokens under its id, then turns the token positions
 * of the hits back into code units. Token texts are compared exactly, case included, so callers
 * must bring phrases and query to the same case. Phrases must be loaded before a search, and
 * loading again adds to the trie rather than replacing it.
 */
#include "ui/nlp/src/core/string_matcher.h"

#include "ui/nlp/src/regular_expressions/text_utility.h"

#include <stdexcept>

namespace nlp {

namespace {

bool isAsciiLetterOrDigit(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9');
}

}  // namespace

// Token ends are exclusive. "5:30pm now" gives 5, :, 30pm and now: the colon closes the pending
// run and then stands alone.
std::vector<Token> SimpleTokenizer::tokenize(const QString& text) const {
    std::vector<Token> tokens;
    bool pending = false;
    qsizetype pendingStart = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (isWhitespace(c)) {
            if (pending) {
                tokens.push_back(Token{text, pendingStart, i, std::nullopt});
                pending = false;
            }
        } else if (isAsciiLetterOrDigit(c)) {
            if (!pending) {
                pendingStart = i;
                pending = true;
            }
        } else {
            if (pending) {
                tokens.push_back(Token{text, pendingStart, i, std::nullopt});
                pending = false;
            }
            tokens.push_back(Token{text, i, i + 1, std::nullopt});
        }
    }
    if (pending) {
        tokens.push_back(Token{text, pendingStart, text.size(), std::nullopt});
    }
    return tokens;
}

void TrieTree::insert(const QStringList& tokens, const QString& id) {
    Node* node = &root_;
    for (const QString& token : tokens) {
        auto& child = node->children[token];
        if (!child) {
            child = std::make_unique<Node>();
        }
        node = child.get();
    }
    // The set is made for the first id; phrases with the same tokens collect their ids in one
    // node, and a repeated id changes nothing. An empty token list puts the id on the root.
    if (!node->values) {
        node->values = std::make_shared<QSet<QString>>();
    }
    node->values->insert(id);
}

void TrieTree::init(const std::vector<QStringList>& values, const QStringList& ids) {
    // Checked before the first insert, so a mismatch leaves the trie as it was.
    if (values.size() != static_cast<size_t>(ids.size())) {
        throw std::invalid_argument("Expected values to have same length as IDs - " + std::to_string(values.size()) +
                                    " vs " + std::to_string(ids.size()));
    }
    for (size_t i = 0; i < values.size(); ++i) {
        insert(values[i], ids[static_cast<qsizetype>(i)]);
    }
}

std::vector<MatchResult> TrieTree::find(const QStringList& tokens) const {
    std::vector<MatchResult> results;
    const qsizetype n = tokens.size();
    for (qsizetype i = 0; i < n; ++i) {
        const Node* node = &root_;
        qsizetype j = i;
        while (true) {
            // Recorded before the end check, so a phrase that ends on the last token is found. The
            // walk goes on after a hit: with "new york" and "new york city" stored, the text "new
            // york city" yields lengths 2 and 3.
            if (node->values && !node->values->isEmpty()) {
                results.push_back(MatchResult{i, j - i, node->values});
            }
            if (j == n) {
                break;
            }
            auto it = node->children.find(tokens[j]);
            if (it == node->children.end()) {
                break;
            }
            node = it->second.get();
            ++j;
        }
    }
    return results;
}

StringMatcher::StringMatcher() : tokenize_([](const QString& text) { return SimpleTokenizer().tokenize(text); }) {}

StringMatcher::StringMatcher(Tokenize tokenize) : tokenize_(std::move(tokenize)) {}

void StringMatcher::initFromValues(const QStringList& values) {
    initFromValuesAndIds(values, values);
}

void StringMatcher::initFromValuesAndIds(const QStringList& values, const QStringList& ids) {
    std::vector<QStringList> tokenized;
    for (const QString& value : values) {
        QStringList texts;
        for (const Token& t : tokenize_(value)) {
            texts << t.text();
        }
        tokenized.push_back(texts);
    }
    matcher_.init(tokenized, ids);
}

std::vector<MatchResult> StringMatcher::findByQueryText(const QString& text) const {
    const std::vector<Token> tokens = tokenize_(text);
    QStringList texts;
    for (const Token& t : tokens) {
        texts << t.text();
    }
    std::vector<MatchResult> results;
    for (const MatchResult& m : matcher_.find(texts)) {
        if (m.length == 0) {
            continue;  // a phrase without tokens has no place in the text
        }
        // For "in new york" the hit at token 1 with length 2 becomes start 3, length 8.
        const Token& first = tokens[static_cast<size_t>(m.start)];
        const Token& last = tokens[static_cast<size_t>(m.start + m.length - 1)];
        results.push_back(MatchResult{first.start, last.end - first.start, m.values});
    }
    return results;
}

std::vector<MatchResult> MatchingUtil::removeSubMatches(const std::vector<MatchResult>& matches) {
    std::vector<MatchResult> kept;
    for (const MatchResult& m : matches) {
        const qsizetype mEnd = m.start + m.length;
        const bool covered = std::any_of(matches.begin(), matches.end(), [&](const MatchResult& o) {
            const qsizetype oEnd = o.start + o.length;
            // Ends are exclusive. The other match must be strictly wider on one side, so of 0-8
            // and 4-8 only the first is kept, while two equal spans do not remove each other.
            return (o.start < m.start && oEnd >= mEnd) || (o.start <= m.start && oEnd > mEnd);
        });
        if (!covered) {
            kept.push_back(m);
        }
    }
    return kept;
}

}  // namespace nlp
