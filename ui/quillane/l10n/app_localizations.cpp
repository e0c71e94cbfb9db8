#include "ui/quillane/l10n/app_localizations.h"

#include <QtCore/QHash>

namespace quillane {
namespace {

const QHash<QString, QString>& table() {
  static const QHash<QString, QString> messages = {
      {QStringLiteral("dueDateWindowOverdue"), QStringLiteral("Overdue")},
      {QStringLiteral("dueDateWindowToday"), QStringLiteral("Today")},
      {QStringLiteral("dueDateWindowTomorrow"), QStringLiteral("Tomorrow")},
      {QStringLiteral("dueDateWindowThisWeek"), QStringLiteral("This week")},
      {QStringLiteral("dueDateWindowThisWeekend"), QStringLiteral("This weekend")},
      {QStringLiteral("dueDateWindowNextWeek"), QStringLiteral("Next week")},
      {QStringLiteral("dueDateWindowLater"), QStringLiteral("Later")},
      {QStringLiteral("orderingOptionDueDateNoMatch"), QStringLiteral("No due date")},
      {QStringLiteral("generalToday"), QStringLiteral("Today")},
      {QStringLiteral("generalTomorrow"), QStringLiteral("Tomorrow")},
      {QStringLiteral("generalYesterday"), QStringLiteral("Yesterday")},
      {QStringLiteral("dateFormatDateAtTime"), QStringLiteral("<date> at <time>")},
  };
  return messages;
}

const QHash<QString, QStringList>& arguments() {
  static const QHash<QString, QStringList> names = {
      {QStringLiteral("dateFormatDateAtTime"), {QStringLiteral("date"), QStringLiteral("time")}},
  };
  return names;
}

}  // namespace

const AppLocalizations& AppLocalizations::english() {
  static const AppLocalizations catalogue;
  return catalogue;
}

QString AppLocalizations::lookup(const QString& name, const QStringList& args) const {
  QString text = table().value(name);
  const QStringList names = arguments().value(name);
  for (qsizetype i = 0; i < names.size() && i < args.size(); ++i)
    text.replace(QLatin1Char('<') + names[i] + QLatin1Char('>'), args[i]);
  return text;
}

QString AppLocalizations::dueDateWindowOverdue() const { return lookup(QStringLiteral("dueDateWindowOverdue")); }
QString AppLocalizations::dueDateWindowToday() const { return lookup(QStringLiteral("dueDateWindowToday")); }
QString AppLocalizations::dueDateWindowTomorrow() const { return lookup(QStringLiteral("dueDateWindowTomorrow")); }
QString AppLocalizations::dueDateWindowThisWeek() const { return lookup(QStringLiteral("dueDateWindowThisWeek")); }
QString AppLocalizations::dueDateWindowThisWeekend() const { return lookup(QStringLiteral("dueDateWindowThisWeekend")); }
QString AppLocalizations::dueDateWindowNextWeek() const { return lookup(QStringLiteral("dueDateWindowNextWeek")); }
QString AppLocalizations::dueDateWindowLater() const { return lookup(QStringLiteral("dueDateWindowLater")); }
QString AppLocalizations::orderingOptionDueDateNoMatch() const { return lookup(QStringLiteral("orderingOptionDueDateNoMatch")); }
QString AppLocalizations::generalToday() const { return lookup(QStringLiteral("generalToday")); }
QString AppLocalizations::generalTomorrow() const { return lookup(QStringLiteral("generalTomorrow")); }
QString AppLocalizations::generalYesterday() const { return lookup(QStringLiteral("generalYesterday")); }
QString AppLocalizations::dateFormatDateAtTime(const QString& date, const QString& time) const {
  return lookup(QStringLiteral("dateFormatDateAtTime"), {date, time});
}

}  // namespace quillane
