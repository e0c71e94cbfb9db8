/*
 * Tests the view model behind the found lists without widgets: matching by title, ancestors,
 * stars, and when listeners are notified. Three subjects feed its watches, and the use cases only
 * write to `calls`, so requests and their visible effects can be checked apart. The fixture
 * subscribes the model and feeds four lists before each test; from there a test sets a term or
 * adds an emission and reads the model back.
 */
#include "ui/quillane/ui/search/document_search_view_model.h"

#include "kit/async/publish_subject.h"
#include "kit/async/wait.h"

#include <gtest/gtest.h>

namespace quillane {
namespace {

ShareableDocumentModel list(const QString& id, const QString& title) {
    ShareableDocumentModel d;
    d.id = id;
    d.title = title;
    return d;
}

// Keeps order and duplicates, so a comparison also catches lists that are found but out of order.
QStringList ids(const std::vector<ShareableDocumentModel>& documents) {
    QStringList out;
    for (const auto& d : documents) out << d.id;
    return out;
}

// `model` is declared last on purpose: its initializer hands out lambdas over the subjects and
// `calls`, and being destroyed first it goes while the subjects still exist.
struct DocumentSearchFixture : ::testing::Test {
    kit::PublishSubject<std::vector<ShareableDocumentModel>> documents;
    kit::PublishSubject<DocumentSearchViewModel::Forest> forest;
    kit::PublishSubject<QSet<QString>> starred;
    QStringList calls;
    int notifications = 0;
    DocumentSearchViewModel model{services()};

    DocumentSearchViewModel::Services services() {
        DocumentSearchViewModel::Services s;
        s.watchAllShareableDocuments = [this] { return documents.stream(); };
        s.watchDocumentsForest = [this] { return forest.stream(); };
        s.watchStarredDocumentIds = [this] { return starred.stream(); };
        // Leaves `starred` alone, so a star that appears without an emission would show up as a
        // failure.
        s.starDocument = [this](QString id) -> QCoro::Task<> {
            calls << "star " + id;
            co_return;
        };
        s.unstarDocument = [this](QString id) -> QCoro::Task<> {
            calls << "unstar " + id;
            co_return;
        };
        s.updateEmoji = [this](QString id, QString emoji) -> QCoro::Task<> {
            calls << "emoji " + id + " " + emoji;
            co_return;
        };
        return s;
    }

    // The listener is added before the first lists arrive, so `notifications` need not be zero
    // when a test starts. Tests therefore compare with a count taken beforehand.
    DocumentSearchFixture() {
        model.addListener([this] { ++notifications; });
        model.initialize();
        // Ordered by title as the watch delivers them.
        documents.add({list("g", "Groceries"), list("c", "Crème brûlée recipes"), list("w", "Work"), list("wg", "work groceries")});
    }
};

TEST_F(DocumentSearchFixture, FindsListsByTitleWithAccentsAndCaseFoldedInListOrder) {
    struct Case {
        QString term;
        QStringList found;
    };
    // "  work " finds "Work", a title without blanks around it, so the raw texts cannot be what is
    // compared.
    const std::vector<Case> cases = {
        {"", {}},                            // no term: no lists, even though lists exist
        {"   ", {"g", "c", "w", "wg"}},      // blanks are not trimmed away: every list
        {"GROC", {"g", "wg"}},               // case folded, kept in the lists' order
        {"creme", {"c"}},                    // accents folded
        {"  work ", {"w", "wg"}},            // the term is folded like the title
        {"brûlée rec", {"c"}},
        {"Work", {"w", "wg"}},
        {"milk", {}},
    };
    // One model runs through all the terms, so each case also shows that nothing found for the
    // previous term is left over.
    for (const Case& c : cases) {
        model.setSearchTerm(c.term);
        EXPECT_EQ(ids(model.documents()), c.found) << c.term.toStdString();
        EXPECT_EQ(model.hasDocuments(), !c.found.isEmpty()) << c.term.toStdString();
    }
}

TEST_F(DocumentSearchFixture, ATermChangeAndEachEmissionNotifyAndReplaceTheLists) {
    const int before = notifications;
    model.setSearchTerm("gro");
    EXPECT_EQ(notifications, before + 1);
    model.setSearchTerm("gro");  // the same text again changes nothing
    EXPECT_EQ(notifications, before + 1);

    // An emission replaces the whole set and the term "gro" stays in force: both new titles
    // contain it, while "c", "w" and "wg" are gone.
    documents.add({list("g", "Groceries (old)"), list("n", "New groceries")});
    EXPECT_EQ(notifications, before + 2);
    EXPECT_EQ(ids(model.documents()), (QStringList{"g", "n"}));
    EXPECT_EQ(model.getDocumentTitle("g"), QStringLiteral("Groceries (old)"));
    EXPECT_EQ(model.getDocumentTitle("w"), std::nullopt);  // gone with the emission that dropped it
}

TEST_F(DocumentSearchFixture, AncestorsAreNearestFirstAndAnEqualNestingDoesNotNotify) {
    // Builds top > mid > deep, with "alone" beside it.
    DocumentSearchViewModel::Forest f;
    f.addNode("top");
    f.addChild("top", "mid");
    f.addChild("mid", "deep");
    f.addNode("alone");
    const int before = notifications;
    forest.add(f);
    EXPECT_EQ(notifications, before + 1);
    // Walks upwards, so the direct parent comes first; the result rows show the same chain the
    // other way round.
    EXPECT_EQ(model.getAncestors("deep"), (QStringList{"mid", "top"}));
    EXPECT_EQ(model.getAncestors("mid"), (QStringList{"top"}));
    EXPECT_TRUE(model.getAncestors("top").isEmpty());
    EXPECT_TRUE(model.getAncestors("unknown").isEmpty());

    // A separate object with the same nesting, so the model has to compare the content to stay
    // silent.
    forest.add(f.copy());
    EXPECT_EQ(notifications, before + 1);

    DocumentSearchViewModel::Forest moved = f.copy();
    // Takes "deep" from under "mid" and puts it directly under "top", which shortens its ancestors
    // from mid, top to top alone.
    moved.detachFromParent("deep");
    moved.addChild("top", "deep");
    forest.add(moved);
    EXPECT_EQ(notifications, before + 2);
    EXPECT_EQ(model.getAncestors("deep"), (QStringList{"top"}));
}

TEST_F(DocumentSearchFixture, StarringGoesToTheUseCasesAndTheStarFollowsTheStarredIds) {
    // Runs the coroutine to its end, so the call is recorded before the next line looks at the
    // star.
    kit::runPostedUntilDone(model.starDocument("g"));
    EXPECT_FALSE(model.isStarred("g"));  // only the watch brings the change back
    starred.add({"g"});
    EXPECT_TRUE(model.isStarred("g"));
    kit::runPostedUntilDone(model.unstarDocument("g"));
    kit::runPostedUntilDone(model.updateEmoji("w", "🚀"));
    // Each emission is the full set of starred ids, so an empty one takes the star from "g".
    starred.add({});
    EXPECT_FALSE(model.isStarred("g"));
    EXPECT_EQ(calls, (QStringList{"star g", "unstar g", "emoji w 🚀"}));
}

TEST_F(DocumentSearchFixture, DisposeStopsTheWatches) {
    // Makes sure there was a listener to begin with; otherwise its absence after `dispose()` would
    // prove nothing.
    EXPECT_TRUE(documents.hasListener());
    model.dispose();
    EXPECT_FALSE(documents.hasListener());
    EXPECT_FALSE(forest.hasListener());
    EXPECT_FALSE(starred.hasListener());
    EXPECT_TRUE(model.isDisposed());
}

}  // namespace
}  // namespace quillane
