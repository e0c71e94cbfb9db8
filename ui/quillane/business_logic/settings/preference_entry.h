#pragma once

#include "ui/quillane/business_logic/analytics/preferences_store.h"
#include "ui/quillane/business_logic/settings/streaming_preferences.h"
#include "ui/quillane/ipc/ipc_message.h"

#include <QString>

#include <memory>
#include <type_traits>

namespace quillane {

// How a value crosses a channel: its encoded form, and the value read back from one (throwing
// what the reader refuses a malformed one with).
template <class T>
struct IpcCodec {
    IpcValue (*encode)(const T&);
    T (*decode)(const IpcValue&);
};

// One entry of a repository kept in the server engine's preferences, described once for the
// three that use it: the helper's repository that keeps it under its key as a text, the window's
// repository that calls the helper's for it, and the handler that answers those calls on the
// repository's channel. Reading gives a `Value` (`defaultValue` while the key is absent, which is
// never written back); writing takes an `Argument` (a hash is written, while an absent one is
// read). The methods are the entry's names on the channel; an empty one is not served.
template <class Value, class Argument = Value>
struct PreferenceEntry {
    QString key;
    Value defaultValue;
    QString (*toText)(const Argument&);
    Value (*fromText)(const QString&);
    QString getMethod;
    QString setMethod;
    QString watchMethod;
    IpcCodec<Value> reply;
    IpcCodec<Argument> argument;

    // Over the store itself: what the store throws (a failed write) is the caller's.
    Value read(PreferencesStore& store) const {
        const auto text = store.getString(key);
        return text ? fromText(*text) : defaultValue;
    }
    void write(PreferencesStore& store, const Argument& value) const { store.setString(key, toText(value)); }
    void remove(PreferencesStore& store) const { store.remove(key); }

    // The watchable form, over the preferences that tell each change to their watchers.
    Preference<Value> preference(std::shared_ptr<StreamingPreferences> preferences) const
        requires std::is_same_v<Value, Argument>
    {
        return Preference<Value>(std::move(preferences), key, defaultValue, toText, fromText);
    }
};

}  // namespace quillane
