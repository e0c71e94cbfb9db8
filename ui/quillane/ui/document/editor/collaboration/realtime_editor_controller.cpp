/*
 * Carries edits between one editor and the body it shows. Remote content is decoded into nodes and
 * put in by `applyRemote`, which stops listening to the document meanwhile so that the change is
 * not sent back as a local one. Local changes reach `onLocalDocumentChanged` and leave either as a
 * delta from the change converter or as the whole body through `sendWholeBody`, at once or
 * deferred. `acceptsEdits_` gates both the edit guard and the sending, and it turns true only at
 * the end of `applyRemote`.
 */
#include "ui/quillane/ui/document/editor/collaboration/realtime_editor_controller.h"

#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/ui/document/editor/commands/remote_update_commands.h"
#include "ui/quillane/ui/document/editor/serialization/editor_document_conversion_errors.h"
#include "ui/quillane/ui/document/editor/serialization/editor_document_to_delta_converter.h"

#include "kit/async/detached.h"
#include "kit/editor/model/selection_requests.h"

#include <utility>

namespace quillane {

namespace {

using Converter = EditorDocumentToDeltaConverter;
using kit::editor::ExecutionInstruction;

// Answers a refused edit: nothing changes.
class RefusedEditCommand final : public kit::editor::EditCommand {
public:
    void execute(kit::editor::EditContext&, kit::editor::CommandExecutor&) const override {}
};

bool isRemoteRequest(const kit::editor::EditRequest& request) {
    return dynamic_cast<const UpdateDocumentRequest*>(&request) || dynamic_cast<const ReplaceDocumentRequest*>(&request);
}

// The modifiers must match exactly, or Ctrl+Shift+Z would count as undo as well as redo.
bool isUndo(const kit::editor::KeyEvent& event) {
    return event.key == Qt::Key_Z && event.hasExactly(Qt::ControlModifier);
}

bool isRedo(const kit::editor::KeyEvent& event) {
    return event.key == Qt::Key_Z && event.hasExactly(Qt::ControlModifier | Qt::ShiftModifier);
}

}  // namespace

// `args_` is declared first in the class and so is ready when the other members read it;
// `arguments` itself is already moved from. The converter's lambda holds its own reference to the
// document. No listener is added here: the first remote content does that.
RealtimeEditorController::RealtimeEditorController(Arguments arguments)
    : args_(std::move(arguments)),
      editor_(args_.editor),
      changeConverter_([document = args_.document]() -> const kit::editor::Document& { return *document; }) {}

RealtimeEditorController::~RealtimeEditorController() = default;

void RealtimeEditorController::dispose() {
    // Must come before `disposed_` is set, since `flushLocalChanges` sends nothing once it is.
    flushLocalChanges();
    disposed_ = true;
    listening_ = {};
}

void RealtimeEditorController::breadcrumb(const QString& message, const QString& type) {
    if (!args_.errorReporting) return;
    Breadcrumb crumb;
    crumb.message = message;
    crumb.category = kRealtimeDocumentEditorControllerCategory;
    crumb.data = kit::Json{{"document_id", args_.documentId.toJson()}};
    if (!type.isEmpty()) crumb.type = type;
    kit::startDetached(args_.errorReporting->addBreadcrumb(std::move(crumb)));
}

void RealtimeEditorController::report(std::exception_ptr error) {
    if (args_.errorReporting) args_.errorReporting->report(std::move(error));
}

// A null answer leaves the request to the handlers after this one; a refused request gets a
// command that does nothing, so no later handler carries it out. The handler keeps a bare pointer
// to this controller, which must outlive its use.
kit::editor::EditRequestHandler RealtimeEditorController::editGuard() {
    return kit::editor::makeRequestHandler([this](kit::editor::Editor&, const kit::editor::EditRequest& request) -> kit::editor::EditCommandPtr {
        // While `applyingRemote_` is set, requests pass even when edits are off, so that what the
        // editor does in answer to remote content is not refused.
        if (acceptsEdits() || applyingRemote_ || isRemoteRequest(request)) return nullptr;
        // Selection moves stay possible: they change nothing that is sent.
        if (dynamic_cast<const kit::editor::ChangeSelectionRequest*>(&request)) return nullptr;
        return std::make_shared<RefusedEditCommand>();
    });
}

std::optional<std::vector<kit::editor::NodePtr>> RealtimeEditorController::decode(const kit::Delta& body) {
    // Cleared for each body, so that the flag speaks only for the one decoded now. `applyRemote`
    // reads it once that body is in.
    refuseEditsOnce_ = false;
    try {
        // The inner block handles only lines without ids. The outer one takes every other failure,
        // including one thrown while the bare lines are read.
        try {
            return Converter::deltaToNodes(body);
        } catch (const OrphanedOperationsError&) {
            // A body written without node ids on its lines: they still show, each with an id of
            // its own, and edits go on over the same text. Only a last line the body never ended
            // is shown without taking edits, as a line end would be sent that nobody wrote.
            bool addedLineEnd = false;
            auto nodes = Converter::deltaToNodesReadingBareLines(body, &addedLineEnd);
            breadcrumb(QStringLiteral("Remote document has lines without node ids"));
            if (addedLineEnd) refuseEditsOnce_ = true;
            return nodes;
        }
    } catch (...) {
        // The editor keeps its last good content but takes no edits: sent as a whole document
        // it would write over the body others are making.
        acceptsEdits_ = false;
        breadcrumb(QStringLiteral("Remote document could not be decoded"));
        report(std::current_exception());
        return std::nullopt;
    }
}

void RealtimeEditorController::applyRemote(const std::function<void()>& run, const QString& message) {
    // Dropped before the change runs and added again after it: a listener left in place would hand
    // the remote content on as a local edit.
    listening_ = {};
    applyingRemote_ = true;
    try {
        run();
    } catch (...) {
        applyingRemote_ = false;
        throw;
    }
    applyingRemote_ = false;
    breadcrumb(message);
    // Brought up to date before listening starts again, as the next local log is translated
    // against this table.
    if (args_.difflessDeltas) changeConverter_.updateInternalDocumentRepresentation();
    if (!disposed_) {
        listening_ = args_.document->addListener([this](const kit::editor::DocumentChangeLog& changes) { onLocalDocumentChanged(changes); });
    }
    // Edits open with each body put in, except one that needed an added line end; the exchange
    // clears the mark so it counts once.
    acceptsEdits_ = !std::exchange(refuseEditsOnce_, false);
}

void RealtimeEditorController::changeContents(const kit::Delta& filteredDocument, const kit::Delta& change) {
    if (disposed_ || !editor_) return;
    auto nodes = decode(filteredDocument);
    if (!nodes) return;
    // Read before the fallback lines take the place of the empty list. It makes the next local
    // edit go out as the whole body, because the body holds none of the fallback lines.
    remoteDocumentWasEmpty_ = nodes->empty();
    if (nodes->empty()) nodes = args_.createFallbackDocument();
    linesAreTheBody_ = false;
    auto newDocument = std::make_shared<kit::editor::MutableDocument>(std::move(*nodes));
    // Asked before the document changes; the update command carries the selection across only when
    // the editor had focus.
    const bool hadFocus = args_.editorHasFocus && args_.editorHasFocus();
    QPointer<kit::editor::Editor> editor = editor_;
    applyRemote(
        [&] {
            try {
                editor->execute(std::make_shared<UpdateDocumentRequest>(args_.documentId, change, newDocument, hadFocus));
            } catch (...) {
                // The editor rolled the change back; the body must still show: put it in whole.
                report(std::current_exception());
                editor->execute(std::make_shared<ReplaceDocumentRequest>(newDocument->nodes()));
            }
        },
        QStringLiteral("Updated contents with delta document change"));
}

void RealtimeEditorController::replaceContents(const kit::Delta& filteredDocument) {
    if (disposed_ || !editor_) return;
    auto nodes = decode(filteredDocument);
    if (!nodes) return;
    remoteDocumentWasEmpty_ = nodes->empty();
    linesAreTheBody_ = false;
    // Fallback lines are not adopted: they are not in the body, so `linesAreTheBody_` stays false
    // and the first edit is sent whole.
    if (nodes->empty()) {
        nodes = args_.createFallbackDocument();
    } else if (!args_.difflessDeltas) {
        // The first local edit then converts only what it changed.
        documentLines_.adopt(*nodes, filteredDocument);
        linesAreTheBody_ = true;
    }
    QPointer<kit::editor::Editor> editor = editor_;
    applyRemote([&] { editor->execute(std::make_shared<ReplaceDocumentRequest>(*nodes)); },
                QStringLiteral("Replaced contents with delta document"));
    // Runs after `applyRemote`, so the callback finds the listener back in place and
    // `acceptsEdits_` settled.
    if (args_.onContentsReplaced && !disposed_) args_.onContentsReplaced();
}

// Records only changes that carry an origin; a log without one leaves no breadcrumb.
void RealtimeEditorController::logChangesWithOrigins(const kit::editor::DocumentChangeLog& changes) {
    kit::Json texts = kit::Json::array();
    for (const auto& change : changes) {
        if (!change->origin()) continue;
        texts.push_back(kit::textToJsonString(change->describe() + QStringLiteral(", origin ") + *change->origin()));
    }
    if (texts.empty() || !args_.errorReporting) return;
    args_.errorReporting->leaveBreadcrumb(QStringLiteral("Local document changed"), kRealtimeDocumentEditorControllerCategory,
                                          kit::Json{{"document_id", args_.documentId.toJson()}, {"changes", texts}});
}

// Tries the delta first when `difflessDeltas` is on, and falls back to the whole body when the
// converter answers `wholeDocument`. Exceptions are reported here and do not reach the document
// that called the listener.
void RealtimeEditorController::onLocalDocumentChanged(const kit::editor::DocumentChangeLog& changes) {
    if (disposed_ || !acceptsEdits_) return;
    try {
        logChangesWithOrigins(changes);
        bool sent = false;
        // A delta needs a body that holds the lines of the table. After empty remote content the
        // editor shows fallback lines the body lacks, so offsets counted over them would not fit
        // it.
        if (args_.difflessDeltas && !remoteDocumentWasEmpty_ && !args_.document->isEmpty()) {
            // The body goes on from here without the lines converted last.
            linesAreTheBody_ = false;
            const ChangeLogConversion conversion = changeConverter_.convert(changes);
            if (conversion.kind == ChangeLogConversion::Kind::delta) {
                args_.onLocalChange(conversion.delta);
                sent = true;
            } else if (conversion.kind == ChangeLogConversion::Kind::none) {
                // Nothing in the body changed, so this counts as sent and keeps the whole body
                // from going out.
                sent = true;
            }
        }
        if (!sent) {
            if (args_.deferLocalReplace && !args_.difflessDeltas) {
                // Held back until the frame that shows the edit is painted; the edits made until
                // then leave as one.
                if (!std::exchange(replacePending_, true)) {
                    args_.deferLocalReplace([this, alive = std::weak_ptr<int>(alive_)] {
                        if (alive.lock()) flushLocalChanges();
                    });
                }
            } else {
                sendWholeBody();
            }
        }
        // From here the body holds the editor's lines, so later edits can go as deltas.
        remoteDocumentWasEmpty_ = false;
    } catch (...) {
        report(std::current_exception());
    }
}

void RealtimeEditorController::sendWholeBody() {
    bool same = false;
    const kit::Delta whole = documentLines_.toDelta(*args_.document, &same);
    // The table must match the body just converted, or the next log would be translated from older
    // lines.
    if (args_.difflessDeltas) changeConverter_.updateInternalDocumentRepresentation();
    // Lines given what the body does not hold (a task line its task's fields, as the tasks of a
    // long list come in) leave the body as it was: nothing to compare or send.
    if (!same || !linesAreTheBody_) {
        // Cleared before the callback and set after it: if the callback throws, the flag stays
        // false and the next whole body is sent even when its lines are the same.
        linesAreTheBody_ = false;
        args_.onLocalReplace(whole);
    }
    linesAreTheBody_ = true;
}

void RealtimeEditorController::flushLocalChanges() {
    // The exchange clears the mark first, so a deferred callback that runs after an explicit flush
    // finds nothing to send.
    if (!std::exchange(replacePending_, false) || disposed_) return;
    try {
        sendWholeBody();
    } catch (...) {
        report(std::current_exception());
    }
}

std::vector<kit::editor::KeyboardAction> RealtimeEditorController::keyboardActions() {
    auto action = [this](bool redo) -> kit::editor::KeyboardAction {
        return [this, redo](kit::editor::EditorViewContext&, const kit::editor::KeyEvent& event) {
            // Key releases and other keys go on to the next action.
            if (!event.isDownOrRepeat() || !(redo ? isRedo(event) : isUndo(event))) return ExecutionInstruction::continueExecution;
            breadcrumb(redo ? QStringLiteral("Shortcut triggered redo") : QStringLiteral("Shortcut triggered undo"), QStringLiteral("user"));
            const bool done = redo ? args_.onRedo && args_.onRedo() : args_.onUndo && args_.onUndo();
            // A matched shortcut never answers `continueExecution`, even when there is no callback
            // or nothing to undo, so it is not passed on as an ordinary key.
            return done ? ExecutionInstruction::haltExecution : ExecutionInstruction::blocked;
        };
    };
    return {action(false), action(true)};
}

}  // namespace quillane
