#pragma once

#include "kit/async/clock.h"
#include "kit/json/json.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace quillane {

// The server engine's small key-value preferences: text values by key.
class PreferencesStore {
public:
    virtual ~PreferencesStore() = default;
    virtual std::optional<QString> getString(const QString& key) = 0;
    virtual void setString(const QString& key, const QString& value) = 0;
    virtual void remove(const QString& key) = 0;
    // Every stored key.
    virtual QStringList keys() = 0;
    // Removes every key in one change (one write for a file).
    virtual void clear() = 0;
    // From holdWrites() to releaseWrites() every change is kept in memory only and cannot fail;
    // the release stores them together (one write for a file) and fails as a change would. A
    // store that writes nothing anywhere has nothing to hold.
    virtual void holdWrites() {}
    virtual void releaseWrites() {}
};

// Keeps the preferences as one JSON object in a file (0600, replaced atomically on every change),
// read once when made. A file that is missing starts empty; one that cannot be read as a JSON
// object also starts empty and is replaced by the next change. A write the storage refuses (a
// full disk, a folder that cannot be written) does not fail the change: it applies in memory and
// is written once there is room, tried again every second (kRetryPeriod) and with the next
// change. Another failed write (the file cannot be replaced) fails the change with
// kit::StateError and leaves the value in memory unchanged. While writes are held the changes
// apply in memory and cannot fail; when the release's write fails (kit::StateError) they stay in
// memory, and the next write stores them with its own change.
class JsonFilePreferencesStore final : public PreferencesStore {
public:
    explicit JsonFilePreferencesStore(QString path);

    std::optional<QString> getString(const QString& key) override;
    void setString(const QString& key, const QString& value) override;
    void remove(const QString& key) override;
    QStringList keys() override;
    void clear() override;
    void holdWrites() override { held_ = true; }
    void releaseWrites() override;

    static constexpr std::chrono::seconds kRetryPeriod{1};

    const QString& path() const { return path_; }
    // Whether the values hold changes the file lacks.
    bool unwritten() const { return unwritten_; }
    // The file removed from under the running helper (its folder removed): the values held are
    // written there again; nothing when the file is there.
    void writeBack();

private:
    // Applies `edit` to the values, written at once unless writes are held.
    void change(const std::function<void(kit::Json&)>& edit);
    void write(const kit::Json& values);
    void writeLater();

    QString path_;
    kit::Json values_ = kit::Json::object();
    bool held_ = false;
    bool unwritten_ = false;  // values_ holds changes the file lacks
    std::shared_ptr<kit::Timer> retry_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillane
