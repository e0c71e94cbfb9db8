/*
 * Wires a DocumentViewModel to in-memory streams and recording vectors, so that a test can drive
 * it step by step on a clock moved by hand. A test creates a Fakes, calls open, adds values to the
 * subjects, then reads the model's getters or the recorded commands. The collaborator lambdas hold
 * the address of the Fakes, so it must stay in place and outlive the models opened from it. Models
 * opened from the same Fakes share its subjects, clock and pending title sends.
 */
#pragma once

// Stand-ins for the list page's domains: a subject per stream, records of the commands.

#include "kit/async/clock.h"
#include "kit/async/fake_clock.h"
#include "kit/async/publish_subject.h"
#include "ui/quillane/ui/document/page/document_view_model.h"
#include "ui/quillane/ui/document/page/pending_title_sends.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

namespace quillane::testing {

using State = DocumentViewModelState;
using Forest = DocumentViewModel::Forest;

// An entry stays null until subject() fills it. Tests that write rows["L"]->add(...) go straight
// through the map, so the model must have asked for that key before.
template <class T>
using Subjects = std::map<QString, std::shared_ptr<kit::PublishSubject<T>>>;

// Creates the subject on the first request for a key and returns that same one afterwards, so two
// watches of one list hear the same values.
template <class T>
kit::PublishSubject<T>& subject(Subjects<T>& all, const QString& key) {
    auto& entry = all[key];
    if (!entry) entry = std::make_shared<kit::PublishSubject<T>>();
    return *entry;
}

// Member order matters: the clock is built before the scope that refers to it, and the title sends
// come after both, so they find the fake timers. Destruction runs the other way round, with the
// clock outliving its users.
struct Fakes {
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    Subjects<std::optional<Document>> rows;
    // Keyed by the asked ids joined with commas, in the order asked: R then P is "R,P", not "P,R".
    Subjects<std::vector<Document>> rowsByIds;
    Subjects<std::optional<QString>> parents;
    kit::PublishSubject<DocumentStarState> star;
    kit::PublishSubject<QStringList> filtered, subscribers;
    kit::PublishSubject<std::vector<User>> users;
    kit::PublishSubject<QSet<QString>> disabled;
    kit::PublishSubject<bool> loading;
    kit::PublishSubject<std::vector<TeamModel>> teams;
    kit::PublishSubject<Forest> forest;
    Subjects<std::optional<MeetingStub>> meetings;
    std::vector<std::pair<QString, QString>> titles;
    std::vector<std::pair<QString, QString>> emojis;
    std::vector<QString> starred, unstarred;
    std::vector<std::pair<QString, QString>> accessRequests;
    // Read when the request runs, so a test sets it before loading ends.
    RequestDocumentAccessResult accessResult = RequestDocumentAccessResult::granted;
    std::vector<std::pair<DocumentSnackbarKind, QString>> snackbars;
    int nestingRefusals = 0;
    std::vector<QString> incomplete, tracked, printed, left;
    std::vector<std::pair<QString, QString>> deleted;
    // Shared by the opened models, as the window does with its pages: a title typed in one model
    // stays pending after that model is gone.
    std::shared_ptr<PendingTitleSends> titleSends = std::make_shared<PendingTitleSends>();

    DocumentViewModel::Collaborators collaborators() {
        DocumentViewModel::Collaborators c;
        // The same id as the owner and author that row() fills in, so a plain row belongs to the
        // current user.
        c.accountId = []() -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("me"); };
        c.watchDocument = [this](const QString& id) { return subject(rows, id).stream(); };
        c.watchDocumentsByIds = [this](const QStringList& ids) { return subject(rowsByIds, ids.join(',')).stream(); };
        // The id is ignored here and for the filter and the subscribers: one subject serves
        // whichever list is open.
        c.watchStarState = [this](const QString&) { return star.stream(); };
        c.watchFilteredTaskIds = [this](const QString&) { return filtered.stream(); };
        c.watchAllUsers = [this] { return users.stream(); };
        c.watchSubscriberIds = [this](const QString&) { return subscribers.stream(); };
        c.watchDisabledSpaces = [this] { return disabled.stream(); };
        c.watchLoading = [this] { return loading.stream(); };
        c.watchParentId = [this](const QString& id) { return subject(parents, id).stream(); };
        c.watchTeams = [this] { return teams.stream(); };
        c.watchForest = [this] { return forest.stream(); };
        c.watchMeeting = [this](const QString& id) { return subject(meetings, id).stream(); };
        // Takes its strings by value, as a coroutine's reference parameters can dangle. The body
        // awaits nothing, so the result is there as soon as the call returns.
        c.requestAccess = [this](QString id, QString token) -> QCoro::Task<RequestDocumentAccessResult> {
            accessRequests.emplace_back(id, token);
            co_return accessResult;
        };
        c.updateEmoji = [this](QString id, QString emoji) -> QCoro::Task<> {
            emojis.emplace_back(id, emoji);
            co_return;
        };
        c.updateTitle = [this](QString id, QString title) -> QCoro::Task<> {
            titles.emplace_back(id, title);
            co_return;
        };
        c.updateShowCompletedTasks = [](QString, bool) -> QCoro::Task<> { co_return; };
        c.star = [this](QString id) -> QCoro::Task<> {
            starred.push_back(id);
            co_return;
        };
        c.unstar = [this](QString id) -> QCoro::Task<> {
            unstarred.push_back(id);
            co_return;
        };
        c.markTasksIncomplete = [this](QString id) -> QCoro::Task<> {
            incomplete.push_back(id);
            co_return;
        };
        c.track = [this](const QString& name) { tracked.push_back(name); };
        // Reports the failure each time, which lets a test follow the message up to the snackbar.
        c.print = [this](QString id, std::function<void(const QString&)> showError) -> QCoro::Task<> {
            printed.push_back(id);
            showError(QStringLiteral("Unable to fetch the print page!"));
            co_return;
        };
        c.deleteDocument = [this](QString id, QString origin) -> QCoro::Task<> {
            deleted.emplace_back(id, origin);
            co_return;
        };
        c.leave = [this](QString id) -> QCoro::Task<> {
            left.push_back(id);
            co_return;
        };
        // Throws the error again instead of swallowing it, so an unexpected failure shows up in
        // the test.
        c.reportError = [](std::exception_ptr error) { std::rethrow_exception(error); };
        c.titleSends = titleSends;
        return c;
    }

    std::unique_ptr<DocumentViewModel> open(const QString& id, std::optional<QString> token = std::nullopt) {
        auto model = std::make_unique<DocumentViewModel>(collaborators());
        auto started = model->initialize(id, [this] { ++nestingRefusals; }, std::move(token),
                                         [this](DocumentSnackbarKind kind, const QString& message) { snackbars.emplace_back(kind, message); });
        // Nothing here waits for the task, so initialize must have run to its end before the model
        // is handed out.
        EXPECT_TRUE(started.isReady());
        return model;
    }
};

inline Document row(const QString& id, const QString& title = QStringLiteral("Trip")) {
    Document d;
    d.id = id;
    d.title = title;
    d.ownerId = QStringLiteral("me");
    d.authorId = QStringLiteral("me");
    return d;
}

inline User user(const QString& id, const QString& first) {
    User u;
    u.id = id;
    u.firstName = first;
    return u;
}

}  // namespace quillane::testing
