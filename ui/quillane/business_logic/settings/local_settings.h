#pragma once

#include "ui/quillane/business_logic/settings/streaming_preferences.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace quillane {

// How a task view orders or groups its tasks, in this order.
enum class OrderingOption {
    none,
    sortByAlphabetical,
    sortByCreationDate,
    groupByAuthor,
    groupByAssignee,
    groupByDueDate,
    groupBySource,
    groupByList,
    groupByLabel
};
QString orderingOptionName(OrderingOption option);
// Fails with ArgumentError for a text that names no member.
OrderingOption orderingOptionByName(const QString& name);

// The confirmation dialogs that offer to stop showing them, in this order.
enum class DoNotShowAgainDialogType {
    convertSublistConfirmation,
    convertTaskConfirmation,
    deleteTaskConfirmation,
    talkLanguageChangeConfirmation,
    talkTutorial
};
QString dialogTypeName(DoNotShowAgainDialogType type);
DoNotShowAgainDialogType dialogTypeByName(const QString& name);

// An insertion-ordered set of dialogs.
using DialogSet = std::vector<DoNotShowAgainDialogType>;

// The installation's own settings, as typed entries of the one preferences store. An ordering
// option is stored as the JSON text of its name ("\"none\""), the dialog set as a JSON array of
// names, the cover-image switch as "true"/"false". A stored text that names no member reads as
// the entry's default.
class LocalSettings {
public:
    explicit LocalSettings(std::shared_ptr<StreamingPreferences> preferences);

    Preference<QString> deviceUuid;
    Preference<QString> platform;
    Preference<QString> country;
    Preference<OrderingOption> inboxOrderingOption;
    Preference<OrderingOption> todayOrderingOption;
    Preference<OrderingOption> allTasksOrderingOption;
    Preference<bool> showCoverImage;
    Preference<DialogSet> doNotShowAgainDialogs;
};

}  // namespace quillane
