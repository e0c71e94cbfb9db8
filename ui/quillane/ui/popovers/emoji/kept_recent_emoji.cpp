#include "ui/quillane/ui/popovers/emoji/kept_recent_emoji.h"

#include "kit/async/detached.h"
#include "ui/quillane/business_logic/settings/app_preference_repositories.h"
#include "ui/quillane/ui/popovers/emoji/emoji_catalogue.h"

#include <QStringList>
#include <qcoro/qcorotask.h>

namespace quillane {

namespace {

QCoro::Task<> restoreFrom(std::shared_ptr<RecentEmojiRepository> repository, std::weak_ptr<RecentEmoji> recent) {
    QCoro::Task<QStringList> reading = repository->getRecentEmoji();
    const QStringList stored = co_await std::move(reading);
    if (const std::shared_ptr<RecentEmoji> shown = recent.lock()) shown->restore(stored);
}

}  // namespace

std::shared_ptr<RecentEmoji> keptRecentEmoji(std::shared_ptr<RecentEmojiRepository> repository) {
    auto recent = std::make_shared<RecentEmoji>(QStringList{}, [repository](const QStringList& emoji) {
        kit::startDetached(repository->setRecentEmoji(emoji));
    });
    kit::startDetached(restoreFrom(repository, recent));
    return recent;
}

}  // namespace quillane
