/*
 * Runs requests through a whole editor and checks the order and the reach of what follows. A
 * handler turns each request into a command, the command changes document and composer and logs
 * events, and then document and composer listeners, reactions and edit listeners hear of it in
 * that order. If a command throws, the transaction is undone and nobody is told. To reach single
 * stages, the tests wrap plain functions as commands and reactions, and they write what happens
 * into a shared trace that is compared line by line.
 */
#include "kit/editor/model/editor.h"

#include "kit/async/detached.h"
#include "kit/async/exception.h"
#include "kit/async/random.h"
#include "kit/editor/model/command_helpers.h"
#include "kit/editor/model/selection_requests.h"
#include "kit/editor/model/tests/editor_fixture.h"
#include "kit/editor/model/text_requests.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

using namespace kit::editor;
using namespace kit::editor::testing;

namespace {

// A command made of a function, for tests of the pipeline itself.
class FunctionCommand : public EditCommand {
public:
    explicit FunctionCommand(std::function<void(EditContext&, CommandExecutor&)> f) : f_(std::move(f)) {}
    // Calling a std::function is allowed in a const method even when the function changes what it
    // captured, so test bodies can count, record and throw.
    void execute(EditContext& context, CommandExecutor& executor) const override { f_(context, executor); }

private:
    std::function<void(EditContext&, CommandExecutor&)> f_;
};

// Carries the function from the test to runHandler, which puts it into a command.
struct RunRequest : EditRequest {
    explicit RunRequest(std::function<void(EditContext&, CommandExecutor&)> f) : f(std::move(f)) {}
    QString describe() const override { return QStringLiteral("RunRequest"); }
    std::function<void(EditContext&, CommandExecutor&)> f;
};

// No handler answers this type. Its description is distinctive so that the test can find it in the
// error message.
struct UnknownRequest : EditRequest {
    QString describe() const override { return QStringLiteral("UnknownRequest(42)"); }
};

// Answers RunRequest alone. The function is copied out of the request, which is const here and
// stays usable.
EditRequestHandler runHandler() {
    return handlerFor<RunRequest>([](Editor&, const RunRequest& r) { return std::make_shared<FunctionCommand>(r.f); });
}

EditRequestPtr run(std::function<void(EditContext&, CommandExecutor&)> f) { return std::make_shared<RunRequest>(std::move(f)); }

// Text goes in at the composer's caret, so the result depends on the selection at that moment: two
// calls in a row from offset 0 of 'abc' give 'xabc' and then 'xyabc'.
EditRequestPtr typeText(const char* text) { return std::make_shared<InsertPlainTextAtCaretRequest>(QString::fromUtf8(text)); }

// A reaction that records what it sees and may act.
class TraceReaction : public EditReaction {
public:
    TraceReaction(QString name, QStringList& trace, std::function<void(RequestDispatcher&, const EditEvents&)> act = {})
        : name_(std::move(name)), trace_(trace), act_(std::move(act)) {}
    void react(EditContext&, RequestDispatcher& dispatcher, const EditEvents& changes) override {
        // Recorded before acting, so the entries that a follow-up causes come after the entry for
        // the change that led to it.
        trace_ << name_ + QLatin1Char(':') + describeEvents(changes).join(QLatin1Char(','));
        if (act_) act_(dispatcher, changes);
    }

private:
    QString name_;
    // Only a reference: the list belongs to the test and must outlive the reaction. Several
    // reactions write to one list, which makes their order visible.
    QStringList& trace_;
    std::function<void(RequestDispatcher&, const EditEvents&)> act_;
};

// Starts with one paragraph 'abc' and the caret in front of it. The run handler is added to the
// standard ones, which is why a later test counts one handler more than the default.
struct PipelineFixture : EditorFixture {
    explicit PipelineFixture(std::vector<EditReactionPtr> reactions = {})
        : EditorFixture({paragraph("p1", "abc")}, caret("p1", 0), std::move(reactions)) {
        editor->prependRequestHandlers({runHandler()});
    }
};

TEST(EditorPipeline, AFailingCommandRestoresEverythingNotifiesNobodyAndRethrows) {
    PipelineFixture f;
    int documentHeard = 0, composerHeard = 0;
    auto a = f.document->addListener([&](const DocumentChangeLog&) { ++documentHeard; });
    auto b = f.composer->addListener([&] { ++composerHeard; });
    f.composer->setCurrentAttributions({bold()});
    // Setting the style may itself notify, so counting starts after it.
    composerHeard = 0;

    // By the time of the throw, x is typed, a second paragraph is in and the typing style is
    // cleared. All three have to be undone, including the work of the first request, which had
    // succeeded.
    EXPECT_THROW(f.editor->execute({typeText("x"), run([](EditContext& c, CommandExecutor& e) {
                                        insertNodeAt(c, e, 1, paragraph("p2", "new"));
                                        c.composer().clearStyles();
                                        throw kit::StateError(QStringLiteral("boom"));
                                    })}),
                 kit::StateError);
    EXPECT_EQ(describeDocument(*f.document), QStringLiteral("P p1 'abc'"));
    EXPECT_EQ(f.composer->selection(), caret("p1", 0));
    EXPECT_EQ(f.composer->currentAttributions(), AttributionSet{bold()});
    // Listeners are held back until the transaction has succeeded, so even the first request's
    // change goes unheard.
    EXPECT_EQ(documentHeard + composerHeard, 0);
    EXPECT_TRUE(f.transactions.empty());

    // An unanswered request undoes what the requests before it did, and names itself.
    try {
        f.editor->execute({typeText("x"), std::make_shared<UnknownRequest>()});
        // Without this line the test would pass if no error came.
        FAIL() << "no error";
    } catch (const kit::StateError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("UnknownRequest(42)"))) << e.message().toStdString();
    }
    EXPECT_EQ(describeDocument(*f.document), QStringLiteral("P p1 'abc'"));
    EXPECT_EQ(f.composer->selection(), caret("p1", 0));

    // The editor still works afterwards (with the typing style restored), and the document
    // rejects a present id.
    f.editor->execute(typeText("x"));
    // Bold is the style set before the failed runs, so the new letter is bold; [0,0] covers just
    // that letter.
    EXPECT_EQ(describeDocument(*f.document), QStringLiteral("P p1 'xabc' bold[0,0]"));
    EXPECT_THROW(f.document->add(paragraph("p1", "again")), kit::StateError);
}

TEST(EditorPipeline, ListenersThenReactionsThenEditListenersWithFollowUpsBreadthFirst) {
    QStringList trace;
    // The reaction is made before the fixture that it prints, so it reaches the fixture through a
    // pointer that is set before the first request.
    EditorFixture* fixture = nullptr;
    auto first = std::make_shared<TraceReaction>(QStringLiteral("A"), trace, [&](RequestDispatcher& d, const EditEvents& changes) {
        // Only the user's typing triggers a follow-up; it runs at once.
        if (describeEvents(changes).first() == QStringLiteral("TI p1@0 'x'")) {
            // The follow-up changes the text and tells the document and composer listeners before
            // this call returns, but its reactions wait. That is why "after follow-up" stands
            // ahead of B's entry for x in the trace.
            d.execute(typeText("y"));
            trace << QStringLiteral("after follow-up: ") + describeDocument(*fixture->document);
        }
    });
    auto second = std::make_shared<TraceReaction>(QStringLiteral("B"), trace);
    PipelineFixture f({first, second});
    fixture = &f;
    auto d = f.document->addListener([&](const DocumentChangeLog& log) { trace << QStringLiteral("document:%1").arg(log.size()); });
    auto c = f.composer->addListener([&] { trace << QStringLiteral("composer"); });
    auto e = f.editor->addListener([&](const EditEvents& changes) { trace << QStringLiteral("edit:%1").arg(describeEvents(changes).first()); });

    f.editor->execute(typeText("x"));
    // The pass for x ends with its edit listeners before the pass for y starts. Both reactions see
    // x without y's events mixed in, although the document already reads 'xyabc' when B runs.
    EXPECT_EQ(trace, (QStringList{
                         "document:1",
                         "composer",
                         "A:TI p1@0 'x',SC insertContent caret(p1:1)",
                         "document:1",
                         "composer",
                         "after follow-up: P p1 'xyabc'",
                         "B:TI p1@0 'x',SC insertContent caret(p1:1)",
                         "edit:TI p1@0 'x'",
                         "A:TI p1@1 'y',SC insertContent caret(p1:2)",
                         "B:TI p1@1 'y',SC insertContent caret(p1:2)",
                         "edit:TI p1@1 'y'",
                     }));
}

TEST(EditorPipeline, RequestsFromListenersRunOnceNotificationsEndAndFromCommandsFail) {
    QStringList trace;
    PipelineFixture f;
    bool once = true;
    auto d = f.document->addListener([&](const DocumentChangeLog&) {
        trace << QStringLiteral("document");
        // The request below makes this listener run again. The flag drops to false on the first
        // call, so the chain ends after one extra letter.
        if (std::exchange(once, false)) {
            // Called during notifications, the request is queued: the next line still reads
            // 'xabc', and y goes in only after the composer listener has heard about x.
            f.editor->execute(typeText("y"));
            trace << QStringLiteral("deferred: ") + describeDocument(*f.document);
        }
    });
    auto c = f.composer->addListener([&] { trace << QStringLiteral("composer"); });
    f.editor->execute(typeText("x"));
    EXPECT_EQ(trace, (QStringList{"document", "deferred: P p1 'xabc'", "composer", "document", "composer"}));
    EXPECT_EQ(describeDocument(*f.document), QStringLiteral("P p1 'xyabc'"));

    // A command must not start another execution. The inner call throws, the error passes through
    // the outer one, and z never reaches the text.
    EXPECT_THROW(f.editor->execute(run([&](EditContext&, CommandExecutor&) { f.editor->execute(typeText("z")); })), kit::StateError);
    EXPECT_EQ(describeDocument(*f.document), QStringLiteral("P p1 'xyabc'"));
}

TEST(EditorPipeline, TheExecutorNestsPrependsAppendsAndStartsATransactionWhenIdle) {
    PipelineFixture f;
    QStringList order;
    // The name is captured by value because the parameter is gone once this function returns,
    // while the command runs later.
    auto step = [&](const char* name) {
        return std::make_shared<FunctionCommand>([&order, name](EditContext&, CommandExecutor&) { order << QString::fromUtf8(name); });
    };
    // The three calls differ in when they take effect. A nested command runs within the call,
    // while a prepended or appended one waits until this command has ended; the prepended one then
    // goes first, although it was asked for second.
    f.editor->execute(run([&](EditContext&, CommandExecutor& e) {
        e.appendCommand(step("appended"));
        e.prependCommand(step("prepended"));
        e.executeCommand(step("nested"));
        order << QStringLiteral("first");
    }));
    EXPECT_EQ(order, (QStringList{"nested", "first", "prepended", "appended"}));

    // Outside a transaction (a callback that arrives later) the executor starts one.
    f.editor->commandExecutor().executeCommand(
        std::make_shared<FunctionCommand>([](EditContext& c, CommandExecutor& e) { removeNode(c, e, QStringLiteral("p1")); }));
    EXPECT_EQ(f.document->nodeCount(), 0);
    // The caret stood in the removed node, so the removal also clears the selection, and that is
    // the last event of the transaction.
    EXPECT_EQ(f.allEvents().last(), QStringLiteral("SC clearSelection none"));
    // Unlike executeCommand, logging does not start a transaction by itself and is refused when
    // none is open.
    EXPECT_THROW(f.editor->commandExecutor().logChanges({}), kit::StateError);
}

