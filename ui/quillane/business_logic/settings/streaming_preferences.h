#pragma once

#include "kit/async/publish_subject.h"
#include "kit/async/stream.h"
#include "ui/quillane/business_logic/analytics/preferences_store.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quillane {

// The server engine's one preferences store as watchable entries. Every repository that keeps
// its state in the preferences goes through the one instance of the configuration, so that
// entries written through one are seen, and kept, by the others.
class StreamingPreferences {
public:
    explicit StreamingPreferences(std::shared_ptr<PreferencesStore> store);

    std::optional<QString> getString(const QString& key) const;
    // Store the value (or remove the key) and then tell the watchers of the key. A store that
    // fails changes nothing, tells nobody and gives false.
    bool setString(const QString& key, const QString& value);
    bool remove(const QString& key);
    // Removes every key, then tells the watchers of each; false (and nothing changed) when the
    // store fails.
    bool clear();

    // The key of every change made through this instance, after it is stored.
    kit::Stream<QString> changedKeys() const { return changes_.stream(); }

    // A flush scope, for an entry that keeps its value decoded in memory and would otherwise
    // encode and write it at every change (the sidebar's record while its sync engine applies a
    // list of events). While the returned scope, or any scope around it, is held, such a writer
    // queues its write with beforeFlush() instead of writing; when the outermost scope ends the
    // queued work runs and everything it stores goes to the file in one write (failed or not:
    // the store keeps what it could not write and writes it with its next change). Every other
    // change is stored and written at once, inside a scope too, so that its caller learns of a
    // failed write.
    std::shared_ptr<void> deferFlush();
    bool flushDeferred() const { return scopes_ > 0; }
    // Queues `work` for the end of the outermost scope. What `work` throws is its own to report;
    // it is dropped here.
    void beforeFlush(std::function<void()> work);

private:
    void endScope();

    std::shared_ptr<PreferencesStore> store_;
    kit::PublishSubject<QString> changes_;
    int scopes_ = 0;
    std::vector<std::function<void()>> beforeFlush_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// One typed entry: its key, its text encoding and its default. Reading an absent key gives the
// default, which is never written back. watch() gives every listener the current value at
// once, then each stored value that differs from the one it got last (a removed entry reads,
// and is delivered, as the default).
template <class T>
class Preference {
public:
    using Encode = std::function<QString(const T&)>;
    using Decode = std::function<T(const QString&)>;

    Preference(std::shared_ptr<StreamingPreferences> preferences, QString key, T defaultValue, Encode encode, Decode decode)
        : preferences_(std::move(preferences)),
          key_(std::move(key)),
          default_(std::move(defaultValue)),
          encode_(std::move(encode)),
          decode_(std::move(decode)) {}

    const QString& key() const { return key_; }
    const T& defaultValue() const { return default_; }

    T getValue() const {
        const auto stored = preferences_->getString(key_);
        return stored ? decode_(*stored) : default_;
    }
    bool setValue(const T& value) { return preferences_->setString(key_, encode_(value)); }
    bool clear() { return preferences_->remove(key_); }

    kit::Stream<T> watch() const {
        const auto preferences = preferences_;
        const QString key = key_;
        const T fallback = default_;
        const Decode decode = decode_;
        return kit::Stream<T>::create(true, [=](const std::shared_ptr<kit::StreamSink<T>>& sink) {
            const auto read = [=] {
                const auto stored = preferences->getString(key);
                return stored ? decode(*stored) : fallback;
            };
            auto last = std::make_shared<T>(read());
            sink->add(*last);
            std::weak_ptr<kit::StreamSink<T>> weak = sink;
            sink->addResource(preferences->changedKeys().listen([=](const QString& changed) {
                if (changed != key) return;
                auto live = weak.lock();
                if (!live) return;
                T value = read();
                if (value == *last) return;
                *last = value;
                live->add(value);
            }));
        });
    }

private:
    std::shared_ptr<StreamingPreferences> preferences_;
    QString key_;
    T default_;
    Encode encode_;
    Decode decode_;
};

}  // namespace quillane
