/*
 * Sets up a task line editor whose effects can be compared as text. A request given to execute()
 * runs through the handlers installed by the TaskLineRig constructor, and calls to the update
 * handler or the page end up as strings in one shared Calls list. The document's own changes are
 * read back through taskLine(), document() and lastEvents(). Time comes from a fake clock that
 * starts at kStart, so stamps are predictable. The rig's members build on one another, which makes
 * their declaration order part of how it works.
 */
#pragma once

#include "kit/async/fake_clock.h"
#include "kit/editor/input/common_editor_operations.h"
#include "kit/editor/input/keyboard_action.h"
#include "kit/editor/model/tests/editor_fixture.h"
#include "kit/editor/model/edit_context.h"
#include "ui/quillane/ui/document/editor/attachment/attachment_commands.h"
#include "ui/quillane/ui/document/editor/commands/editor_events.h"
#include "ui/quillane/ui/document/editor/commands/task_item_node_update_handler.h"
#include "ui/quillane/ui/document/editor/conversion/conversion_events.h"
#include "ui/quillane/ui/document/editor/conversion/convert_node_command.h"
#include "ui/quillane/ui/document/editor/integrations/zyn_document_editor_integrations.h"
#include "ui/quillane/ui/document/editor/sublist/sublist_commands.h"
#include "ui/quillane/ui/document/editor/task_item/task_commands.h"
#include "ui/quillane/ui/document/editor/task_item/task_item_node.h"
#include "ui/quillane/ui/document/editor/task_item/task_reactions.h"

#include <QStringList>

#include <memory>
#include <typeinfo>
#include <vector>

