// The teams' reads on a real database file, and the read side a window reaches over the
// in-process relay.
#include "ui/quillane/business_logic/teams/teams_repository.h"

#include "ui/quillane/business_logic/teams/team_member_display_model.h"

#include "kit/async/operation_errors.h"
#include "kit/sql/sql_database.h"
#include "ui/quillane/database/companion.h"
#include "ui/quillane/database/zyn_database.h"
#include "ui/quillane/ipc/client_method_channel.h"
#include "ui/quillane/ipc/ipc_exceptions.h"
#include "ui/quillane/ipc/ipc_values.h"
#include "ui/quillane/ipc/tests/ipc_test_support.h"

#include <QTemporaryDir>

namespace quillane::testing {
namespace {

// The name is derived from the id, so t1 is called "Team t1". Pictures left out are null strings,
// which compare equal to the empty strings in the expected models.
Team team(const QString& id, const QString& author, const QString& avatar = {}, const QString& cover = {}) {
    Team t;
    t.id = id;
    t.name = QStringLiteral("Team ") + id;
    t.authorId = author;
    t.avatarImageId = avatar;
    t.coverImageId = cover;
    return t;
}

// All fields but the id and the URL are fixed, so tests can compare whole attachments instead of
// single fields.
Attachment image(const QString& id, const QString& url) {
    Attachment a;
    a.id = id;
    a.ownerId = QStringLiteral("ada");
    a.authorId = QStringLiteral("ada");
    a.fileName = QStringLiteral("image.png");
    a.mimeType = QStringLiteral("image/png");
    a.url = url;
    a.size = 10;
    return a;
}

class TeamsRepositoryTest : public IpcFixture {
protected:
    TeamsRepositoryTest() { database->sql(); }

    void store(const Attachment& a) {
        database->insert(Companion::of(QStringLiteral("attachments"), a.toColumns()), ZynDatabase::InsertMode::insertOrReplace);
    }
    // Team "t1" by ada with bob accepted and carl and dan invited, and team "t2" by bob alone.
    void twoTeams() {
        // Creating the team already enters ada as an accepted member, so the call below adds only
        // the others: first those invited, then those who have accepted.
        await(teams->createTeam(team("t1", "ada", "av1", "cv1")));
        await(teams->addMembers({"carl", "dan"}, "t1", {"bob"}, 4));
        await(teams->createTeam(team("t2", "bob")));
    }

