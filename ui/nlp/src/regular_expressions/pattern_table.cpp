/*
 * Expands named pattern templates into full patterns and compiles each of them at construction.
 * All templates are registered before any is composed, because one may refer to another that comes
 * later. After that, lookups only read the finished hashes.
 */
#include "ui/nlp/src/regular_expressions/pattern_table.h"

#include <stdexcept>

namespace nlp {

namespace {

bool isNameChar(QChar c) {
    return c.isLetterOrNumber() || c == u'.' || c == u'_';
}

[[noreturn]] void unknown(const QString& name) {
    throw std::out_of_range("Unknown pattern definition " + name.toStdString());
}

}  // namespace

PatternTable::PatternTable(std::span<const PatternDefinition> definitions) {
    for (const auto& d : definitions) {
        const QString name = QString::fromUtf16(d.name);
        // A repeated name keeps its last template.
        templates_.insert(name, QString::fromUtf16(d.pattern));
        names_ << name;
    }
    for (const QString& name : std::as_const(names_)) {
        compiled_.insert(name, RegExpComposer::sanitizeGroupsAndCompile(compose(name)));
    }
}

const QString& PatternTable::definition(const QString& name) const {
    auto it = composed_.constFind(name);
    if (it == composed_.constEnd()) {
        unknown(name);
    }
    return *it;
}

const Regex& PatternTable::regex(const QString& name) const {
    auto it = compiled_.constFind(name);
    if (it == compiled_.constEnd()) {
        unknown(name);
    }
    return *it;
}

// Templates must not refer to each other in a circle: composed_ gets its entry only after the
// whole text is expanded, so nothing would end the recursion.
QString PatternTable::compose(const QString& name) {
    auto done = composed_.constFind(name);
    if (done != composed_.constEnd()) {
        return *done;
    }
    auto it = templates_.constFind(name);
    if (it == templates_.constEnd()) {
        unknown(name);
    }
    const QString text = *it;
    QString out;
    qsizetype i = 0;
    while (i < text.size()) {
        if (text[i] == u'{') {
            qsizetype j = i + 1;
            while (j < text.size() && isNameChar(text[j])) {
                ++j;
            }
            // The quantifier "{2,3}" fails here at the comma, while "{3}" reads like a name but is
            // not in the table. Both are copied unchanged.
            if (j < text.size() && text[j] == u'}' && j > i + 1) {
                const QString inner = text.mid(i + 1, j - i - 1);
                if (templates_.contains(inner)) {
                    out += compose(inner);
                    i = j + 1;
                    continue;
                }
            }
        }
        out += text[i++];
    }
    composed_.insert(name, out);
    return out;
}

QString PatternTable::fill(const QString& text) const {
    QString out = text;
    // The inserted definitions are already expanded, so one pass over the names suffices.
    for (const QString& name : names_) {
        out.replace(u'{' + name + u'}', composed_.value(name));
    }
    return out;
}

}  // namespace nlp
