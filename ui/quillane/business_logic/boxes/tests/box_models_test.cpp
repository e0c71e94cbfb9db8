// The models of a box's changing task ids: what each change asks of the models watch, and what
// is sent, with watches the test answers by hand.
#include "ui/quillane/business_logic/boxes/box_use_cases.h"

#include "kit/async/behavior_subject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace quillane {
namespace {

using Models = std::vector<TaskItemModel>;

TaskItemModel model(const QString& id, const QString& title = {}) {
    TaskItemModel m;
    m.id = id;
    m.title = title.isEmpty() ? QStringLiteral("title of ") + id : title;
    return m;
}

QStringList numbered(int count) {
    QStringList ids;
    for (int i = 0; i < count; ++i) ids << QStringLiteral("t%1").arg(i);
    return ids;
}

// Each watch asked for: its ids, its listener's sink (answered by the test), cancelled or not.
struct Watches {
    struct Asked {
        QStringList ids;
        std::shared_ptr<kit::StreamSink<SharedTaskItemModels>> sink;
        bool cancelled = false;
    };
    std::vector<std::shared_ptr<Asked>> asked;
    std::function<kit::Stream<SharedTaskItemModels>(const QStringList&)> watch() {
        return [this](const QStringList& ids) {
            auto entry = std::make_shared<Asked>();
            entry->ids = ids;
            asked.push_back(entry);
            return kit::Stream<SharedTaskItemModels>::create(false, [entry](const std::shared_ptr<kit::StreamSink<SharedTaskItemModels>>& sink) {
                entry->sink = sink;
                sink->addResource(kit::Subscription([entry] { entry->cancelled = true; }));
            });
        };
    }
    // The watch answers with a model of each of its ids.
    void answer(std::size_t which) {
        Models models;
        for (const QString& id : asked.at(which)->ids) models.push_back(model(id));
        asked.at(which)->sink->add(sharedTaskItemModels(models));
    }
};

QStringList idsOf(const Models& models) {
    QStringList ids;
    for (const TaskItemModel& m : models) ids << m.id;
    return ids;
}

class BoxModels : public ::testing::Test {
protected:
    kit::BehaviorSubject<QStringList> ids{numbered(10000)};
    Watches watches;
    std::vector<Models> sent;
    SharedTaskItemModels lastSent;
    kit::Subscription listening = watchModelsOfIds(ids.stream(), watches.watch()).listen([this](const SharedTaskItemModels& m) {
        sent.push_back(copiesOfTaskItemModels(m));
        lastSent = m;
    });
};

// Three tasks added one after another to a box of 10,000, each before the watch of the one before
// has answered: each watch is asked for the added task alone, none is dropped, and the box is sent
// with all three once all have answered, in the box's order.
TEST_F(BoxModels, EachAddWatchesTheAddedTaskAloneAndEveryAddShows) {
    ASSERT_EQ(watches.asked.size(), 1u);
    EXPECT_EQ(watches.asked[0]->ids.size(), 10000);
    EXPECT_TRUE(sent.empty()) << "nothing before the models arrive";
    watches.answer(0);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(idsOf(sent.back()), numbered(10000));

    QStringList box = numbered(10000);
    for (const QString& added : {QStringLiteral("new1"), QStringLiteral("new2"), QStringLiteral("new3")}) {
        box.prepend(added);
        ids.add(box);
        EXPECT_EQ(watches.asked.back()->ids, QStringList{added});
    }
    ASSERT_EQ(watches.asked.size(), 4u);
    EXPECT_EQ(sent.size(), 1u) << "sent once every watch has answered";
    for (std::size_t i = 1; i < 4; ++i) EXPECT_FALSE(watches.asked[i]->cancelled) << "an add is not cancelled by the next";
    watches.answer(3);
    watches.answer(1);
    EXPECT_EQ(sent.size(), 1u);
    watches.answer(2);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(idsOf(sent.back()), box);
    EXPECT_FALSE(watches.asked[0]->cancelled) << "the box's first watch stays";
}

// New ids that come twice in one change are watched once and listed where each stands.
TEST_F(BoxModels, AnIdListedTwiceIsWatchedOnceAndShownTwice) {
    watches.answer(0);
    QStringList box = numbered(3);
    box << QStringLiteral("x") << QStringLiteral("y") << QStringLiteral("x");
    ids.add(box);
    ASSERT_EQ(watches.asked.size(), 2u);
    EXPECT_EQ(watches.asked[1]->ids, (QStringList{"x", "y"}));
    watches.answer(1);
    EXPECT_EQ(idsOf(sent.back()), box);
}

// Removals and moves ask nothing and are sent at once; a watch none of whose tasks is left goes;
// a later model from a watch that stays shows; a task its watch no longer delivers is not sent.
TEST_F(BoxModels, RemovalsAndMovesAskNothingAndUpdatesOfAWatchThatStaysShow) {
    watches.answer(0);
    QStringList box = numbered(10000);
    box.prepend(QStringLiteral("new"));
    ids.add(box);
    watches.answer(1);
    ASSERT_EQ(sent.size(), 2u);

    box.removeOne(QStringLiteral("new"));
    box.move(5, 0);
    ids.add(box);
    ASSERT_EQ(watches.asked.size(), 2u) << "no watch asked for a removal or a move";
    EXPECT_TRUE(watches.asked[1]->cancelled) << "the added task's watch went with it";
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(idsOf(sent.back()), box);

    // The first watch delivers again: t7 renamed, t9 deleted.
    Models models;
    for (const QString& id : numbered(10000))
        if (id != QStringLiteral("t9")) models.push_back(model(id, id == QStringLiteral("t7") ? QStringLiteral("renamed") : QString()));
    watches.asked[0]->sink->add(sharedTaskItemModels(models));
    ASSERT_EQ(sent.size(), 4u);
    QStringList expected = box;
    expected.removeOne(QStringLiteral("t9"));
    EXPECT_EQ(idsOf(sent.back()), expected);
    const auto renamed = std::find_if(sent.back().begin(), sent.back().end(), [](const TaskItemModel& m) { return m.id == QStringLiteral("t7"); });
    ASSERT_NE(renamed, sent.back().end());
    EXPECT_EQ(renamed->title, QStringLiteral("renamed"));
}

// The models sent are the watches' own values, not copies of them, so that a box of thousands
// holds each model once; an equal value a watch made anew takes the old one's place.
TEST_F(BoxModels, SendsTheWatchesOwnModels) {
    SharedTaskItemModels delivered = sharedTaskItemModels(Models{model("t0"), model("t1")});
    ids.add({"t0", "t1"});
    watches.asked.back()->sink->add(delivered);
    ASSERT_EQ(lastSent.size(), 2u);
    EXPECT_EQ(lastSent[0].get(), delivered[0].get());
    EXPECT_EQ(lastSent[1].get(), delivered[1].get());

    const std::size_t sends = sent.size();
    SharedTaskItemModels again = delivered;
    again[1] = std::make_shared<const TaskItemModel>(*delivered[1]);
    watches.asked.back()->sink->add(again);
    EXPECT_EQ(sent.size(), sends) << "an equal value is not sent again";
    ids.add({"t1", "t0"});
    ASSERT_EQ(lastSent.size(), 2u);
    EXPECT_EQ(lastSent[0].get(), again[1].get()) << "the value the watch holds now";
    EXPECT_EQ(lastSent[1].get(), delivered[0].get());
}

// What was sent already is not sent again: the same ids again, or a watch that delivers the
// models it delivered before; a changed model, a model gone or another order is sent.
TEST_F(BoxModels, ABoxOrModelsThatDidNotChangeAreNotSentAgain) {
    watches.answer(0);
    ASSERT_EQ(sent.size(), 1u);
    ids.add(numbered(10000));
    watches.answer(0);
    EXPECT_EQ(sent.size(), 1u) << "the same ids and models";

    Models models;
    for (const QString& id : numbered(10000)) models.push_back(model(id, id == QStringLiteral("t3") ? QStringLiteral("renamed") : QString()));
    watches.asked[0]->sink->add(sharedTaskItemModels(models));
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent.back()[3].title, QStringLiteral("renamed"));
    watches.asked[0]->sink->add(sharedTaskItemModels(models));
    EXPECT_EQ(sent.size(), 2u) << "the rename delivered twice";

