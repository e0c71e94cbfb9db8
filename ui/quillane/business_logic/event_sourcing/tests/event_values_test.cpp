#include "ui/quillane/business_logic/event_sourcing/event_consistency_checker.h"
#include "ui/quillane/business_logic/event_sourcing/event_response.h"
#include "ui/quillane/business_logic/event_sourcing/mime_type_checker.h"
#include "ui/quillane/business_logic/event_sourcing/owner.h"
#include "ui/quillane/business_logic/event_sourcing/sync_exceptions.h"

#include "kit/async/wait.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace quillane {
namespace {

TEST(EventValues, ReferenceResponseAndStatusForms) {
    auto ref = EventReference::fromJson(kit::parseJson(std::string_view(R"({"uuid":"a","sequenceId":7.0})")));
    EXPECT_EQ(ref, (EventReference{"a", 7}));
    auto none = EventReference::fromJson(kit::parseJson(std::string_view(R"({"uuid":"a","sequenceId":null})")));
    EXPECT_EQ(none.toString(), QStringLiteral("EventReference(uuid: a, sequenceId: null)"));
    EXPECT_ANY_THROW(EventReference::fromJson(kit::parseJson(std::string_view(R"({"sequenceId":1})"))));
    EXPECT_EQ(kit::dumpJson(EventResponse::discard(404).toJson()), R"({"errorCode":404,"runtimeType":"discard"})");
    EXPECT_EQ(EventResponse::discard(404).toString(), QStringLiteral("EventResponse.discard(errorCode: 404)"));
    EXPECT_EQ(kit::dumpJson(EventResponse::retry("timeout").toJson()), R"({"error":"timeout","runtimeType":"retry"})");
    EXPECT_EQ(EventResponse::ignore(), EventResponse::ignore());
    EXPECT_EQ(syncingStatusFromName(QStringLiteral("syncing")), SyncingStatus::syncing);
    EXPECT_THROW(syncingStatusFromName(QStringLiteral("idle")), kit::StateError);
    EXPECT_EQ(SendEventFailedException(404, "gone").message(),
              QStringLiteral("SendEventFailedNotFoundException(code: 404, message: gone)"));
    EXPECT_EQ(SendEventFailedException(418, "tea").typeName(), QStringLiteral("SendEventFailedException"));
    try {
        throw EventSourcingStartSyncTimeoutException(QStringLiteral("MissingEventsFetcher<TaskEvent>"));
    } catch (const SyncWithServerTimeoutException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("EventSourcingStartSyncTimeoutException{}"));
    }
}

TEST(EventConsistencyChecker, DetectsGapsAndRecordsTheRest) {
    struct Case {
        std::optional<std::int64_t> known;
        std::int64_t incoming;
        std::vector<EventReference> gaps;
        std::optional<std::int64_t> after;
    };
    const std::vector<Case> cases = {
        {5, 7, {{"a", 5}}, 5}, {5, 6, {}, 6}, {5, 3, {}, 3}, {std::nullopt, 4, {{"a", std::nullopt}}, std::nullopt},
        {std::nullopt, 1, {}, 1}, {0, 42, {}, 42},
    };
    for (const auto& c : cases) {
        EventConsistencyChecker checker;
        checker.setLastSequenceId("a", c.known);
        EXPECT_EQ(checker.detectInconsistencies({{"a", c.incoming}}), c.gaps) << c.incoming;
        EXPECT_EQ(checker.lastSequenceId("a"), c.after) << c.incoming;
    }
    EventConsistencyChecker checker;
    EXPECT_TRUE(checker.detectInconsistencies({{"a", 1}, {"a", 2}, {"a", 3}, {"b", std::nullopt}}).empty());
    EXPECT_EQ(checker.lastSequenceId("a"), 3);
    checker.update({{"x", 2}, {"y", std::nullopt}});
    EXPECT_EQ(checker.lastSequenceId("a"), std::nullopt);
    EXPECT_EQ(checker.lastSequenceId("x"), 2);
    EXPECT_EQ(checker.lastSequenceId("y"), std::nullopt);
}

