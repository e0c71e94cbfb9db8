#pragma once

// What any match of a pattern must contain, worked out from the pattern's text, so that a search
// of a text lacking it can be answered "no match" without running the engine.
//
// The requirement is a conjunction of clauses; a clause holds when the text contains one of its
// atoms, a literal run of code units or one unit of a character set. It is derived only from
// parts every match goes through: a part that may be skipped (an optional or starred item), a
// look-around, an alternation with a branch that needs nothing, adds no clause. A pattern using
// anything the derivation does not read for certain (option settings, back-references,
// conditionals, quoting, recursion, verbs, numeric escapes) gets no requirement at all, and so
// does every pattern that does not compile the way it is read here: the check is only used for
// patterns PCRE2 compiled case-sensitively without Unicode mode, as the package compiles them.

#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <vector>

namespace zyn {

class LiteralPrefilter {
public:
    // One unit of a set. ASCII units are a bitmap; `nonAscii` stands for every unit from 128 on
    // (the sets of \d \s \w and classes naming such units are widened to all of them).
    struct UnitSet {
        std::array<uint64_t, 2> ascii{};
        bool nonAscii = false;
        void add(char16_t unit);
        void addRange(char16_t from, char16_t to);
        void addAll(const UnitSet& other);
        bool operator==(const UnitSet&) const = default;
    };
    struct Atom {
        QString literal;  // a run of units, or empty for a set
        UnitSet set;
        bool operator==(const Atom&) const = default;
    };
    using Clause = std::vector<Atom>;

    // Which units a text holds, as the checks read them: ASCII units by bit, all others as one.
    // Worked out once per text and shared by every pattern checked against it.
    struct TextUnits {
        uint64_t low = 0;   // units 0-63
        uint64_t high = 0;  // units 64-127
        bool nonAscii = false;
        // The pairs of neighbouring units the text holds, by a hash of 10 bits (a pair not
        // marked is not there; a marked one may be).
        std::array<uint64_t, 16> pairs{};
        static TextUnits of(QStringView text);
        static uint32_t pairHash(char16_t first, char16_t second) {
            return ((uint32_t(first) * 0x9E3779B1u) ^ second) * 0x85EBCA6Bu >> 22;
        }
        bool holdsPair(uint32_t hash) const { return pairs[hash >> 6] >> (hash & 63) & 1; }
    };

    // The requirement of `pattern` (none when the pattern uses what is not read here).
    static LiteralPrefilter derive(QStringView pattern);

    // False only when no match of the pattern can lie in `text` (whose units are `units`).
    bool admits(QStringView text, const TextUnits& units) const;
    bool admits(QStringView text) const { return !restricts() || admits(text, TextUnits::of(text)); }
    // True when the derivation found something every match needs.
    bool restricts() const { return !clauses_.empty(); }
    const std::vector<Clause>& clauses() const { return clauses_; }
    // The clauses written out ("next" & ("mon"|[0-9])), for tests and logs.
    QString describe() const;

private:
    // One atom as checked, the atoms of all clauses in one array (clause by clause).
    struct Check {
        uint64_t low = 0;   // a set's ASCII units, or the ASCII units a literal holds (all needed)
        uint64_t high = 0;
        uint32_t start = 0;   // a literal's first unit in runs_, and its pairs' hashes in pairs_
        uint16_t length = 0;  // a literal's length; 0 for a set
        bool nonAscii = false;      // a set taking any unit from 128 on; a literal holding one
        bool endsClause = false;
    };
    bool mayHoldRun(const Check& check, const TextUnits& units, QStringView text) const;

    std::vector<Check> checks_;
    std::vector<char16_t> runs_;
    std::vector<uint16_t> pairs_;  // for each unit of runs_ the hash of it and the next one
    std::vector<Clause> clauses_;
};

}  // namespace zyn
