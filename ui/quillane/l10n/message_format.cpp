/*
 * Turns a message definition and its arguments into English text. renderMessage first makes each
 * argument a string with argumentText, which sends dates through formatDate, then picks the plain
 * text or a plural form, and last lets fillPlaceholders put the strings in their marked places.
 * formatDate can replace a skeleton by a pattern and then walks the pattern, handing each run of
 * letters to field. The functions keep no state; findEnglishMessage is the search by name over the
 * table, which has to be sorted.
 */
#include "ui/quillane/l10n/message_format.h"

#include <QtCore/QDateTime>

#include <cmath>

namespace quillane {
namespace {

// The English (CLDR) patterns of the skeletons the catalogue and its callers use.
struct Skeleton {
  QStringView skeleton;
  QStringView pattern;
};
// A month or weekday that stands alone maps to the standalone letters L and c; beside other fields
// it maps to M and E.
constexpr Skeleton kEnglishSkeletons[] = {
    {u"d", u"d"},           {u"E", u"ccc"},           {u"EEEE", u"cccc"},
    {u"LLL", u"LLL"},       {u"LLLL", u"LLLL"},       {u"M", u"L"},
    {u"Md", u"M/d"},        {u"MEd", u"EEE, M/d"},    {u"MMM", u"LLL"},
    {u"MMMd", u"MMM d"},    {u"MMMEd", u"EEE, MMM d"}, {u"MMMM", u"LLLL"},
    {u"MMMMd", u"MMMM d"},  {u"MMMMEEEEd", u"EEEE, MMMM d"}, {u"y", u"y"},
    {u"yM", u"M/y"},        {u"yMd", u"M/d/y"},       {u"yMMM", u"MMM y"},
    {u"yMMMd", u"MMM d, y"}, {u"yMMMM", u"MMMM y"},   {u"yMMMMd", u"MMMM d, y"},
    {u"yMMMMEEEEd", u"EEEE, MMMM d, y"}, {u"Hm", u"HH:mm"}, {u"jm", u"h:mm a"},
};

QStringView patternFor(QStringView patternOrSkeleton, const QLocale& locale) {
  // The table holds English patterns only. In another language the argument is read as a pattern
  // as it stands, so "MMMd" would print month and day with no space.
  if (locale.language() != QLocale::English) return patternOrSkeleton;
  for (const Skeleton& s : kEnglishSkeletons)
    if (s.skeleton == patternOrSkeleton) return s.pattern;
  return patternOrSkeleton;
}

// width is a minimum, not a limit: 5 in width 2 gives "05", 12 in width 1 stays "12".
QString padded(int value, qsizetype width) {
  return QStringLiteral("%1").arg(value, static_cast<int>(width), 10, QLatin1Char('0'));
}

// One run of a pattern letter ("MMM", "d", "EEEE").
QString field(QChar letter, qsizetype width, const QDateTime& dateTime, const QLocale& locale) {
  const QDate date = dateTime.date();
  const QTime time = dateTime.time();
  const auto nameFormat = [width] {
    return width == 4 ? QLocale::LongFormat : width == 5 ? QLocale::NarrowFormat : QLocale::ShortFormat;
  };
  switch (letter.unicode()) {
    case 'y':
      // Exactly two letters keep the last two digits, 2026 as "26"; other widths print the full
      // year, zero-padded to the width.
      return width == 2 ? padded(date.year() % 100, 2) : padded(date.year(), width);
    case 'M':
    case 'L':
      if (width >= 3)
        return letter == QLatin1Char('M') ? locale.monthName(date.month(), nameFormat())
                                          : locale.standaloneMonthName(date.month(), nameFormat());
      return padded(date.month(), width);
    case 'd':
      return padded(date.day(), width);
    case 'E':
      return locale.dayName(date.dayOfWeek(), width <= 3 ? QLocale::ShortFormat : nameFormat());
    case 'c':
      if (width >= 3)
        return locale.standaloneDayName(date.dayOfWeek(), width == 3 ? QLocale::ShortFormat : nameFormat());
      return QString::number(date.dayOfWeek());
    case 'h':
      // The 12-hour clock has no hour 0: hours 0 and 12 both give 12, and 13 gives 1.
      return padded(time.hour() % 12 == 0 ? 12 : time.hour() % 12, width);
    case 'H':
      return padded(time.hour(), width);
    case 'm':
      return padded(time.minute(), width);
    case 's':
      return padded(time.second(), width);
    case 'a':
      return time.hour() < 12 ? locale.amText() : locale.pmText();
    default:
      return QString(width, letter);
  }
}

}  // namespace

PluralForm selectPluralForm(double count) {
  if (count == 0) return PluralForm::Zero;
  if (count == 1) return PluralForm::One;
  return PluralForm::Other;
}

QString formatDate(const QDateTime& dateTime, QStringView patternOrSkeleton, const QLocale& locale) {
  const QStringView pattern = patternFor(patternOrSkeleton, locale);
  QString out;
  // Each pass consumes a quoted section, a run of one letter or a single other character, and
  // moves i past it.
  for (qsizetype i = 0; i < pattern.size();) {
    const QChar c = pattern[i];
    if (c == QLatin1Char('\'')) {
      // Quoted literal text; '' is one apostrophe.
      qsizetype end = i + 1;
      if (end < pattern.size() && pattern[end] == QLatin1Char('\'')) {
        out += QLatin1Char('\'');
        i = end + 1;
        continue;
      }
      while (end < pattern.size()) {
        if (pattern[end] == QLatin1Char('\'')) {
          // A doubled apostrophe inside quotes is text, not the end: 'o''clock' gives o'clock.
          if (end + 1 < pattern.size() && pattern[end + 1] == QLatin1Char('\'')) {
            out += QLatin1Char('\'');
            end += 2;
            continue;
          }
          break;
        }
        out += pattern[end++];
      }
      // Steps over the closing quote. With no closing quote, end is the pattern's size, so the
      // rest was taken as text and the loop stops.
      i = end + 1;
    } else if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))) {
      qsizetype end = i;
      while (end < pattern.size() && pattern[end] == c) ++end;
      out += field(c, end - i, dateTime, locale);
      i = end;
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

QString argumentText(const QVariant& value, const MessageArgument& argument, const QLocale& locale) {
  // Text stays text whatever the argument's type: a caller may hand over a number or a date it
  // has already formatted.
  if (value.metaType().id() == QMetaType::QString) return value.toString();
  switch (argument.type) {
    case MessageArgumentType::Integer:
      return QString::number(value.toLongLong());
    case MessageArgumentType::Number: {
      const double number = value.toDouble();
      // Whole numbers go through an integer so that no exponent appears: 1200.0 gives "1200".
      // isfinite and the bound keep the cast within qint64; 1.5 fails the trunc test and prints as
      // "1.5" below.
      if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < 1e15)
        return QString::number(static_cast<qint64>(number));
      return QString::number(number, 'g', 15);
    }
    case MessageArgumentType::DateTime:
      if (value.metaType().id() == QMetaType::QDate)
        return formatDate(value.toDate().startOfDay(), argument.dateFormat, locale);
      return formatDate(value.toDateTime(), argument.dateFormat, locale);
    case MessageArgumentType::Text:
      break;
  }
  return value.toString();
}

