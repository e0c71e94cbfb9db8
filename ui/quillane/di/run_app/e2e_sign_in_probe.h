#pragma once

namespace quillane {

class EngineContext;

inline constexpr const char* kE2eSignInProbeVariable = "QUILLANE_E2E_SIGN_IN_PROBE";

// A hook of the cross-process tests, off unless QUILLANE_E2E_SIGN_IN_PROBE is "1". A window
// engine then follows the application state over "AppStateService" and prints each as
// "SIGN-IN app-state <text form>", and with it, once signed in, the connection's state from
// "AuthenticatedService" ("SIGN-IN authenticated-state <position>"), then each later change of
// it in the same form. With
// QUILLANE_E2E_SIGN_IN_EMAIL and QUILLANE_E2E_SIGN_IN_LINK set it signs in with that link
// through "AuthService" ("SIGN-IN login ok" or "SIGN-IN login failed <type name>"); with
// QUILLANE_E2E_SIGN_IN_CREATE_ACCOUNT=1 it creates the account when onboarding
// ("SIGN-IN account created" or "SIGN-IN account failed <message>"). When onboarding it first
// fetches the identity's account from the backend, as the application does ("SIGN-IN account
// fetched", or "SIGN-IN account fetch failed <answer's position or message>"); only when there
// is none does it create one.
bool e2eSignInProbeEnabled();
void startE2eSignInProbe(EngineContext& context);

}  // namespace quillane
