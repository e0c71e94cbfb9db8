#pragma once

#include "kit/async/stream.h"
#include "ui/quillane/business_logic/delta_documents/foreground_delta_document_channel.h"

#include <QStringList>

#include <memory>

namespace quillane {

// Who has an open body: the ids of the users present on its presence channel, each once, in the
// channel's order, after every change. (Until the users repository reads rows by id, pages get
// the ids and look the users up themselves.)
class WatchPresentUsersInDocumentUseCase {
public:
    virtual ~WatchPresentUsersInDocumentUseCase() = default;
    virtual kit::Stream<QStringList> call(std::shared_ptr<ForegroundDeltaDocumentChannel> channel);
};

}  // namespace quillane
