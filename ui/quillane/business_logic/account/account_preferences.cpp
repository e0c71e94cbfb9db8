#include "ui/quillane/business_logic/account/account_preferences.h"

#include "kit/async/exception.h"

namespace quillane {

AccountPreference::AccountPreference(std::shared_ptr<StreamingPreferences> preferences)
    : entry_(std::move(preferences), kAccountPreferenceKey, AccountState(),
             [](const AccountState& state) { return kit::dumpJsonText(state.toJson()); },
             [](const QString& text) { return AccountState::fromJson(kit::parseJson(text)); }) {}

namespace {

QString idsText(const QStringList& ids) {
    kit::Json list = kit::Json::array();
    for (const QString& id : ids) list.push_back(id.toStdString());
    return kit::dumpJsonText(list);
}

QStringList idsOf(const QString& text) {
    const kit::Json list = kit::parseJson(text);
    const auto malformed = [&] { return kit::FormatException(QStringLiteral("Expected the shared lists' ids as a list of texts"), text); };
    if (!list.is_array()) throw malformed();
    QStringList ids;
    for (const auto& item : list) {
        if (!item.is_string()) throw malformed();
        ids.push_back(QString::fromStdString(item.get<std::string>()));
    }
    return ids;
}

}  // namespace

AccountSharedListsPreference::AccountSharedListsPreference(std::shared_ptr<StreamingPreferences> preferences)
    : entry_(std::move(preferences), kAccountSharedListsPreferenceKey, QStringList(), idsText, idsOf) {}

}  // namespace quillane
