#pragma once

namespace kit {
class EngineInstance;
}

namespace quillane {

// The UI program the executables hand to the host for every engine: the engine start-up of
// run_app with the screens' hooks filled in (their probe commands), so that the layers below the
// screens never name them.
void runQuillaneApp(kit::EngineInstance& engine);

}  // namespace quillane
