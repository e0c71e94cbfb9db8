#include "ui/zyn_native_regex/literal_prefilter.h"

#include <QStringList>

#include <algorithm>
#include <optional>

namespace zyn {

namespace {

using Atom = LiteralPrefilter::Atom;
using Clause = LiteralPrefilter::Clause;
using UnitSet = LiteralPrefilter::UnitSet;
// Every clause holds for every match.
using Requirement = std::vector<Clause>;

// An alternation whose branches together name more atoms than this needs nothing: checking so
// many would cost about what the search saves.
constexpr size_t kMaxAtoms = 48;
// The most selective clauses kept for a pattern.
constexpr size_t kMaxClauses = 6;

bool isAsciiAlnum(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9');
}

UnitSet digitSet() {
    UnitSet set;
    set.addRange(u'0', u'9');
    set.nonAscii = true;  // only ASCII digits without Unicode mode; widened to stay safe
    return set;
}

UnitSet wordSet() {
    UnitSet set = digitSet();
    set.addRange(u'a', u'z');
    set.addRange(u'A', u'Z');
    set.add(u'_');
    return set;
}

UnitSet spaceSet() {
    UnitSet set;
    set.addRange(u'\t', u'\r');
    set.add(u' ');
    set.nonAscii = true;
    return set;
}

// The unit a letter escape stands for as a literal (\n \t \r \f \e \a), or 0.
char16_t controlEscape(QChar c) {
    switch (c.unicode()) {
    case u'n': return u'\n';
    case u't': return u'\t';
    case u'r': return u'\r';
    case u'f': return u'\f';
    case u'e': return 0x1b;
    case u'a': return 0x07;
    default: return 0;
    }
}

// How selective a clause is: the weakest atom counts (a literal by its length, a set that leaves
// out spaces and lower-case letters as one unit); a clause that nearly every text of words
// satisfies counts nothing. Fewer atoms break ties.
int weightOf(const Atom& atom) {
    UnitSet common;
    common.add(u' ');
    common.addRange(u'a', u'z');
    if (atom.literal.isEmpty()) {
        const bool meetsCommon = (atom.set.ascii[0] & common.ascii[0]) != 0 || (atom.set.ascii[1] & common.ascii[1]) != 0;
        return meetsCommon ? 0 : 1;
    }
    if (atom.literal.size() == 1 && atom.literal[0] == u' ') {
        return 0;
    }
    return static_cast<int>(std::min<qsizetype>(atom.literal.size(), 8));
}

int scoreOf(const Clause& clause) {
    int weakest = 8;
    for (const Atom& atom : clause) {
        weakest = std::min(weakest, weightOf(atom));
    }
    return weakest * 1000 - static_cast<int>(clause.size());
}

const Clause* bestClause(const Requirement& requirement) {
    const Clause* best = nullptr;
    for (const Clause& clause : requirement) {
        if (!best || scoreOf(clause) > scoreOf(*best)) {
            best = &clause;
        }
    }
    return best;
}

// Reads a pattern as PCRE2 compiles it without options and works out what its matches need.
// Anything it does not read for certain sets `failed_`, and the pattern gets no requirement.
class Deriver {
public:
    explicit Deriver(QStringView pattern) : p_(pattern) {}

    std::optional<Requirement> run() {
        Requirement requirement = alternation();
        if (failed_ || i_ != p_.size()) {
            return std::nullopt;
        }
        return requirement;
    }

private:
    // What one item gives its sequence.
    struct Item {
        enum Kind { nothing, unit, set, group } kind = nothing;
        char16_t unitValue = 0;
        UnitSet setValue;
        Requirement groupValue;
    };
    enum class Repeat { once, optional, several };

    bool more() const { return i_ < p_.size(); }
    QChar at(qsizetype k) const { return k < p_.size() ? p_[k] : QChar(); }