    models.pop_back();
    watches.asked[0]->sink->add(sharedTaskItemModels(models));
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent.back().size(), 9999u) << "the last task's model is gone";

    QStringList moved = numbered(10000);
    moved.move(0, 1);
    ids.add(moved);
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent.back()[0].id, QStringLiteral("t1"));
    // An id added and taken out again before its watch answered leaves what was sent.
    QStringList added = moved;
    added.prepend(QStringLiteral("new"));
    ids.add(added);
    ids.add(moved);
    EXPECT_EQ(sent.size(), 4u);
}

// A box of 10,000 through changes in one short stretch and changes across it: after each, the
// box is sent in its order, only the ids new to it are watched, and the watch of an id gone
// goes while an id still listed (also one listed twice before) keeps its watch and model.
TEST_F(BoxModels, ChangesInAStretchOrAcrossTheBoxWatchOnlyNewIdsAndKeepTheOthers) {
    watches.answer(0);
    QStringList box = numbered(10000);
    struct Step {
        const char* name;
        std::function<void(QStringList&)> change;
        QStringList watched;
    };
    const Step steps[] = {
        {"added at the top", [](QStringList& b) { b.prepend(QStringLiteral("a")); }, {"a"}},
        {"added in the middle", [](QStringList& b) { b.insert(5000, QStringLiteral("b")); }, {"b"}},
        {"removed at the top", [](QStringList& b) { b.removeOne(QStringLiteral("a")); }, {}},
        {"the last moved to the top", [](QStringList& b) { b.move(b.size() - 1, 0); }, {}},
        {"one removed and one added beside it", [](QStringList& b) {
             b.removeOne(QStringLiteral("t1"));
             b.insert(1, QStringLiteral("c"));
         }, {"c"}},
        {"one listed twice", [](QStringList& b) { b.insert(3, QStringLiteral("c")); }, {}},
        // The later of the two goes: the one before it still stands.
        {"listed once again", [](QStringList& b) { b.removeAt(3); }, {}},
        {"reversed", [](QStringList& b) { std::reverse(b.begin(), b.end()); }, {}},
        {"two added at the end", [](QStringList& b) { b << QStringLiteral("d") << QStringLiteral("e"); }, {"d", "e"}},
    };
    for (const Step& step : steps) {
        const std::size_t asked = watches.asked.size();
        step.change(box);
        ids.add(box);
        QStringList watched;
        for (std::size_t i = asked; i < watches.asked.size(); ++i) {
            watched << watches.asked[i]->ids;
            watches.answer(i);
        }
        EXPECT_EQ(watched, step.watched) << step.name;
        EXPECT_EQ(idsOf(sent.back()), box) << step.name;
        for (const auto& entry : watches.asked) {
            bool listed = false;
            for (const QString& id : entry->ids) listed = listed || box.contains(id);
            EXPECT_EQ(entry->cancelled, !listed) << step.name << ": the watch of " << entry->ids.first().toStdString();
        }
    }
}

}  // namespace
}  // namespace quillane