// Server ids (lower-case UUID texts) are kept in another form than other ids: every spelling is
// still its own resource, and each operation reaches the same entry.
TEST(EventConsistencyChecker, EverySpellingOfAnIdIsItsOwnResource) {
    const QString lower = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
    const std::vector<QString> ids = {lower,
                                      lower.toUpper(),
                                      QLatin1Char('{') + lower + QLatin1Char('}'),
                                      QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950g"),
                                      QStringLiteral("0f8fad5b+d9cb-469f-a165-70867728950e"),
                                      // Characters past ASCII whose low bits spell a digit.
                                      QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950") + QChar(0x0165),
                                      QChar(0x0130) + QStringLiteral("f8fad5b-d9cb-469f-a165-70867728950e"),
                                      // A dash where a digit stands and a digit where the dash.
                                      QStringLiteral("0f8fad5b-d9cb-469f-a165-7086772895-e"),
                                      QStringLiteral("0f8fad5b-d9cb-469f0a165-70867728950e"),
                                      QStringLiteral("a")};
    EventConsistencyChecker checker;
    for (std::size_t i = 0; i < ids.size(); ++i) checker.setLastSequenceId(ids[i], std::int64_t(10 * (i + 1)));
    for (std::size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(checker.lastSequenceId(ids[i]), std::int64_t(10 * (i + 1))) << ids[i].toStdString();

    // One step on records it, a jump is a gap from what was known, for each spelling alone.
    EXPECT_TRUE(checker.detectInconsistencies({{lower, 11}}).empty());
    EXPECT_EQ(checker.detectInconsistencies({{lower.toUpper(), 25}}), (std::vector<EventReference>{{lower.toUpper(), 20}}));
    EXPECT_EQ(checker.lastSequenceId(lower), 11);
    EXPECT_EQ(checker.lastSequenceId(lower.toUpper()), 20);

    checker.remove(lower);
    checker.setLastSequenceId(QStringLiteral("a"), std::nullopt);
    EXPECT_EQ(checker.lastSequenceId(lower), std::nullopt);
    EXPECT_EQ(checker.lastSequenceId(QStringLiteral("a")), std::nullopt);
    EXPECT_EQ(checker.lastSequenceId(lower.toUpper()), 20);
    EXPECT_EQ(checker.detectInconsistencies({{lower, 3}}), (std::vector<EventReference>{{lower, std::nullopt}}));

    checker.update({{ids[3], 7}});
    EXPECT_EQ(checker.lastSequenceId(lower.toUpper()), std::nullopt);
    EXPECT_EQ(checker.lastSequenceId(ids[3]), 7);
}

// Ids that differ in one hex digit, wherever it stands, are different resources.
TEST(EventConsistencyChecker, IdsThatDifferInOneDigitAreDifferentResources) {
    const QString base = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
    const QString digits = QStringLiteral("0123456789abcdef");
    EventConsistencyChecker checker;
    checker.setLastSequenceId(base, 1);
    std::vector<QString> variants;
    for (qsizetype i = 0; i < base.size(); ++i) {
        if (base[i] == QLatin1Char('-')) continue;
        QString variant = base;
        variant[i] = digits[(digits.indexOf(base[i]) + 1) % 16];
        variants.push_back(variant);
        checker.setLastSequenceId(variant, std::int64_t(100 + variants.size()));
    }
    ASSERT_EQ(variants.size(), 32u);
    EXPECT_EQ(checker.lastSequenceId(base), 1);
    for (std::size_t i = 0; i < variants.size(); ++i) EXPECT_EQ(checker.lastSequenceId(variants[i]), std::int64_t(101 + i)) << variants[i].toStdString();
}

// Tens of thousands of resources recorded, stepped on, removed, recorded again and replaced,
// as a catch-up and the syncs after it do: every answer is the one a plain map of the same
// operations gives, also across the many ids that the checker keeps apart and sorts in at once.
TEST(EventConsistencyChecker, ManyResourcesAnswerAsAPlainMapOfTheSameOperations) {
    const auto uuidOf = [](int i) {
        // Ids spread over the whole range, so that new ones fall between those kept already.
        const quint64 spread = quint64(i) * 0x9e3779b97f4a7c15ULL;
        return QStringLiteral("%1-%2-4%3-a%4-%5")
            .arg(quint32(spread >> 32), 8, 16, QLatin1Char('0'))
            .arg(quint32(spread >> 16) & 0xffff, 4, 16, QLatin1Char('0'))
            .arg(quint32(spread) & 0xfff, 3, 16, QLatin1Char('0'))
            .arg(quint32(i) & 0xfff, 3, 16, QLatin1Char('0'))
            .arg(quint64(i) * 7919, 12, 16, QLatin1Char('0'));
    };
    std::vector<QString> ids;
    for (int i = 0; i < 30000; ++i) ids.push_back(i % 97 == 0 ? QStringLiteral("list-%1").arg(i) : uuidOf(i));
    EventConsistencyChecker checker;
    std::map<QString, std::int64_t> plain;
    const auto same = [&](const char* step) {
        SCOPED_TRACE(step);
        int wrong = 0;
        for (const QString& id : ids) {
            const auto it = plain.find(id);
            const std::optional<std::int64_t> expected = it == plain.end() ? std::nullopt : std::optional(it->second);
            if (checker.lastSequenceId(id) != expected && ++wrong <= 5) ADD_FAILURE() << id.toStdString();
        }
        EXPECT_EQ(wrong, 0);
    };
    // A catch-up: every resource's first event, a quarter of them seen again one step on.
    std::vector<EventReference> firsts;
    for (const QString& id : ids) firsts.push_back({id, 1});
    EXPECT_TRUE(checker.detectInconsistencies(firsts).empty());
    for (const QString& id : ids) plain[id] = 1;
    std::vector<EventReference> steps;
    for (std::size_t i = 0; i < ids.size(); i += 4) steps.push_back({ids[i], 2});
    EXPECT_TRUE(checker.detectInconsistencies(steps).empty());
    for (std::size_t i = 0; i < ids.size(); i += 4) plain[ids[i]] = 2;
    same("after the catch-up");
    // A jump is a gap, from the last known; nothing is recorded for it.
    EXPECT_EQ(checker.detectInconsistencies({{ids[8], 9}, {ids[9], 3}}), (std::vector<EventReference>{{ids[8], 2}, {ids[9], 1}}));
    // Every third removed, then every sixth recorded again, some of them removed once more.
    for (std::size_t i = 0; i < ids.size(); i += 3) {
        checker.remove(ids[i]);
        plain.erase(ids[i]);
    }
    same("after the removals");
    for (std::size_t i = 0; i < ids.size(); i += 6) {
        checker.setLastSequenceId(ids[i], std::int64_t(i + 10));
        plain[ids[i]] = std::int64_t(i + 10);
    }
    for (std::size_t i = 0; i < ids.size(); i += 12) {
        checker.setLastSequenceId(ids[i], std::nullopt);
        plain.erase(ids[i]);
    }
    same("after recording again");
    // An id removed is unknown again: its next event other than the first is a gap with none known.
    EXPECT_EQ(checker.detectInconsistencies({{ids[3], 5}}), (std::vector<EventReference>{{ids[3], std::nullopt}}));
    // Replaced whole, an id given twice keeps the later.
    std::vector<EventReference> references;
    plain.clear();
    for (std::size_t i = 0; i < ids.size(); i += 2) {
        references.push_back({ids[i], std::int64_t(i)});
        plain[ids[i]] = std::int64_t(i);
    }
    references.push_back({ids[4], 99});
    plain[ids[4]] = 99;
    references.push_back({ids[1], std::nullopt});
    checker.update(references);
    same("after the replacement");
    for (std::size_t i = 1; i < ids.size(); i += 2) {
        checker.setLastSequenceId(ids[i], 1);
        plain[ids[i]] = 1;
    }
    same("after recording the rest");
}

// A list's ids read once into keys and checked in an order of their positions answer, and
// record, what the same references checked by their texts in that order do: for ids kept as
// 16 bytes, ids kept as text (upper case, other forms), runs of one resource, gaps and repeats.
TEST(EventConsistencyChecker, KeyedReferencesInAnOrderAnswerAsTheirTextsInThatOrder) {
    const QString a = QStringLiteral("0f8e2b1c-3a4d-4e5f-8a9b-0c1d2e3f4a5b");
    const QString b = QStringLiteral("ffffffff-0000-4000-8000-000000000001");
    const QString upper = a.toUpper();
    const QString text = QStringLiteral("list-7");
    const struct {
        const char* name;
        std::vector<EventReference> known;
        std::vector<EventReference> incoming;
    } cases[] = {
        {"new resources", {}, {{a, 1}, {a, 2}, {b, 1}, {text, 1}, {upper, 1}}},
        {"steps and a gap", {{a, 3}, {b, 5}, {text, 2}}, {{b, 6}, {a, 4}, {text, 9}, {a, 5}, {b, 8}}},
        {"unknown resources later than their first", {}, {{a, 2}, {upper, 3}, {text, 4}, {b, 1}}},
        {"runs apart and a missing sequence id", {{a, 1}}, {{a, 2}, {b, 1}, {a, 3}, {b, std::nullopt}, {a, 3}, {upper, 1}}},
        {"a resource at zero", {{a, 0}, {text, 0}}, {{a, 7}, {text, 4}, {b, 2}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Runs of one id share a key, as a list's runs do; the order is the references' reversed.
        std::vector<EventConsistencyChecker::Key> keys;
        std::vector<std::uint32_t> keyOf;
        for (std::size_t i = 0; i < c.incoming.size(); ++i) {
            if (i == 0 || c.incoming[i].uuid != c.incoming[i - 1].uuid) keys.push_back(EventConsistencyChecker::keyOf(c.incoming[i].uuid));
            keyOf.push_back(std::uint32_t(keys.size() - 1));
        }
        std::vector<std::size_t> order(c.incoming.size());
        std::vector<EventReference> ordered;
        for (std::size_t i = 0; i < order.size(); ++i) {
            order[i] = order.size() - 1 - i;
            ordered.push_back(c.incoming[order[i]]);
        }
        EventConsistencyChecker byText;
        EventConsistencyChecker byKey;
        byText.update(c.known);
        byKey.update(c.known);
        EXPECT_EQ(byKey.detectInconsistencies(c.incoming, order, keys, keyOf), byText.detectInconsistencies(ordered));
        for (const QString& id : {a, b, upper, text}) {
            EXPECT_EQ(byKey.lastSequenceId(id), byText.lastSequenceId(id)) << id.toStdString();
            EXPECT_EQ(byKey.lastSequenceId(EventConsistencyChecker::keyOf(id)), byText.lastSequenceId(id)) << id.toStdString();
        }
        // Set back through a key, as a failed apply puts back what was known.
        for (const auto& key : keys) byKey.setLastSequenceId(key, std::nullopt);
        for (const auto& ref : c.incoming) EXPECT_FALSE(byKey.lastSequenceId(ref.uuid)) << ref.uuid.toStdString();
        byKey.setLastSequenceId(EventConsistencyChecker::keyOf(text), 12);
        byKey.setLastSequenceId(EventConsistencyChecker::keyOf(a), 13);
        EXPECT_EQ(byKey.lastSequenceId(text), 12);
        EXPECT_EQ(byKey.lastSequenceId(a), 13);
    }
}

}  // namespace
}  // namespace quillane

namespace quillane {
namespace {

TEST(Owner, ReadsAndWritesOnlyAccountsAndTeams) {
    const auto team = Owner::fromJson(kit::parseJson(std::string_view(R"({"id":"x","type":"team"})")));
    EXPECT_EQ(team, (Owner{QStringLiteral("x"), OwnerType::team}));
    EXPECT_EQ(kit::dumpJson(team.toJson()), R"({"id":"x","type":"team"})");
    EXPECT_NE(team, (Owner{QStringLiteral("x"), OwnerType::account}));
    EXPECT_EQ(std::hash<Owner>()(team), std::hash<Owner>()(Owner{QStringLiteral("x"), OwnerType::team}));
    EXPECT_TRUE(team.toString().startsWith(QStringLiteral("Owner{id: x, type: OwnerType.team, hashcode: ")));
    EXPECT_EQ(team.toString().size(), QStringLiteral("Owner{id: x, type: OwnerType.team, hashcode: 00000}").size());
    for (const char* bad : {R"({"id":"x","type":"group"})", R"({"id":"x"})", R"({"id":"x","type":null})"}) {
        try {
            Owner::fromJson(kit::parseJson(std::string_view(bad)));
            ADD_FAILURE() << bad;
        } catch (const kit::ArgumentError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("account, team"))) << bad;
        }
    }
}

TEST(MimeTypeChecker, MagicNumbersWinOverTheExtension) {
    QTemporaryDir dir;
    const auto write = [&](const char* name, const QByteArray& bytes) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    const MimeTypeChecker checker;
    const auto check = [&](QString path, std::optional<QByteArray> bytes = std::nullopt) {
        return kit::runPostedUntilDone(checker.call(std::move(path), std::move(bytes)));
    };
    const QByteArray png("\x89PNG\r\n\x1A\n\0\0\0\rIHDR and more", 25);
    EXPECT_EQ(check(write("photo.JPG", png)), QStringLiteral("image/png"));
    EXPECT_EQ(check(write("notes.txt", "plain words")), QStringLiteral("text/plain"));
    EXPECT_EQ(check(write("clip.bin", QByteArray("\0\0\0\x18" "ftypmp42", 12))), QStringLiteral("video/mp4"));
    EXPECT_EQ(check(write("voice", QByteArray("RIFF\x24\0\0\0WAVEfmt ", 16))), QStringLiteral("audio/x-wav"));
    // Given content: only its bytes are looked at, however short.
    EXPECT_EQ(check(QStringLiteral("/nowhere/scan.pdf"), QByteArray("GIF89")), QStringLiteral("application/pdf"));
    EXPECT_EQ(check(QStringLiteral("/nowhere/scan"), QByteArray("%PDF-")), QStringLiteral("application/pdf"));
    EXPECT_EQ(check(write("empty.unknownext", QByteArray())), std::nullopt);
    EXPECT_EQ(check(QStringLiteral("/nowhere/archive.")), std::nullopt);
}

}  // namespace
}  // namespace quillane
