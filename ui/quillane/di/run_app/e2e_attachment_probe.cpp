/*
 * Builds a table from command name to coroutine handler. A handler reads its arguments from the
 * command's JSON, awaits a use case and answers with JSON; the container is asked for the use case
 * when the command runs, not when the table is built. Saving is the exception: it assembles its
 * own use case. The handlers keep a plain pointer to the container, which must therefore outlive
 * the table.
 */
#include "ui/quillane/di/run_app/e2e_attachment_probe.h"

#include "kit/async/stream_operators.h"
#include "ui/quillane/business_logic/attachments/use_cases/attachment_use_cases.h"
#include "ui/quillane/business_logic/attachments/use_cases/upload_attachment_use_case.h"
#include "ui/quillane/di/di_container.h"
#include "ui/quillane/di/endpoint_url_config.h"

#include <QCryptographicHash>

namespace quillane {

namespace {

// Without a file the answer is null. A file without bytes gets the hash of empty input, while
// "size" still comes from the file's own field.
kit::Json fileJson(const std::optional<AttachmentFileInfo>& file) {
    if (!file) return nullptr;
    const QByteArray bytes = file->bytes ? *file->bytes : QByteArray();
    return kit::Json::object({{"fileName", file->fileName.toStdString()},
                              {"mimeType", file->mimeType.toStdString()},
                              {"size", file->size},
                              {"sha256", QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString()}});
}

template <class Image>
kit::Json imagesJson(const std::vector<Image>& images) {
    // Starting from an array makes an empty vector answer [] and not null.
    kit::Json list = kit::Json::array();
    for (const auto& image : images) list.push_back(image.toJson());
    return list;
}

}  // namespace

ProbeCommands attachmentProbeCommands(DIContainer& container) {
    DIContainer* c = &container;
    ProbeCommands commands;
    commands["uploadFile"] = [c](kit::Json command, ProbePrint) -> QCoro::Task<kit::Json> {
        UploadAttachmentUseCase::Arguments arguments;
        arguments.attachment = AttachmentSource::fromFile(probeText(command, "path"), probeOptionalText(command, "fileName"));
        arguments.attachmentId = probeOptionalText(command, "attachmentId");
        if (command.contains("owner") && !command["owner"].is_null()) arguments.owner = Owner::fromJson(command["owner"]);
        // Shared with both callbacks, which fill it while the use case runs. It is copied once the
        // call ends, so a key whose callback has not run by then stays null.
        auto answer = std::make_shared<kit::Json>(kit::Json::object({{"attachmentId", nullptr}, {"failure", nullptr}}));
        arguments.onCreated = [answer](QString id) { (*answer)["attachmentId"] = id.toStdString(); };
        arguments.onFailed = [answer](AttachmentUploadFailure failure) { (*answer)["failure"] = toString(failure).toStdString(); };
        co_await c->get<UploadAttachmentUseCase>()->call(std::move(arguments));
        co_return *answer;
    };
    commands["deleteAttachments"] = [c](kit::Json command, ProbePrint) -> QCoro::Task<kit::Json> {
        QStringList ids;
        // A missing "attachmentIds" still calls the use case, with an empty list.
        for (const auto& id : command.value("attachmentIds", kit::Json::array())) ids << QString::fromStdString(id.get<std::string>());
        co_await c->get<DeleteAttachmentsUseCase>()->call(std::move(ids));
        co_return kit::Json();
    };
    commands["undeleteAttachment"] = [c](kit::Json command, ProbePrint) -> QCoro::Task<kit::Json> {
        co_await c->get<UndeleteAttachmentUseCase>()->call(probeText(command, "attachmentId"));
        co_return kit::Json();
    };
    commands["downloadFile"] = [c](kit::Json command, ProbePrint) -> QCoro::Task<kit::Json> {
        // Only a starting value, as both branches replace it; "uri" wins when "bytesBase64" is
        // given too.
        AttachmentType type = AttachmentUri{QUrl()};
        if (const auto uri = probeOptionalText(command, "uri")) {
            type = AttachmentUri{QUrl(*uri)};
        } else {
            // "aGk=" becomes the two bytes of "hi". Qt's default decoding skips invalid
            // characters, so malformed text gives different bytes, not an error.
            const auto bytes = std::make_shared<const QByteArray>(QByteArray::fromBase64(probeText(command, "bytesBase64").toLatin1()));
            type = AttachmentBytes{bytes, probeOptionalText(command, "fileName")};
        }
        const auto file = co_await c->get<DownloadFileUseCase>()->call(std::move(type));
        co_return kit::Json::object({{"file", fileJson(file)}});
    };
    commands["saveAttachment"] = [](kit::Json command, ProbePrint) -> QCoro::Task<kit::Json> {
        const QString path = probeText(command, "path");
        // The save dialog, answered with the command's path.
        SaveFileChooser chooser = [path](QString) -> QCoro::Task<std::optional<QString>> { co_return path; };
        // Made for each command, since the chooser has to answer with this command's path.
        DownloadAndSaveAttachmentUseCase save(
            std::make_shared<DesktopAttachmentDownloadService>(std::move(chooser), QUrl(EndpointUrlConfig::builtIn().backendUrl)));
        co_await save.call(ZynAttachment::fromJson(command.value("attachment", kit::Json())));
        co_return kit::Json();
    };
    commands["predefinedImages"] = [c](kit::Json, ProbePrint) -> QCoro::Task<kit::Json> {
        const auto avatars = co_await kit::first(c->get<WatchPredefinedAvatarImagesUseCase>()->call());
        // Reads the captured pointer again after a wait. Captures live in the lambda, not in the
        // coroutine's frame, so the lambda must outlive the running command. Only the first value
        // of each stream is taken.
        const auto covers = co_await kit::first(c->get<WatchPredefinedCoverImagesUseCase>()->call());
        co_return kit::Json::object({{"avatars", imagesJson(avatars)}, {"covers", imagesJson(covers)}});
    };
    return commands;
}

}  // namespace quillane
