#include "ui/quillane/business_logic/settings/streaming_preferences.h"

namespace quillane {

StreamingPreferences::StreamingPreferences(std::shared_ptr<PreferencesStore> store) : store_(std::move(store)) {}

std::optional<QString> StreamingPreferences::getString(const QString& key) const { return store_->getString(key); }

bool StreamingPreferences::setString(const QString& key, const QString& value) {
    try {
        store_->setString(key, value);
    } catch (const kit::Exception&) {
        return false;
    }
    changes_.add(key);
    return true;
}

bool StreamingPreferences::remove(const QString& key) {
    try {
        store_->remove(key);
    } catch (const kit::Exception&) {
        return false;
    }
    changes_.add(key);
    return true;
}

bool StreamingPreferences::clear() {
    QStringList removed;
    try {
        removed = store_->keys();
        store_->clear();
    } catch (const kit::Exception&) {
        return false;
    }
    for (const QString& key : removed) changes_.add(key);
    return true;
}

}  // namespace quillane
