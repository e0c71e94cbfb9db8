#include "ui/quillane/ui/popovers/emoji/kept_recent_emoji.h"

#include "kit/async/detached.h"
#include "kit/async/subscription.h"
#include "ui/quillane/business_logic/settings/app_preference_repositories.h"
#include "ui/quillane/ui/popovers/emoji/emoji_catalogue.h"

#include <QStringList>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace quillane {

namespace {

// The list with what follows the sign-in: whether someone was signed in at the last news, and a
// count of the list's drops, so that a read begun before the last drop is not restored after it.
struct Kept {
    explicit Kept(std::function<void(const QStringList&)> save) : recent(QStringList{}, std::move(save)) {}
    RecentEmoji recent;
    kit::Subscription signIns;
    std::optional<bool> signedIn;
    int drops = 0;
};

QCoro::Task<> restoreFrom(std::shared_ptr<RecentEmojiRepository> repository, std::weak_ptr<Kept> kept, int drops) {
    QCoro::Task<QStringList> reading = repository->getRecentEmoji();
    const QStringList stored = co_await std::move(reading);
    if (const std::shared_ptr<Kept> shown = kept.lock(); shown && shown->drops == drops) shown->recent.restore(stored);
}

}  // namespace

std::shared_ptr<RecentEmoji> keptRecentEmoji(std::shared_ptr<RecentEmojiRepository> repository, kit::Stream<bool> signedIn) {
    auto kept = std::make_shared<Kept>([repository](const QStringList& emoji) { kit::startDetached(repository->setRecentEmoji(emoji)); });
    kit::startDetached(restoreFrom(repository, kept, 0));
    const std::weak_ptr<Kept> weak = kept;
    kept->signIns = signedIn.listen([weak, repository](const bool& now) {
        const std::shared_ptr<Kept> k = weak.lock();
        if (!k || k->signedIn == now) return;
        // The first news while signed in is of the person the list was read for.
        const bool first = !k->signedIn;
        k->signedIn = now;
        if (first && now) return;
        k->recent.forget();
        ++k->drops;
        if (now) kit::startDetached(restoreFrom(repository, weak, k->drops));
    });
    return std::shared_ptr<RecentEmoji>(kept, &kept->recent);
}

}  // namespace quillane
