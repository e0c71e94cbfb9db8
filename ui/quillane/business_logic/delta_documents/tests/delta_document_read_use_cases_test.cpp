// The read use cases over the bodies: one stored body, and the live forest of lists and their
// sublists in a window engine and against scripted batches.
#include "ui/quillane/business_logic/delta_documents/delta_document_read_use_cases.h"
#include "ui/quillane/business_logic/delta_documents/delta_documents_repository_with_events.h"
#include "ui/quillane/business_logic/delta_documents/ipc_delta_documents_repository.h"
#include "ui/quillane/business_logic/delta_documents/tests/delta_documents_test_support.h"

#include "kit/async/completer.h"
#include "kit/async/publish_subject.h"

#include <functional>

namespace quillane::testing {
namespace {

using Forest = WatchDocumentsForestUseCase::Forest;
using Batch = std::vector<DeltaDocumentsRepositoryEvent>;

DocumentIdentifier list(const char* id) { return DocumentIdentifier::document(QString::fromLatin1(id)); }

// Roots in name order, each with its children in their order: "a(b(c),d) e".
QString shape(const Forest& forest) {
    // A std::function because the lambda calls itself by name. Recursion ends at nodes without
    // children; "groceries" holding "dairy" (which holds "cheese") and "fruit" gives
    // "groceries(dairy(cheese),fruit)".
    std::function<QString(const QString&)> tree = [&](const QString& node) {
        const QStringList children = forest.getChildren(node);
        if (children.isEmpty()) return node;
        QStringList parts;
        for (const QString& child : children) parts << tree(child);
        return node + u'(' + parts.join(u',') + u')';
    };
    QStringList roots;
    for (const QString& node : forest.getNodes()) {
        // Nodes with a parent are skipped here, since they are already printed inside their root's
        // tree.
        if (!forest.getParent(node)) roots << tree(node);
    }
    // Only the roots are sorted, to make the text independent of the order of getNodes. Children
    // keep their order because it is part of what the tests compare. An empty forest gives "".
    roots.sort();
    return roots.join(u' ');
}

// What a listen of the forest received, values as their shapes.
struct Seen {
    std::vector<QString> shapes;
    std::vector<QString> errors;
    // Both callbacks hold this, so the object must stay in place and outlive the subscription. The
    // tests declare it first, which destroys it after the subscription.
    kit::Subscription listen(const WatchDocumentsForestUseCase& watch) {
        return watch.call().listen([this](const Forest& forest) { shapes.push_back(shape(forest)); },
                                   [this](std::exception_ptr error) { errors.push_back(kit::describeException(error)); });
    }
};

// Tests write through events, so that watchers hear of each change, and the handler offers the
// same object to window engines.
class DocumentsForestTest : public DeltaDocumentsFixture {
protected:
    std::shared_ptr<DeltaDocumentsRepositoryWithEvents> events = std::make_shared<DeltaDocumentsRepositoryWithEvents>(repository);
    IpcDeltaDocumentsRepositoryHandler handler{*server_, [this] { return std::static_pointer_cast<DeltaDocumentsRepository>(events); }};
};

TEST_F(DocumentsForestTest, AWindowsForestFollowsTheListBodiesAndTheirSublists) {
    // "dairy" is read before the list that embeds it; a task's notes are no list.
    await(events->insert(list("dairy"), listWithSublists({"cheese"}), std::nullopt, 0));
    await(events->insert(list("groceries"), listWithSublists({"dairy", "fruit"}), std::nullopt, 0));
    await(events->insert(DocumentIdentifier::task("t"), bodyOf({DeltaDocumentNode::paragraph("n", "Note")}), std::nullopt, 0));
    EngineContext& window = startClient();
    auto proxy = std::make_shared<IpcDeltaDocumentsRepository>(window);

    Seen seen;
    const auto listening = seen.listen(WatchDocumentsForestUseCase(proxy));
    pump();
    // The bodies were there before the listen, so the read gives them as one value. "dairy" is no
    // root since "groceries" embeds it, and task "t" does not appear.
    EXPECT_EQ(seen.shapes, std::vector<QString>{"groceries(dairy(cheese),fruit)"});

    await(events->deleteByIdentifier(list("dairy")));  // its sublist takes its place
    pump();
    await(events->insert(list("fruit"), listWithSublists({}), std::nullopt, 0));  // already a node: nothing new
    pump();
    DeltaDocumentFields emptied;
    emptied.contents = IpcOptional<kit::Delta>::of(listWithSublists({}));
    await(events->update(list("groceries"), emptied));  // former sublists stay, as roots
    pump();
    // Three values for the read, the delete and the update; the insert of "fruit" sent none.
    // Emptying "groceries" leaves "cheese" and "fruit" without a parent, so they are printed as
    // roots.
    EXPECT_EQ(seen.shapes, (std::vector<QString>{"groceries(dairy(cheese),fruit)", "groceries(cheese,fruit)", "cheese fruit groceries"}));

    GetPersistedDeltaDocumentUseCase get(proxy);
    const auto row = await(get.call(list("groceries")));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->contents, listWithSublists({}));
    // A deleted body reads as nullopt through the proxy, not as an error.
    EXPECT_EQ(await(get.call(list("dairy"))), std::nullopt);