namespace {

// An argument that carries explicit direction controls (a list titled with a right-to-left
// override, say) is set apart as an isolate of its own: its controls then act inside it alone,
// and the message's words after it keep their order instead of being drawn reversed. One closing
// mark for each isolate the text leaves open, and one for its own; embeddings and overrides end
// with the isolate. Text without such controls is inserted unchanged.
QString isolatedDirection(const QString& value) {
  constexpr char16_t kFirstStrongIsolate = 0x2068, kPopIsolate = 0x2069;
  bool controls = false;
  int openIsolates = 0;
  for (const QChar c : value) {
    const char16_t u = c.unicode();
    // Embeddings, overrides and their end mark fill the first range, isolates and theirs the
    // second.
    if ((u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069)) controls = true;
    if (u >= 0x2066 && u <= 0x2068) ++openIsolates;
    if (u == kPopIsolate && openIsolates > 0) --openIsolates;
  }
  if (!controls) return value;
  QString isolated;
  isolated.reserve(value.size() + openIsolates + 2);
  isolated += QChar(kFirstStrongIsolate);
  isolated += value;
  // For U+2067 followed by "x" one isolate stays open, so two closing marks follow.
  isolated += QString(openIsolates + 1, QChar(kPopIsolate));
  return isolated;
}

}  // namespace

QString fillPlaceholders(QStringView text, std::span<const MessageArgument> arguments, const QStringList& values) {
  QString out;
  out.reserve(text.size());
  qsizetype i = 0;
  while (i < text.size()) {
    const qsizetype open = text.indexOf(QLatin1Char('<'), i);
    if (open < 0) break;
    const qsizetype close = text.indexOf(QLatin1Char('>'), open + 1);
    // A '<' with no '>' after it ends the search; the remaining text is added after the loop.
    if (close < 0) break;
    const QStringView name = text.sliced(open + 1, close - open - 1);
    qsizetype index = -1;
    for (std::size_t a = 0; a < arguments.size(); ++a)
      if (arguments[a].name == name) index = static_cast<qsizetype>(a);
    // In "a < b <time>" the first name read is " b <time", which matches nothing. Moving on by the
    // '<' alone lets the next pass find <time>.
    if (index < 0) {
      // Not a placeholder: keep the '<' and look for the next one after it.
      out += text.sliced(i, open + 1 - i);
      i = open + 1;
      continue;
    }
    out += text.sliced(i, open - i);
    if (index < values.size()) out += isolatedDirection(values[index]);
    i = close + 1;
  }
  out += text.sliced(i);
  return out;
}

QString renderMessage(const MessageDefinition& message, const QVariantList& args, const QLocale& locale) {
  QStringList values;
  values.reserve(static_cast<qsizetype>(message.arguments.size()));
  for (std::size_t a = 0; a < message.arguments.size(); ++a) {
    const auto index = static_cast<qsizetype>(a);
    values.append(index < args.size() ? argumentText(args[index], message.arguments[a], locale) : QString());
  }
  QStringView text = message.text;
  if (message.isPlural()) {
    // The count is read from the raw argument, not from its text. A missing one, or one that is no
    // number, counts as 0 and selects the zero form.
    const double count = message.pluralArgument < args.size() ? args[message.pluralArgument].toDouble() : 0.0;
    switch (selectPluralForm(count)) {
      case PluralForm::Zero: text = message.zero; break;
      case PluralForm::One: text = message.one; break;
      case PluralForm::Other: text = message.other; break;
    }
  }
  return fillPlaceholders(text, message.arguments, values);
}

const MessageDefinition* findEnglishMessage(QStringView name) {
  const std::span<const MessageDefinition> all = englishMessageDefinitions();
  // lower_bound gives the first entry not less than name, which may be a later name or the end, so
  // both are checked before the entry is returned.
  const auto it = std::lower_bound(all.begin(), all.end(), name,
                                   [](const MessageDefinition& m, QStringView n) { return m.name < n; });
  return it != all.end() && it->name == name ? &*it : nullptr;
}

}  // namespace quillane
