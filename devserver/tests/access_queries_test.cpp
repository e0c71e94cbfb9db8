// The stand-in's whole-account access queries (what a user may see, and who shares anything with
// him) beside the walk that answers for one resource at a time, over random stores of owners,
// teams, shares and containers (cycles included).
#include "devserver/event_store.h"
#include "devserver/store_schema.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <random>
#include <vector>

namespace devserver {
namespace {

const QStringList kKinds{QStringLiteral("tasks"), QStringLiteral("lists"), QStringLiteral("attachments"), QStringLiteral("teams")};

QString pick(std::mt19937& random, const QStringList& from) { return from[int(random() % std::uint32_t(from.size()))]; }

TEST(AccessQueriesTest, WholeAccountQueriesAgreeWithTheWalkOfEachResource) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (std::uint32_t seed = 1; seed <= 12; ++seed) {
        std::mt19937 random(seed);
        auto db = openStore(folder.filePath(QStringLiteral("store-%1.sqlite").arg(seed)));
        EventStore store(*db);
        QStringList users, teams;
        for (int i = 0; i < 6; ++i) users << QStringLiteral("user-%1").arg(i);
        for (int i = 0; i < 3; ++i) teams << QStringLiteral("team-%1").arg(i);
        const auto resource = [&](const QString& kind, const QString& key, const QString& ownerKind, const QString& owner) {
            db->execute(QStringLiteral("INSERT OR IGNORE INTO resources VALUES (?1, ?2, ?3, ?4)"), {kind, key, ownerKind, owner});
        };
        const auto grant = [&](const QString& kind, const QString& key, const QString& subjectKind, const QString& subject) {
            db->execute(QStringLiteral("INSERT OR IGNORE INTO grants VALUES (?1, ?2, ?3, ?4)"), {kind, key, subjectKind, subject});
        };
        // Teams owned by a user, with members.
        for (const auto& team : teams) {
            resource(QStringLiteral("teams"), team, QStringLiteral("user"), pick(random, users));
            for (int m = 0; m < 2; ++m) grant(QStringLiteral("teams"), team, QStringLiteral("user"), pick(random, users));
        }
        // Lists, tasks and attachments owned by users (most) or teams.
        QStringList lists, tasks;
        for (int i = 0; i < 40; ++i) {
            const QString kind = i % 3 == 0 ? QStringLiteral("lists") : i % 3 == 1 ? QStringLiteral("tasks") : QStringLiteral("attachments");
            const QString key = QStringLiteral("%1-%2").arg(kind).arg(i);
            const bool byTeam = random() % 5 == 0;
            resource(kind, key, byTeam ? QStringLiteral("team") : QStringLiteral("user"), pick(random, byTeam ? teams : users));
            if (kind == QLatin1String("lists")) lists << key;
            if (kind == QLatin1String("tasks")) tasks << key;
        }
        // Shares with users and teams, and resources held in lists and tasks (cycles may form),
        // some naming resources the store has no row of.
        for (int i = 0; i < 50; ++i) {
            const QString kind = pick(random, {QStringLiteral("lists"), QStringLiteral("tasks"), QStringLiteral("attachments")});
            const QString key = random() % 10 == 0 ? QStringLiteral("%1-unknown-%2").arg(kind).arg(i) : QStringLiteral("%1-%2").arg(kind).arg(random() % 40);
            switch (random() % 4) {
            case 0: grant(kind, key, QStringLiteral("user"), pick(random, users)); break;
            case 1: grant(kind, key, QStringLiteral("team"), pick(random, teams)); break;
            case 2: grant(kind, key, QStringLiteral("lists"), pick(random, lists)); break;
            default: grant(kind, key, QStringLiteral("tasks"), pick(random, tasks)); break;
            }
        }

        for (const auto& user : users) {
            QSet<QString> sharingByWalk;
            for (const auto& kind : kKinds) {
                const Domain& domain = *domainByKind(kind);
                std::vector<QString> byWalk;
                for (const auto& row : db->select(QStringLiteral("SELECT resource FROM resources WHERE domain = ?1 ORDER BY resource"), {kind})) {
                    const QString key = row.text("resource");
                    if (!store.hasAccess(domain, key, user)) continue;
                    byWalk.push_back(key);
                    sharingByWalk.unite(store.usersWithAccess(domain, key));
                }
                EXPECT_EQ(store.accessibleResources(domain, user), byWalk) << "seed " << seed << ", " << user.toStdString() << ", " << kind.toStdString();
            }
            EXPECT_EQ(store.usersSharingWith(kKinds, user), sharingByWalk) << "seed " << seed << ", " << user.toStdString();
        }
    }
}

}  // namespace
}  // namespace devserver
