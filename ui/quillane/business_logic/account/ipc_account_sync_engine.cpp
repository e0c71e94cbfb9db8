/*
 * Provides the instantiation behind the header's extern declaration of the IPC sync templates.
 */
#include "ui/quillane/business_logic/account/ipc_account_sync_engine.h"

QUILLANE_INSTANTIATE_IPC_SYNC_DOMAIN(quillane::AccountEvent);
