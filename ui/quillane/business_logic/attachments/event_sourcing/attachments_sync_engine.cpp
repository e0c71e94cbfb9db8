/*
 * Instantiates the server and IPC sync engine templates for attachment events.
 */
#include "ui/quillane/business_logic/attachments/event_sourcing/attachments_sync_engine.h"

QUILLANE_INSTANTIATE_SYNC_DOMAIN(quillane::AttachmentEvent);

QUILLANE_INSTANTIATE_IPC_SYNC_DOMAIN(quillane::AttachmentEvent);
