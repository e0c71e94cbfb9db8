/*
 * Instantiates once the IPC sync engine templates the header declares extern.
 */
#include "ui/quillane/business_logic/document/event_sourcing/sync_engine/ipc_documents_sync_engine.h"

QUILLANE_INSTANTIATE_IPC_SYNC_DOMAIN(quillane::DocumentEvent);
