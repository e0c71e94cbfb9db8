#pragma once

#include "ui/quillane/l10n/message_definition.h"

#include <QtCore/QLocale>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

class QDateTime;

namespace quillane {

enum class PluralForm { Zero, One, Other };

// English plural selection: 0 is zero, exactly 1 is one (1.0 counts as 1), everything else,
// fractions and negative counts included, is other.
PluralForm selectPluralForm(double count);

// Formats `dateTime` with an ICU date pattern in `locale`. A pattern that is one of the
// locale's skeletons ("MMMd", "MMMMd", "EEEE", ...) is first replaced by the locale's pattern.
QString formatDate(const QDateTime& dateTime, QStringView patternOrSkeleton, const QLocale& locale);

// The text form of one argument: a number as plain decimal digits, a date through its pattern,
// a text unchanged. An argument that already is text (a preformatted date) stays as it is.
QString argumentText(const QVariant& value, const MessageArgument& argument, const QLocale& locale);

// Puts each argument's text into the places marked <name>, in one pass, so that an argument
// whose text looks like a placeholder is inserted literally.
QString fillPlaceholders(QStringView text, std::span<const MessageArgument> arguments,
                         const QStringList& values);

// The English text of `message` for `args` (given in the message's argument order; missing
// ones count as empty).
QString renderMessage(const MessageDefinition& message, const QVariantList& args, const QLocale& locale);

}  // namespace quillane
