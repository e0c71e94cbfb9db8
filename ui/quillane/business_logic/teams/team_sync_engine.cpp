/*
 * Holds the instantiation of the sync engine templates for team events.
 */
#include "ui/quillane/business_logic/teams/team_sync_engine.h"

QUILLANE_INSTANTIATE_SYNC_DOMAIN(quillane::TeamEvent);