    Requirement alternation() {
        std::vector<Requirement> branches;
        branches.push_back(sequence());
        while (!failed_ && more() && p_[i_] == u'|') {
            ++i_;
            branches.push_back(sequence());
        }
        if (branches.size() == 1) {
            return std::move(branches.front());
        }
        // A match goes through one branch, so it holds that branch's best clause: it contains
        // one atom of their union.
        Clause atoms;
        for (const Requirement& branch : branches) {
            const Clause* best = bestClause(branch);
            if (!best) {
                return {};
            }
            for (const Atom& atom : *best) {
                if (std::find(atoms.begin(), atoms.end(), atom) == atoms.end()) {
                    atoms.push_back(atom);
                }
            }
        }
        if (atoms.size() > kMaxAtoms) {
            return {};
        }
        return {std::move(atoms)};
    }

    Requirement sequence() {
        Requirement result;
        QString run;  // consecutive units every match holds side by side
        const auto endRun = [&] {
            if (!run.isEmpty()) {
                result.push_back({Atom{run, {}}});
                run.clear();
            }
        };
        while (!failed_ && more() && p_[i_] != u'|' && p_[i_] != u')') {
            Item item = nextItem();
            const Repeat repeat = nextRepeat();
            if (failed_) {
                break;
            }
            if (repeat == Repeat::optional || item.kind == Item::nothing) {
                endRun();
                continue;
            }
            switch (item.kind) {
            case Item::unit:
                run += QChar(item.unitValue);
                if (repeat == Repeat::several) {
                    endRun();  // "ab+c" holds "ab" and "bc", not "abc"
                }
                break;
            case Item::set:
                endRun();
                result.push_back({Atom{QString(), item.setValue}});
                break;
            case Item::group:
                endRun();
                for (Clause& clause : item.groupValue) {
                    result.push_back(std::move(clause));
                }
                break;
            case Item::nothing:
                break;
            }
        }
        endRun();
        return result;
    }

    Item nextItem() {
        const QChar c = p_[i_];
        if (c == u'\\') {
            return escape();
        }
        if (c == u'[') {
            return characterClass();
        }
        if (c == u'(') {
            return groupItem();
        }
        ++i_;
        if (c == u'.' || c == u'^' || c == u'$' || c == u'{' || c == u'}') {
            return {};  // any unit, an anchor, or a brace PCRE2 may read either way
        }
        if (c == u'*' || c == u'+' || c == u'?') {
            failed_ = true;  // a quantifier with nothing to repeat: not a pattern read here
            return {};
        }
        return unitItem(c.unicode());
    }

    static Item unitItem(char16_t unit) {
        Item item;
        item.kind = Item::unit;
        item.unitValue = unit;
        return item;
    }

    static Item setItem(UnitSet set) {
        Item item;
        item.kind = Item::set;
        item.setValue = set;
        return item;
    }

    // A property escape's name: "\pL" or "\p{...}".
    void skipPropertyName() {
        if (at(i_) == u'{') {
            const qsizetype close = p_.indexOf(u'}', i_);
            if (close < 0) {
                failed_ = true;
                return;
            }
            i_ = close + 1;
        } else if (more()) {
            ++i_;
        } else {
            failed_ = true;
        }
    }

    Item escape() {
        ++i_;
        if (!more()) {
            failed_ = true;
            return {};
        }
        const QChar e = p_[i_++];
        if (!isAsciiAlnum(e)) {
            return unitItem(e.unicode());
        }
        switch (e.unicode()) {
        case u'd': return setItem(digitSet());
        case u'w': return setItem(wordSet());
        case u's': return setItem(spaceSet());
        case u'p':
        case u'P':
            skipPropertyName();
            return {};
        case u'D': case u'W': case u'S': case u'N': case u'R': case u'X': case u'C':
        case u'h': case u'H': case u'v': case u'V':
        case u'b': case u'B': case u'A': case u'z': case u'Z': case u'G': case u'K':
            return {};
        default:
            break;
        }
        if (const char16_t unit = controlEscape(e)) {
            return unitItem(unit);
        }
        failed_ = true;  // numeric escapes, back-references, quoting, case folding...
        return {};
    }

