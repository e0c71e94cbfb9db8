#pragma once

#include "kit/async/subscription.h"
#include "kit/editor/model/document_node.h"
#include "kit/editor/model/listener_list.h"
#include "ui/quillane/business_logic/document/use_cases/document_read_use_cases.h"
#include "ui/quillane/ui/document/editor/task_item/task_item_node.h"
#include "ui/quillane/ui/document/make/make_session.h"
#include "ui/quillane/ui/document/make/zynpowers_make_writer.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kit::editor {
class Editor;
}

namespace quillane {

class MakeSuggestedPrompts;

enum class MakeButtonResult { promptInserted, promptSubmitted, promptIgnored };

// The AI writer of one open list or task notes: the page makes it, the editor view below the
// page joins it while it is shown. It runs one generation at a time (a second submit first stops
// the running one, its nodes applied), puts the finished nodes in place of the prompt as one
// edit, creates the written tasks and then offers Undo until the document next changes.
//
// A session ends from inside its own writer's callback ("done", an error frame, a lost socket):
// the ended session and its writer are therefore released on the next turn of the event loop,
// never while one of their calls is still on the stack.
class MakeContext final {
public:
    using WriterFactory =
        std::function<std::unique_ptr<MakeWriter>(MakeSession& session, const QString& prompt, MakeLocation location, const QString& uuid)>;

    // What the context reads of the editor view that shows it (absent while none is mounted).
    struct EditorContent {
        QPointer<kit::editor::Editor> editor;
        std::function<void()> requestFocus;
        // Creates the task a written task line shows.
        std::function<void(TaskItemNodePtr line)> createTask;
    };

    struct Options {
        MakeLocation location = MakeLocation::list;
        QString uuid;
        // The page's undo of the last document edit.
        std::function<void()> undo;
        WriterFactory makeWriterFactory;
        std::shared_ptr<MakeSuggestedPrompts> suggestions;
        // The localised "Making...".
        QString placeholderText = QStringLiteral("Making...");
    };

    explicit MakeContext(Options options);
    ~MakeContext();
    MakeContext(const MakeContext&) = delete;
    MakeContext& operator=(const MakeContext&) = delete;

    MakeLocation location() const { return options_.location; }
    const QString& uuid() const { return options_.uuid; }

    // The editor view stores itself here when it builds, and clears it when it goes.
    void setEditorContent(std::optional<EditorContent> content);
    kit::editor::Editor* editor() const;

    MakeButtonResult insertMakePromptOrSubmitMake(int nodeIndex = 0);
    void submitMake(const QString& nodeId);
    // Finishes the running session with what was written so far.
    void stopMake();
    // Ends the running session without applying it.
    void removeCurrentSession();
    void armUndo();
    void undo();
    QString getSuggestedPromptForNodeId(const QString& nodeId);
    void dispose();

    MakeSession* currentMakeSession() const { return current_.get(); }
    bool undoArmed() const { return undoArmed_; }
    // After the current session was replaced or ended, and after each change of its nodes.
    kit::Subscription addSessionListener(std::function<void()> listener) { return sessionListeners_.add(std::move(listener)); }
    kit::Subscription addUndoArmedListener(std::function<void()> listener) { return undoListeners_.add(std::move(listener)); }

private:
    void applyChanges(const QString& promptNodeId, const std::vector<kit::editor::NodePtr>& nodes);
    void setUndoArmed(bool armed);
    // Drops the context's hold on a session; it is destroyed once the loop turns.
    void release(std::shared_ptr<MakeSession> session);

    Options options_;
    std::optional<EditorContent> content_;
    std::shared_ptr<MakeSession> current_;
    kit::editor::ListenerList<> sessionListeners_;
    kit::editor::ListenerList<> undoListeners_;
    kit::Subscription documentListening_;
    bool undoArmed_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillane
