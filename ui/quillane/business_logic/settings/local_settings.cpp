/*
 * Turns the installation's settings into typed preference entries, each pairing a key and a
 * default with functions that write the value as text and read it back. Enum values travel as
 * names: two tables indexed by the enum's number give the name, and a linear search of the same
 * table gives the member. Text that cannot be used is absorbed by the entry's reader, whereas the
 * public by-name functions throw.
 */
#include "ui/quillane/business_logic/settings/local_settings.h"

#include "kit/async/exception.h"
#include "kit/json/json.h"

#include <QUuid>

#include <array>

namespace quillane {

namespace {

// Each position must match the number of its OrderingOption member: groupByDueDate is member 5 and
// stands at index 5. A member inserted in the enum alone would shift the names after it, and these
// names are also what is stored and sent.
constexpr std::array<const char*, 9> kOrderingNames{"none",           "sortByAlphabetical", "sortByCreationDate",
                                                    "groupByAuthor",  "groupByAssignee",    "groupByDueDate",
                                                    "groupBySource",  "groupByList",        "groupByLabel"};
constexpr std::array<const char*, 5> kDialogNames{"convertSublistConfirmation", "convertTaskConfirmation", "deleteTaskConfirmation",
                                                  "talkLanguageChangeConfirmation", "talkTutorial"};

// The index of the exact, case-sensitive match becomes the enum value, so "sortByCreationDate"
// gives 2. An empty or unknown name throws ArgumentError, with `what` telling which enum was
// meant.
template <class E, std::size_t N>
E byName(const std::array<const char*, N>& names, const QString& name, const char* what) {
    for (std::size_t i = 0; i < N; ++i) {
        if (name == QLatin1String(names[i])) return static_cast<E>(i);
    }
    throw kit::ArgumentError(name, QString::fromLatin1(what), QStringLiteral("No member of that name"));
}

Preference<QString> textEntry(const std::shared_ptr<StreamingPreferences>& preferences, const char* key, QString fallback) {
    return Preference<QString>(preferences, QString::fromLatin1(key), std::move(fallback), [](const QString& v) { return v; },
                               [](const QString& v) { return v; });
}

// The name is stored as a JSON string, quotes included, so its reader has to parse JSON before
// looking the name up.
Preference<OrderingOption> orderingEntry(const std::shared_ptr<StreamingPreferences>& preferences, const char* key, OrderingOption fallback) {
    return Preference<OrderingOption>(
        preferences, QString::fromLatin1(key), fallback,
        [](const OrderingOption& option) { return QString::fromStdString(kit::dumpJson(kit::Json(orderingOptionName(option).toStdString()))); },
        [fallback](const QString& stored) {
            try {
                const kit::Json json = kit::parseJson(stored.toUtf8());
                if (json.is_string()) return orderingOptionByName(QString::fromStdString(json.get<std::string>()));
            } catch (const kit::Exception&) {
            }
            // Reached when the text parses to something other than a string, such as 5 or null, or
            // when a kit::Exception ended the attempt.
            return fallback;
        });
}

}  // namespace

QString orderingOptionName(OrderingOption option) { return QString::fromLatin1(kOrderingNames[static_cast<std::size_t>(option)]); }
OrderingOption orderingOptionByName(const QString& name) { return byName<OrderingOption>(kOrderingNames, name, "OrderingOption"); }
QString dialogTypeName(DoNotShowAgainDialogType type) { return QString::fromLatin1(kDialogNames[static_cast<std::size_t>(type)]); }
DoNotShowAgainDialogType dialogTypeByName(const QString& name) {
    return byName<DoNotShowAgainDialogType>(kDialogNames, name, "DoNotShowAgainDialogType");
}

// The device id's default is a new random UUID made for each LocalSettings constructed. For the
// cover image only the exact text "false" reads as false; other text gives true, which is also the
// default.
LocalSettings::LocalSettings(std::shared_ptr<StreamingPreferences> preferences)
    : deviceUuid(textEntry(preferences, "deviceUuid", QUuid::createUuid().toString(QUuid::WithoutBraces))),
      platform(textEntry(preferences, "platform", QStringLiteral("macos"))),
      country(textEntry(preferences, "country", QString())),
      inboxOrderingOption(orderingEntry(preferences, "inbox_ordering_option", OrderingOption::none)),
      todayOrderingOption(orderingEntry(preferences, "today_ordering_option", OrderingOption::groupByDueDate)),
      allTasksOrderingOption(orderingEntry(preferences, "all_tasks_ordering_option", OrderingOption::none)),
      showCoverImage(preferences, QStringLiteral("show_cover_image"), true,
                     [](const bool& value) { return value ? QStringLiteral("true") : QStringLiteral("false"); },
                     [](const QString& stored) { return stored != QLatin1String("false"); }),
      doNotShowAgainDialogs(
          preferences, QStringLiteral("do_not_show_again_dialogs"), DialogSet{},
          [](const DialogSet& dialogs) {
              kit::Json names = kit::Json::array();
              for (const auto dialog : dialogs) names.push_back(dialogTypeName(dialog).toStdString());
              return QString::fromStdString(kit::dumpJson(names));
          },
          [](const QString& stored) {
              // Filled in stored order, and repeated names are kept as they come;
              // addDoNotShowAgainDialog is where duplicates are held off.
              DialogSet dialogs;
              try {
                  const kit::Json names = kit::parseJson(stored.toUtf8());
                  if (!names.is_array()) return dialogs;
                  for (const auto& name : names) {
                      if (!name.is_string()) continue;
                      // The inner try covers a single name, so an unknown one is skipped and the
                      // rest still count: ["talkTutorial","x","deleteTaskConfirmation"] yields two
                      // dialogs.
                      try {
                          dialogs.push_back(dialogTypeByName(QString::fromStdString(name.get<std::string>())));
                      } catch (const kit::ArgumentError&) {
                      }
                  }
              } catch (const kit::Exception&) {
              }
              return dialogs;
          }) {}

}  // namespace quillane