TEST(EditorPipeline, RunAfterReactionsRunsAfterThePassBeforeExecuteReturns) {
    QStringList trace;
    Editor* editor = nullptr;
    // Reacts to an insertion at offset 0 alone. The "!" typed by the callback lands at offset 1,
    // after the x, so it does not schedule another round.
    auto scheduling = std::make_shared<TraceReaction>(QStringLiteral("A"), trace, [&](RequestDispatcher&, const EditEvents& changes) {
        if (describeEvents(changes).first().startsWith(QStringLiteral("TI p1@0")))
            editor->runAfterReactions([&] {
                trace << QStringLiteral("after reactions");
                editor->execute(typeText("!"));
            });
    });
    auto next = std::make_shared<TraceReaction>(QStringLiteral("B"), trace);
    PipelineFixture f({scheduling, next});
    // The callback uses this pointer, so it must be set before the first request.
    editor = f.editor.get();
    f.editor->execute(typeText("x"));
    trace << QStringLiteral("returned");
    // "after reactions" comes behind B, so the callback waits for the whole pass and not just for
    // the reaction that scheduled it. "returned" comes last, so execute has also finished the work
    // that the callback began.
    EXPECT_EQ(trace, (QStringList{"A:TI p1@0 'x',SC insertContent caret(p1:1)", "B:TI p1@0 'x',SC insertContent caret(p1:1)",
                                  "after reactions", "A:TI p1@1 '!',SC insertContent caret(p1:2)",
                                  "B:TI p1@1 '!',SC insertContent caret(p1:2)", "returned"}));

    // Scheduled by a command of a transaction that changed nothing, it still runs before
    // execute returns; outside any execution it runs at once.
    trace.clear();
    // The command logs no change, so there is no reaction pass to wait for, yet the callback must
    // not be lost.
    f.editor->execute(std::make_shared<RunRequest>([&](EditContext&, CommandExecutor&) {
        editor->runAfterReactions([&] { trace << QStringLiteral("scheduled by a command"); });
    }));
    f.editor->runAfterReactions([&] { trace << QStringLiteral("idle"); });
    EXPECT_EQ(trace, (QStringList{"scheduled by a command", "idle"}));
}

TEST(EditorPipeline, ReactionsThatNeverSettleStopAfterSixteenPassesAndThrowingOnesAreReported) {
    QStringList errors;
    // Collects errors that are reported instead of thrown. It has to be in place before the
    // request runs.
    kit::ErrorHookScope hook([&](std::exception_ptr e) { errors << kit::describeException(e); });
    QStringList trace;
    int passes = 0;
    // Placed in front of the endless reaction, so the passes counted below also show that a
    // throwing reaction does not stop the one behind it.
    auto thrower = std::make_shared<TraceReaction>(QStringLiteral("T"), trace, [](RequestDispatcher&, const EditEvents&) {
        throw kit::StateError(QStringLiteral("reaction failed"));
    });
    auto endless = std::make_shared<TraceReaction>(QStringLiteral("F"), trace, [&](RequestDispatcher& d, const EditEvents&) {
        ++passes;
        d.execute(typeText("x"));
    });
    PipelineFixture f({thrower, endless});
    f.editor->execute(typeText("x"));
    EXPECT_EQ(passes, Editor::maxReactionPasses);
    // One report from the thrower in each pass, plus a final one when the limit ends the run.
    ASSERT_EQ(errors.size(), Editor::maxReactionPasses + 1);
    EXPECT_EQ(errors.first(), QStringLiteral("StateError: reaction failed"));
    EXPECT_EQ(errors.last(), QStringLiteral("StateError: Editor reactions did not settle"));
    // The follow-up of the last pass ran; its reactions did not.
    EXPECT_EQ(f.document->nodeAt(0)->id(), QStringLiteral("p1"));
    // One x comes from the test and one from each pass, so the count is the limit plus one.
    // Stopping the reactions does not undo text already typed.
    EXPECT_EQ(textNodeOf(*f.document, QStringLiteral("p1"))->text().text(), QString(Editor::maxReactionPasses + 1, QLatin1Char('x')) + QStringLiteral("abc"));
}

