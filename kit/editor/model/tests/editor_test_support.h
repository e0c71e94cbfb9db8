/*
 * Supplies short builders for attributions and two ways of turning model values into text, so that
 * tests can compare spans and selections as strings.
 */
#pragma once

#include "kit/editor/model/attributed_text.h"
#include "kit/testing/qstring_printer.h"

#include <QStringList>

#include <algorithm>
#include <ostream>

namespace kit::editor::testing {

inline AttributionPtr bold() { return named(QStringLiteral("bold")); }
inline AttributionPtr italics() { return named(QStringLiteral("italics")); }
inline AttributionPtr link(const char* url) { return std::make_shared<LinkAttribution>(QString::fromUtf8(url)); }

// Spans as "id[start,end]" (links with their URL), sorted, for compact expectations.
inline QString spansOf(const AttributedText& text) {
    QStringList parts;
    for (const auto& s : text.spans()) {
        QString id = s.attribution->id();
        if (auto l = std::dynamic_pointer_cast<const LinkAttribution>(s.attribution)) id += QLatin1Char('(') + l->url() + QLatin1Char(')');
        parts << QStringLiteral("%1[%2,%3]").arg(id).arg(s.start).arg(s.end);
    }
    // The parts are sorted as text, not by number, so bold[10,11] comes before bold[2,3] in an
    // expectation.
    std::sort(parts.begin(), parts.end());
    return parts.join(QLatin1Char(' '));
}

}  // namespace kit::editor::testing

namespace kit::editor {
// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stand in kit::editor and not
// in the testing namespace.
inline void PrintTo(const TextSelection& s, std::ostream* os) { *os << s.describe().toStdString(); }
}  // namespace kit::editor
