#include "ui/quillane/business_logic/account/account_preferences.h"

#include "kit/async/exception.h"

#include <mutex>

namespace quillane {

namespace {

// The state read last and the text it was read from: the state is read on every account id a
// sync asks for (once per incoming event), and its text changes rarely, so an unchanged text
// gives the state read before instead of being parsed again.
class DecodedAccountState {
public:
    AccountState operator()(const QString& text) {
        {
            const std::lock_guard lock(mutex_);
            if (state_ && text == text_) return *state_;
        }
        // A text that does not read as a state fails here, as it did, and is not kept.
        auto state = AccountState::fromJson(kit::parseJson(text));
        const std::lock_guard lock(mutex_);
        text_ = text;
        state_ = state;
        return state;
    }

private:
    std::mutex mutex_;
    QString text_;
    std::optional<AccountState> state_;
};

}  // namespace

AccountPreference::AccountPreference(std::shared_ptr<StreamingPreferences> preferences)
    : entry_(std::move(preferences), kAccountPreferenceKey, AccountState(),
             [](const AccountState& state) { return kit::dumpJsonText(state.toJson()); },
             [decoded = std::make_shared<DecodedAccountState>()](const QString& text) { return (*decoded)(text); }) {}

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