namespace quillane::task_line_testing {

using namespace kit::editor;
using namespace kit::editor::testing;

inline constexpr std::int64_t kStart = 1'700'000'000'000'000;
// Sixty seconds after kStart, counted in microseconds like all times here.
inline constexpr std::int64_t kLater = kStart + 60'000'000;

inline zyn::UtcDateTime at(std::int64_t micros) { return zyn::UtcDateTime::fromMicrosecondsSinceEpoch(micros); }

// An aggregate, so trailing members can be left out: {"n1", "Buy milk", nullptr, true} is a draft
// with the derived task id. Callers rely on the member order, so a new member belongs at the end.
struct LineSpec {
    const char* id;
    const char* title = "";
    const char* taskId = nullptr;  // "task-" + id without one
    bool draft = false;
    // The default author is the user the recording page treats as signed in; any other name makes
    // it someone else's line.
    const char* author = "me";
    bool hasContent = false;
};

inline NodePtr line(LineSpec spec) {
    TaskItemFields fields;
    fields.taskId = spec.taskId ? QString::fromUtf8(spec.taskId) : QStringLiteral("task-") + QString::fromUtf8(spec.id);
    fields.draft = spec.draft;
    fields.authorId = QString::fromUtf8(spec.author);
    fields.hasContent = spec.hasContent;
    // One second before kStart, so a line that a command stamped with the clock's time can be told
    // from an untouched one.
    fields.updatedAt = at(kStart - 1'000'000);
    return std::make_shared<TaskItemNode>(QString::fromUtf8(spec.id), fields, AttributedText(QString::fromUtf8(spec.title)));
}

// Every call the editor makes to the page, as text, in order.
struct Calls {
    QStringList list;
    void add(QString call) { list << std::move(call); }
};

// Writes each call as what changed, the task id, then the new value. The id is printed first even
// where the interface passes it last, as for the assignee. Both values go into one arg() call, so
// a title that itself contains "%1" is not substituted again.
struct RecordingHandler final : TaskItemNodeUpdateHandler {
    explicit RecordingHandler(std::shared_ptr<Calls> calls) : calls(std::move(calls)) {}
    void onAssigneeChanged(const std::optional<QString>& a, const QString& id) override {
        // An empty optional prints as none, here and for the due date and the reminder.
        calls->add(QStringLiteral("assignee %1 %2").arg(id, a.value_or("none")));
    }
    void onCompletedChanged(bool completed, const QString& id) override {
        calls->add(QStringLiteral("completed %1 %2").arg(id, completed ? "true" : "false"));
    }
    void onDueDateChanged(const std::optional<DueDate>& d, const QString& id) override {
        calls->add(QStringLiteral("due %1 %2").arg(id, d ? d->toString() : QStringLiteral("none")));
    }
    void onReminderChanged(const QString& id, const std::optional<ReminderOffset>& r) override {
        calls->add(QStringLiteral("reminder %1 %2").arg(id, r ? r->toString() : QStringLiteral("none")));
    }
    void onLabelAdded(const QString& id, const QString& l) override { calls->add(QStringLiteral("label+ %1 %2").arg(id, l)); }
    void onLabelRemoved(const QString& id, const QString& l) override { calls->add(QStringLiteral("label- %1 %2").arg(id, l)); }
    void onLabelsCleared(const QString& id) override { calls->add(QStringLiteral("labels cleared %1").arg(id)); }
    void onSeenChanged(const QString& id, bool seen) override { calls->add(QStringLiteral("seen %1 %2").arg(id, seen ? "true" : "false")); }
    void onTitleChanged(const QString& id, const QString& title) override { calls->add(QStringLiteral("title %1 %2").arg(id, title)); }
    // Shared with the page, so calls made through the handler and through the page keep their
    // order relative to each other.
    std::shared_ptr<Calls> calls;
};

// The page's callbacks the task, attachment and sublist lines reach, each recording its call.
inline std::shared_ptr<ZynDocumentEditorIntegrations> recordingPage(const std::shared_ptr<Calls>& calls) {
    // The callbacks capture the shared pointer by value, so the list lives at least as long as the
    // page does. A callback that is not set here stays as the page's constructor leaves it.
    auto page = std::make_shared<ZynDocumentEditorIntegrations>();
    page->onTaskCreated = [calls](TaskItemNodePtr l) { calls->add(QStringLiteral("created ") + l->id()); };
    page->deleteTask = [calls](QString id, QString origin) { calls->add(QStringLiteral("delete %1 <%2>").arg(id, origin)); };
    page->undeleteTask = [calls](QString id) { calls->add(QStringLiteral("undelete ") + id); };
    page->disconnectTask = [calls](QString id) { calls->add(QStringLiteral("disconnect ") + id); };
    // The position is added only if there is one, as in "move task-n1 to ... at 2".
    page->moveTaskToOtherDocument = [calls](DocumentIdentifier target, QString id, std::optional<int> index) {
        calls->add(QStringLiteral("move %1 to %2%3").arg(id, target.toString(), index ? QStringLiteral(" at %1").arg(*index) : QString()));
    };
    // The unnamed middle argument is not recorded; the text shows the task id and the origin.
    page->convertTaskToSublist = [calls](QString origin, QString, QString taskId) {
        calls->add(QStringLiteral("task to sublist %1 <%2>").arg(taskId, origin));
    };
    // A missing author compares unequal to "me", so a line without an author does not count as the
    // user's own.
    page->authorIsCurrentUser = [](std::optional<QString> author) { return author == QStringLiteral("me"); };
    page->currentUserId = [] { return std::optional<QString>(QStringLiteral("me")); };
    page->deleteAttachment = [calls](QString id) { calls->add(QStringLiteral("delete attachment ") + id); };
    page->undeleteAttachment = [calls](QString id) { calls->add(QStringLiteral("undelete attachment ") + id); };
    page->undeleteSublist = [calls](QString id) { calls->add(QStringLiteral("undelete sublist ") + id); };
    page->createSublist = [calls](QString id, std::optional<QString> title) {
        // The quotes keep an empty title, printed as '', apart from a missing one, printed as
        // none.
        calls->add(QStringLiteral("create sublist %1 %2").arg(id, title ? QLatin1Char('\'') + *title + QLatin1Char('\'') : QStringLiteral("none")));
    };
    page->deleteSublist = [calls](QString id, QString origin) { calls->add(QStringLiteral("delete sublist %1 <%2>").arg(id, origin)); };
    return page;
}

// The recording page that also notes analytics events ("<name> <properties>") with "me" signed in.
inline std::shared_ptr<ZynDocumentEditorIntegrations> recordingPageWithAnalytics(const std::shared_ptr<Calls>& calls, QStringList& analytics) {
    auto page = recordingPage(calls);
    // Captures the caller's list by reference, so that list must outlive the page. The calls list,
    // in contrast, is shared.
    page->trackAnalyticsEvent = [&analytics](AnalyticsEvent event) {
        analytics << event.name + QLatin1Char(' ') + QString::fromStdString(event.properties ? event.properties->dump() : "");
    };
    page->currentUserId = [] { return std::optional<QString>(QStringLiteral("me")); };
    return page;
}

// What a remote update does to a line that the remote content no longer holds.
struct MirrorRemovalCommand : EditCommand {
    explicit MirrorRemovalCommand(QString nodeId) : nodeId(std::move(nodeId)) {}
    void execute(EditContext& context, CommandExecutor& executor) const override {
        // The removed node is kept and handed on in the event, since the document no longer holds
        // it.
        const NodePtr node = context.document().deleteNode(nodeId);
        // Logged as a removal without side effects instead of an ordinary NodeRemovedEvent, which
        // is how a listener can tell it from the user deleting the line.
        executor.logChange(documentEdit(std::make_shared<NodeRemovedWithoutSideEffectsEvent>(nodeId, node)));
    }
    QString nodeId;
};

// An editor with the task, attachment and sublist handlers, the conversion command and the
// reactions given, over a fake clock at kStart; the page and the handler record their calls.
struct TaskLineRig {
    // Members are initialised in the order they are declared, whatever the order of this list. The
    // page and the handler need calls, and ops and view need the fixture and noLayout, so moving a
    // member can hand out something that is not built yet.
    explicit TaskLineRig(std::vector<NodePtr> nodes, std::optional<DocumentSelection> selection = {},
                         std::vector<EditReactionPtr> reactions = {})
        : clock(kStart), scope(clock, clock), calls(std::make_shared<Calls>()), page(recordingPage(calls)),
          handler(std::make_shared<RecordingHandler>(calls)), fixture(std::move(nodes), std::move(selection), std::move(reactions)),
          noLayout([]() -> const DocumentLayout& { throw kit::StateError(QStringLiteral("no layout here")); }),
          ops(*fixture.editor, noLayout), view{*fixture.editor, *fixture.document, *fixture.composer, noLayout, ops} {
        // The task commands report to the recording handler, and to the page for new tasks, so
        // both end up in the same list.
        TaskCommandsSetUp setUp{handler, page->onTaskCreated, page->currentUserId};
        std::vector<EditRequestHandler> handlers = taskRequestHandlers(setUp);
        for (auto& h : attachmentRequestHandlers(page)) handlers.push_back(h);
        handlers.push_back(removeSublistRequestHandler());
        ConvertNodeIntegrations conversion;
        // Lets every conversion to a sublist through, so the tests need no further set-up for it.
        conversion.validateAddingSublist = [] { return true; };
        conversion.getCurrentUserId = page->currentUserId;
        handlers.push_back(convertNodeRequestHandler(conversion));
        // Placed ahead of the handlers the fixture brings along.
        fixture.editor->prependRequestHandlers(handlers);
    }
    void execute(EditRequestPtr request) { fixture.editor->execute(std::move(request)); }
    // Goes straight to the command executor, because a remote update has no request that the
    // handlers could map to this command.
    void mirrorRemoval(const char* id) {
        fixture.editor->commandExecutor().executeCommand(std::make_shared<MirrorRemovalCommand>(QString::fromUtf8(id)));
    }
    // Null both for an unknown id and for a node that is not a task line, so tests can use it to
    // check that a line is gone or converted.
    std::shared_ptr<const TaskItemNode> taskLine(const char* id) const {
        return std::dynamic_pointer_cast<const TaskItemNode>(fixture.document->nodeById(QString::fromUtf8(id)));
    }
    // One entry per node with kind, id and quoted text: a paragraph p with text a gives P p 'a'.
    QString document() const { return describeDocument(*fixture.document); }
    // The last transaction's events, the application's own in their printed form, each with
    // its origin tag when it has one.
    QStringList lastEvents() const {
        QStringList out;
        // Before the first transaction there is no last one to read, so the result is an empty
        // list.
        if (fixture.transactions.empty()) return out;
        for (const auto& event : fixture.transactions.back()) {
            QString text = describeEvent(*event);
            // Only document edits wrap a change with an origin; other events, such as selection
            // changes, keep the text from describeEvent.
            if (const auto* edit = dynamic_cast<const DocumentEdit*>(event.get())) {
                // typeid compares the exact type, so a class derived from one of the toolkit
                // events counts as the application's own and prints itself.
                const auto& kind = typeid(*edit->change());
                const bool toolkit = kind == typeid(NodeChangeEvent) || kind == typeid(NodeInsertedEvent) ||
                                     kind == typeid(NodeRemovedEvent) || kind == typeid(NodeMovedEvent) ||
                                     kind == typeid(TextInsertionEvent) || kind == typeid(TextDeletedEvent) ||
                                     kind == typeid(AttributionChangeEvent);
                if (!toolkit) text = edit->change()->describe();
                // The tag is added for both kinds, giving for example "NI n0@0
                // <AddNewTaskCommand>".
                if (edit->change()->origin()) text += QStringLiteral(" <") + *edit->change()->origin() + QLatin1Char('>');
            }
            out << text;
        }
        return out;
    }

    // Declared before scope, which is built from it; destruction runs in reverse, so the scope
    // ends while the clock still exists.
    kit::FakeClock clock;
    kit::ClockScope scope;
    std::shared_ptr<Calls> calls;
    std::shared_ptr<ZynDocumentEditorIntegrations> page;
    std::shared_ptr<RecordingHandler> handler;
    EditorFixture fixture;
    // Throws when asked for a layout, so code that needs one fails loudly here instead of working
    // with a made-up layout.
    std::function<const DocumentLayout&()> noLayout;
    CommonEditorOperations ops;
    EditorViewContext view;
};

}  // namespace quillane::task_line_testing