    QTemporaryDir dir;
    std::shared_ptr<ZynDatabase> database = std::make_shared<ZynDatabase>(dir.filePath(ZynDatabase::fileName));
    std::shared_ptr<ZynTeamsRepository> teams = std::make_shared<ZynTeamsRepository>(*database);
};

TEST_F(TeamsRepositoryTest, ReadsCountMembershipsAndLeaveDeletedTeamsOut) {
    twoTeams();
    // Only the avatar of t1 has an attachment. Its model therefore carries a URL, while t2, which
    // has no avatar, carries none.
    store(image("av1", "https://example.com/av1.png"));
    // The count of 4 is ada, bob, carl and dan, so pending invitations are included.
    const TeamModel t1{"t1", "ada", "Team t1", "av1", "cv1", 4, "https://example.com/av1.png"};
    const TeamModel t2{"t2", "bob", "Team t2", "", "", 1, std::nullopt};
    EXPECT_EQ(await(teams->getTeamById("t1")), t1);
    EXPECT_EQ(await(teams->getTeamById("t3")), std::nullopt);

    std::vector<TeamModel> all;
    std::vector<std::optional<TeamModel>> one;
    std::vector<TeamModel> bobs;
    // Holds the subscriptions until the end of the test. It is declared after the variables the
    // listeners write to, so the listeners end first.
    auto subs = std::vector<kit::Subscription>{};
    subs.push_back(teams->watchAllTeams().listen([&](const auto& v) { all = v; }));
    subs.push_back(teams->watchTeamById("t1").listen([&](const auto& v) { one.push_back(v); }));
    subs.push_back(teams->watchTeamsByMemberId("bob").listen([&](const auto& v) { bobs = v; }));
    pump();
    EXPECT_EQ(all.size(), 2u);
    EXPECT_EQ(one.back(), t1);
    // A member's own teams count only the member's own row; a pending invitation is no team.
    auto t1OfBob = t1;
    // Everything else matches the full model: t1 has 4 members when read by its id, but 1 when
    // read as one of bob's teams.
    t1OfBob.memberCount = 1;
    EXPECT_EQ(bobs.size(), 2u);
    EXPECT_EQ(await(teams->getTeamsByMemberId("bob")).size(), 2u);
    EXPECT_TRUE(await(teams->getTeamsByMemberId("carl")).empty());
    // Accepts either model at each place, since the test sets no order for a member's teams.
    for (const auto& model : await(teams->getTeamsByMemberId("bob"))) EXPECT_TRUE(model == t1OfBob || model == t2) << model.toString().toStdString();

    // Marks the team as deleted without removing its row. The reads and watches drop it, but the
    // sync must still find it by its new sequence id 9.
    await(teams->update("t1", TeamUpdate{.sequenceId = 9, .deletedAt = std::optional<DateTime>(DateTime(zyn::UtcDateTime(2026, 12, 17, 10, 0)))}));
    pump();
    EXPECT_EQ(all, std::vector<TeamModel>{t2});
    EXPECT_EQ(one.back(), std::nullopt);
    EXPECT_EQ(bobs, std::vector<TeamModel>{t2});
    EXPECT_EQ(await(teams->getTeamById("t1")), std::nullopt);
    // Still known to the sync by its sequence id.
    bool referenced = false;
    for (const auto& r : await(teams->getAllTeamsReferences())) referenced |= r.uuid == "t1" && r.sequenceId == 9;
    EXPECT_TRUE(referenced);
}

TEST_F(TeamsRepositoryTest, TheCoverImageIsItsLiveAttachmentAndRepeatsNothing) {
    await(teams->createTeam(team("t1", "ada", "", "cv1")));
    std::vector<std::optional<Attachment>> covers;
    auto sub = teams->watchCoverImageByTeamId("t1").listen([&](const auto& v) { covers.push_back(v); });
    pump();
    ASSERT_EQ(covers.size(), 1u);
    EXPECT_EQ(covers[0], std::nullopt);
    const auto cover = image("cv1", "https://example.com/cv1.png");
    store(cover);
    pump();
    // Writes the same row again, which must not produce another value: the list still has 2
    // entries, the empty one and the cover.
    store(cover);
    pump();
    ASSERT_EQ(covers.size(), 2u);
    EXPECT_EQ(covers[1], cover);
    auto gone = cover;
    // A deleted attachment counts as no cover even though its row is still there, so the third
    // value is empty.
    gone.deletedAt = DateTime(zyn::UtcDateTime(2026, 12, 17, 10, 0));
    store(gone);
    pump();
    ASSERT_EQ(covers.size(), 3u);
    EXPECT_EQ(covers[2], std::nullopt);
    store(cover);
    // Delivers the restored cover before the team's cover id changes. Without this pump the two
    // changes could merge, and the fourth value would be missing from the expected five.
    pump();
    await(teams->update("t1", TeamUpdate{.coverImageId = QStringLiteral("other")}));
    pump();
    ASSERT_EQ(covers.size(), 5u);
    EXPECT_EQ(covers[3], cover);
    EXPECT_EQ(covers[4], std::nullopt);
}

TEST_F(TeamsRepositoryTest, AWindowReadsTeamsThroughTheHelperAndCannotWrite) {
    // Answers the client's calls from the real repository, so it has to exist before the client's
    // first read and stay until the end of the test.
    IpcTeamsRepositoryHandler served(*server_, teams);
    IpcTeamsRepository client(startClient());
    twoTeams();
    store(image("cv1", "https://example.com/cv1.png"));

    EXPECT_EQ(await(client.getTeamById("t1")), await(teams->getTeamById("t1")));
    EXPECT_EQ(await(client.getTeamById("nope")), std::nullopt);
    EXPECT_EQ(await(client.getTeamsByMemberId("bob")), await(teams->getTeamsByMemberId("bob")));

    std::vector<TeamModel> all;
    // The outer optional tells whether a value has arrived at all, the inner one whether the team
    // exists. With a single one, "nothing delivered" and "no such team" would look the same.
    std::optional<std::optional<TeamModel>> one;
    std::vector<TeamModel> bobs;
    std::vector<TeamMember> members;
    std::optional<std::optional<Attachment>> cover;
    auto subs = std::vector<kit::Subscription>{};
    subs.push_back(client.watchAllTeams().listen([&](const auto& v) { all = v; }));
    subs.push_back(client.watchTeamById("t1").listen([&](const auto& v) { one = v; }));
    subs.push_back(client.watchTeamsByMemberId("bob").listen([&](const auto& v) { bobs = v; }));
    subs.push_back(client.watchMembersByTeamId("t1").listen([&](const auto& v) { members = v; }));
    subs.push_back(client.watchCoverImageByTeamId("t1").listen([&](const auto& v) { cover = v; }));
    pump();
    EXPECT_EQ(all.size(), 2u);
    ASSERT_TRUE(one);
    EXPECT_EQ(*one, await(teams->getTeamById("t1")));
    EXPECT_EQ(bobs.size(), 2u);
    // Collected into a map so that the order of the members does not matter.
    std::map<QString, bool> accepted;
    for (const auto& m : members) accepted[m.id] = m.acceptedInvitation;
    EXPECT_EQ(accepted, (std::map<QString, bool>{{"ada", true}, {"bob", true}, {"carl", false}, {"dan", false}}));
    ASSERT_TRUE(cover);
    EXPECT_EQ(*cover, image("cv1", "https://example.com/cv1.png"));

    // Written on the helper's side, directly to the repository. The window sees the change only
    // through its watches.
    await(teams->memberAcceptedInvitation("carl", 5, "t1"));
    await(teams->deleteTeam("t2"));
    pump();
    EXPECT_EQ(all.size(), 1u);
    for (const auto& m : members) accepted[m.id] = m.acceptedInvitation;
    EXPECT_TRUE(accepted["carl"]);

    struct Write {
        const char* operation;
        std::function<QCoro::Task<>()> call;
    };
    // The reference read is refused over the relay along with the writes. It returns a value, so
    // it is wrapped in a coroutine to fit the common signature.
    const Write writes[] = {
        {"createTeam", [&] { return client.createTeam(team("t9", "ada")); }},
        {"addMembers", [&] { return client.addMembers({"x"}, "t1", {}, std::nullopt); }},
        {"removeMember", [&] { return client.removeMember("bob", std::nullopt, "t1"); }},
        {"memberAcceptedInvitation", [&] { return client.memberAcceptedInvitation("dan", std::nullopt, "t1"); }},
        {"update", [&] { return client.update("t1", TeamUpdate{.name = QStringLiteral("New")}); }},
        {"deleteTeam", [&] { return client.deleteTeam("t1"); }},
        {"getAllTeamsReferences", [&]() -> QCoro::Task<> { co_await client.getAllTeamsReferences(); }},
    };
    for (const Write& w : writes) {
        try {
            await(w.call());
            ADD_FAILURE() << w.operation;
        } catch (const kit::UnsupportedError& e) {
            EXPECT_EQ(e.message(), QString::fromLatin1(w.operation) + "() is not supported over IPC");
        }
    }
    // The refused update asked for the name "New", so the old name shows that no write got through
    // to the database.
    EXPECT_EQ(await(teams->getTeamById("t1"))->name, "Team t1");

    // Calls the channel without the client class, which refuses writes by itself. The handler must
    // turn down the unknown method and the number in place of a text on its own.
    ClientMethodChannel raw(startClient(), kTeamsRepositoryChannel);
    struct Refusal {
        const char* method;
        IpcValue argument;
        const char* says;
    };
    const Refusal refusals[] = {
        {"deleteTeam", IpcValue(std::string("t1")), "Cannot handle method call!"},
        {"getTeamById", IpcValue(std::int64_t{7}), "Expected a text"},
    };
    for (const Refusal& r : refusals) {
        try {
            await(raw.invokeMethod(r.method, r.argument));
            ADD_FAILURE() << r.method;
        } catch (const RemoteException& e) {
            EXPECT_TRUE(e.message().contains(r.says)) << e.message().toStdString();
        }
    }
    std::optional<QString> error;
    // A stream name the handler does not serve. The refusal arrives through the error callback and
    // not as a throw, so it needs a pump before it can be checked.
    auto other = raw.receiveBroadcastStream("watchTeams").listen([](const IpcValue&) {},
                                                                  [&](std::exception_ptr e) { error = kit::describeException(e); });
    pump();
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->contains("Cannot register event sink handler!")) << error->toStdString();
}

TEST(TeamModelTest, JsonKeepsItsKeyOrderAndReadsAnyNumberAsTheCount) {
    const TeamModel model{"t1", "ada", "Crew", "", "cv", 3, std::nullopt};
    EXPECT_EQ(kit::dumpJsonText(model.toJson()),
              R"({"id":"t1","authorId":"ada","name":"Crew","avatarImageId":"","coverImageId":"cv","memberCount":3,"avatarImageUrl":null})");
    auto json = model.toJson();
    // A fractional count is cut, not rounded: 3.9 reads as 3 and equals the model, where rounding
    // would give 4. A number in place of the name is refused.
    json["memberCount"] = 3.9;
    EXPECT_EQ(TeamModel::fromJson(json), model);
    json["name"] = 5;
    EXPECT_THROW(TeamModel::fromJson(json), kit::FormatException);
    EXPECT_EQ(model.toString(), "TeamModel{id: t1, authorId: ada, name: Crew, avatarImageId: , coverImageId: cv, memberCount: 3, avatarImageUrl: null}");
    EXPECT_EQ(TeamMember::fromJson(TeamMember{"u1", true}.toJson()), (TeamMember{"u1", true}));
    EXPECT_EQ((TeamMember{"u1", false}).toString(), "TeamMember{id: u1, acceptedInvitation: false}");
}

TEST(TeamMemberDisplayModelTest, EveryFieldCountsForEqualityAndHashAndShowsInTheText) {
    const TeamMemberDisplayModel ada{"u1", true, false, "Ada L", std::nullopt};
    EXPECT_EQ(ada.toString(), "TeamMemberDisplayModel{id: u1, isActiveMember: true, isCurrentUser: false, displayName: Ada L, photoUrl: null}");
    const TeamMemberDisplayModel withPhoto{"u1", true, false, "Ada L", QStringLiteral("https://p/a.png")};
    EXPECT_EQ(withPhoto.toString(),
              "TeamMemberDisplayModel{id: u1, isActiveMember: true, isCurrentUser: false, displayName: Ada L, photoUrl: https://p/a.png}");
    EXPECT_EQ(ada, (TeamMemberDisplayModel{"u1", true, false, "Ada L", std::nullopt}));
    EXPECT_EQ(ada.hashCode(), (TeamMemberDisplayModel{"u1", true, false, "Ada L", std::nullopt}).hashCode());
    // An empty photo URL is not the absent one.
    const TeamMemberDisplayModel changed[] = {{"u2", true, false, "Ada L", std::nullopt},
                                              {"u1", false, false, "Ada L", std::nullopt},
                                              {"u1", true, true, "Ada L", std::nullopt},
                                              {"u1", true, false, "Ada", std::nullopt},
                                              {"u1", true, false, "Ada L", QString()},
                                              withPhoto};
    // Each entry differs from ada in one field, so a field left out of the comparison or the hash
    // makes its own entry fail. The null string is still a present photo URL and must differ from
    // the absent one.
    for (const auto& other : changed) {
        EXPECT_NE(ada, other) << other.toString().toStdString();
        EXPECT_NE(ada.hashCode(), other.hashCode()) << other.toString().toStdString();
    }
}

}  // namespace
}  // namespace quillane::testing