namespace quillane {
namespace {

// The change stream over a box of 10,000: each change within a short stretch is sent as that
// stretch with its own models alone, a retitle as that model alone, and a change across the box,
// a task gone from its watch or an id listed twice as the whole list; the changes applied one
// after another make the box's models in its order each time.
TEST(BoxModelChanges, AChangeInAStretchCarriesOnlyItsOwnModels) {
    kit::BehaviorSubject<QStringList> ids{numbered(10000)};
    Watches watches;
    std::vector<TaskModelsChange> changes;
    SharedTaskItemModels folded;
    const kit::Subscription listening = watchModelChangesOfIds(ids.stream(), watches.watch()).listen([&](const TaskModelsChange& change) {
        changes.push_back(change);
        applyTaskModelsChange(folded, change);
    });
    watches.answer(0);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_TRUE(changes.back().whole);
    QStringList box = numbered(10000);
    struct Step {
        const char* name;
        std::function<void(QStringList&)> change;
        // -1: sent whole.
        int at;
        int removed;
        int put;
    };
    const Step steps[] = {
        {"added at the top", [](QStringList& b) { b.prepend(QStringLiteral("a")); }, 0, 0, 1},
        {"added in the middle", [](QStringList& b) { b.insert(5000, QStringLiteral("b")); }, 5000, 0, 1},
        {"removed at the top", [](QStringList& b) { b.removeFirst(); }, 0, 1, 0},
        {"moved down by three", [](QStringList& b) { b.move(2, 5); }, 2, 4, 4},
        {"two added at the end", [](QStringList& b) { b << QStringLiteral("d") << QStringLiteral("e"); }, 10001, 0, 2},
        {"the last moved to the top", [](QStringList& b) { b.move(b.size() - 1, 0); }, -1, 0, 0},
        {"one listed twice", [](QStringList& b) { b.insert(3, QStringLiteral("t9")); }, -1, 0, 0},
        {"listed once again", [](QStringList& b) { b.removeAt(3); }, -1, 0, 0},
        {"after a whole list, one removed in the middle", [](QStringList& b) { b.removeAt(7000); }, 7000, 1, 0},
    };
    for (const Step& step : steps) {
        const std::size_t asked = watches.asked.size();
        step.change(box);
        ids.add(box);
        for (std::size_t i = asked; i < watches.asked.size(); ++i) watches.answer(i);
        ASSERT_FALSE(changes.empty()) << step.name;
        const TaskModelsChange& change = changes.back();
        EXPECT_EQ(change.whole, step.at < 0) << step.name;
        if (step.at >= 0) {
            EXPECT_EQ(change.at, step.at) << step.name;
            EXPECT_EQ(change.removed, step.removed) << step.name;
            EXPECT_EQ(int(change.models.size()), step.put) << step.name;
            EXPECT_TRUE(change.updated.empty()) << step.name;
        }
        QStringList foldedIds;
        for (const SharedTaskItemModel& m : folded) foldedIds << m->id;
        EXPECT_EQ(foldedIds, box) << step.name;
    }

    // Three added before any of their watches answered: one stretch of three, sent once.
    const std::size_t sends = changes.size();
    const std::size_t asked = watches.asked.size();
    for (const char* id : {"x", "y", "z"}) {
        box.prepend(QString::fromLatin1(id));
        ids.add(box);
    }
    for (std::size_t i = asked; i < watches.asked.size(); ++i) watches.answer(i);
    ASSERT_EQ(changes.size(), sends + 1);
    EXPECT_FALSE(changes.back().whole);
    EXPECT_EQ(changes.back().at, 0);
    EXPECT_EQ(changes.back().removed, 0);
    EXPECT_EQ(changes.back().models.size(), 3u);

    // The box's first watch delivers t7 retitled: that model alone.
    Models models;
    for (const QString& id : watches.asked[0]->ids) models.push_back(model(id, id == QStringLiteral("t7") ? QStringLiteral("renamed") : QString()));
    watches.asked[0]->sink->add(sharedTaskItemModels(models));
    ASSERT_FALSE(changes.back().whole);
    EXPECT_EQ(changes.back().removed, 0);
    EXPECT_TRUE(changes.back().models.empty());
    ASSERT_EQ(changes.back().updated.size(), 1u);
    EXPECT_EQ(changes.back().updated[0]->title, QStringLiteral("renamed"));
    const auto renamed = std::find_if(folded.begin(), folded.end(), [](const SharedTaskItemModel& m) { return m->id == QStringLiteral("t7"); });
    ASSERT_NE(renamed, folded.end());
    EXPECT_EQ((*renamed)->title, QStringLiteral("renamed"));

    // t8 deleted (its watch no longer delivers it): the whole list, without it.
    models.erase(std::remove_if(models.begin(), models.end(), [](const TaskItemModel& m) { return m.id == QStringLiteral("t8"); }), models.end());
    watches.asked[0]->sink->add(sharedTaskItemModels(models));
    EXPECT_TRUE(changes.back().whole);
    QStringList expected = box;
    expected.removeOne(QStringLiteral("t8"));
    QStringList foldedIds;
    for (const SharedTaskItemModel& m : folded) foldedIds << m->id;
    EXPECT_EQ(foldedIds, expected);
}

}  // namespace
}  // namespace quillane