    Item characterClass() {
        ++i_;  // "["
        bool negated = false;
        bool anyUnit = false;  // holds a member not read as a set of units
        if (at(i_) == u'^') {
            negated = true;
            ++i_;
        }
        UnitSet set;
        bool first = true;
        while (true) {
            if (!more()) {
                failed_ = true;
                return {};
            }
            const QChar c = p_[i_];
            if (c == u']' && !first) {
                ++i_;
                break;
            }
            first = false;
            if (c == u'[' && (at(i_ + 1) == u':' || at(i_ + 1) == u'.' || at(i_ + 1) == u'=')) {
                failed_ = true;  // POSIX classes
                return {};
            }
            std::optional<char16_t> low = classUnit(set, anyUnit);
            if (failed_) {
                return {};
            }
            if (!low) {
                continue;  // a set escape
            }
            if (at(i_) == u'-' && i_ + 1 < p_.size() && p_[i_ + 1] != u']') {
                ++i_;
                const std::optional<char16_t> high = classUnit(set, anyUnit);
                if (failed_ || !high || *high < *low) {
                    failed_ = true;
                    return {};
                }
                set.addRange(*low, *high);
            } else {
                set.add(*low);
            }
        }
        if (negated || anyUnit) {
            return {};
        }
        return setItem(set);
    }

    // One member of a class: a unit (returned), or a set escape (added to `set`, or marking the
    // class as one not read here).
    std::optional<char16_t> classUnit(UnitSet& set, bool& anyUnit) {
        const QChar c = p_[i_++];
        if (c != u'\\') {
            return c.unicode();
        }
        if (!more()) {
            failed_ = true;
            return std::nullopt;
        }
        const QChar e = p_[i_++];
        if (!isAsciiAlnum(e)) {
            return e.unicode();
        }
        switch (e.unicode()) {
        case u'd': set.addAll(digitSet()); return std::nullopt;
        case u'w': set.addAll(wordSet()); return std::nullopt;
        case u's': set.addAll(spaceSet()); return std::nullopt;
        case u'p':
        case u'P':
            skipPropertyName();
            anyUnit = true;
            return std::nullopt;
        case u'D': case u'W': case u'S': case u'h': case u'H': case u'v': case u'V':
            anyUnit = true;
            return std::nullopt;
        case u'b':
            return char16_t(0x08);
        default:
            break;
        }
        if (const char16_t unit = controlEscape(e)) {
            return unit;
        }
        failed_ = true;
        return std::nullopt;
    }

    Item groupItem() {
        ++i_;  // "("
        bool lookAround = false;
        if (at(i_) == u'*') {
            failed_ = true;  // verbs
            return {};
        }
        if (at(i_) == u'?') {
            const QChar kind = at(i_ + 1);
            if (kind == u':' || kind == u'>') {
                i_ += 2;
            } else if (kind == u'=' || kind == u'!') {
                lookAround = true;
                i_ += 2;
            } else if (kind == u'<' && (at(i_ + 2) == u'=' || at(i_ + 2) == u'!')) {
                lookAround = true;
                i_ += 3;
            } else if (kind == u'<') {
                skipGroupName(i_ + 2, u'>');
            } else if (kind == u'P' && at(i_ + 2) == u'<') {
                skipGroupName(i_ + 3, u'>');
            } else if (kind == u'\'') {
                skipGroupName(i_ + 2, u'\'');
            } else {
                failed_ = true;  // options, conditionals, comments, recursion, branch reset...
                return {};
            }
        }
        if (failed_) {
            return {};
        }
        Requirement inner = alternation();
        if (failed_ || at(i_) != u')') {
            failed_ = true;
            return {};
        }
        ++i_;
        if (lookAround) {
            return {};  // it reads text outside the match, or only tests it
        }
        Item item;
        item.kind = Item::group;
        item.groupValue = std::move(inner);
        return item;
    }

    void skipGroupName(qsizetype from, char16_t close) {
        qsizetype j = from;
        while (j < p_.size() && (isAsciiAlnum(p_[j]) || p_[j] == u'_')) {
            ++j;
        }
        if (j == from || at(j) != close) {
            failed_ = true;
            return;
        }
        i_ = j + 1;
    }

