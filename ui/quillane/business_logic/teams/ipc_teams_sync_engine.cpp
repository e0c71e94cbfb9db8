/*
 * Holds the instantiation of the IPC sync templates for team events.
 */
#include "ui/quillane/business_logic/teams/ipc_teams_sync_engine.h"

QUILLANE_INSTANTIATE_IPC_SYNC_DOMAIN(quillane::TeamEvent);