    await(events->clear());
    pump();
    EXPECT_EQ(seen.shapes.back(), "");
    // The fourth value is the empty forest after the clear, sent once.
    EXPECT_EQ(seen.shapes.size(), 4u);
    EXPECT_TRUE(seen.errors.empty()) << seen.errors.front().toStdString();
}

// Reads the real store, but the read can be held back or made to fail, and the batches are the
// test's own.
class ScriptedRepository final : public DelegatingDeltaDocumentsRepository {
public:
    using DelegatingDeltaDocumentsRepository::DelegatingDeltaDocumentsRepository;
    kit::PublishSubject<Batch> batches;
    // Empty means the read runs at once. When set, the read waits until the test completes it.
    std::optional<kit::Completer<void>> release;
    bool failRead = false;

    QCoro::Task<std::vector<std::pair<QString, QStringList>>> getSublistIdsByDocumentIds() override {
        if (release) co_await release->future();
        if (failRead) throw kit::StateError(QStringLiteral("disk gone"));
        co_return co_await inner_->getSublistIdsByDocumentIds();
    }
    // Replaces the wrapped repository's events, so a listener hears only what the test adds to
    // batches.
    kit::Stream<Batch> watchEvents() override { return batches.stream(); }
};

TEST_F(DocumentsForestTest, BatchesDuringTheReadFollowItAndABadBatchChangesNothing) {
    await(repository->insert(list("groceries"), listWithSublists({"dairy"}), std::nullopt, 0));
    auto scripted = std::make_shared<ScriptedRepository>(repository);
    // Must be set before the listen, or the read would not wait and the batches below would arrive
    // after it.
    scripted->release.emplace();
    const WatchDocumentsForestUseCase watch(scripted);

    Seen seen;
    auto listening = seen.listen(watch);
    scripted->batches.add({DeltaDocumentsRepositoryEventDocumentCreated{"bakery"}});
    scripted->batches.add({DeltaDocumentsRepositoryEventSublistsChanged{"groceries", {"bakery", "dairy"}}});
    pump();
    // The two batches are held, as there is no forest yet to apply them to.
    EXPECT_TRUE(seen.shapes.empty());
    scripted->release->complete();
    pump();
    // The read comes first, then one value per held batch in the order added: "bakery" appears as
    // a root, then moves under "groceries" ahead of "dairy".
    EXPECT_EQ(seen.shapes, (std::vector<QString>{"groceries(dairy)", "bakery groceries(dairy)", "groceries(bakery,dairy)"}));

    struct Case {
        const char* what;
        Batch batch;
        const char* shape;  // nullptr: nothing sent
        const char* error;  // nullptr: none
    };
    // The cases share one forest and run in order, each starting from what the one before left. In
    // the second, "x" is created before the event that fails, yet the third shows no "x": a
    // failing batch is dropped whole. The last builds g(e(f)), deletes "e" so that "f" moves up to
    // give "g(f)", and passes over the unknown list.
    const Case cases[] = {
        {"a list already there", {DeltaDocumentsRepositoryEventDocumentCreated{"dairy"}}, nullptr, nullptr},
        {"sublists of a list it does not hold",
         {DeltaDocumentsRepositoryEventDocumentCreated{"x"}, DeltaDocumentsRepositoryEventSublistsChanged{"nowhere", {"dairy"}}},
         nullptr,
         "is not part of the forest"},
        {"the next batch applies to the forest as it was", {DeltaDocumentsRepositoryEventDocumentCreated{"y"}}, "groceries(bakery,dairy) y", nullptr},
        {"cleared, then a list made", {DeltaDocumentsRepositoryEventClear{}, DeltaDocumentsRepositoryEventDocumentCreated{"e"}}, "e", nullptr},
        {"a deleted list's sublists take its place",
         {DeltaDocumentsRepositoryEventSublistsChanged{"e", {"f"}}, DeltaDocumentsRepositoryEventDocumentCreated{"g"},
          DeltaDocumentsRepositoryEventSublistsChanged{"g", {"e"}}, DeltaDocumentsRepositoryEventDocumentDeleted{"e"},
          DeltaDocumentsRepositoryEventDocumentDeleted{"unknown"}},
         "g(f)",
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto shapesBefore = seen.shapes.size();
        const auto errorsBefore = seen.errors.size();
        scripted->batches.add(c.batch);
        pump();
        // A batch sends at most one value, however many events it has: the last case has five
        // events and one shape.
        ASSERT_EQ(seen.shapes.size(), shapesBefore + (c.shape ? 1 : 0));
        if (c.shape) {
            EXPECT_EQ(seen.shapes.back(), c.shape);
        }
        ASSERT_EQ(seen.errors.size(), errorsBefore + (c.error ? 1 : 0));
        if (c.error) {
            EXPECT_TRUE(seen.errors.back().contains(QString::fromLatin1(c.error))) << seen.errors.back().toStdString();
        }
    }
    // Ends the first listener, so the batch added below reaches only the second one.
    listening.cancel();

    // A read that fails reaches the listener, and no batch has a forest to apply to.
    scripted->release.reset();
    scripted->failRead = true;
    Seen failed;
    // The same use case object reads again for the new listener; it does not hand over the forest
    // from the first.
    const auto failing = failed.listen(watch);
    pump();
    scripted->batches.add({DeltaDocumentsRepositoryEventDocumentCreated{"z"}});
    pump();
    EXPECT_TRUE(failed.shapes.empty());
    // One error comes from the read and one from the batch for "z", in that order.
    ASSERT_EQ(failed.errors.size(), 2u);
    EXPECT_TRUE(failed.errors[0].contains("disk gone")) << failed.errors[0].toStdString();
}

}  // namespace
}  // namespace quillane::testing
