#include "ui/quillane/l10n/app_localizations.h"

#include <gtest/gtest.h>

namespace quillane {
namespace {

TEST(AppLocalizationsTest, AccessorsGiveTheEnglishTexts) {
  const AppLocalizations& l10n = AppLocalizations::english();
  EXPECT_EQ(l10n.dueDateWindowOverdue(), QStringLiteral("Overdue"));
  EXPECT_EQ(l10n.dueDateWindowThisWeekend(), QStringLiteral("This weekend"));
  EXPECT_EQ(l10n.orderingOptionDueDateNoMatch(), QStringLiteral("No due date"));
  EXPECT_EQ(l10n.generalYesterday(), QStringLiteral("Yesterday"));
  EXPECT_EQ(l10n.dateFormatDateAtTime(QStringLiteral("Today"), QStringLiteral("9:00 AM")),
            QStringLiteral("Today at 9:00 AM"));
  EXPECT_EQ(l10n.lookup(QStringLiteral("noSuchMessage")), QString());
}

}  // namespace
}  // namespace quillane
