#pragma once

#include <functional>

// Phrase lookup by token trie: finds every occurrence of stored phrases in a text.

#include "ui/nlp/src/date_time/token.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <vector>

namespace nlp {

// Splits at white space; ASCII letters and digits join, every other code unit is a token alone.
class SimpleTokenizer {
public:
    std::vector<Token> tokenize(const QString& text) const;
};

struct MatchResult {
    qsizetype start = 0;
    qsizetype length = 0;
    std::shared_ptr<const QSet<QString>> values;  // shared with the trie node
};

class TrieTree {
public:
    void insert(const QStringList& tokens, const QString& id);
    // Throws std::invalid_argument when the lists differ in length.
    void init(const std::vector<QStringList>& values, const QStringList& ids);
    // Matches in token units, by start, shortest first.
    std::vector<MatchResult> find(const QStringList& tokens) const;

private:
    struct Node {
        std::shared_ptr<QSet<QString>> values;
        std::map<QString, std::unique_ptr<Node>> children;
    };
    Node root_;
};

class StringMatcher {
public:
    using Tokenize = std::function<std::vector<Token>(const QString&)>;
    // With the simple tokenizer, or with the given one.
    StringMatcher();
    explicit StringMatcher(Tokenize tokenize);

    void initFromValues(const QStringList& values);
    void initFromValuesAndIds(const QStringList& values, const QStringList& ids);
    // Matches in code units of the text.
    std::vector<MatchResult> findByQueryText(const QString& text) const;

private:
    Tokenize tokenize_;
    TrieTree matcher_;
};

namespace MatchingUtil {
// The matches that no other match of the list covers.
std::vector<MatchResult> removeSubMatches(const std::vector<MatchResult>& matches);
}  // namespace MatchingUtil

}  // namespace nlp
