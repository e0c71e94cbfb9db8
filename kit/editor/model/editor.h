#pragma once

#include "kit/async/subscription.h"
#include "kit/editor/model/edit_context.h"
#include "kit/editor/model/edit_pipeline.h"
#include "kit/editor/model/listener_list.h"

#include <QObject>
#include <QPointer>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace kit::editor {

class DocumentComposer;
class MutableDocument;

// Turns edit requests into commands and runs them as transactions.
//
// A transaction runs its commands (the composer's notifications paused), then clears a
// selection that points into a missing node and clamps an offset past its text, and drops the
// attribution changes of nodes whose attributed text ended as it began. Then the editables end
// the transaction (document listeners with the document changes, composer listeners once), the
// reactions run in order with the whole change list, and the edit listeners hear it.
//
// A command that throws, or a request no handler answers, restores every editable and the
// command queue, notifies nobody and rethrows. execute() from a reaction runs the follow-up at
// once; its reactions run after the current pass (breadth first). From a listener it runs once
// the current notifications end; from a command it throws StateError. After 16 passes that
// keep producing changes the reactions stop and "Editor reactions did not settle" goes to the
// error hook; a reaction that throws is reported and the next one runs.
class Editor : public QObject, public RequestDispatcher {
    Q_OBJECT
public:
    static constexpr int maxReactionPasses = 16;
    static inline const QString notSettledMessage = QStringLiteral("Editor reactions did not settle");

    Editor(EditContext context, std::vector<EditRequestHandler> requestHandlers,
           std::vector<EditReactionPtr> reactions = {}, QObject* parent = nullptr);
    ~Editor() override;

    EditContext& context() { return context_; }
    MutableDocument& document() { return context_.document(); }
    DocumentComposer& composer() { return context_.composer(); }

    using RequestDispatcher::execute;
    void execute(const EditRequests& requests) override;
    // Runs commands of the current transaction, or starts one.
    CommandExecutor& commandExecutor();

    const std::vector<EditRequestHandler>& requestHandlers() const { return requestHandlers_; }
    void prependRequestHandlers(const std::vector<EditRequestHandler>& handlers);
    void removeRequestHandlers(const std::vector<EditRequestHandler>& handlers);
    const std::vector<EditReactionPtr>& reactions() const { return reactions_; }
    void prependReactions(const std::vector<EditReactionPtr>& reactions);
    void removeReactions(const std::vector<EditReactionPtr>& reactions);

    kit::Subscription addListener(EditListener listener) { return editListeners_.add(std::move(listener)); }

    // Runs `callback` right after the current reaction pass (still before the outermost
    // execute returns); outside any execution, at once.
    void runAfterReactions(std::function<void()> callback);

    // A fresh node id: a lower-case UUID version 4 from the context's random source.
    static QString newNodeId();

private:
    class Executor;
    struct Transaction {
        std::deque<EditCommandPtr> queue;
        EditEvents changes;
    };
    using Seed = std::function<void(Transaction&)>;
    enum class Phase { idle, commands, notifying, reacting };

    void submit(const Seed& seed);
    EditEvents runTransaction(const Seed& seed);
    void drain(Transaction& transaction);
    void settle(std::vector<EditEvents> generation);
    void settleSelection(Transaction& transaction);
    void dropUnchangedAttributionChanges(Transaction& transaction);
    EditCommandPtr commandFor(const EditRequest& request);

    EditContext context_;
    std::vector<EditRequestHandler> requestHandlers_;
    std::vector<EditReactionPtr> reactions_;
    ListenerList<EditEvents> editListeners_;
    std::unique_ptr<Executor> executor_;

    Phase phase_ = Phase::idle;
    bool settling_ = false;
    Transaction* transaction_ = nullptr;
    std::vector<EditEvents>* nextGeneration_ = nullptr;
    std::vector<Seed> deferred_;
    std::vector<std::function<void()>> afterReactions_;
};

// Executes the requests when the editor still lives; a resumption after its end does nothing.
// Returns whether it executed.
bool executeIfAlive(const QPointer<Editor>& editor, const EditRequests& requests);

}  // namespace kit::editor
