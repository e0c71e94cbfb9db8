#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace quillane {

// The English message catalogue of the UI program: every user-visible text by message name.
// The catalogue is immutable; english() hands out the one instance of this engine.
class AppLocalizations {
public:
  static const AppLocalizations& english();

  // The text of the message `name`, with `args` put in the places of its arguments in order.
  // An unknown name yields an empty text.
  QString lookup(const QString& name, const QStringList& args = {}) const;

  QString dueDateWindowOverdue() const;
  QString dueDateWindowToday() const;
  QString dueDateWindowTomorrow() const;
  QString dueDateWindowThisWeek() const;
  QString dueDateWindowThisWeekend() const;
  QString dueDateWindowNextWeek() const;
  QString dueDateWindowLater() const;
  QString orderingOptionDueDateNoMatch() const;
  QString generalToday() const;
  QString generalTomorrow() const;
  QString generalYesterday() const;
  QString dateFormatDateAtTime(const QString& date, const QString& time) const;

private:
  AppLocalizations() = default;
};

}  // namespace quillane