    // The quantifier after an item, if any (with its lazy or possessive mark).
    Repeat nextRepeat() {
        if (!more()) {
            return Repeat::once;
        }
        Repeat repeat = Repeat::once;
        const QChar c = p_[i_];
        if (c == u'?' || c == u'*') {
            ++i_;
            repeat = Repeat::optional;
        } else if (c == u'+') {
            ++i_;
            repeat = Repeat::several;
        } else if (c == u'{') {
            const qsizetype close = p_.indexOf(u'}', i_);
            if (close < 0) {
                return Repeat::once;  // a literal brace
            }
            const QStringView body = p_.mid(i_ + 1, close - i_ - 1);
            const bool quantifierLike = !body.isEmpty() && std::all_of(body.begin(), body.end(), [](QChar u) {
                return (u >= u'0' && u <= u'9') || u == u',' || u == u' ';
            });
            if (!quantifierLike) {
                return Repeat::once;  // a literal brace, read as the next item
            }
            // "{n}", "{n,}", "{n,m}" repeat at least n times; a form read otherwise by some
            // versions ("{,m}", spaces) counts as optional, which is safe either way.
            const qsizetype comma = body.indexOf(u',');
            const QStringView low = comma < 0 ? body : body.left(comma);
            bool ok = false;
            const int minimum = low.toInt(&ok);
            repeat = ok && minimum > 0 ? Repeat::several : Repeat::optional;
            i_ = close + 1;
        } else {
            return Repeat::once;
        }
        if (more() && (p_[i_] == u'?' || p_[i_] == u'+')) {
            ++i_;
        }
        return repeat;
    }

    QStringView p_;
    qsizetype i_ = 0;
    bool failed_ = false;
};

QString describeSet(const UnitSet& set) {
    QString out = u"["_qs;
    for (int u = 0; u < 128; ++u) {
        if (!(set.ascii[u / 64] >> (u % 64) & 1)) {
            continue;
        }
        // Runs of letters or digits are written as ranges, other units one by one.
        const auto alnum = [](int unit) { return isAsciiAlnum(QChar(unit)); };
        int last = u;
        while (alnum(u) && last + 1 < 128 && alnum(last + 1) && (set.ascii[(last + 1) / 64] >> ((last + 1) % 64) & 1)) {
            ++last;
        }
        const auto show = [](int unit) {
            return unit < 0x20 ? QStringLiteral("\\x%1").arg(unit, 2, 16, QChar(u'0')) : QString(QChar(unit));
        };
        out += show(u);
        if (last > u + 1) {
            out += u'-';
        }
        if (last > u) {
            out += show(last);
        }
        u = last;
    }
    if (set.nonAscii) {
        out += u"\u2026"_qs;
    }
    return out + u']';
}

}  // namespace

void LiteralPrefilter::UnitSet::add(char16_t unit) {
    if (unit < 128) {
        ascii[unit / 64] |= uint64_t(1) << (unit % 64);
    } else {
        nonAscii = true;
    }
}

void LiteralPrefilter::UnitSet::addRange(char16_t from, char16_t to) {
    for (char32_t u = from; u <= to && u < 128; ++u) {
        add(static_cast<char16_t>(u));
    }
    if (to >= 128) {
        nonAscii = true;
    }
}

void LiteralPrefilter::UnitSet::addAll(const UnitSet& other) {
    ascii[0] |= other.ascii[0];
    ascii[1] |= other.ascii[1];
    nonAscii = nonAscii || other.nonAscii;
}

namespace {

// Whether `run` occurs in `text`: a plain scan, cheaper than a general search for the short
// texts and runs checked here.
bool containsRun(QStringView text, QStringView run) {
    const char16_t* t = text.utf16();
    const char16_t* r = run.utf16();
    const qsizetype m = run.size();
    for (qsizetype i = 0, last = text.size() - m; i <= last; ++i) {
        if (t[i] != r[0]) {
            continue;
        }
        qsizetype k = 1;
        while (k < m && t[i + k] == r[k]) {
            ++k;
        }
        if (k == m) {
            return true;
        }
    }
    return false;
}

}  // namespace

LiteralPrefilter LiteralPrefilter::derive(QStringView pattern) {
    LiteralPrefilter prefilter;
    std::optional<Requirement> requirement = Deriver(pattern).run();
    if (!requirement) {
        return prefilter;
    }
    std::vector<Clause> clauses;
    for (Clause& clause : *requirement) {
        if (scoreOf(clause) > 0 && std::find(clauses.begin(), clauses.end(), clause) == clauses.end()) {
            clauses.push_back(std::move(clause));
        }
    }
    std::stable_sort(clauses.begin(), clauses.end(),
                     [](const Clause& a, const Clause& b) { return scoreOf(a) > scoreOf(b); });
    if (clauses.size() > kMaxClauses) {
        clauses.resize(kMaxClauses);
    }
    for (const Clause& clause : clauses) {
        for (const Atom& atom : clause) {
            Check check;
            UnitSet units = atom.set;
            if (!atom.literal.isEmpty()) {
                units = {};
                for (QChar c : atom.literal) {
                    units.add(c.unicode());
                }
                check.start = static_cast<uint32_t>(prefilter.runs_.size());
                check.length = static_cast<uint16_t>(std::min<qsizetype>(atom.literal.size(), 0xffff));
                prefilter.runs_.insert(prefilter.runs_.end(), atom.literal.utf16(), atom.literal.utf16() + check.length);
                for (uint16_t k = 0; k < check.length; ++k) {
                    prefilter.pairs_.push_back(k + 1 < check.length ? static_cast<uint16_t>(TextUnits::pairHash(
                                                                          atom.literal[k].unicode(), atom.literal[k + 1].unicode()))
                                                                    : 0);
                }
            }
            check.low = units.ascii[0];
            check.high = units.ascii[1];
            check.nonAscii = units.nonAscii;
            prefilter.checks_.push_back(check);
        }
        prefilter.checks_.back().endsClause = true;
    }
    prefilter.clauses_ = std::move(clauses);
    return prefilter;
}


LiteralPrefilter::TextUnits LiteralPrefilter::TextUnits::of(QStringView text) {
    TextUnits units;
    char16_t previous = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        const uint64_t bit = uint64_t(1) << (u & 63);
        units.low |= u < 64 ? bit : 0;
        units.high |= u >= 64 && u < 128 ? bit : 0;
        units.nonAscii = units.nonAscii || u >= 128;
        if (i > 0) {
            const uint32_t hash = pairHash(previous, u);
            units.pairs[hash >> 6] |= uint64_t(1) << (hash & 63);
        }
        previous = u;
    }
    return units;
}

