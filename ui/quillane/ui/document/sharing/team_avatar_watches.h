#pragma once

// One avatar watch per team of a list of teams, kept while the team stays in the list: the share
// popover's view models bring these in line with each new list of teams.

#include "kit/async/stream.h"
#include "kit/async/subscription.h"
#include "ui/quillane/business_logic/teams/teams_repository.h"
#include "ui/quillane/ui/document/page/document_watches.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quillane {

class TeamAvatarWatches {
public:
    using Watch = std::function<kit::Stream<std::optional<QString>>(const QString& teamId)>;
    using OnAddress = std::function<void(const QString& teamId, const std::optional<QString>& url)>;

    // Teams no longer listed lose their watch and address; listed ones without a watch get one,
    // whose addresses go to `onAddress`.
    void sync(const std::vector<TeamModel>& teams, const Watch& watch, const OnAddress& onAddress,
              const std::function<void(std::exception_ptr)>& reportError) {
        QSet<QString> ids;
        for (const TeamModel& team : teams) ids.insert(team.id);
        for (auto it = subscriptions_.begin(); it != subscriptions_.end();) {
            if (ids.contains(it.key())) {
                ++it;
            } else {
                urls.remove(it.key());
                it = subscriptions_.erase(it);
            }
        }
        if (!watch) return;
        for (const TeamModel& team : teams) {
            if (subscriptions_.contains(team.id)) continue;
            const QString teamId = team.id;
            subscriptions_.insert(teamId, std::make_shared<kit::Subscription>(document_watches::listenReporting(
                watch(teamId), [onAddress, teamId](const std::optional<QString>& url) { onAddress(teamId, url); }, reportError)));
        }
    }
    void cancel() { subscriptions_.clear(); }

    // The addresses the watches gave, by team id (the view model decides what it keeps).
    QHash<QString, std::optional<QString>> urls;

private:
    QHash<QString, std::shared_ptr<kit::Subscription>> subscriptions_;
};

}  // namespace quillane
