/*
 * Builds the list commands as a map from method name to coroutine that turns JSON fields into the
 * arguments of a use case. Most handlers resolve one use case from the container, await it and
 * answer with an empty value; the reading ones answer with a field that is null when nothing is
 * found. A few go below the use cases, to the stored bodies or to the documents sync engine.
 * Fields are checked as they are read, and a bad one throws before the call it was meant for.
 */
#include "ui/quillane/di/run_app/e2e_document_probe.h"

#include "ui/quillane/business_logic/app_services/cover_image_search.h"
#include "ui/quillane/business_logic/delta_documents/delta_documents_repository.h"
#include "ui/quillane/business_logic/event_sourcing/ipc_sync_engine.h"
#include "ui/quillane/business_logic/document/models/document_values.h"
#include "ui/quillane/business_logic/document/use_cases/document_lifecycle_use_cases.h"
#include "ui/quillane/business_logic/event_sourcing/owner.h"
#include "ui/quillane/business_logic/document/use_cases/document_read_use_cases.h"
#include "ui/quillane/business_logic/document/use_cases/document_sharing_use_cases.h"
#include "ui/quillane/business_logic/document/use_cases/sublist_use_cases.h"
#include "ui/quillane/business_logic/drag_and_drop/drag_and_drop_use_cases.h"
#include "kit/async/exception.h"
#include "ui/quillane/di/di_container.h"