bool LiteralPrefilter::admits(QStringView text, const TextUnits& units) const {
    bool holds = false;
    for (const Check& check : checks_) {
        if (!holds) {
            if (check.length == 0) {
                holds = (check.low & units.low) != 0 || (check.high & units.high) != 0 || (check.nonAscii && units.nonAscii);
            } else {
                // Every unit of the literal must occur before its run is looked for.
                holds = (check.low & ~units.low) == 0 && (check.high & ~units.high) == 0 &&
                        (!check.nonAscii || units.nonAscii) &&
                        ((check.length == 1 && !check.nonAscii) || mayHoldRun(check, units, text));
            }
        }
        if (check.endsClause) {
            if (!holds) {
                return false;
            }
            holds = false;
        }
    }
    return true;
}

bool LiteralPrefilter::mayHoldRun(const Check& check, const TextUnits& units, QStringView text) const {
    // Each pair of neighbouring units of the run must occur before the run is looked for.
    const uint16_t* pairs = pairs_.data() + check.start;
    for (uint16_t k = 0; k + 1 < check.length; ++k) {
        if (!units.holdsPair(pairs[k])) {
            return false;
        }
    }
    return containsRun(text, QStringView(runs_.data() + check.start, check.length));
}

QString LiteralPrefilter::describe() const {
    QStringList clauses;
    for (const Clause& clause : clauses_) {
        QStringList atoms;
        for (const Atom& atom : clause) {
            atoms << (atom.literal.isEmpty() ? describeSet(atom.set) : u'"' + atom.literal + u'"');
        }
        clauses << (atoms.size() == 1 ? atoms.front() : u'(' + atoms.join(u'|') + u')');
    }
    return clauses.join(u" & "_qs);
}

}  // namespace zyn
