/*
 * Provides the single instantiation that the header's extern declaration for AccountEvent needs
 * when linking.
 */
#include "ui/quillane/business_logic/account/account_sync_engine.h"

QUILLANE_INSTANTIATE_SYNC_DOMAIN(quillane::AccountEvent);
