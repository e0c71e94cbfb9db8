#pragma once

#include <memory>

namespace quillane {
class DIContainer;
namespace talk {
class TalkViewModel;
}  // namespace talk

// A new dictation view model over this engine's microphone, sessions and settings.
std::shared_ptr<talk::TalkViewModel> makeTalkViewModel(DIContainer& c);

}  // namespace quillane
