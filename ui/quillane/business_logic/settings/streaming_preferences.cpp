#include "ui/quillane/business_logic/settings/streaming_preferences.h"

#include "kit/async/exception.h"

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

std::shared_ptr<void> StreamingPreferences::deferFlush() {
    ++scopes_;
    std::weak_ptr<bool> alive = alive_;
    return std::shared_ptr<void>(nullptr, [this, alive](void*) {
        if (alive.expired()) return;
        endScope();
    });
}

void StreamingPreferences::beforeFlush(std::function<void()> work) { beforeFlush_.push_back(std::move(work)); }

void StreamingPreferences::endScope() {
    if (--scopes_ > 0) return;
    // Only the queued work runs while the store holds its writes, so no other writer is told of
    // a change the file does not have yet. Work queued meanwhile runs in a later round and joins
    // the same write.
    store_->holdWrites();
    while (!beforeFlush_.empty()) {
        auto work = std::move(beforeFlush_);
        beforeFlush_.clear();
        for (auto& step : work) {
            try {
                step();
            } catch (...) {
            }
        }
    }
    try {
        store_->releaseWrites();
    } catch (const kit::Exception&) {
        // The store keeps the changes and writes them with its next change.
    }
}

}  // namespace quillane
