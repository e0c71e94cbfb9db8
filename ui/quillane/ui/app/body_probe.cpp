#include "ui/quillane/ui/app/body_probe.h"

#include "kit/async/completer.h"
#include "kit/async/exception.h"
#include "ui/quillane/business_logic/delta_documents/foreground_delta_document.h"
#include "ui/quillane/business_logic/delta_documents/realtime_document_editor_controller.h"
#include "ui/quillane/business_logic/delta_documents/realtime_document_sync_engine.h"
#include "ui/quillane/business_logic/document/undo_redo/undo_redo_side_effect_resolver.h"
#include "ui/quillane/di/di_container.h"
#include "ui/quillane/ui/app/body_window.h"
#include "ui/quillane/utils/held_call.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/business_logic/tasks/use_cases/create_task_use_case.h"
#include "ui/quillane/ui/document/editor/integrations/zyn_document_editor_integrations.h"

#include "kit/async/detached.h"

#include <QImage>
#include <QTimer>

#include <chrono>
#include <functional>
#include <map>
#include <vector>

namespace quillane {

namespace {

// How long an edit waits for its body to load before it fails.
constexpr std::chrono::seconds kBodyLoadWait{20};

// The editor of an open body: keeps what it is shown, and shows it in the body's window when it
// has one.
class ShownBody final : public RealtimeDocumentEditorController {
public:
    kit::Delta shown;
    BodyEditorWindow* window = nullptr;
    void changeContents(const kit::Delta& filteredDocument, const kit::Delta& change) override { show(filteredDocument, change); }
    void replaceContents(const kit::Delta& filteredDocument) override {
        show(filteredDocument);
        loaded_ = true;
        for (auto& waiting : std::exchange(waitingForLoad_, {})) waiting.complete();
        for (auto& callback : std::exchange(onLoad_, {})) callback();
    }
    // Runs `callback` once the body has been handed over whole (at once if it has).
    void whenLoaded(std::function<void()> callback) {
        if (loaded_) {
            callback();
        } else {
            onLoad_.push_back(std::move(callback));
        }
    }
    void show(const kit::Delta& body, const std::optional<kit::Delta>& change = std::nullopt) {
        shown = body;
        if (window) window->show(body, change);
    }
    // Done once the body has been handed over whole (the engine does so when it has loaded it).
    // A page shows no editor before that, so nobody types into a body that is not there yet: an
    // edit made on the empty editor would be one on another body than the one that loads.
    QCoro::Task<> loaded(const QString& topic) {
        if (loaded_) co_return;
        kit::Completer<void> waiting;
        waitingForLoad_.push_back(waiting);
        QTimer::singleShot(kBodyLoadWait, [waiting, topic]() mutable {
            waiting.completeError(std::make_exception_ptr(kit::StateError(QStringLiteral("The body ") + topic + QStringLiteral(" did not load."))));
        });
        co_await waiting.future();
    }

private:
    bool loaded_ = false;
    std::vector<kit::Completer<void>> waitingForLoad_;
    std::vector<std::function<void()>> onLoad_;
};

struct OpenBody {
    std::shared_ptr<ShownBody> editor = std::make_shared<ShownBody>();
    std::shared_ptr<ForegroundDeltaDocument> document;
    std::unique_ptr<BodyEditorWindow> window;
    QStringList present;
    int rejections = 0;
    ~OpenBody() { editor->window = nullptr; }
};

bool bodyInDarkTheme(const kit::Json& command) { return command.value("theme", std::string()) == "dark"; }

using OpenBodies = std::map<QString, std::shared_ptr<OpenBody>>;

// The page behind a body's window: a task line made in it creates its task (its id and title)
// through the engine's use case, and says so on the probe's output.
std::shared_ptr<ZynDocumentEditorIntegrations> bodyPage(DIContainer& container, ProbePrint print) {
    auto page = std::make_shared<ZynDocumentEditorIntegrations>();
    const std::shared_ptr<CreateTaskUseCase> create = container.get<CreateTaskUseCase>();
    page->onTaskCreated = [create, print](TaskItemNodePtr line) {
        NewTask task;
        task.id = line->taskId();
        task.title = line->text().text();
        const QString id = line->taskId();
        startHeld(create, std::move(task));
        print(kit::Json{{"taskCreated", id.toStdString()}});
    };
    return page;
}

kit::Json idsJson(const QStringList& ids) {
    kit::Json list = kit::Json::array();
    for (const auto& id : ids) list.push_back(id.toStdString());
    return list;
}

DocumentIdentifier bodyOf(const kit::Json& command) {
    if (!command.contains("body")) throw kit::ArgumentError(QString(), QStringLiteral("body"), QStringLiteral("A DocumentIdentifier is required"));
    return DocumentIdentifier::fromJson(command["body"]);
}

std::shared_ptr<OpenBody> openOf(const OpenBodies& bodies, const kit::Json& command) {
    const QString topic = bodyOf(command).topic();
    const auto found = bodies.find(topic);
    if (found == bodies.end()) throw kit::StateError(QStringLiteral("The body ") + topic + QStringLiteral(" is not open."));
    return found->second;
}

}  // namespace

ProbeCommands bodyProbeCommands(DIContainer& container) {
    DIContainer* c = &container;
    auto bodies = std::make_shared<OpenBodies>();
    ProbeCommands commands;
    commands["createBody"] = [c](kit::Json command, ProbePrint) -> QCoro::Task<kit::Json> {
        c->get<RealtimeDocumentSyncEngine>()->createInitialDocument(bodyOf(command), {QStringLiteral("createInitialDocument")});
        co_return kit::Json();
    };
    commands["openBody"] = [c, bodies](kit::Json command, ProbePrint print) -> QCoro::Task<kit::Json> {
        const DocumentIdentifier identifier = bodyOf(command);
        const QString topic = identifier.topic();
        if (bodies->contains(topic)) throw kit::StateError(QStringLiteral("The body ") + topic + QStringLiteral(" is open already."));
        auto body = std::make_shared<OpenBody>();
        body->document = c->get<ForegroundDeltaDocument>();
        // No tasks, attachments or sublists are touched by the probe's edits.
        auto resolver = std::make_shared<UndoRedoSideEffectResolver>(UndoRedoSideEffectCallbacks{
            [](const QSet<QString>&) {}, [](const QSet<QString>&, const QString&) {}, [](const TaskTitleUpdateData&) {},
            [](const QSet<QString>&) {}, [](const QSet<QString>&) {}, {}, {}, {}, {}});
        std::weak_ptr<OpenBody> weak = body;
        body->document->attach(
            identifier, body->editor,
            [weak] {
                if (auto b = weak.lock()) ++b->rejections;
            },
            resolver,
            [weak, print, topic](const std::vector<User>& users) {
                auto b = weak.lock();
                if (!b) return;
                QStringList ids;
                for (const User& user : users) ids << user.id;
                b->present = ids;
                if (b->window) b->window->setPresent(ids);
                print(kit::Json{{"body", topic.toStdString()}, {"present", idsJson(ids)}});
            });
        // With "window": a real window whose editor the user types into; what they type goes
        // on as the whole new body.
        if (command.value("window", false)) {
            BodyEditorWindow::Setup setup;
            setup.documentId = identifier;
            setup.difflessDeltas = command.value("difflessDeltas", false);
            setup.changed = [weak](kit::Delta change) {
                auto b = weak.lock();
                if (!b) return;
                b->editor->shown = b->editor->shown.compose(change);
                kit::startDetached(b->document->handleLocalDocumentChanged(std::move(change)));
            };
            setup.undo = [weak] {
                auto b = weak.lock();
                return b && b->document->undo();
            };
            setup.redo = [weak] {
                auto b = weak.lock();
                return b && b->document->redo();
            };
            setup.page = bodyPage(*c, print);
            setup.errorReporting = c->get<ErrorReportingService>();
            body->window = std::make_unique<BodyEditorWindow>(
                QStringLiteral("Quillane body ") + identifier.id(), identifier.isTask() ? QStringLiteral("Task notes") : QStringLiteral("List"),
                [weak](kit::Delta next) {
                    auto b = weak.lock();
                    if (!b) return;
                    b->editor->shown = next;
                    kit::startDetached(b->document->onLocalDocumentReplaced(std::move(next)));
                },
                bodyInDarkTheme(command), std::move(setup));
            body->editor->window = body->window.get();
            body->window->show(body->editor->shown);
            body->window->setPresent(body->present);
            // As a page, the window shows its editor once the body has loaded: what is typed
            // before would be an edit of another body than the one that loads.
            body->editor->whenLoaded([weak] {
                auto b = weak.lock();
                if (!b || !b->window) return;
                b->window->QWidget::show();
                b->window->raise();
                b->window->activateWindow();
            });
        }
        (*bodies)[topic] = body;
        co_return kit::Json();
    };
    // The body's window as a PNG at "path" (in "theme" when given), without the caret.
    commands["grabBody"] = [bodies](kit::Json command, ProbePrint) -> QCoro::Task<kit::Json> {
        auto body = openOf(*bodies, command);
        if (!body->window) throw kit::StateError(QStringLiteral("The body has no window."));
        if (command.contains("theme")) body->window->setDark(bodyInDarkTheme(command));
        const QString path = QString::fromStdString(command.value("path", std::string()));
        const QImage image = body->window->grabWithoutCaret();
        if (path.isEmpty() || !image.save(path)) throw kit::StateError(QStringLiteral("Could not save the window to ") + path);
        co_return kit::Json::object({{"width", image.width()}, {"height", image.height()}});
    };
    // Where the line "nodeId" shows in the body's window: {"x", "y", "width", "height"}.
    commands["bodyLineRect"] = [bodies](kit::Json command, ProbePrint) -> QCoro::Task<kit::Json> {
        auto body = openOf(*bodies, command);
        if (!body->window) throw kit::StateError(QStringLiteral("The body has no window."));
        const auto rect = body->window->lineRect(QString::fromStdString(command.value("nodeId", std::string())));
        if (!rect) throw kit::StateError(QStringLiteral("The line does not show."));
        co_return kit::Json::object({{"x", rect->x()}, {"y", rect->y()}, {"width", rect->width()}, {"height", rect->height()}});
    };
    commands["typeInBody"] = [bodies](kit::Json command, ProbePrint) -> QCoro::Task<kit::Json> {
        auto body = openOf(*bodies, command);
        if (!command.contains("change")) throw kit::ArgumentError(QString(), QStringLiteral("change"), QStringLiteral("A delta is required"));
        kit::Delta change = kit::Delta::fromJson(command["change"]);
        auto editor = body->editor;
        co_await editor->loaded(bodyOf(command).topic());
        body->editor->show(body->editor->shown.compose(change), change);
        auto document = body->document;
        co_await document->handleLocalDocumentChanged(std::move(change));
        co_return kit::Json();
    };
    const auto step = [bodies](bool undo) {
        return [bodies, undo](kit::Json command, ProbePrint) -> QCoro::Task<kit::Json> {
            auto body = openOf(*bodies, command);
            const bool done = undo ? body->document->undo() : body->document->redo();
            co_return kit::Json::object({{"done", done}});
        };
    };
    commands["undoBody"] = step(true);
    commands["redoBody"] = step(false);
    commands["bodyState"] = [bodies](kit::Json command, ProbePrint) -> QCoro::Task<kit::Json> {
        auto body = openOf(*bodies, command);
        if (body->window) body->editor->shown = body->window->body();
        co_return kit::Json::object({{"shown", body->editor->shown.toJson()},
                                     {"full", body->document->fullDocument().toJson()},
                                     {"present", idsJson(body->present)},
                                     {"rejections", body->rejections},
                                     {"acceptsEdits", !body->window || body->window->acceptsEdits()}});
    };
    commands["closeBody"] = [bodies](kit::Json command, ProbePrint) -> QCoro::Task<kit::Json> {
        openOf(*bodies, command)->document->detach();
        bodies->erase(bodyOf(command).topic());
        co_return kit::Json();
    };
    return commands;
}

}  // namespace quillane
