/*
 * Supplies the view models of both test files with in-memory collaborators, plus small builders
 * for users, teams and rows. A test creates the fakes, calls open(), pushes values into the
 * subjects and then reads the recorded calls and snackbars. The callbacks capture the address of
 * the fakes, so the fakes must stay in place and outlive the models; tests get this by declaring
 * them first. Apart from the slow searches, the fake coroutines never suspend, so a command is
 * finished when its call returns.
 */
#pragma once

// Stand-ins for the share popover's domains: a subject per stream, records of every command, and
// searches that answer at once from `directory` or wait on a completer per query.

#include "kit/async/clock.h"
#include "kit/async/completer.h"
#include "kit/async/fake_clock.h"
#include "kit/async/publish_subject.h"
#include "ui/quillane/ui/document/sharing/document_space_view_model.h"
#include "ui/quillane/ui/document/sharing/share_document_view_model.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

namespace quillane::share_testing {

using Items = ShareDocumentViewModel::Items;

// Gives the subject for a key and creates it on first use. The map's own index operator inserts a
// null pointer instead, so a test may write `rows["L"]->add(...)` only after something has watched
// "L".
template <class T>
kit::PublishSubject<T>& subject(std::map<QString, std::shared_ptr<kit::PublishSubject<T>>>& all, const QString& key) {
    auto& entry = all[key];
    if (!entry) entry = std::make_shared<kit::PublishSubject<T>>();
    return *entry;
}

inline User user(const QString& id, const QString& first, UserStatus status = UserStatus::active) {
    User u;
    u.id = id;
    u.firstName = first;
    u.email = id + QStringLiteral("@example.com");
    u.status = status;
    return u;
}

inline TeamModel team(const QString& id, const QString& name, int members = 3) {
    TeamModel t;
    t.id = id;
    t.name = name;
    t.memberCount = members;
    return t;
}

inline Document row(const QString& id, const QString& title, std::optional<QString> token = std::nullopt) {
    Document d;
    d.id = id;
    d.title = title;
    // Author and owner are both the account that Fakes reports, so a plain row is the user's own
    // document.
    d.authorId = QStringLiteral("me");
    d.ownerId = QStringLiteral("me");
    d.shareLinkToken = std::move(token);
    return d;
}

// Keeps the order of the items, so comparisons also check sorting and repeats.
inline QStringList ids(const Items& items) {
    QStringList out;
    for (const auto& item : items) out << item->id;
    return out;
}

struct Fakes {
    // Must come before `scope` and `debouncer`: both are built from it, and members are destroyed
    // in reverse order, so the clock goes last.
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    std::map<QString, std::shared_ptr<kit::PublishSubject<std::optional<Document>>>> rows;
    std::map<QString, std::shared_ptr<kit::PublishSubject<std::optional<QString>>>> parents, avatars;
    kit::PublishSubject<QStringList> userIds, teamIds;
    kit::PublishSubject<std::vector<User>> users;
    kit::PublishSubject<std::vector<TeamModel>> teams;
    std::vector<User> directory;
    // Keyed by the exact text the model searches for, after trimming.
    std::map<QString, std::shared_ptr<kit::Completer<std::vector<User>>>> slowSearches;
    QStringList searched, checkedEmails, avatarWatches;
    std::optional<UserInviteCheckResult> verdict;
    std::vector<User> serverUsers;  // what getUserById finds beyond the known users
    std::optional<QString> invitedId;
    // Null means success; once set, a failure applies to each later call until the test changes
    // it.
    std::exception_ptr shareFailure, inviteFailure;
    std::vector<std::pair<QString, QString>> shared, unshared;  // (kind:id, document)
    QStringList invited, linkCalls;
    std::vector<std::pair<QString, ShareSnackbarType>> snackbars;
    // One debouncer for each model opened from these fakes, so typing in one can hold back
    // another.
    std::shared_ptr<ShareSearchDebouncer> debouncer = std::make_shared<ShareSearchDebouncer>(&clock);

