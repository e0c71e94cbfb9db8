/*
 * Drives the view model through subjects: a test adds a value to a stream, then reads the getters,
 * the notification count and the recorded calls. SetUp has already run initialize for task t1, so
 * each test starts with the watches listening. Stream updates are checked right after add, which
 * relies on their being delivered within that call. Source app lookups instead stay suspended
 * until answer() feeds the subject of that id and lets the event loop run.
 */
#include "ui/quillane/ui/task_details/task_details_view_model.h"

#include "kit/async/exception.h"
#include "kit/async/publish_subject.h"
#include "kit/async/stream_operators.h"
#include "kit/json/json.h"
#include "ui/quillane/database/link_rows.h"

#include <QCoreApplication>

#include "ui/quillane/ui/task_details/tests/task_details_people.h"

#include <gtest/gtest.h>

#include <map>

namespace quillane {
namespace {

using testing::person;
using testing::userIds;

// The id, author and assignee are the same in each model, so tests tell updates apart by title.
// Passing a source app id is what makes the view model start a lookup.
TaskItemModel model(const QString& title, std::optional<QString> sourceAppId = std::nullopt) {
    TaskItemModel t;
    t.id = "t1";
    t.title = title;
    t.authorId = "anna";
    t.assigneeId = "ben";
    if (sourceAppId) t.externalSource = ExternalSource{*sourceAppId, std::nullopt, QStringLiteral("https://mail.example.org/1"), std::nullopt};
    return t;
}

ChatMessage message(const QString& id, MessageType type = MessageType::text, std::optional<QString> attachmentId = std::nullopt) {
    ChatMessage m;
    m.id = id;
    m.message = "text of " + id;
    m.messageType = type;
    m.attachmentId = std::move(attachmentId);
    // Distinct from any recording's URL, so a test can see whether the merge replaced it.
    m.mediaUrl = "own://" + id;
    return m;
}

// A view model over subjects the test feeds; source-app lookups wait until the test answers them.
class TaskDetailsViewModelTest : public ::testing::Test {
protected:
    kit::PublishSubject<std::optional<TaskItemModel>> task;
    kit::PublishSubject<std::vector<User>> users;
    kit::PublishSubject<QHash<QString, QString>> teams;
    kit::PublishSubject<std::vector<TaskAccess>> access;
    kit::PublishSubject<std::vector<ChatMessage>> messages;
    kit::PublishSubject<std::vector<ZynAttachment>> attachments;
    // One answer per looked-up id: a source app, or none for a failure.
    std::map<QString, std::shared_ptr<kit::PublishSubject<std::optional<SourceApp>>>> lookups;
    QStringList calls;
    std::vector<bool> found;
    int notified = 0;
    // Held by pointer so that a test can destroy the view model while a lookup is still waiting.
    std::shared_ptr<TaskDetailsViewModel> vm;

    void SetUp() override {
        // watchLabels, watchParents and deleteMessage stay unset, so initialize also runs with
        // some services absent.
        TaskDetailsViewModel::Services s;
        s.watchTask = [this](QString id) {
            calls << "watch task " + id;
            return task.stream();
        };
        s.watchUsers = [this] { return users.stream(); };
        s.watchTeamNames = [this] { return teams.stream(); };
        s.watchAccess = [this](QString) { return access.stream(); };
        s.watchMessages = [this](QString) { return messages.stream(); };
        s.watchAttachments = [this](QString) { return attachments.stream(); };
        s.accountId = [] { return QStringLiteral("me"); };
        s.getSourceApp = [this](QString id) -> QCoro::Task<SourceApp> {
            auto& answer = lookups[id];
            // One subject per id, shared by repeated lookups of the same app.
            if (!answer) answer = std::make_shared<kit::PublishSubject<std::optional<SourceApp>>>();
            // A local of the coroutine, so the stream lives in its frame while the wait below is
            // suspended.
            kit::Stream<std::optional<SourceApp>> answered = answer->stream();
            const std::optional<SourceApp> app = co_await kit::first(answered);
            // Turns the answer "none" into the failure that the view model has to swallow.
            if (!app) throw kit::StateError("No source app found for " + id);
            co_return *app;
        };
        s.markAllMessagesRead = [this](QString id) -> QCoro::Task<> {
            calls << "read all " + id;
            co_return;
        };
        s.sendMessage = [this](QString id, QString text, std::optional<QStringList> mentioned) -> QCoro::Task<> {
            calls << "send " + id + ": " + text + " @" + mentioned.value_or(QStringList{}).join(',');
            co_return;
        };
        vm = std::make_shared<TaskDetailsViewModel>(std::move(s));
        // Added before initialize, which notifies too. The count is therefore not 0 when a test
        // starts, and tests compare with a value they saved.
        vm->addListener([this] { ++notified; });
        vm->initialize("t1", [this](bool isFound) { found.push_back(isFound); });
    }
    void TearDown() override { vm->dispose(); }

