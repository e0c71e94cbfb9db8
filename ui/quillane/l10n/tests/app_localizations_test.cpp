/*
 * Checks the English catalogue from the outside, through AppLocalizations, and the formatting and
 * search beneath it through formatDate and findEnglishMessage. Tables of name, arguments and
 * expected text drive the lookups by name, for plain and plural messages; other tests call the
 * typed accessors, and one ties the two together by comparing each listed accessor with a lookup
 * of its own name. The last test checks the rules of the message table, sorted names and known
 * placeholders, on which search and filling rely. The tests share constant data only, so none
 * needs another to run first.
 */
#include "ui/quillane/l10n/app_localizations.h"

#include "ui/quillane/l10n/message_definition.h"
#include "ui/quillane/l10n/message_format.h"

#include <gtest/gtest.h>

#include <QtCore/QDateTime>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>

#include <functional>

namespace quillane {
namespace {

const AppLocalizations& l10n() { return AppLocalizations::english(); }

// Both sides of a comparison go through this, so gtest shows a difference as text. A null and an
// empty QString both become an empty string.
std::string utf8(const QString& text) { return text.toStdString(); }

// One lookup by name. args are in the message's argument order and keep their type: 1200 is an
// integer and prints as "1200", with no group separator.
struct ByName {
  const char* name;
  QVariantList args;
  const char16_t* expected;
};

// Representative messages of every area, compared byte for byte with the stored texts.
const ByName kByName[] = {
    {"allListsPageSubheaderText", {}, u"Here are all the lists you have access to"},
    {"appSubtitle", {QStringLiteral("Inbox")}, u"Quillane | Inbox"},
    {"appUpdateInstalledSnackbarLabel", {}, u"\U0001F973 Quillane is up to date."},
    {"appMenuCheckForUpdates", {}, u"Check for Updates..."},
    {"attachmentUploadFailedTooLarge", {}, u"The file you\u2019re trying to upload exceeds the 25 MB limit"},
    {"attachmentUploadFailedCannotReachServer", {},
     u"We couldn't reach our servers. Please check your internet connection and try again."},
    {"bannerInboxExplanation", {}, u"Manage all new and incoming tasks \u2014 create, move, schedule, and more"},
    {"deleteTasksConfirmationDialogTitle", {1}, u"Delete these 1 tasks?"},
    {"deleteListModalDescription", {QString()}, u"Delete \"\", including all of its tasks and attachments?"},
    {"dateFormatDateAtTime", {QStringLiteral("Today"), QStringLiteral("9:00 AM")}, u"Today at 9:00 AM"},
    {"documentEmptyBodyPlaceholder", {}, u"Click here to add a task, or type '/' to choose a different content type"},
    {"documentGhostTownTask1", {}, u"Buy christmas gifts for the family"},
    {"documentErrorPageSpaceDisabledDescription", {QStringLiteral("Personal")}, u"Toggle Personal on to see list content"},
    {"dueDateChangeSuggestedMessageText", {3},
     u"Looks like this task is overdue.\nHow about we set a new due date for 3 days from today?"},
    {"generalStepCounter", {QStringLiteral("2"), QStringLiteral("3")}, u"2 of 3"},
    {"introCoachmark2titleDesktop", {}, u"Select \u2018New list\u2019"},
    {"illegalSublistMoveReasonToItself", {}, u"Not possible to move a list into itself"},
    {"makeSuggestedPrompt16", {}, u"A 1:1 meeting template"},
    {"messageTimeInHours", {5}, u"5h ago"},
    {"messageTimeInMinutes", {5}, u"5 min ago"},
    {"meetingTranscriptDuration", {0}, u"0 minutes"},
    {"onboardingIntroFlowLoginInfo", {}, u"Bring your personal email,\u2028connect your work later"},
    {"onboardingSurveyCounter", {QStringLiteral("1"), QStringLiteral("4")}, u"1 of 4"},
    {"quickCreateSnackbarLabel", {}, u"Task created\uFE0F"},
    {"moveToListAction", {}, u"Move to list..."},
    {"orderingOptionSourceNoMatch", {}, u"Created in Quillane"},
    {"resourceNotFoundDescription", {QStringLiteral("Task")}, u"The Task you're trying to access cannot be reached"},
    {"remindersOnDueDate", {}, u"on due date"},
    {"selectDocumentOwnerPopoverFooter", {1}, u"+1 spaces hidden"},
    {"selectDocumentOwnerPopoverHeader", {}, u"Create a list in ..."},
    {"settingsLogoutWarningDescription", {},
     u"Your unsaved changes will be lost if you sign out.\nPlease wait for syncing to complete."},
    {"shareListSublistBanner", {QString()}, u"Go to \"\" to add and remove others"},
    {"shareListInviteSent", {QStringLiteral("a@b.c")}, u"Quillane invite sent to a@b.c."},
    {"shareListTeamMembersCount", {1200}, u"1200 members"},
    {"showChangelogSnackbarButtonLabel", {}, u"See what\u2019s new"},
    {"talkConnnectingError", {}, u"Error while connecting"},
    {"talkPermissionSystemAudioDescription", {},
     u"In order to include other voices without annoying bots, we\u2019ll need system audio access, too."},
    {"quillaneNameSent", {}, u"Sent Tasks"},
    {"taskRepetitionCustom", {}, u"Repeat every\u2026"},
    {"taskDetailsAccess3", {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")},
     u"A, B, and C have access to this task"},
    {"taskAddedButNotVisibleInTodayView", {}, u"This task isn\u2019t due today. You can find it in Tasks."},
    {"teamWelcomeDialogTitle", {}, u"Your team\nis here!"},
    {"teamNoDocumentsMessage", {}, u"This is the place for your Team\u2019s lists.\nLists are always private until you share them"},
    {"teamAddMembersSearchFieldHint", {}, u"Search for people or emails\u2026"},
    {"teamMemberRemovedSnackbar", {QStringLiteral("Ann"), QStringLiteral("Crew")}, u"Ann has been removed from Crew"},
    {"teamMemberInvitedSnackbar", {}, u"Invitation sent. Look at your team grow. \U0001F979"},
    {"updateAvailableSnackbarLabel", {}, u"\U0001F4A5 New version available."},
    {"updatesCannedMessageOnIt", {}, u"On it \U0001F680"},
    {"updatesNewMessageActionDescription", {QString()}, u" commented"},
    {"updatesInvitedToTeamMemberCount", {1}, u"1 members"},
    {"unsplashByLine", {}, u"by "},
};

TEST(AppLocalizationsTest, LooksUpMessagesByNameWithTheirStoredTexts) {
  for (const ByName& c : kByName) {
    SCOPED_TRACE(c.name);
    // lookup gives empty text for an unknown name, so contains is what tells a missing message
    // from one whose text is empty.
    EXPECT_TRUE(AppLocalizations::contains(QString::fromLatin1(c.name)));
    EXPECT_EQ(utf8(l10n().lookup(QString::fromLatin1(c.name), c.args)), utf8(QString::fromUtf16(c.expected)));
  }
}

struct PluralCase {
  const char* name;
  QVariant count;
  const char16_t* expected;
};

// The rows try the borders between the forms. For "day", 1.0 selects "Day" like 1, while 1.5 and
// -1 select "Days". An empty expected text at 0 means that the zero form is empty and must not be
// replaced by the other form; "1.5 subtasks" shows that a fraction reaches the text unrounded.
const PluralCase kPlurals[] = {
    {"day", 0, u"Days"}, {"day", 1, u"Day"}, {"day", 2, u"Days"}, {"day", 10, u"Days"},
    {"day", 1.0, u"Day"}, {"day", 1.5, u"Days"}, {"day", -1, u"Days"},
    {"generalMetadataLabelsTooltip", 0, u"Add label"},
    {"generalMetadataLabelsTooltip", 1, u"Edit label"},
    {"generalMetadataLabelsTooltip", 7, u"Edit labels"},
    {"generalMetadataSubtaskCountTooltip", 0, u"No subtasks"},
    {"generalMetadataSubtaskCountTooltip", 1, u"1 subtask"},
    {"generalMetadataSubtaskCountTooltip", 3, u"3 subtasks"},
    {"generalMetadataSubtaskCountTooltip", 1.5, u"1.5 subtasks"},
    {"messageTimeInDays", 0, u""}, {"messageTimeInDays", 1, u"1 day ago"}, {"messageTimeInDays", 2, u"2 days ago"},
    {"remindersWeeksBeforeLong", 0, u"0 Weeks before"}, {"remindersWeeksBeforeLong", 1, u"1 Week before"},
    {"remindersWeeksBeforeLabel", 2, u"Weeks before"}, {"remindersMinsBefore", 5, u"5 mins before"},
    {"settingsIntegrationConnectedAccounts", 0, u""},
    {"settingsIntegrationConnectedAccounts", 1, u"1 account connected"},
    {"settingsIntegrationConnectedAccounts", 2, u"2 accounts connected"},
    {"taskDetailsAccess0", 0, u""},
    {"taskDetailsAccess0", 1, u"One team or user has access to this task"},
    {"taskDetailsParentsCount", 5, u"5 lists"},
    {"taskRepetitionDaily", 0, u"Not set"}, {"taskRepetitionDaily", 1, u"Daily"},
    {"taskRepetitionDaily", 2, u"Every 2 days"}, {"taskRepetitionYearly", 3, u"Every 3 years"},
    {"taskRepetitionCustomOptionYearly", 1, u"Year"}, {"week", 0, u"Weeks"}, {"week", 1, u"Week"},
};

// A text argument with direction controls of its own (a list titled with a right-to-left
// override) is set apart as an isolate, closed as often as it leaves isolates open, so that the
// message's words after it keep their order; every other argument goes in unchanged.
TEST(AppLocalizationsTest, AnArgumentsDirectionControlsStayInsideIt) {
  // One title with what two messages make of it: appSubtitle ends with the title, while
  // shareListDocumentShared goes on after it, which is where an open control would reorder words.
  struct Case {
    const char16_t* title;
    const char16_t* subtitle;  // appSubtitle of the title
    const char16_t* shared;    // shareListDocumentShared of the title and "Bob"
  };
  // Arabic letters alone are no controls, so that title stays as it is. An embedding that the
  // title closes itself still gets the isolate, because one control is enough. U+2067 before "x"
  // leaves an isolate open and gets two closing marks; U+2066 closed before "y" leaves none open
  // and gets one.
  const Case cases[] = {
      {u"Trip", u"Quillane | Trip", u"Trip has been shared with Bob"},
      {u"\u0645\u0631\u062D\u0628\u0627", u"Quillane | \u0645\u0631\u062D\u0628\u0627", u"\u0645\u0631\u062D\u0628\u0627 has been shared with Bob"},
      {u"\u202Eplan", u"Quillane | \u2068\u202Eplan\u2069", u"\u2068\u202Eplan\u2069 has been shared with Bob"},
      {u"a\u202Bb\u202C", u"Quillane | \u2068a\u202Bb\u202C\u2069", u"\u2068a\u202Bb\u202C\u2069 has been shared with Bob"},
      {u"\u2067x", u"Quillane | \u2068\u2067x\u2069\u2069", u"\u2068\u2067x\u2069\u2069 has been shared with Bob"},
      {u"\u2066x\u2069y", u"Quillane | \u2068\u2066x\u2069y\u2069", u"\u2068\u2066x\u2069y\u2069 has been shared with Bob"},
      {u"\u2069\u202E", u"Quillane | \u2068\u2069\u202E\u2069", u"\u2068\u2069\u202E\u2069 has been shared with Bob"},
  };
  for (const Case& c : cases) {
    const QString title = QString::fromUtf16(c.title);
    SCOPED_TRACE(utf8(title));
    EXPECT_EQ(utf8(l10n().appSubtitle(title)), utf8(QString::fromUtf16(c.subtitle)));
    EXPECT_EQ(utf8(l10n().shareListDocumentShared(title, QStringLiteral("Bob"))), utf8(QString::fromUtf16(c.shared)));
  }
}

TEST(AppLocalizationsTest, SelectsPluralFormsByCount) {
  for (const PluralCase& c : kPlurals) {
    SCOPED_TRACE(std::string(c.name) + " " + utf8(c.count.toString()));
    EXPECT_EQ(utf8(l10n().lookup(QString::fromLatin1(c.name), {c.count})), utf8(QString::fromUtf16(c.expected)));
  }
}

// Here the count follows one or two names. Were it read from the first argument, "Ann" would
// convert to 0 and each call would give the zero form, so the cases with 1, 2 and 4 prove that the
// right place is read.
TEST(AppLocalizationsTest, PluralCountMayBeAnyArgument) {
  const QString ann = QStringLiteral("Ann");
  const QString bo = QStringLiteral("Bo");
  EXPECT_EQ(l10n().taskDetailsAccess1(ann, 0), QStringLiteral("Ann has access to this task"));
  EXPECT_EQ(l10n().taskDetailsAccess1(ann, 1), QStringLiteral("Ann and one other team or user have access to this task"));
  EXPECT_EQ(l10n().taskDetailsAccess1(ann, 4), QStringLiteral("Ann and 4 others have access to this task"));
  EXPECT_EQ(l10n().taskDetailsAccess2(ann, bo, 0), QStringLiteral("Ann and Bo have access to this task"));
  EXPECT_EQ(l10n().taskDetailsAccess2(ann, bo, 1),
            QStringLiteral("Ann, Bo, and one other team or user has access to this task"));
  EXPECT_EQ(l10n().taskDetailsAccess2(ann, bo, 2), QStringLiteral("Ann, Bo, and 2 others have access to this task"));
}

TEST(AppLocalizationsTest, FormatsDateArgumentsWithTheirPatterns) {
  // A fixed date, so that the expected words hold on any day the test runs. The hour has no place
  // in these texts.
  const QDateTime june5(QDate(2026, 6, 5), QTime(14, 0));
  EXPECT_EQ(l10n().dueDateChangedSnackbarHintShort(june5), QStringLiteral("Next occurence: June 5"));
  EXPECT_EQ(l10n().dueDateChangedSnackbarHintLong(june5), QStringLiteral("Next occurence: June 5, 2026"));
  EXPECT_EQ(l10n().generalMetadataDueDateTooltipCompletedOn(june5), QStringLiteral("Completed on Jun 5"));
  EXPECT_EQ(l10n().taskRepetitionWeeklyHint(QDateTime(QDate(2026, 12, 14), QTime(8, 0))), QStringLiteral("on Monday"));
  EXPECT_EQ(l10n().taskRepetitionYearlyHint(QDateTime(QDate(2027, 1, 5), QTime(8, 0))), QStringLiteral("on Jan 5"));
  // By name a date may be a QDate, or text that a caller has already formatted.
  EXPECT_EQ(l10n().lookup(QStringLiteral("taskRepetitionYearlyHint"), {QDate(2026, 9, 30)}), QStringLiteral("on Sep 30"));
  // A QString is returned before the argument's type is looked at, so "Friday" is never parsed as
  // a date.
  EXPECT_EQ(l10n().lookup(QStringLiteral("taskRepetitionWeeklyHint"), {QStringLiteral("Friday")}),
            QStringLiteral("on Friday"));
}

TEST(AppLocalizationsTest, FormatsDatePatternsAndSkeletons) {
  // The language has to be English, or formatDate would read "MMMMd" as a pattern and give
  // "March9".
  const QLocale en(QStringLiteral("en_US"));
  // Day, month, hour and minute have one digit each, so padding shows: "d" gives 9, "dd" gives 09,
  // "mm" gives 05.
  const QDateTime t(QDate(2026, 3, 9), QTime(7, 5, 3));
  EXPECT_EQ(formatDate(t, u"MMMMd", en), QStringLiteral("March 9"));
  EXPECT_EQ(formatDate(t, u"EEEE", en), QStringLiteral("Monday"));
  EXPECT_EQ(formatDate(t, u"EEE, MMM d, y", en), QStringLiteral("Mon, Mar 9, 2026"));
  EXPECT_EQ(formatDate(t, u"dd.MM.yy", en), QStringLiteral("09.03.26"));
  EXPECT_EQ(formatDate(t, u"h:mm a", en), QStringLiteral("7:05 AM"));
  // Read in order: the quoted day, the field d as 9, a quoted text whose doubled apostrophe gives
  // o'clock, and a doubled apostrophe outside quotes.
  EXPECT_EQ(formatDate(t, u"'day' d 'o''clock' ''", en), QStringLiteral("day 9 o'clock '"));
}

// If the result were scanned again, "<time> at 9:00" would turn into "9:00 at 9:00".
TEST(AppLocalizationsTest, InsertsArgumentsLiterallyAndInTheirOwnPlaces) {
  // An argument that looks like a placeholder is not substituted again.
  EXPECT_EQ(l10n().dateFormatDateAtTime(QStringLiteral("<time>"), QStringLiteral("9:00")),
            QStringLiteral("<time> at 9:00"));
  EXPECT_EQ(l10n().shareListDocumentShared(QStringLiteral("Plan <x>"), QStringLiteral("Bo")),
            QStringLiteral("Plan <x> has been shared with Bo"));
  // Missing arguments leave their places empty; extra ones are ignored.
  EXPECT_EQ(l10n().lookup(QStringLiteral("dateFormatDateAtTime"), {QStringLiteral("Today")}), QStringLiteral("Today at "));
  // renderMessage walks the message's own arguments, and appTitle has none, so neither 1 nor 2 is
  // read.
  EXPECT_EQ(l10n().lookup(QStringLiteral("appTitle"), {1, 2}), QStringLiteral("Quillane"));
  EXPECT_EQ(l10n().deleteTasksConfirmationDialogTitle(12), QStringLiteral("Delete these 12 tasks?"));
}

TEST(AppLocalizationsTest, SettingsFillTheirPlacesInTexts) {
  const QString email = QStringLiteral(QUILLANE_TEST_SUPPORT_EMAIL);
  // A null error text leaves the place after "Error: " empty, with the rest of the message intact.
  EXPECT_EQ(l10n().loginUnsuccessfulMessage(QString()),
            QStringLiteral("Something didn't work. Try again, or reach out to ") + email + QStringLiteral(".\nError: "));
  EXPECT_EQ(l10n().onboardingAccountCreationFailed(QStringLiteral("boom")),
            QStringLiteral("Something didn't work. Try again, or reach out to ") + email + QStringLiteral(".\nError: boom"));
  EXPECT_EQ(l10n().loginUserDisabledMessage(),
            QStringLiteral("This account has been disabled. Please reach out to ") + email + QLatin1Char('.'));
  EXPECT_EQ(l10n().appChangelogUrl(), QStringLiteral(QUILLANE_TEST_CHANGELOG_URL) +
                                         QStringLiteral("?utm_source=app&utm_medium=snackbar&utm_campaign=release"));
}

TEST(AppLocalizationsTest, UnknownNamesYieldEmptyText) {
  EXPECT_FALSE(AppLocalizations::contains(QStringLiteral("noSuchMessage")));
  // QString equality takes null and empty as the same, so this accepts either.
  EXPECT_EQ(l10n().lookup(QStringLiteral("noSuchMessage")), QString());
  EXPECT_EQ(l10n().lookup(QStringLiteral("talkConnectingError")), QString());  // the stored name has three n
  // Metadata can show the difference that empty text cannot: nothing for an unknown name, an empty
  // list for a message without arguments.
  EXPECT_FALSE(AppLocalizations::metadata(QStringLiteral("noSuchMessage")).has_value());
}

TEST(AppLocalizationsTest, MetadataListsArgumentNamesOrTheStoredSubset) {
  // An optional equals the list only when it holds one, so this also requires that appTitle is
  // known.
  EXPECT_EQ(AppLocalizations::metadata(QStringLiteral("appTitle")), QStringList());
  EXPECT_EQ(AppLocalizations::metadata(QStringLiteral("dateFormatDateAtTime")),
            (QStringList{QStringLiteral("date"), QStringLiteral("time")}));
  // This message takes two arguments, as in "1 of 4", yet its stored metadata names one.
  EXPECT_EQ(AppLocalizations::metadata(QStringLiteral("onboardingSurveyCounter")), QStringList{QStringLiteral("total")});
  EXPECT_EQ(AppLocalizations::metadata(QStringLiteral("taskDetailsAccess2")),
            (QStringList{QStringLiteral("name1"), QStringLiteral("name2")}));
}

TEST(AppLocalizationsTest, CurrentIsTheEnglishCatalogueFromTheStart) {
  // Addresses are compared: a second catalogue with the same texts would not do.
  EXPECT_EQ(&AppLocalizations::current(), &AppLocalizations::english());
  EXPECT_EQ(AppLocalizations::current().appTitle(), QStringLiteral("Quillane"));
}

// The accessor as a plain function pointer (the generated lambdas capture nothing): a
// std::function per accessor compiled 644 wrapper types.
struct AccessorCall {
  QString name;
  // These must be the values that call passes to its accessor, or the two texts compared below
  // would differ.
  QVariantList args;
  QString (*call)(const AppLocalizations&);
};

const std::vector<AccessorCall>& accessorCalls() {
  // Filled at first use and kept for later calls. The included text stands inside the braces, so
  // it may hold initialisers only.
  static const std::vector<AccessorCall> calls = {
#include "ui/quillane/l10n/app_localizations_accessor_calls.inc"
  };
  return calls;
}

TEST(AppLocalizationsTest, EveryMessageHasAnAccessorThatReadsItsOwnEntry) {
  QSet<QString> tableNames;
  for (const MessageDefinition& m : englishMessageDefinitions()) tableNames.insert(m.name.toString());
  QSet<QString> accessorNames;
  for (const AccessorCall& c : accessorCalls()) {
    SCOPED_TRACE(utf8(c.name));
    accessorNames.insert(c.name);
    EXPECT_EQ(utf8(c.call(l10n())), utf8(l10n().lookup(c.name, c.args)));
  }
  // Equality of the sets works both ways: it finds a message without an accessor and an accessor
  // whose name is not in the table.
  EXPECT_EQ(accessorNames, tableNames);
  // A set drops duplicates, so the size is checked on the table itself. Adding or removing a
  // message means changing this number.
  EXPECT_EQ(englishMessageDefinitions().size(), 648u);
}

TEST(AppLocalizationsTest, TableIsSortedAndEveryPlaceholderNamesAnArgument) {
  const auto all = englishMessageDefinitions();
  // Takes only marks with no bracket inside, so in "a < b <time>" it captures time alone, the same
  // mark that fillPlaceholders would fill.
  const QRegularExpression placeholder(QStringLiteral("<([^<>]*)>"));
  for (std::size_t i = 0; i < all.size(); ++i) {
    const MessageDefinition& m = all[i];
    SCOPED_TRACE(utf8(m.name.toString()));
    if (i > 0) {
      // Strictly less, so equal names fail too. The binary search in findEnglishMessage depends on
      // this order.
      EXPECT_LT(all[i - 1].name, m.name);
    }
    EXPECT_EQ(findEnglishMessage(m.name), &m);
    QSet<QStringView> arguments;
    for (const MessageArgument& a : m.arguments) arguments.insert(a.name);
    // Metadata may leave arguments out but may not name an unknown one.
    for (QStringView n : m.metadata) EXPECT_TRUE(arguments.contains(n));
    const QStringView forms[] = {m.text, m.one, m.other, m.zero};
    for (QStringView form : forms) {
      // fillPlaceholders keeps an unknown mark as text, so a misspelt name would reach the user
      // unfilled; here it fails the test.
      auto it = placeholder.globalMatch(form);
      while (it.hasNext()) EXPECT_TRUE(arguments.contains(it.next().capturedView(1))) << utf8(form.toString());
    }
  }
}

}  // namespace
}  // namespace quillane