    ShareDocumentViewModel::Collaborators collaborators() {
        ShareDocumentViewModel::Collaborators c;
        c.accountId = []() -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("me"); };
        c.listUrl = [](const QString& id) { return QStringLiteral("https://app.example/lists/") + id; };
        c.watchDocument = [this](const QString& id) { return subject(rows, id).stream(); };
        c.watchParentId = [this](const QString& id) { return subject(parents, id).stream(); };
        // The document id is ignored, so two models opened from the same fakes would see the same
        // collaborators.
        c.watchDirectUserIds = [this](const QString&) { return userIds.stream(); };
        c.watchTeamIds = [this](const QString&) { return teamIds.stream(); };
        c.watchAllUsers = [this] { return users.stream(); };
        c.watchAllTeams = [this] { return teams.stream(); };
        c.watchTeamAvatarUrl = [this](const QString& id) {
            // Noted on each request for a watch, so a watch that was started again shows as a
            // repeated id.
            avatarWatches << id;
            return subject(avatars, id).stream();
        };
        // The query is taken by value because a coroutine that waits keeps its own copy of such a
        // parameter, while a reference could dangle by the time it resumes.
        c.searchUsers = [this](QString query) -> QCoro::Task<std::vector<User>> {
            // Recorded before any waiting, so a slow search counts as soon as it starts.
            searched << query;
            if (auto it = slowSearches.find(query); it != slowSearches.end()) co_return co_await it->second->future();
            std::vector<User> found;
            // Matches first names only, ignoring case, and leaves nobody out by status or author;
            // such filtering is up to the model.
            for (const User& u : directory)
                if (u.firstName.contains(query, Qt::CaseInsensitive)) found.push_back(u);
            co_return found;
        };
        c.getUserById = [this](QString id) -> QCoro::Task<std::optional<User>> {
            for (const User& u : serverUsers)
                if (u.id == id) co_return u;
            co_return std::nullopt;
        };
        c.checkEmail = [this](QString email) -> QCoro::Task<std::optional<UserInviteCheckResult>> {
            checkedEmails << email;
            co_return verdict;
        };
        c.inviteUser = [this](QString email) -> QCoro::Task<std::optional<QString>> {
            // Noted before the failure is thrown, so tests see the attempt even when it fails;
            // grants and removals are noted only when they succeed.
            invited << email;
            if (inviteFailure) std::rethrow_exception(inviteFailure);
            co_return invitedId;
        };
        c.shareWithUser = [this](QString doc, User u) -> QCoro::Task<> {
            if (shareFailure) std::rethrow_exception(shareFailure);
            // The prefix keeps users and teams with equal ids apart in one list: user bob becomes
            // "user:bob".
            shared.emplace_back(QStringLiteral("user:") + u.id, doc);
            co_return;
        };
        c.unshareWithUser = [this](QString doc, QString id) -> QCoro::Task<> {
            if (shareFailure) std::rethrow_exception(shareFailure);
            unshared.emplace_back(QStringLiteral("user:") + id, doc);
            co_return;
        };
        c.shareWithTeam = [this](QString doc, QString id) -> QCoro::Task<> {
            if (shareFailure) std::rethrow_exception(shareFailure);
            shared.emplace_back(QStringLiteral("team:") + id, doc);
            co_return;
        };
        c.unshareWithTeam = [this](QString doc, QString id) -> QCoro::Task<> {
            if (shareFailure) std::rethrow_exception(shareFailure);
            unshared.emplace_back(QStringLiteral("team:") + id, doc);
            co_return;
        };
        // Only records the request. The test has to emit a row with or without a token for the
        // model's setting to change.
        c.enableShareLink = [this](QString doc) -> QCoro::Task<> {
            linkCalls << QStringLiteral("enable:") + doc;
            co_return;
        };
        c.disableShareLink = [this](QString doc) -> QCoro::Task<> {
            linkCalls << QStringLiteral("disable:") + doc;
            co_return;
        };
        // Rethrows so that an error the model did not handle is not lost silently.
        c.reportError = [](std::exception_ptr error) { std::rethrow_exception(error); };
        c.searchDebouncer = debouncer;
        return c;
    }

    std::unique_ptr<ShareDocumentViewModel> open(const QString& id = QStringLiteral("L")) {
        auto model = std::make_unique<ShareDocumentViewModel>(collaborators());
        auto started = model->initialize(id, [this](const QString& message, ShareSnackbarType type) { snackbars.emplace_back(message, type); });
        // Initialization includes a coroutine for the account id, which ends at once here. EXPECT
        // is used because a GoogleTest ASSERT can return only from a void function, and this one
        // returns the model.
        EXPECT_TRUE(started.isReady());
        return model;
    }
};

// The space row's domains.
inline Document ownedBy(const QString& id, const QString& title, const QString& owner, OwnerType type) {
    // Only the owner is replaced; the author remains "me" even when a team owns the document.
    Document d = row(id, title);
    d.ownerId = owner;
    d.ownerType = type;
    return d;
}

inline CollaboratorTeam collaboratorTeam(const QString& id, const QString& name, const QString& avatar = {}) {
    CollaboratorTeam t;
    t.id = id;
    t.name = name;
    t.avatarUrl = avatar;
    return t;
}

// Needs no clock, unlike Fakes, because nothing in the space row is debounced here.
struct SpaceFakes {
    std::map<QString, std::shared_ptr<kit::PublishSubject<std::optional<Document>>>> rows;
    std::map<QString, std::shared_ptr<kit::PublishSubject<std::optional<QString>>>> avatars;
    kit::PublishSubject<QStringList> teamIds;
    kit::PublishSubject<std::vector<TeamModel>> userTeams;
    kit::PublishSubject<std::vector<CollaboratorTeam>> collaboratorTeams;
    QStringList avatarWatches, sent;
    // Shared by the three commands: while it is set, a change of owner, a grant and a removal each
    // throw it.
    std::exception_ptr failure;
    std::vector<std::pair<QString, ShareSnackbarType>> snackbars;

    DocumentSpaceViewModel::Collaborators collaborators() {
        DocumentSpaceViewModel::Collaborators c;
        c.watchDocument = [this](const QString& id) { return subject(rows, id).stream(); };
        c.watchTeamIds = [this](const QString&) { return teamIds.stream(); };
        c.watchUserTeams = [this] { return userTeams.stream(); };
        c.watchCollaboratorTeams = [this] { return collaboratorTeams.stream(); };
        c.watchTeamAvatarUrl = [this](const QString& id) {
            avatarWatches << id;
            return subject(avatars, id).stream();
        };
        // No team means the user's own account: moving L to t1 is noted as "owner:L:t1", and
        // moving it back as "owner:L:account".
        c.changeOwnership = [this](QString doc, std::optional<QString> team) -> QCoro::Task<> {
            // Thrown before the command is noted, so `sent` holds only commands that went through.
            if (failure) std::rethrow_exception(failure);
            sent << QStringLiteral("owner:%1:%2").arg(doc, team.value_or(QStringLiteral("account")));
            co_return;
        };
        c.shareWithTeam = [this](QString doc, QString team) -> QCoro::Task<> {
            if (failure) std::rethrow_exception(failure);
            sent << QStringLiteral("share:%1:%2").arg(doc, team);
            co_return;
        };
        c.unshareWithTeam = [this](QString doc, QString team) -> QCoro::Task<> {
            if (failure) std::rethrow_exception(failure);
            sent << QStringLiteral("unshare:%1:%2").arg(doc, team);
            co_return;
        };
        c.reportError = [](std::exception_ptr error) { std::rethrow_exception(error); };
        return c;
    }

    std::unique_ptr<DocumentSpaceViewModel> open(const QString& id = QStringLiteral("L")) {
        auto model = std::make_unique<DocumentSpaceViewModel>(collaborators());
        // Sets up the model's watches and gives it the snackbar callback, so tests can emit as
        // soon as open() returns.
        model->initialize(id, [this](const QString& message, ShareSnackbarType type) { snackbars.emplace_back(message, type); });
        return model;
    }
};

}  // namespace quillane::share_testing