    void answer(const QString& sourceAppId, std::optional<SourceApp> app) {
        // Indexing the map adds a null entry for an id nobody looked up; the assertion catches it
        // before it is dereferenced.
        ASSERT_TRUE(lookups[sourceAppId]) << "no lookup of " << sourceAppId.toStdString();
        lookups[sourceAppId]->add(std::move(app));
        // Lets a resumption queued on the event loop run before the test looks at the result.
        QCoreApplication::processEvents();
    }
    static SourceApp app(const QString& id) {
        SourceApp a;
        a.id = id;
        a.names = {{"default", "App " + id}};
        return a;
    }
};

TEST_F(TaskDetailsViewModelTest, LoadsOnceTheTaskAndTheUsersAreKnownAndAMissingTaskKeepsTheLastModel) {
    // The watch comes before the read mark, the order in which initialize starts them.
    EXPECT_EQ(calls, (QStringList{"watch task t1", "read all t1"})) << "every message of the task is marked read once, on opening";
    EXPECT_TRUE(vm->messages().empty());
    task.add(model("Buy milk"));
    EXPECT_FALSE(vm->loaded()) << "no users yet";
    // An empty list still counts as the users' first answer, which is the last thing loaded() was
    // waiting for.
    users.add({});
    EXPECT_TRUE(vm->loaded()) << "a database without users yet still shows the task";
    users.add({person("me", "Me"), person("anna", "Anna"), person("ben", "Ben")});
    EXPECT_TRUE(vm->loaded());
    EXPECT_EQ(vm->taskAssignee()->id, "ben");
    EXPECT_EQ(vm->taskAuthorFirstName(), "Anna");
    EXPECT_EQ(vm->currentUser()->id, "me");

    TaskItemModel deleted = model("Gone");
    // Any value in deletedAt marks the task as deleted; the moment itself is not looked at.
    deleted.deletedAt = zyn::UtcDateTime::fromMicrosecondsSinceEpoch(1);
    task.add(deleted);
    task.add(std::nullopt);
    task.add(model("Back"));
    // One report per update: the model, the deleted one, the missing one, and the task back again.
    EXPECT_EQ(found, (std::vector<bool>{true, false, false, true}));
    const int before = notified;
    // taskChanged reports false and returns before it stores the model or notifies, so "Gone"
    // never reaches task().
    task.add(deleted);
    EXPECT_EQ(vm->task()->title, "Back") << "the values stay on the last model";
    EXPECT_EQ(vm->taskAssignee()->id, "ben");
    EXPECT_EQ(notified, before) << "a missing task changes no value";
}

TEST_F(TaskDetailsViewModelTest, AccessNamesKnownPeopleButNeverTheSignedInUser) {
    users.add({person("me", "Me"), person("u1", "Anna"), person("u2", "Ben")});
    teams.add({{"tm", "Design"}});
    EXPECT_EQ(vm->accessLines(), TaskAccessLines{}) << "no access list yet";
    access.add({{"t1", "me", TaskAccessorType::individual, 1},
                {"t1", "u2", TaskAccessorType::individual, 1},
                {"t1", "u1", TaskAccessorType::individual, 1},
                {"t1", "gone", TaskAccessorType::team, 1}});
    // Ben before Anna is the order of the access list, not of the names. "me" is left out, and the
    // unnamed team makes the 1.
    EXPECT_EQ(vm->accessLines(), (TaskAccessLines{{"Ben", "Anna"}, {}, 1}));
    // The new list replaces the old one, so Ben and Anna are gone from the lines.
    access.add({{"t1", "tm", TaskAccessorType::team, 1}, {"t1", "stranger", TaskAccessorType::individual, 1}});
    EXPECT_EQ(vm->accessLines(), (TaskAccessLines{{}, {"Design"}, 1}));
}

TEST_F(TaskDetailsViewModelTest, SearchUsersPutsTheSignedInUserFirstThenTheOthersByName) {
    users.add({person("u3", "Zoe"), person("u1", "Anna", "Berg"), person("me", "Mark"), person("u2", "Ana", "Ölund"), person("u4", "andrés")});
    struct Case {
        const char* query;
        QStringList expected;
    };
    // With no query the signed-in user leads, then code units decide: "Ana Ölund" precedes "Anna
    // Berg" at the third letter, and "andrés" comes after "Zoe" because lower case follows upper
    // case. "ana ö" matches across first and last name, so the query is held against the whole
    // display name.
    for (const Case& c : {Case{"", {"me", "u2", "u1", "u3", "u4"}}, Case{"an", {"u2", "u1", "u4"}}, Case{"  MA", {"me"}},
                          Case{"ana ö", {"u2"}}, Case{"x", {}}})
        EXPECT_EQ(userIds(vm->searchUsers(c.query)), c.expected) << c.query;
}

// An audio message takes its recording's metadata and URL as soon as both are known, in either
// order (the watches answer in any order; a recording read after its message used to wait for
// another messages update, and the message could not be played until then).
TEST_F(TaskDetailsViewModelTest, AnAudioMessageTakesItsRecordingWhenTheAttachmentArrives) {
    messages.add({message("m1"), message("m2", MessageType::audio, "a1")});
    ZynAttachment recording;
    recording.id = "a1";
    recording.url = "https://files.example.org/a1.m4a";
    recording.metadata = kit::Json::object({{"duration", 12}});
    // No message names a2 yet, so it must not affect what is shown.
    ZynAttachment other = recording;
    other.id = "a2";
    EXPECT_EQ(vm->messages()[1].mediaUrl, "own://m2") << "its own address until its recording is known";
    const int before = notified;
    // One notification for the whole update, although it brings two recordings.
    attachments.add({recording, other});
    std::vector<ChatMessage> shown = vm->messages();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].metadata, "{\"duration\":12}") << "the recording read after its message";
    EXPECT_EQ(shown[1].mediaUrl, "https://files.example.org/a1.m4a");
    EXPECT_EQ(notified, before + 1);
    EXPECT_EQ(vm->scrollRequest(), TaskDetailsViewModel::ScrollRequest::notArmed) << "a recording is no new message";
    // The merge gives the same texts as those on show, so recordingsChanged returns before it
    // notifies.
    attachments.add({recording, other});
    EXPECT_EQ(notified, before + 1) << "the same recordings again change nothing";

