#pragma once

#include "kit/editor/model/edit_event.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace kit::editor {

class EditContext;
class Editor;

// What a caller asks the editor to do; handlers turn it into a command.
class EditRequest {
public:
    virtual ~EditRequest() = default;
    // The printed form, used in errors ("No handler for request ...").
    virtual QString describe() const = 0;
};

using EditRequestPtr = std::shared_ptr<const EditRequest>;
using EditRequests = std::vector<EditRequestPtr>;

class CommandExecutor;

// Carries a request out against the editables and logs what it changed on the executor.
class EditCommand {
public:
    virtual ~EditCommand() = default;
    virtual void execute(EditContext& context, CommandExecutor& executor) const = 0;
};

using EditCommandPtr = std::shared_ptr<const EditCommand>;

// The toolkit's command for a request of class R: it carries the request and runs
// `run(request, context, executor)`, found next to R.
template <class R>
class RequestCommand : public EditCommand {
public:
    explicit RequestCommand(R request) : request_(std::move(request)) {}
    void execute(EditContext& context, CommandExecutor& executor) const override { run(request_, context, executor); }
    const R& request() const { return request_; }

private:
    R request_;
};

template <class R>
EditCommandPtr commandOf(const R& request) {
    return std::make_shared<RequestCommand<R>>(request);
}

// Runs commands of the current transaction. executeCommand runs a command at once (nested in
// the one running), prependCommand runs it right after the running one, appendCommand after
// everything queued; logChanges adds to the transaction's change list. Used outside a
// transaction, it starts one.
class CommandExecutor {
public:
    virtual ~CommandExecutor() = default;
    virtual void executeCommand(EditCommandPtr command) = 0;
    virtual void prependCommand(EditCommandPtr command) = 0;
    virtual void appendCommand(EditCommandPtr command) = 0;
    virtual void logChanges(const EditEvents& changes) = 0;
    void logChange(EditEventPtr change) { logChanges({std::move(change)}); }
};

// Takes requests: the editor, or anything standing in for it in front of reactions.
class RequestDispatcher {
public:
    virtual ~RequestDispatcher() = default;
    virtual void execute(const EditRequests& requests) = 0;
    void execute(EditRequestPtr request) { execute(EditRequests{std::move(request)}); }
};

// A command for a request, or null when the handler does not answer it.
using EditRequestHandlerFunction = std::function<EditCommandPtr(Editor& editor, const EditRequest& request)>;
// Handlers are compared by identity, so that a plug-in removes exactly the ones it added.
using EditRequestHandler = std::shared_ptr<const EditRequestHandlerFunction>;

inline EditRequestHandler makeRequestHandler(EditRequestHandlerFunction function) {
    return std::make_shared<const EditRequestHandlerFunction>(std::move(function));
}

// The handler that answers requests of exact or derived class R with `make(editor, request)`.
template <class R, class F>
EditRequestHandler handlerFor(F make) {
    return makeRequestHandler([make](Editor& editor, const EditRequest& request) -> EditCommandPtr {
        if (const auto* r = dynamic_cast<const R*>(&request)) return make(editor, *r);
        return nullptr;
    });
}

// Runs after every transaction with its change list; may execute further requests, which run
// as follow-up transactions whose reactions come after the current pass.
class EditReaction {
public:
    virtual ~EditReaction() = default;
    virtual void react(EditContext& context, RequestDispatcher& requestDispatcher, const EditEvents& changes) = 0;
};

using EditReactionPtr = std::shared_ptr<EditReaction>;

using EditListener = std::function<void(const EditEvents& changes)>;

}  // namespace kit::editor