TEST(EditorPipeline, AttributionChangesThatLeaveTheTextAsItWasAreDropped) {
    QStringList trace;
    auto reaction = std::make_shared<TraceReaction>(QStringLiteral("R"), trace);
    PipelineFixture f({reaction});
    int documentHeard = 0;
    auto d = f.document->addListener([&](const DocumentChangeLog&) { ++documentHeard; });
    // The end is exclusive, so this covers the letters a and b; the event in the trace names the
    // same stretch as 0..1.
    const auto range = DocumentRange{textPosition(QStringLiteral("p1"), 0), textPosition(QStringLiteral("p1"), 2)};
    // Like a reconcile: the mark comes off and goes back on.
    f.editor->execute({std::make_shared<AddTextAttributionsRequest>(range, AttributionSet{bold()}),
                       std::make_shared<RemoveTextAttributionsRequest>(range, AttributionSet{bold()})});
    // Adding and then removing the mark within one execution leaves no net change, so no listener
    // or reaction runs at all.
    EXPECT_TRUE(trace.isEmpty());
    EXPECT_EQ(documentHeard, 0);
    EXPECT_TRUE(f.transactions.empty());
    // A real change is kept, together with its other events.
    f.editor->execute({std::make_shared<AddTextAttributionsRequest>(range, AttributionSet{bold()}), typeText("x")});
    EXPECT_EQ(trace, QStringList{"R:AC+ p1 0..1 bold,TI p1@0 'x',SC insertContent caret(p1:1)"});
}

TEST(EditorPipeline, SelectionsIntoMissingNodesAreClearedAndOffsetsClamped) {
    PipelineFixture f;
    f.editor->execute(std::make_shared<ChangeSelectionRequest>(caret("p1", 3), SelectionChangeType::placeCaret,
                                                               SelectionReason::userInteraction));
    // Leaves 'a', so the caret at 3 lies past the end of the text and is drawn back to 1.
    f.editor->execute(run([](EditContext& c, CommandExecutor& e) { deleteTextFrom(c, e, QStringLiteral("p1"), 1, 3); }));
    EXPECT_EQ(f.composer->selection(), caret("p1", 1));
    // The corrected caret is logged as an event of its own after the deletion, so listeners learn
    // of both. The last entry is read because placing the caret was a transaction too.
    EXPECT_EQ(describeEvents(f.transactions.back()),
              (QStringList{"TD p1@1 'bc'", "SC alteredContent caret(p1:1)"}));
}

TEST(EditorPipeline, TheComposerIsPausedDuringATransaction) {
    PipelineFixture f;
    QStringList heard;
    auto s = f.composer->addSelectionListener([&](const std::optional<DocumentSelection>& s) { heard << describeSelection(s); });
    f.editor->execute(run([&](EditContext& c, CommandExecutor& e) {
        // A command reads its own change back at once, while the listener stays silent until the
        // transaction ends. It then hears offset 2 alone and not the step over 1.
        changeSelection(c, e, caret("p1", 1), SelectionChangeType::placeCaret, SelectionReason::userInteraction);
        EXPECT_EQ(c.composer().selection(), caret("p1", 1));
        changeSelection(c, e, caret("p1", 2), SelectionChangeType::placeCaret, SelectionReason::userInteraction);
        EXPECT_TRUE(heard.isEmpty());
    }));
    EXPECT_EQ(heard, QStringList{"caret(p1:2)"});
    // Outside a transaction it notifies at once.
    f.composer->clearSelection();
    EXPECT_EQ(heard, (QStringList{"caret(p1:2)", "none"}));
}

