/*
 * Declares the repositories for four small settings. Each has an interface, a class that stores
 * the value, a class that forwards the calls over a named IPC channel, and a server that answers
 * that channel from a repository. Code holding the interface need not know whether it talks to the
 * store or to the channel. Getters, setters and clear are coroutine tasks. Only the spaces can
 * also be watched, which is why they use the streaming preferences and the others a plain store.
 */
#pragma once

#include "kit/async/stream.h"
#include "ui/quillane/business_logic/settings/ipc_preference_calls.h"
#include "ui/zyn_utils/local_date_time.h"

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace quillane {

class EngineContext;
class PreferencesStore;
class StreamingPreferences;
template <class T>
class Preference;

// The Ipc class and the server of a repository use the same constant, so both ends of a channel
// have to change names together.
inline const QString kSpacesRepositoryChannel = QStringLiteral("SpacesRepository");
inline const QString kInAppReviewRepositoryChannel = QStringLiteral("InAppReviewRepository");
inline const QString kIntercomRepositoryChannel = QStringLiteral("IntercomRepository");
inline const QString kRecentEmojiRepositoryChannel = QStringLiteral("RecentEmojiRepository");

// The spaces of the sidebar the user switched off, by id.
class SpacesRepository {
public:
    // The key under which the list is stored; after a rename a list stored earlier would no longer
    // be found.
    static inline const QString kDisabledSpacesKey = QStringLiteral("disabledSpaces");
    virtual ~SpacesRepository() = default;
    virtual QCoro::Task<QStringList> getDisabledSpaces() = 0;
    // Replaces the whole list. To drop a single id on the storing side, use removeTeamEntry.
    virtual QCoro::Task<> setDisabledSpaces(QStringList ids) = 0;
    // The current list first, then each change.
    virtual kit::Stream<QStringList> watchDisabledSpaces() = 0;
    virtual QCoro::Task<> clear() = 0;
};

// Every method works through one Preference, so a write made here goes through the same object
// that the watch streams come from.
class SharedPreferencesSpacesRepository final : public SpacesRepository {
public:
    explicit SharedPreferencesSpacesRepository(std::shared_ptr<StreamingPreferences> preferences);
    // Defined in the source file, because Preference is only declared here and unique_ptr needs
    // the complete type to delete it.
    ~SharedPreferencesSpacesRepository() override;
    QCoro::Task<QStringList> getDisabledSpaces() override;
    QCoro::Task<> setDisabledSpaces(QStringList ids) override;
    kit::Stream<QStringList> watchDisabledSpaces() override;
    QCoro::Task<> clear() override;
    // Removes the first occurrence of the team's id; writes only when there was one.
    QCoro::Task<> removeTeamEntry(QString teamId);

private:
    std::unique_ptr<Preference<QStringList>> disabled_;
};

// Offers just the interface: the server also answers removeTeamEntry, but this class has no method
// for it.
class IpcSpacesRepository final : public SpacesRepository {
public:
    explicit IpcSpacesRepository(EngineContext& context);
    QCoro::Task<QStringList> getDisabledSpaces() override;
    QCoro::Task<> setDisabledSpaces(QStringList ids) override;
    kit::Stream<QStringList> watchDisabledSpaces() override;
    QCoro::Task<> clear() override;

private:
    IpcPreferenceCalls calls_;
};

// When the application last asked the user for a review.
class InAppReviewRepository {
public:
    static inline const QString kLastReviewRequestedTimeKey = QStringLiteral("inAppReview.lastReviewRequestedTime");
    // Used here only to remove the count in the storing class's clear.
    static inline const QString kNumberOfAppOpensKey = QStringLiteral("inAppReview.numberOfAppOpens");
    virtual ~InAppReviewRepository() = default;
    // None until a time is set, after clear, or when the stored text is not a whole number.
    virtual QCoro::Task<std::optional<zyn::LocalDateTime>> getLastReviewRequestedTime() = 0;
    // Stored and sent in whole milliseconds, so finer parts of the time are lost.
    virtual QCoro::Task<> setLastReviewRequestedTime(zyn::LocalDateTime time) = 0;
    virtual QCoro::Task<> clear() = 0;
};

class SharedPreferencesInAppReviewRepository final : public InAppReviewRepository {
public:
    // Shares ownership of the store. It must not be null, since each method dereferences it
    // without a check.
    explicit SharedPreferencesInAppReviewRepository(std::shared_ptr<PreferencesStore> store) : store_(std::move(store)) {}
    QCoro::Task<std::optional<zyn::LocalDateTime>> getLastReviewRequestedTime() override;
    QCoro::Task<> setLastReviewRequestedTime(zyn::LocalDateTime time) override;
    QCoro::Task<> clear() override;

private:
    std::shared_ptr<PreferencesStore> store_;
};

// Sends the time as an integer and reads a null reply as none; any other reply that is not an
// integer throws.
class IpcInAppReviewRepository final : public InAppReviewRepository {
public:
    explicit IpcInAppReviewRepository(EngineContext& context);
    QCoro::Task<std::optional<zyn::LocalDateTime>> getLastReviewRequestedTime() override;
    QCoro::Task<> setLastReviewRequestedTime(zyn::LocalDateTime time) override;
    QCoro::Task<> clear() override;

private:
    IpcPreferenceCalls calls_;
};

// The hash that identifies the signed-in user to the support messenger.
class IntercomRepository {
public:
    static inline const QString kUserHashKey = QStringLiteral("intercomUserHash");
    virtual ~IntercomRepository() = default;
    virtual QCoro::Task<std::optional<QString>> getUserHash() = 0;
    // An empty hash is still a hash: it is stored as a pair of quotes and reads back as empty
    // text, not as none.
    virtual QCoro::Task<> setUserHash(QString hash) = 0;
    virtual QCoro::Task<> clear() = 0;
};

// Keeps no copy of the hash: each call goes to the store, so a change made there by other code is
// seen at the next read.
class SharedPreferencesIntercomRepository final : public IntercomRepository {
public:
    explicit SharedPreferencesIntercomRepository(std::shared_ptr<PreferencesStore> store) : store_(std::move(store)) {}
    QCoro::Task<std::optional<QString>> getUserHash() override;
    QCoro::Task<> setUserHash(QString hash) override;
    QCoro::Task<> clear() override;

private:
    std::shared_ptr<PreferencesStore> store_;
};

// The setter always sends text; only a reply can be null, which reads as no hash.
class IpcIntercomRepository final : public IntercomRepository {
public:
    explicit IpcIntercomRepository(EngineContext& context);
    QCoro::Task<std::optional<QString>> getUserHash() override;
    QCoro::Task<> setUserHash(QString hash) override;
    QCoro::Task<> clear() override;

private:
    IpcPreferenceCalls calls_;
};

// The emoji the user last picked in the emoji picker, newest first.
class RecentEmojiRepository {
public:
    static inline const QString kRecentEmojiKey = QStringLiteral("recentEmoji");
    virtual ~RecentEmojiRepository() = default;
    virtual QCoro::Task<QStringList> getRecentEmoji() = 0;
    // Replaces the whole list as given. The implementations here neither reorder, shorten nor
    // remove duplicates, so the caller has to put the newest first and limit the length.
    virtual QCoro::Task<> setRecentEmoji(QStringList emoji) = 0;
    virtual QCoro::Task<> clear() = 0;
};

class SharedPreferencesRecentEmojiRepository final : public RecentEmojiRepository {
public:
    explicit SharedPreferencesRecentEmojiRepository(std::shared_ptr<PreferencesStore> store) : store_(std::move(store)) {}
    QCoro::Task<QStringList> getRecentEmoji() override;
    QCoro::Task<> setRecentEmoji(QStringList emoji) override;
    QCoro::Task<> clear() override;

private:
    std::shared_ptr<PreferencesStore> store_;
};

// There is no watch here, so a change made elsewhere is seen only by calling getRecentEmoji again.
class IpcRecentEmojiRepository final : public RecentEmojiRepository {
public:
    explicit IpcRecentEmojiRepository(EngineContext& context);
    QCoro::Task<QStringList> getRecentEmoji() override;
    QCoro::Task<> setRecentEmoji(QStringList emoji) override;
    QCoro::Task<> clear() override;

private:
    IpcPreferenceCalls calls_;
};

// The server's handlers: "SpacesRepository" (unknown methods and streams refused as
// "Unsupported ..."), "IntercomRepository" (methods only; unknown ones are answered with null).
std::shared_ptr<void> serveSpacesRepository(EngineContext& context, std::shared_ptr<SharedPreferencesSpacesRepository> repository);
// Accepts any implementation of the interface. The result is an opaque handle, as with the other
// serve functions.
std::shared_ptr<void> serveIntercomRepository(EngineContext& context, std::shared_ptr<IntercomRepository> repository);
// "RecentEmojiRepository": methods only, the emoji as a list of texts; unknown ones fail with "Cannot handle method call!".
std::shared_ptr<void> serveRecentEmojiRepository(EngineContext& context, std::shared_ptr<RecentEmojiRepository> repository);

// Serves the repository on "InAppReviewRepository": the time as integer milliseconds since the
// epoch or null; another method fails with "Cannot handle method call!".
class IpcInAppReviewRepositoryHandler {
public:
    IpcInAppReviewRepositoryHandler(EngineContext& context, std::shared_ptr<InAppReviewRepository> repository);
    // Copying is deleted, which also rules out moving, so one handler stands for one call to
    // serve.
    IpcInAppReviewRepositoryHandler(const IpcInAppReviewRepositoryHandler&) = delete;
    IpcInAppReviewRepositoryHandler& operator=(const IpcInAppReviewRepositoryHandler&) = delete;

private:
    // The handle from serve; its type is hidden so that this header needs no channel types.
    std::shared_ptr<void> channel_;
};

}  // namespace quillane
