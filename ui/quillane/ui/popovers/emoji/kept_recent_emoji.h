#pragma once

#include <memory>

namespace quillane {

class RecentEmoji;
class RecentEmojiRepository;

// The recent emoji every picker of one engine shows: read through the repository when made (an
// emoji picked before the answer stays first) and written back through it on each pick.
std::shared_ptr<RecentEmoji> keptRecentEmoji(std::shared_ptr<RecentEmojiRepository> repository);

}  // namespace quillane
