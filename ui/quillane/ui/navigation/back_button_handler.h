#pragma once

// The one back-request policy of a window's engine.

#include <functional>

namespace quillane {

class EngineContext;

class BackButtonHandler {
public:
    // The engine's handler, made on first use.
    static BackButtonHandler& of(EngineContext& context);

    // Set while a tutorial coachmark is shown or pending: back requests are swallowed.
    bool backDisabled = false;
    // Set by a page that closes something of its own first (the search); answers handled.
    std::function<bool()> backOverride;

    // Whether the request was handled: swallowed while disabled, else the override's answer,
    // else false (the router pops).
    bool handlePopRoute();
};

}  // namespace quillane
