#pragma once

#include <QString>

#include <cstddef>
#include <optional>

namespace quillane {

// Where a query was found in a FuzzyValue: the UTF-16 offsets of the match in the normalised
// value, absent when there is no match.
struct FuzzyValueMatchResult {
    bool hasMatch = false;
    std::optional<int> matchStart;
    std::optional<int> matchEnd;

    static FuzzyValueMatchResult noMatch() { return {}; }
    // "FuzzyValueResult{hasMatch: <b>, matchStart: <n>, matchEnd: <n>}", absent offsets as null.
    QString toString() const;

    bool operator==(const FuzzyValueMatchResult&) const = default;
};

size_t qHash(const FuzzyValueMatchResult& result, size_t seed = 0) noexcept;

// A text for accent-insensitive search: stored and compared trimmed, lower-cased and with Latin
// letters with diacritics replaced by their plain letters (crème → creme).
class FuzzyValue {
public:
    explicit FuzzyValue(const QString& value) : value_(normalize(value)) {}

    const QString& value() const { return value_; }

    // An exact match of the stored value starts at 0; otherwise the first occurrence of the
    // normalised query. An absent query matches nothing; an empty or blank one matches all.
    FuzzyValueMatchResult findMatch(const std::optional<QString>& query) const;
    bool matches(const std::optional<QString>& query) const { return findMatch(query).hasMatch; }
    bool matchesStart(const QString& query) const { return value_.startsWith(normalize(query)); }

    static QString normalize(const QString& text);

private:
    QString value_;
};

}  // namespace quillane