    // The attachments are not sent again: the view model remembers them for later messages. m1 is
    // audio without an attachment id, and m3 names the known a2 but is text, so each fails one of
    // the two conditions for a merge.
    messages.add({message("m1", MessageType::audio), message("m2", MessageType::audio, "a1"), message("m3", MessageType::text, "a2")});
    shown = vm->messages();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].metadata, std::nullopt) << "an audio message without attachment";
    EXPECT_EQ(shown[1].metadata, "{\"duration\":12}");
    EXPECT_EQ(shown[1].mediaUrl, "https://files.example.org/a1.m4a");
    EXPECT_EQ(shown[2].metadata, std::nullopt) << "only audio messages";

    // A recording without a URL of its own keeps the message's.
    recording.url.reset();
    // Replaces the stored a1 by one without a URL. Since merging starts from the delivered
    // messages, the earlier files URL does not stick.
    attachments.add({recording});
    // One message instead of three, so the update differs from the last and is not dropped as
    // equal.
    messages.add({message("m2", MessageType::audio, "a1")});
    EXPECT_EQ(vm->messages()[0].mediaUrl, "own://m2");
    EXPECT_EQ(vm->messages()[0].metadata, "{\"duration\":12}");
}

TEST_F(TaskDetailsViewModelTest, TheScrollRequestIsArmedByThePageThenEveryMessagesUpdateRequestsIt) {
    using Request = TaskDetailsViewModel::ScrollRequest;
    task.add(model("Trip"));
    messages.add({message("m1")});
    EXPECT_EQ(vm->scrollRequest(), Request::notArmed) << "the first messages on opening";
    // A second, different update still requests nothing, because only the page's newMessageRead
    // arms the request.
    messages.add({message("m1"), message("m2")});
    EXPECT_EQ(vm->scrollRequest(), Request::notArmed);
    vm->newMessageRead();
    EXPECT_EQ(vm->scrollRequest(), Request::armed);
    const int before = notified;
    // Same ids and texts as the update before, so messagesChanged returns before it reaches the
    // scroll request.
    messages.add({message("m1"), message("m2")});
    EXPECT_EQ(vm->scrollRequest(), Request::armed) << "an update equal to the last is dropped";
    EXPECT_EQ(notified, before);
    messages.add({message("m1"), message("m2"), message("m3")});
    EXPECT_EQ(vm->scrollRequest(), Request::requested);
    // Back to armed first; otherwise the request left by m3 would hide whether sending makes one
    // of its own.
    vm->newMessageRead();
    vm->sendChatMessage("Hi", QStringList{"u1", "u2"});
    EXPECT_EQ(vm->scrollRequest(), Request::requested);
    EXPECT_EQ(calls.last(), "send t1: Hi @u1,u2");
}