TEST(EditorPipeline, PlugInsGoInFrontAndComeOutExactly) {
    QStringList trace;
    PipelineFixture f;
    const auto shout = [](Editor&, const InsertPlainTextAtCaretRequest& r) -> EditCommandPtr {
        return commandOf(InsertPlainTextAtCaretRequest(r.plainText.toUpper()));
    };
    const auto plugin = handlerFor<InsertPlainTextAtCaretRequest>(shout);
    // Made from the same function as the plug-in's handler but a separate handler, which matters
    // when it is used for removal below.
    const auto twin = handlerFor<InsertPlainTextAtCaretRequest>(shout);
    auto standard = std::make_shared<TraceReaction>(QStringLiteral("standard"), trace);
    auto mine = std::make_shared<TraceReaction>(QStringLiteral("plugin"), trace);
    f.editor->prependReactions({standard});
    f.editor->prependRequestHandlers({plugin});
    // Prepending puts the newcomer in front, so the plug-in's reaction runs ahead of the standard
    // one although it was added later. The same holds for handlers: the plug-in's answer is taken
    // before the default one, and x becomes X.
    f.editor->prependReactions({mine});
    f.editor->execute(typeText("x"));
    EXPECT_EQ(describeDocument(*f.document), QStringLiteral("P p1 'Xabc'"));
    EXPECT_EQ(trace.size(), 2);
    EXPECT_TRUE(trace[0].startsWith(QStringLiteral("plugin:")));

    // Removing a handler that does the same thing but is not the plug-in's removes nothing.
    f.editor->removeRequestHandlers({twin});
    // Still upper case, so the handler is removed by identity and not by what it does.
    f.editor->execute(typeText("y"));
    EXPECT_EQ(describeDocument(*f.document), QStringLiteral("P p1 'XYabc'"));
    f.editor->removeRequestHandlers({plugin});
    f.editor->removeReactions({mine});
    trace.clear();
    f.editor->execute(typeText("z"));
    EXPECT_EQ(describeDocument(*f.document), QStringLiteral("P p1 'XYzabc'"));
    ASSERT_EQ(trace.size(), 1);
    EXPECT_TRUE(trace[0].startsWith(QStringLiteral("standard:")));
    // The extra one is the run handler from the fixture; the plug-in's own is gone.
    EXPECT_EQ(f.editor->requestHandlers().size(), defaultRequestHandlers().size() + 1);

    // An empty editable serves as a plug-in's context entry.
    f.editor->context().put(QStringLiteral("zyn_action_tag"), std::make_shared<Editable>());
    // Runs a whole transaction with the extra entry in the context, to show that a bare Editable
    // can take part without overriding anything.
    f.editor->execute(typeText("!"));
    EXPECT_NE(f.editor->context().find(QStringLiteral("zyn_action_tag")), nullptr);
    // Asking for an entry as a type it does not have throws instead of giving null.
    EXPECT_THROW(f.editor->context().get<MutableDocument>(QStringLiteral("zyn_action_tag")), kit::StateError);
}

TEST(EditorPipeline, AResumptionAfterTheEditorDiedDoesNothing) {
    auto f = std::make_unique<PipelineFixture>();
    // A QPointer turns null when its object is destroyed, which is how the later call can tell
    // that the editor is gone.
    QPointer<Editor> guard = f->editor.get();
    EXPECT_TRUE(executeIfAlive(guard, {typeText("x")}));
    const auto document = f->document;
    // Destroys the editor alone. The fixture still holds its subscription, which is released
    // later, and the document lives on, so the test can see that y was not typed.
    f->editor.reset();
    EXPECT_FALSE(executeIfAlive(guard, {typeText("y")}));
    EXPECT_EQ(describeDocument(*document), QStringLiteral("P p1 'xabc'"));
}

TEST(EditorPipeline, NewNodeIdsAreLowerCaseVersionFourUuidsFromTheContextsRandomSource) {
    // The fixed 4 marks the version and the 8, 9, a or b marks the variant; the other digits may
    // be any lower-case hex digit.
    const QRegularExpression uuid(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    // Two sources with the same seed give the same sequence, so equal ids show that the id is
    // drawn from the source in scope.
    kit::SeededRandom a(7), b(7);
    QString first, second;
    {
        // The source is in force until the block ends, so the second block draws from b and not
        // from what is left of a.
        kit::RandomScope scope(a);
        first = Editor::newNodeId();
        EXPECT_NE(Editor::newNodeId(), first);
    }
    {
        kit::RandomScope scope(b);
        second = Editor::newNodeId();
    }
    EXPECT_TRUE(uuid.match(first).hasMatch()) << first.toStdString();
    EXPECT_EQ(first, second);
}

TEST(DocumentChanges, OriginIsASlotTheLastSetterWins) {
    // The event is const, yet its origin can still be set, so a label may be added after the event
    // was made and shared. Until then it is empty, and a later label replaces the earlier one.
    const auto change = std::make_shared<const NodeChangeEvent>(QStringLiteral("p1"));
    EXPECT_EQ(change->origin(), std::nullopt);
    change->setOrigin(QStringLiteral("ConvertNodeCommand"));
    change->setOrigin(QStringLiteral("TaskConversionReaction"));
    EXPECT_EQ(change->origin(), QStringLiteral("TaskConversionReaction"));
}

}  // namespace
