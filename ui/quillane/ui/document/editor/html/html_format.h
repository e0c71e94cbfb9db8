#pragma once

#include "ui/quillane/business_logic/html/html_node.h"

#include <QString>

namespace quillane::html_format {

// The attributes of the app's HTML clipboard format.
inline const QString kExtraIndent = QStringLiteral("data-quillane-extra-indent");
inline const QString kWhitespace = QStringLiteral("data-quillane-whitespace");
inline const QString kPreserve = QStringLiteral("preserve");

// The levels a list element skips: its "data-quillane-extra-indent" as a decimal integer, 0 when
// absent or not an integer that fits.
inline qint64 extraIndentOf(const html::HtmlNode& list) {
    bool ok = false;
    const qint64 extra = list.attribute(kExtraIndent).value_or(QString()).toLongLong(&ok);
    return ok ? extra : 0;
}

}  // namespace quillane::html_format
