#pragma once

#include "ui/quillane/business_logic/document/repositories/documents_repository.h"
#include "ui/quillane/business_logic/error_reporting/ipc_stream_channel.h"

#include <functional>
#include <map>
#include <memory>

namespace quillane {

using DocumentsRepositorySource = std::function<std::shared_ptr<DocumentsRepository>()>;

// The server side of the reads, watches and attachment links over "DocumentsRepository":
// adds their stream starters and method answers to the handler's tables.
void addDocumentsReadStreams(std::map<QString, IpcStreamChannelHandler::StreamStarter>& streams, DocumentsRepositorySource repository);
void addDocumentsReadAnswers(std::map<QString, IpcStreamChannelHandler::MethodAnswer>& answers, DocumentsRepositorySource repository);

// The proxy's attachment link call: {"documentId", "attachmentId", "sequenceId", "updatedAt"}.
QCoro::Task<> sendAttachmentLink(std::shared_ptr<ClientMethodChannel> channel, bool adding, DocumentLinkChange change);

}  // namespace quillane
