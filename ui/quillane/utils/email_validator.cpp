/*
 * Checks e-mail syntax, running cheap length and position tests before one anchored pattern.
 */
#include "ui/quillane/utils/email_validator.h"

#include <QRegularExpression>

namespace quillane {

bool isValidEmail(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(?:[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+(?:\.[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+)*)"
        R"(|"(?:[\x20\x21\x23-\x5b\x5d-\x7e]|\\[\x20-\x7e])*"))"
        R"(@(?:(?:[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?\.)*[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?)"
        R"(|\[(?:(?:25[0-5]|2[0-4]\d|1\d\d|[1-9]?\d)\.){3}(?:25[0-5]|2[0-4]\d|1\d\d|[1-9]?\d)\]|\[IPv6:[0-9A-Fa-f:.]+\])$)"));
    if (text.size() > 254) return false;
    // The last @ is the separator, since a quoted local part may contain one too. Its index equals
    // the local part's length, so 1 to 64 passes.
    const auto at = text.lastIndexOf(u'@');
    if (at < 1 || at > 64) return false;
    return pattern.match(text).hasMatch();
}

}  // namespace quillane