TEST_F(TaskDetailsViewModelTest, TheSourceAppIsTheLatestUpdatesAndALateOrFailedAnswerChangesNothing) {
    // Starts the lookup of "mail" as update 1; the next line starts "chat" as update 2, and both
    // now wait.
    task.add(model("From mail", "mail"));
    task.add(model("From chat", "chat"));
    answer("chat", app("chat"));
    ASSERT_TRUE(vm->sourceApp());
    EXPECT_EQ(vm->sourceApp()->id, "chat");
    // This answer carries update 1 while the count stands at 2, so it is dropped although the
    // lookup succeeded.
    answer("mail", app("mail"));
    EXPECT_EQ(vm->sourceApp()->id, "chat") << "the older update's answer came last and is dropped";

    // Update 3 looks up "chat" again, and this time the lookup fails. The app found for update 2
    // stays.
    task.add(model("Still chat", "chat"));
    answer("chat", std::nullopt);
    EXPECT_EQ(vm->sourceApp()->id, "chat") << "a failed lookup leaves it";
    // Without a source no lookup starts, and the app is cleared within the update itself.
    task.add(model("Typed here"));
    EXPECT_FALSE(vm->sourceApp()) << "a task without a source";
}

TEST_F(TaskDetailsViewModelTest, NothingIsToldAfterDisposeAndALookupEndingLaterTouchesNothing) {
    // Leaves a lookup of "mail" suspended for the rest of the test.
    task.add(model("From mail", "mail"));
    vm->dispose();
    const int before = notified;
    const std::size_t reports = found.size();
    // The subjects still accept values after dispose; the cancelled subscriptions keep them from
    // the view model.
    task.add(model("After"));
    users.add({person("me", "Me")});
    EXPECT_EQ(notified, before);
    EXPECT_EQ(found.size(), reports);
    EXPECT_EQ(vm->task()->title, "From mail") << "the watches ended";
    // Drops the last reference while the suspended lookup still holds a plain pointer to the
    // object.
    vm.reset();
    // The lookup resumes after the object is gone, finds the token expired and ends without
    // reading through that pointer.
    answer("mail", app("mail"));
    // Also gives TearDown an object to dispose, since vm was just emptied. With no services set,
    // initialize starts no watch, and the second call is the one that throws.
    vm = std::make_shared<TaskDetailsViewModel>(TaskDetailsViewModel::Services{});
    EXPECT_THROW(
        {
            vm->initialize("a", {});
            vm->initialize("b", {});
        },
        kit::StateError);
}

}  // namespace
}  // namespace quillane
