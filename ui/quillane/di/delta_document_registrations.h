#pragma once

#include "ui/quillane/business_logic/delta_documents/push_delta_document_change_to_server_job.h"
#include "ui/quillane/di/di_container.h"

namespace quillane::registrations {

// The services the server's push jobs of rich-text changes work with, from the container.
DeltaDocumentPushServices deltaDocumentPushServices(DIContainer& container);

}  // namespace quillane::registrations
