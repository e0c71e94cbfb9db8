#pragma once

// The covers of the team pages: a team's own (its use cases for the delegate by id) and a draft
// team's, which draws one built-in cover of the page's brightness at
// random once they have arrived and keeps it as the draft's.

#include "ui/quillane/ui/common/cover_image/cover_image_by_id_delegate.h"
#include "ui/quillane/ui/common/cover_image/cover_image_view_model.h"

#include <QString>

#include <functional>
#include <memory>

namespace quillane {

class DIContainer;
class TeamViewModel;

// A team's own cover: its watch, a built-in cover chosen for it, a picked file uploaded for it.
CoverImageByIdDelegate::Services teamCoverImageServices(DIContainer& container);

class DraftTeamCoverImageDelegate final : public CoverImageDelegate {
public:
    DraftTeamCoverImageDelegate(zyn::Brightness brightness, std::weak_ptr<CoverImageViewModel> covers, std::weak_ptr<TeamViewModel> team)
        : brightness_(brightness), covers_(std::move(covers)), team_(std::move(team)) {}

    // One value, then done: the first time the cover view model holds built-in covers of the
    // brightness, one of them at random, stored as the draft's cover, while the team is still a
    // draft without one; otherwise it ends without a value.
    kit::Stream<std::optional<CoverImage>> watchCoverImage() override;
    // A draft offers no cover choice: nothing to do.
    void setCoverImage(const QString&) override {}

private:
    zyn::Brightness brightness_;
    std::weak_ptr<CoverImageViewModel> covers_;
    std::weak_ptr<TeamViewModel> team_;
};

}  // namespace quillane