namespace quillane {

namespace {

// What the probe names the origin of the deletions and conversions it makes.
const QString kProbeOrigin = QStringLiteral("probe");

std::optional<std::int64_t> indexOf(const kit::Json& command) {
    if (!command.contains("index") || command["index"].is_null()) return std::nullopt;
    if (!command["index"].is_number_integer()) throw kit::ArgumentError(QString::fromStdString(command["index"].dump()), QStringLiteral("index"), QStringLiteral("Not a whole number"));
    return command["index"].get<std::int64_t>();
}

// The id is required: a missing, null or non-text "documentId" throws kit::ArgumentError.
QString documentOf(const kit::Json& command) { return probeText(command, "documentId"); }

// A command whose use case takes the list's id alone.
template <class UseCase>
ProbeCommand onDocument(DIContainer* c) {
    // The use case is resolved on each run and not when the map is built. The local pointer keeps
    // it alive across the await.
    return [c](kit::Json command, ProbePrint) -> QCoro::Task<kit::Json> {
        const auto useCase = c->get<UseCase>();
        co_await useCase->call(documentOf(command));
        co_return kit::Json();
    };
}

}  // namespace

// The handlers keep a bare pointer to the container, so it must outlive the map and any command
// still running. A running handler also reads that pointer through its closure, so its entry must
// not be replaced or erased meanwhile.
ProbeCommands documentProbeCommands(DIContainer& container) {
    DIContainer* c = &container;
    ProbeCommands commands;
    commands["createDocument"] = [c](kit::Json command, ProbePrint) -> QCoro::Task<kit::Json> {
        const auto create = c->get<CreateNewDocumentUseCase>();
        auto documentId = probeOptionalText(command, "documentId");
        auto title = probeOptionalText(command, "title");
        std::optional<DocumentOwner> owner;
        // Without a "teamId" the owner stays none, and the choice is left to the use case.
        if (const auto team = probeOptionalText(command, "teamId")) owner = DocumentOwner::effective(Owner{*team, OwnerType::team});
        // The answer carries the id the use case returns, so a test that gave no "documentId"
        // learns it from here.
        const QString id = co_await create->call(std::move(documentId), std::move(owner), std::move(title));
        co_return kit::Json::object({{"documentId", id.toStdString()}});
    };
    commands["addTaskToDocument"] = [c](kit::Json command, ProbePrint) -> QCoro::Task<kit::Json> {
        std::optional<int> index;
        // The condition tests whether an index was given, not its value: 0 is passed on as 0, and
        // only an absent or null index stays none.
        if (const auto given = indexOf(command)) index = int(*given);
        auto target = DocumentIdentifier::document(documentOf(command));
        auto taskId = probeText(command, "taskId");
        const auto add = c->get<AddTaskToDocumentUseCase>();
        co_await add->call(std::move(target), std::move(taskId), index);
        co_return kit::Json();
    };
    commands["moveSublist"] = [c](kit::Json command, ProbePrint) -> QCoro::Task<kit::Json> {
        std::optional<AddSublistAnchor> anchor;
        // As above, an index of 0 still makes an anchor. Without one the anchor is none.
        if (const auto index = indexOf(command)) anchor = AddSublistAnchor::atDocumentIndex(*index);
        auto sublistId = probeText(command, "sublistId");
        // An absent and a null "targetParentId" both reach the use case as none.
        auto target = probeOptionalText(command, "targetParentId");
        const auto move = c->get<MoveSublistUseCase>();
        co_await move->call(std::move(sublistId), std::move(target), std::move(anchor));
        co_return kit::Json();
    };
    commands["convertTaskToSublist"] = [c](kit::Json command, ProbePrint) -> QCoro::Task<kit::Json> {
        const auto convert = c->get<ConvertTaskToSublistUseCase>();
        // The fields are read as arguments, so a missing one throws before anything is converted.
        // With several missing, which one the error names is not fixed, as C++ leaves the order of
        // evaluating arguments open.
        co_await convert->call(documentOf(command), probeText(command, "taskId"), probeText(command, "sublistId"), kProbeOrigin);
        co_return kit::Json();
    };
    commands["convertSublistToTask"] = [c](kit::Json command, ProbePrint) -> QCoro::Task<kit::Json> {
        const auto convert = c->get<ConvertSublistToTaskUseCase>();
        // Takes the same fields in the same order as the opposite conversion, so a test can go
        // there and back with one set of ids.
        co_await convert->call(documentOf(command), probeText(command, "taskId"), probeText(command, "sublistId"), kProbeOrigin);
        co_return kit::Json();
    };
    commands["retitleDocument"] = [c](kit::Json command, ProbePrint) -> QCoro::Task<kit::Json> {
        const auto retitle = c->get<UpdateDocumentTitleUseCase>();
        // The title must be present, but an empty text counts as one.
        co_await retitle->call(documentOf(command), probeText(command, "title"));
        co_return kit::Json();
    };
    commands["shareDocument"] = [c](kit::Json command, ProbePrint) -> QCoro::Task<kit::Json> {
        // Only the id is required. The email and the names become empty texts when absent, and
        // whatever else a User holds keeps its default.
        User user;
        user.id = probeText(command, "userId");
        user.email = probeOptionalText(command, "email").value_or(QString());
        // The names a person found by the share's search comes with (the share stores the person
        // as given).
        user.firstName = probeOptionalText(command, "firstName").value_or(QString());
        user.lastName = probeOptionalText(command, "lastName").value_or(QString());
        const auto share = c->get<ShareDocumentWithUserUseCase>();
        co_await share->call(documentOf(command), std::move(user));
        co_return kit::Json();
    };
    commands["unshareDocument"] = [c](kit::Json command, ProbePrint) -> QCoro::Task<kit::Json> {
        const auto unshare = c->get<UnshareDocumentWithUserUseCase>();
        co_await unshare->call(documentOf(command), probeText(command, "userId"));
        co_return kit::Json();
    };
    commands["enableShareLink"] = onDocument<EnableDocumentShareLinkUseCase>(c);
    commands["disableShareLink"] = onDocument<DisableDocumentShareLinkUseCase>(c);
    commands["requestDocumentAccess"] = [c](kit::Json command, ProbePrint) -> QCoro::Task<kit::Json> {
        const auto request = c->get<RequestDocumentAccessUseCase>();
        const auto result = co_await request->call(documentOf(command), probeText(command, "token"));
        // The outcome of the request is part of a successful answer, given by name; only a thrown
        // failure makes the command fail.
        co_return kit::Json::object({{"result", toString(result).toStdString()}});
    };
    commands["deleteDocument"] = [c](kit::Json command, ProbePrint) -> QCoro::Task<kit::Json> {
        const auto remove = c->get<DeleteDocumentUseCase>();
        co_await remove->call(documentOf(command), kProbeOrigin);
        co_return kit::Json();
    };
    commands["undeleteDocument"] = onDocument<UndeleteDocumentUseCase>(c);
    commands["document"] = [c](kit::Json command, ProbePrint) -> QCoro::Task<kit::Json> {
        const auto get = c->get<GetDocumentUseCase>();
        const auto document = co_await get->call(documentOf(command));
        // A list that is not found is a normal answer with null, not a failure.
        co_return kit::Json::object({{"document", document ? document->toJson() : kit::Json(nullptr)}});
    };
    commands["selectListCoverImage"] = [c](kit::Json command, ProbePrint) -> QCoro::Task<kit::Json> {
        const auto select = c->get<SelectListCoverImageUseCase>();
        co_await select->call(documentOf(command), probeText(command, "photoId"));
        co_return kit::Json();
    };
    commands["documentCoverImage"] = [c](kit::Json command, ProbePrint) -> QCoro::Task<kit::Json> {
        const auto get = c->get<GetCoverImageByDocumentIdUseCase>();
        const auto cover = co_await get->call(documentOf(command));
        // Answered apart, because the fields below are read through `cover`, which must hold a
        // value there.
        if (!cover) co_return kit::Json::object({{"cover", nullptr}});
        co_return kit::Json::object({{"cover", {{"attachmentId", cover->attachmentId.toStdString()}, {"url", cover->url.toStdString()}}}});
    };
    commands["documentBody"] = [c](kit::Json command, ProbePrint) -> QCoro::Task<kit::Json> {
        const auto bodies = c->get<DeltaDocumentsRepository>();
        // Reads the repository directly. Only the contents of the stored body are given, and null
        // when there is none.
        const auto body = co_await bodies->get(DocumentIdentifier::document(documentOf(command)));
        co_return kit::Json::object({{"body", body ? body->contents.toJson() : kit::Json(nullptr)}});
    };
    commands["sendDocumentEvent"] = [c](kit::Json command, ProbePrint) -> QCoro::Task<kit::Json> {
        // Without an "event" the parser is handed a JSON null. Parsing comes first, so an event it
        // rejects never reaches the engine.
        auto event = DocumentEvent::fromJson(command.value("event", kit::Json()));
        const auto engine = c->get<SyncEngine<DocumentEvent>>();
        // An absent flag counts as false and takes the ordinary send.
        if (command.value("synchronous", false)) {
            co_await engine->sendSynchronousEvent(std::move(event));
        } else {
            co_await engine->sendEvent(std::move(event));
        }
        co_return kit::Json();
    };
    commands["documentEngineAsSent"] = [c](kit::Json command, ProbePrint) -> QCoro::Task<kit::Json> {
        // The container gives the engine by its interface, while callAsSent belongs to the IPC
        // implementation. The cast gives null for any other engine, and the check turns that into
        // an error before the pointer is used.
        const auto proxy = std::dynamic_pointer_cast<IpcSyncEngine<DocumentEvent>>(c->get<SyncEngine<DocumentEvent>>());
        if (!proxy) throw kit::StateError(QStringLiteral("documentEngineAsSent needs the window's sync engine over the IPC"));
        // Absent arguments are sent as an empty object, not as null.
        co_await proxy->callAsSent(probeText(command, "call"), command.value("arguments", kit::Json::object()));
        co_return kit::Json();
    };
    commands["syncDocuments"] = [c](kit::Json, ProbePrint) -> QCoro::Task<kit::Json> {
        const auto engine = c->get<SyncEngine<DocumentEvent>>();
        auto events = co_await engine->requestSyncEvents();
        // The count must be taken before the events are moved into the next call; afterwards their
        // size would say nothing certain.
        const auto count = events.size();
        co_await engine->handleSyncEvents(std::move(events));
        co_return kit::Json::object({{"events", count}});
    };
    return commands;
}

}  // namespace quillane
