/*
 * Runs a SidebarViewModel in tests without a window or container. Sidebar groups, collapsed items
 * and stars pass through real use cases and an engine that applies events to a repository over
 * in-memory preferences, while rows, tree, teams, spaces, settings and user are pushed through
 * subjects. A test adjusts the collaborators, calls start(), then feeds data or invokes the model,
 * and checks either the stored groups or the recorded calls. Publish subjects do not replay, so
 * values pushed before start() are lost.
 */
#pragma once

#include "kit/async/publish_subject.h"
#include "ui/quillane/business_logic/error_reporting/testing/recording_error_reporting_service.h"
#include "ui/quillane/business_logic/settings/streaming_preferences.h"
#include "ui/quillane/business_logic/settings/testing/memory_preferences_store.h"
#include "ui/quillane/business_logic/sidebar/sidebar_event_handler.h"
#include "ui/quillane/business_logic/sidebar/sidebar_use_cases.h"
#include "ui/quillane/business_logic/sidebar/testing/applying_sidebar_engine.h"
#include "ui/quillane/ui/sidebar/sidebar_view_model.h"

#include <QCoreApplication>

#include <memory>
#include <vector>

namespace quillane::testing {

using Id = SidebarGroupIdentifier;
using Forest = SidebarViewModel::Forest;

inline SidebarItem doc(const QString& id) { return SidebarItem::document(id); }
inline SidebarItem page(SidebarPageType type) { return SidebarItem::page(type); }


// Handling one event may post another, such as a stream value that triggers a further update, so
// the rounds repeat. Fifty is a fixed bound and not a wait: a timer due later is not waited for.
inline void drain() {
    for (int i = 0; i < 50; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// The default owner "me" matches the fixture's accountId, so a plain row belongs to the current
// account. The author stays "me" even when another owner is passed.
inline Document row(const QString& id, const QString& title, OwnerType ownerType = OwnerType::account, const QString& ownerId = "me") {
    Document d;
    d.id = id;
    d.title = title;
    d.ownerType = ownerType;
    d.ownerId = ownerId;
    d.authorId = "me";
    return d;
}

inline TeamModel team(const QString& id) {
    TeamModel t;
    t.id = id;
    t.name = "Team " + id;
    return t;
}

// The field order must match the braces in moveOrCopySidebarItem below: toGroup and fromGroup have
// one type, so a swap would compile and record reversed moves.
struct MoveCall {
    SidebarItem item;
    std::optional<Id> toGroup, fromGroup;
    std::optional<SidebarItem> afterItem;
    std::optional<QString> afterGroupId;
    bool operator==(const MoveCall&) const = default;
};
struct SublistCall {
    QString sublistId;
    std::optional<QString> parent;
    std::optional<AddSublistAnchor> anchor;
    bool operator==(const SublistCall&) const = default;
};

// The sidebar view model over the real sidebar store and use cases (their events applied
// locally), with the lists' rows, tree, teams and settings fed by subjects; the moves record
// their calls.
struct SidebarFixture {
    // The lambdas capture this, so the fixture must stay where it was built: a copy would still
    // use the first one's members. Entries not assigned here are empty functions, and calling one
    // throws std::bad_function_call; a test reaching such an operation sets it before start().
    SidebarFixture() {
        auto& c = collaborators;
        c.getAccountIdOrNull = [this] { return accountId; };
        c.watchDocumentsForest = [this] { return forest.stream(); };
        c.watchSidebarGroups = [this] { return WatchSidebarGroupsUseCase(repository, engine).call(); };
        c.watchCollapsedSidebarItems = [this] { return WatchCollapsedSidebarItemsUseCase(repository, engine).call(); };
        c.watchAccountSettings = [this] { return settings.stream(); };
        c.watchDisabledSpaces = [this] { return spaces.stream(); };
        c.watchTeamsForCurrentUser = [this] { return teams.stream(); };
        c.watchAccountUser = [this] { return user.stream(); };
        c.watchAutoHideSidebarEnabled = [this] { return WatchAutoHideSidebarEnabledUseCase(repository, engine).call(); };
        c.watchHasUnreadUpdates = [this] { return unread.stream(); };
        // Records the latest ids but does not filter by them: whatever the test pushes into rows
        // arrives as it is.
        c.watchDocumentsByIds = [this](QStringList ids) {
            watchedIds = ids;
            return rows.stream();
        };
        c.addDocumentToLastViewedGroup = [this](QString id) { return AddDocumentToLastViewedGroupUseCase(repository, engine).call(id); };
        // Has no co_await, so the owner is recorded during the call itself. No row is fed for
        // "new-list"; a test that needs one pushes it.
        c.createNewDocument = [this](DocumentOwner owner) -> QCoro::Task<QString> {
            created.push_back(owner);
            co_return QStringLiteral("new-list");
        };
        c.starDocument = [this](QString id, std::optional<Id> group) { return StarDocumentUseCase(repository, engine).call(id, group); };
        // Records the call and then really unstars, so a test can check both the arguments and the
        // stored result.
        c.unstarDocument = [this](QString id, std::optional<Id> group) {
            unstarred.push_back({id, group});
            return UnstarDocumentUseCase(repository, engine).call(id, group);
        };
        c.toggleSidebarItemCollapsed = [this](SidebarItem item, bool collapsed) { ToggleSidebarItemCollapsedUseCase(repository, engine).call(item, collapsed); };
        c.deleteSidebarGroup = [this](QString id) { return DeleteSidebarGroupUseCase(repository, engine).call(id); };
        c.toggleExpandedSidebarGroup = [this](Id group, bool expanded) { return ToggleExpandedSidebarGroupUseCase(repository, engine).call(group, expanded); };
        c.moveSidebarGroup = [this](QString id, std::optional<QString> after) { return MoveSidebarGroupUseCase(repository, engine).call(id, after); };
        c.moveSidebarPage = [this](SidebarPageType type, Id from, std::optional<SidebarPageType> after) {
            return MoveSidebarPageUseCase(repository, engine).call(type, from, after);
        };
        c.createSidebarGroup = [this](QString id) { return CreateSidebarGroupUseCase(repository, engine).call(id); };
        c.renameSidebarGroup = [this](QString id, QString title) { return RenameSidebarGroupUseCase(repository, engine).call(id, title); };
        // Only records: stored() is the same after a move.
        c.moveOrCopySidebarItem = [this](SidebarItem item, std::optional<Id> to, std::optional<Id> from, std::optional<SidebarItem> afterItem,
                                         std::optional<QString> afterGroupId) -> QCoro::Task<> {
            moves.push_back({item, to, from, afterItem, afterGroupId});
            co_return;
        };
        c.moveSublist = [this](QString id, std::optional<QString> parent, std::optional<AddSublistAnchor> anchor) -> QCoro::Task<> {
            sublistMoves.push_back({id, parent, anchor});
            co_return;
        };
        // Increments first, so the ids run section-1, section-2 and so on, predictable in
        // assertions.
        c.newId = [this] { return QStringLiteral("section-%1").arg(++ids); };
        c.reportError = [this](std::exception_ptr) { ++errorsReported; };
    }

    // The model gets a copy of the collaborators, so replacing an entry afterwards has no effect
    // on it. The final drain lets the first stored values arrive before the test looks.
    SidebarViewModel& start() {
        model = std::make_shared<SidebarViewModel>(collaborators);
        model->initialize([this](IllegalSublistMoveReason reason) { refusals.push_back(reason); });
        drain();
        return *model;
    }
    void setGroups(SidebarGroups groups) {
        repository->setSidebarGroups(std::move(groups));
        drain();
    }
    // A forest of chains: each inner list is a path from a top-level list down.
    static Forest chains(const std::vector<QStringList>& paths) {
        // The paths {a, b, c} and {d} give a as a top-level list, b under a, c under b, and d as a
        // second top-level list. An empty path adds nothing.
        Forest f;
        for (const auto& path : paths) {
            for (int i = 0; i < path.size(); ++i) {
                if (i == 0) f.addNode(path[i]);
                else f.addChild(path[i - 1], path[i]);
            }
        }
        return f;
    }
    // The forest goes first, so that rows requested in response to it can be subscribed before the
    // rows are pushed.
    void feed(const Forest& f, std::vector<Document> documents) {
        forest.add(f);
        rows.add(std::move(documents));
        drain();
    }
    SidebarGroups stored() const { return repository->sidebarGroups(); }

    // Members initialise in declaration order, and each one here is built from those above it, so
    // this block cannot be reordered freely.
    std::shared_ptr<RecordingErrorReportingService> errors = std::make_shared<RecordingErrorReportingService>();
    std::shared_ptr<MemoryPreferencesStore> store = std::make_shared<MemoryPreferencesStore>();
    std::shared_ptr<StreamingPreferences> streaming = std::make_shared<StreamingPreferences>(store);
    std::shared_ptr<ZynSidebarRepository> repository =
        std::make_shared<ZynSidebarRepository>(std::make_shared<SidebarSharedPreferences>(streaming, errors));
    SidebarEventHandler handler{repository, errors};
    // Holds a raw pointer to the handler member, so the handler must outlive it.
    std::shared_ptr<ApplyingSidebarEngine> engine = std::make_shared<ApplyingSidebarEngine>(&handler);

    std::optional<QString> accountId = QStringLiteral("me");
    kit::PublishSubject<Forest> forest;
    kit::PublishSubject<std::vector<Document>> rows;
    kit::PublishSubject<std::optional<AccountSettings>> settings;
    kit::PublishSubject<QSet<QString>> spaces;
    kit::PublishSubject<std::vector<TeamModel>> teams;
    kit::PublishSubject<std::optional<UserStub>> user;
    kit::PublishSubject<bool> unread;
    QStringList watchedIds;
    std::vector<DocumentOwner> created;
    std::vector<std::pair<QString, std::optional<Id>>> unstarred;
    std::vector<MoveCall> moves;
    std::vector<SublistCall> sublistMoves;
    std::vector<IllegalSublistMoveReason> refusals;
    // errorsReported counts what the view model reports; errors above receives what the repository
    // and handler report.
    int ids = 0, errorsReported = 0;
    SidebarViewModel::Collaborators collaborators;
    // Declared last and so released first, while the subjects and stores it subscribes to still
    // exist.
    std::shared_ptr<SidebarViewModel> model;
};


}  // namespace quillane::testing
