#pragma once

#include "kit/async/stream.h"

#include <memory>

namespace quillane {

class RecentEmoji;
class RecentEmojiRepository;

// The recent emoji every picker of one engine shows: read through the repository when made (an
// emoji picked before the answer stays first) and written back through it on each pick. They are
// the signed-in person's: when `signedIn` turns false (a sign-out, which clears what was stored)
// the list is dropped, and when it turns true again it is read anew.
std::shared_ptr<RecentEmoji> keptRecentEmoji(std::shared_ptr<RecentEmojiRepository> repository,
                                             kit::Stream<bool> signedIn = kit::Stream<bool>::never());

}  // namespace quillane
