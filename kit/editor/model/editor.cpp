/*
 * Runs edits as all-or-nothing transactions, then lets reactions and listeners respond until
 * nothing more changes. Requests and commands both become a seed handed to submit, which uses
 * phase_ to run it now, put it off or refuse it. runTransaction brackets the editables around the
 * seed and its command queue and returns the change list, which settle passes through reactions,
 * queued callbacks and edit listeners. phase_, transaction_ and nextGeneration_ are set only for a
 * scope, so an exception or a nested transaction leaves them as they were.
 */
#include "kit/editor/model/editor.h"

#include "kit/async/detached.h"
#include "kit/async/exception.h"
#include "kit/async/random.h"
#include "kit/editor/model/document_composer.h"
#include "kit/editor/model/mutable_document.h"
#include "kit/editor/model/text_node.h"

#include <QHash>
#include <QUuid>

#include <algorithm>

namespace kit::editor {

// Inside a transaction, commands join it; outside one, each call is wrapped in a seed for submit.
// transaction_ is set exactly while phase_ is commands, so these submits never meet the StateError
// thrown there.
class Editor::Executor final : public CommandExecutor {
public:
    explicit Executor(Editor& editor) : editor_(editor) {}

    void executeCommand(EditCommandPtr command) override {
        // A nested command runs at once, ahead of everything in the queue, so its caller sees the
        // effects when this returns.
        if (editor_.transaction_) {
            command->execute(editor_.context_, *this);
            return;
        }
        editor_.submit([command](Transaction& t) { t.queue.push_back(command); });
    }
    void prependCommand(EditCommandPtr command) override {
        if (auto* t = editor_.transaction_) {
            t->queue.push_front(std::move(command));
            return;
        }
        editor_.submit([command](Transaction& t) { t.queue.push_back(command); });
    }
    void appendCommand(EditCommandPtr command) override {
        if (auto* t = editor_.transaction_) {
            t->queue.push_back(std::move(command));
            return;
        }
        editor_.submit([command](Transaction& t) { t.queue.push_back(command); });
    }
    void logChanges(const EditEvents& changes) override {
        auto* t = editor_.transaction_;
        if (!t) throw StateError(QStringLiteral("Changes can only be logged by a command of a transaction"));
        t->changes.insert(t->changes.end(), changes.begin(), changes.end());
    }

private:
    Editor& editor_;
};

namespace {

// Sets a member for the lifetime of the scope.
template <class T>
class Assign {
public:
    // Restoring the saved value rather than a fixed default lets scopes nest: a transaction run by
    // a reaction changes phase_ and hands it back as reacting.
    Assign(T& slot, T value) : slot_(slot), saved_(slot) { slot_ = value; }
    ~Assign() { slot_ = saved_; }

private:
    T& slot_;
    T saved_;
};

}  // namespace

Editor::Editor(EditContext context, std::vector<EditRequestHandler> requestHandlers, std::vector<EditReactionPtr> reactions,
               QObject* parent)
    : QObject(parent),
      context_(std::move(context)),
      requestHandlers_(std::move(requestHandlers)),
      reactions_(std::move(reactions)),
      executor_(std::make_unique<Executor>(*this)) {}

Editor::~Editor() = default;

CommandExecutor& Editor::commandExecutor() { return *executor_; }

// The first handler that returns a command wins, so handlers put in front override those already
// there. Their order among themselves is kept.
void Editor::prependRequestHandlers(const std::vector<EditRequestHandler>& handlers) {
    requestHandlers_.insert(requestHandlers_.begin(), handlers.begin(), handlers.end());
}

void Editor::removeRequestHandlers(const std::vector<EditRequestHandler>& handlers) {
    std::erase_if(requestHandlers_, [&](const EditRequestHandler& h) {
        return std::find(handlers.begin(), handlers.end(), h) != handlers.end();
    });
}

void Editor::prependReactions(const std::vector<EditReactionPtr>& reactions) {
    reactions_.insert(reactions_.begin(), reactions.begin(), reactions.end());
}

void Editor::removeReactions(const std::vector<EditReactionPtr>& reactions) {
    std::erase_if(reactions_, [&](const EditReactionPtr& r) {
        return std::find(reactions.begin(), reactions.end(), r) != reactions.end();
    });
}

void Editor::runAfterReactions(std::function<void()> callback) {
    if (!settling_ && phase_ == Phase::idle) {
        callback();
        return;
    }
    afterReactions_.push_back(std::move(callback));
}

QString Editor::newNodeId() {
    QByteArray bytes = kit::currentRandom().bytes(16);
    // Sets the version and variant bits: the high half of byte 6 becomes 4 and the top two bits of
    // byte 8 become 10, so 0xff turns into 0x4f and 0xbf. The other 122 bits stay random.
    bytes[6] = char((uchar(bytes[6]) & 0x0f) | 0x40);
    bytes[8] = char((uchar(bytes[8]) & 0x3f) | 0x80);
    return QUuid::fromRfc4122(bytes).toString(QUuid::WithoutBraces).toLower();
}

EditCommandPtr Editor::commandFor(const EditRequest& request) {
    // Walks a copy, since a handler is given the editor and could change the list meanwhile.
    const auto handlers = requestHandlers_;
    for (const auto& handler : handlers)
        if (auto command = (*handler)(*this, request)) return command;
    throw StateError(QStringLiteral("No handler answered the edit request %1").arg(request.describe()));
}

void Editor::execute(const EditRequests& requests) {
    if (requests.empty()) return;
    // A deferred seed outlives the caller's list, so it keeps its own copy.
    const EditRequests copy = requests;
    submit([this, copy](Transaction& t) {
        for (const auto& request : copy) {
            // A request is turned into a command only after the earlier ones have run to the end,
            // so its handler sees the document they left. With requests A and B, where A's command
            // appends C, the order is A, C, B.
            t.queue.push_back(commandFor(*request));
            drain(t);
        }
    });
}

void Editor::submit(const Seed& seed) {
    switch (phase_) {
    case Phase::commands:
        throw StateError(QStringLiteral("Edit requests cannot be executed by a command; use the command executor"));
    case Phase::notifying:
        // The caller gets control back before its edit has happened, and a failure goes to the
        // error hook instead of to the caller.
        deferred_.push_back(seed);
        return;
    case Phase::reacting: {
        // Runs nested inside the reaction, which sees the result on return and receives any
        // exception. The changes wait in nextGeneration_ for the next pass.
        auto changes = runTransaction(seed);
        if (!changes.empty() && nextGeneration_) nextGeneration_->push_back(std::move(changes));
        return;
    }
    case Phase::idle: {
        auto changes = runTransaction(seed);
        std::vector<EditEvents> generation;
        if (!changes.empty()) generation.push_back(std::move(changes));
        // Called even when nothing changed, because listeners may have deferred edits or callbacks
        // may be waiting.
        settle(std::move(generation));
        return;
    }
    }
}

void Editor::drain(Transaction& transaction) {
    while (!transaction.queue.empty()) {
        auto command = transaction.queue.front();
        // Popped before it runs, so commands it prepends come next in line.
        transaction.queue.pop_front();
        command->execute(context_, *executor_);
    }
}

EditEvents Editor::runTransaction(const Seed& seed) {
    Transaction transaction;
    const auto editables = context_.entries();
    {
        Assign<Phase> phase(phase_, Phase::commands);
        Assign<Transaction*> current(transaction_, &transaction);
        for (const auto& [key, editable] : editables) editable->onTransactionStart();
        try {
            seed(transaction);
            drain(transaction);
            // Both steps sit between the last command and the end of the editables: a failure here
            // must still roll back, and the second step needs the document's record of how nodes
            // stood at the start, which onTransactionEnd drops.
            settleSelection(transaction);
            dropUnchangedAttributionChanges(transaction);
        } catch (...) {
            for (auto it = editables.rbegin(); it != editables.rend(); ++it) it->second->rollBackTransaction();
            throw;
        }
    }
    Assign<Phase> phase(phase_, Phase::notifying);
    for (const auto& [key, editable] : editables) {
        try {
            // The commands have succeeded and nothing is rolled back from here, so an exception is
            // reported and the remaining editables still hear the end.
            editable->onTransactionEnd(transaction.changes);
        } catch (...) {
            kit::reportError(std::current_exception());
        }
    }
    return std::move(transaction.changes);
}

void Editor::settle(std::vector<EditEvents> generation) {
    Assign<bool> settling(settling_, true);
    int passes = 0;
    for (;;) {
        // Requests made by listeners run now, as follow-ups of this pass.
        while (!deferred_.empty()) {
            auto seeds = std::move(deferred_);
            deferred_.clear();
            for (const auto& seed : seeds) {
                try {
                    auto changes = runTransaction(seed);
                    if (!changes.empty()) generation.push_back(std::move(changes));
                } catch (...) {
                    kit::reportError(std::current_exception());
                }
            }
        }
        if (generation.empty() && afterReactions_.empty()) break;
        // Sixteen passes run in full; the seventeenth is refused. Edits already made stay in the
        // document, but this generation reaches no reaction or edit listener.
        if (++passes > maxReactionPasses) {
            kit::reportError(std::make_exception_ptr(StateError(notSettledMessage)));
            deferred_.clear();
            afterReactions_.clear();
            break;
        }
        std::vector<EditEvents> next;
        {
            // Follow-ups from reactions and callbacks collect their changes here, so the current
            // lists go through all reactions before a follow-up's list is looked at.
            Assign<std::vector<EditEvents>*> target(nextGeneration_, &next);
            Assign<Phase> phase(phase_, Phase::reacting);
            const auto reactions = reactions_;
            for (const auto& changes : generation)
                for (const auto& reaction : reactions) {
                    try {
                        reaction->react(context_, *this, changes);
                    } catch (...) {
                        kit::reportError(std::current_exception());
                    }
                }
            while (!afterReactions_.empty()) {
                // A callback may queue another one; it lands in the emptied list and runs in the
                // next round of this loop, within the same pass.
                auto callbacks = std::move(afterReactions_);
                afterReactions_.clear();
                for (const auto& callback : callbacks) {
                    try {
                        callback();
                    } catch (...) {
                        kit::reportError(std::current_exception());
                    }
                }
            }
        }
        {
            Assign<Phase> phase(phase_, Phase::notifying);
            for (const auto& changes : generation) {
                try {
                    editListeners_.notify(changes);
                } catch (...) {
                    kit::reportError(std::current_exception());
                }
            }
        }
        generation = std::move(next);
    }
}

void Editor::settleSelection(Transaction& transaction) {
    auto* composer = context_.findAs<DocumentComposer>(EditContext::composerKey);
    auto* document = context_.findAs<MutableDocument>(EditContext::documentKey);
    if (!composer || !document) return;
    // A position is kept, clamped into its text node, or lost with its node.
    auto fix = [&](const DocumentPosition& position) -> std::optional<DocumentPosition> {
        const auto node = document->nodeById(position.nodeId);
        if (!node) return std::nullopt;
        if (const auto* text = dynamic_cast<const TextNode*>(node.get())) {
            const auto* p = std::get_if<TextNodePosition>(&position.nodePosition);
            // A position of another kind, as when the node has become a text node, goes to the end
            // of the text.
            if (!p) return DocumentPosition{position.nodeId, text->endPosition()};
            // Offset 12 in a text of length 5 becomes 5.
            if (p->offset > text->text().length()) return textPosition(position.nodeId, text->text().length(), p->affinity);
            return position;
        }
        if (!std::holds_alternative<UpstreamDownstreamNodePosition>(position.nodePosition))
            return DocumentPosition{position.nodeId, node->endPosition()};
        return position;
    };
    if (const auto selection = composer->selection()) {
        const auto base = fix(selection->base);
        const auto extent = fix(selection->extent);
        std::optional<DocumentSelection> fixed;
        // One lost end is enough to clear the whole selection.
        if (base && extent) fixed = DocumentSelection{*base, *extent};
        if (fixed != selection) {
            composer->setSelectionWithReason(fixed, SelectionReason::contentChange);
            // Added to the same change list, so reactions and listeners learn of the correction
            // together with the edits that caused it.
            transaction.changes.push_back(std::make_shared<SelectionChangeEvent>(
                selection, fixed, fixed ? SelectionChangeType::alteredContent : SelectionChangeType::clearSelection,
                SelectionReason::contentChange));
        }
    }
    if (const auto region = composer->composingRegion()) {
        const auto start = fix(region->start);
        const auto end = fix(region->end);
        std::optional<DocumentRange> fixed;
        if (start && end) fixed = DocumentRange{*start, *end};
        if (fixed != region) {
            composer->setComposingRegion(fixed);
            transaction.changes.push_back(std::make_shared<ComposingRegionChangeEvent>(region, fixed));
        }
    }
}

// If one command adds an attribution and a later one removes it, the text equals its start and
// both events go. Other kinds of event stay, as do those of a node that was not a text node both
// before and after. If this empties the list, it starts no reaction pass.
void Editor::dropUnchangedAttributionChanges(Transaction& transaction) {
    auto* document = context_.findAs<MutableDocument>(EditContext::documentKey);
    if (!document) return;
    // One node can have many attribution events, so each id's texts are compared only once.
    QHash<QString, bool> unchanged;
    auto isUnchanged = [&](const QString& id) {
        const auto it = unchanged.constFind(id);
        if (it != unchanged.constEnd()) return *it;
        const auto before = std::dynamic_pointer_cast<const TextNode>(document->nodeAtTransactionStart(id));
        const auto after = std::dynamic_pointer_cast<const TextNode>(document->nodeById(id));
        const bool same = before && after && before->text() == after->text();
        unchanged.insert(id, same);
        return same;
    };
    std::erase_if(transaction.changes, [&](const EditEventPtr& event) {
        const auto* edit = dynamic_cast<const DocumentEdit*>(event.get());
        if (!edit || !dynamic_cast<const AttributionChangeEvent*>(edit->change().get())) return false;
        return isUnchanged(edit->change()->nodeId());
    });
}

bool executeIfAlive(const QPointer<Editor>& editor, const EditRequests& requests) {
    if (!editor) return false;
    editor->execute(requests);
    return true;
}

}  // namespace kit::editor

#include "moc_editor.cpp"
