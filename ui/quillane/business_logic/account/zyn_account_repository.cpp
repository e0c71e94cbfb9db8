/*
 * Maps account operations onto two preference entries, one holding the whole account state and one
 * the ids of shared lists. Getters read the entry afresh, and the watchers derive from the account
 * entry's own stream, so they follow what the setters store. No coroutine here awaits between
 * reading and writing; an await added there would let another setter's change be overwritten by
 * the older copy.
 */
#include "ui/quillane/business_logic/account/zyn_account_repository.h"

#include "kit/async/exception.h"
#include "kit/async/stream_operators.h"

namespace quillane {

ZynAccountRepository::ZynAccountRepository(AccountSharedPreferences preferences) : preferences_(std::move(preferences)) {}

QString ZynAccountRepository::accountId() const {
    auto id = accountIdOrNull();
    // Only an absent id throws; an empty string counts as an id and is returned.
    if (!id) throw kit::StateError(QStringLiteral("Non-null account ID expected!"));
    return *id;
}

std::optional<QString> ZynAccountRepository::accountIdOrNull() const { return state().accountId; }

void ZynAccountRepository::setAccountId(const QString& id) {
    AccountState next = state();
    next.accountId = id;
    store(next);
}

std::int64_t ZynAccountRepository::sequenceId() const { return state().sequenceId; }

void ZynAccountRepository::setSequenceId(std::int64_t sequenceId) {
    AccountState next = state();
    next.sequenceId = sequenceId;
    store(next);
}

AccountSettings ZynAccountRepository::accountSettings() const {
    // Hides whether anything was stored; storedAccountSettings keeps that difference.
    return state().accountSettings.value_or(AccountSettings::defaults());
}

std::optional<AccountSettings> ZynAccountRepository::storedAccountSettings() const { return state().accountSettings; }

void ZynAccountRepository::setAccountSettings(const AccountSettings& settings) {
    AccountState next = state();
    next.accountSettings = settings;
    store(next);
}

QCoro::Task<> ZynAccountRepository::addDismissedBannerIds(QStringList ids) {
    AccountState next = state();
    QStringList banners = next.dismissedBannerIds.value_or(QStringList());
    for (const QString& id : ids) {
        // Looks in the growing list, so repeats within ids are dropped too: stored [a] with ids
        // [b, a, b] becomes [a, b].
        if (!banners.contains(id)) banners.push_back(id);
    }
    // Set even when ids is empty, which turns an absent list into an empty one and lets
    // watchBannerIsDismissed start answering.
    next.dismissedBannerIds = std::move(banners);
    if (!preferences_.account->setState(next)) {
        throw kit::StateError(QStringLiteral("Failed to store banner dismissal for [") + ids.join(QStringLiteral(", ")) +
                              QStringLiteral("]"));
    }
    co_return;
}

QCoro::Task<> ZynAccountRepository::clear() {
    // Both entries are tried: the next account must not count this one's shared lists.
    const bool sharedListsCleared = preferences_.sharedLists->clear();
    // If both entries fail, this error is the one reported.
    if (!preferences_.account->clear()) throw kit::StateError(QStringLiteral("Failed to clear the account state"));
    if (!sharedListsCleared) throw kit::StateError(QStringLiteral("Failed to clear the account's shared lists"));
    co_return;
}

QCoro::Task<bool> ZynAccountRepository::addSharedList(QString documentId) {
    QStringList ids = preferences_.sharedLists->getIds();
    // A known id is answered with false and nothing is written, so the count grows once per
    // document.
    if (ids.contains(documentId)) co_return false;
    ids.push_back(documentId);
    if (!preferences_.sharedLists->setIds(ids)) {
        throw kit::StateError(QStringLiteral("Failed to store the shared list ") + documentId);
    }
    co_return true;
}

QCoro::Task<std::int64_t> ZynAccountRepository::getSharedListCount() { co_return preferences_.sharedLists->getIds().size(); }

QCoro::Task<bool> ZynAccountRepository::getInitialSyncDone() { co_return state().initialSyncDone; }

QCoro::Task<> ZynAccountRepository::updateInitialSyncDone(bool done) {
    AccountState next = state();
    next.initialSyncDone = done;
    store(next);
    co_return;
}

kit::Stream<std::optional<QString>> ZynAccountRepository::watchAccountId() {
    // Applies no distinct, unlike watchInitialSyncDone, so a listener has to expect the same id
    // again after another field changes.
    return kit::map(preferences_.account->watch(), [](const AccountState& s) { return s.accountId; });
}

kit::Stream<std::optional<AccountSettings>> ZynAccountRepository::watchAccountSettings() {
    return kit::map(preferences_.account->watch(), [](const AccountState& s) { return s.accountSettings; });
}

kit::Stream<bool> ZynAccountRepository::watchInitialSyncDone() {
    // The source reports whole states, so without distinct a change of another field would repeat
    // the flag.
    return kit::distinct(kit::map(preferences_.account->watch(), [](const AccountState& s) { return s.initialSyncDone; }));
}

kit::Stream<bool> ZynAccountRepository::watchBannerIsDismissed(QString bannerId) {
    // Until a list is stored the stream stays silent instead of answering false. The filter is
    // also what makes the dereference in the map below valid.
    const auto withBanners =
        kit::where(preferences_.account->watch(), [](const AccountState& s) { return s.dismissedBannerIds.has_value(); });
    return kit::distinct(
        kit::map(withBanners, [bannerId](const AccountState& s) { return s.dismissedBannerIds->contains(bannerId); }));
}

void ZynAccountRepository::store(const AccountState& state) {
    if (!preferences_.account->setState(state)) {
        throw kit::StateError(QStringLiteral("Failed to store the account state ") + state.toString());
    }
}

}  // namespace quillane
