#pragma once

#include "ui/nlp/src/regular_expressions/regexp_composer.h"

#include <QHash>
#include <QStringList>

#include <span>

namespace nlp {

struct PatternDefinition {
    const char16_t* name;
    const char16_t* pattern;
};

// A table of named pattern templates. A template's {Name} placeholders that name another
// definition of the table are replaced by that definition, composed recursively; other braces
// (quantifiers, slots that callers fill) stay. Everything is composed and compiled once, when the
// table is built, and read-only afterwards.
class PatternTable {
public:
    explicit PatternTable(std::span<const PatternDefinition> definitions);

    // Throw std::out_of_range for an unknown name.
    const QString& definition(const QString& name) const;
    const Regex& regex(const QString& name) const;  // through sanitizeGroupsAndCompile
    QStringList names() const { return names_; }
    QString fill(const QString& text) const;

private:
    QString compose(const QString& name);

    QHash<QString, QString> templates_;
    QHash<QString, QString> composed_;
    QHash<QString, Regex> compiled_;
    QStringList names_;
};

}  // namespace nlp
