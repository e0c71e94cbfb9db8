#pragma once

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace nlp {

// One captured occurrence of a named group.
struct Capture {
    QString value;
    qsizetype index = 0;
    qsizetype length = 0;

    QString shortForm() const;
    QString toString() const { return u"Capture"_qs + shortForm(); }
};

// A named group of a match. Groups that share a name are merged: value, index and length are
// those of the last non-empty capture, `captures` lists every non-empty capture.
struct NlpMatchGroup {
    QString value;
    qsizetype index = 0;
    qsizetype length = 0;
    std::vector<Capture> captures;

    bool success() const { return !value.isEmpty(); }
    QString shortForm() const;
    QString toString() const { return u"NlpMatchGroup"_qs + shortForm(); }
};

// One match of a pattern, with its named groups under the names written in the pattern.
struct NlpMatch {
    qsizetype index = 0;
    qsizetype length = 0;
    QString value;
    std::vector<std::pair<QString, NlpMatchGroup>> groups;

    qsizetype end() const { return index + length; }
    // The group of that name, or an empty group when the pattern has none.
    NlpMatchGroup getGroup(const QString& name) const;
    // The group's value, or "" when absent.
    QString groupValue(const QString& name) const { return getGroup(name).value; }
    QString toString() const;
};

// A whole match of the core engine (no groups).
struct PlainMatch {
    qsizetype start = 0;
    qsizetype end = 0;
    QString value;

    qsizetype length() const { return end - start; }
};

}  // namespace nlp
