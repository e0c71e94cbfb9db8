/*
 * Holds the explicit instantiation of the IPC sync templates for `UpdateEvent`.
 */
#include "ui/quillane/business_logic/updates/ipc_updates_sync_engine.h"

QUILLANE_INSTANTIATE_IPC_SYNC_DOMAIN(quillane::UpdateEvent);
