/*
 * Binds the use cases that watch, change and upload a team's cover to the by-id delegate's
 * callbacks, and lends a draft team a random built-in cover through a one-shot stream. The stream
 * tries at once and, while the cover view model has no images yet, tries again on each of its
 * notifications. View models and sink are held weakly, so a pending stream keeps none of them
 * alive.
 */
#include "ui/quillane/ui/teams/team_cover_image_delegates.h"

#include "kit/async/random.h"
#include "kit/async/stream_operators.h"
#include "ui/quillane/business_logic/teams/use_cases/team_use_cases.h"
#include "ui/quillane/di/di_container.h"
#include "ui/quillane/ui/teams/team_view_model.h"

#include <utility>

namespace quillane {

CoverImageByIdDelegate::Services teamCoverImageServices(DIContainer& container) {
    CoverImageByIdDelegate::Services s;
    auto watch = container.get<WatchCoverImageByTeamIdUseCase>();
    auto change = container.get<ChangeTeamCoverImageUseCase>();
    auto upload = container.get<UploadTeamCoverImageUseCase>();
    s.watchCoverImage = [watch](QString teamId) { return watch->call(std::move(teamId)); };
    s.changeCoverImage = [change](QString teamId, QString attachmentId) { change->call(std::move(teamId), std::move(attachmentId)); };
    s.uploadCoverImage = [upload](QString teamId, std::shared_ptr<AttachmentSource> source, std::function<void(AttachmentUploadFailure)> onFailed) {
        return upload->call(std::move(teamId), std::move(source), std::move(onFailed));
    };
    return s;
}

kit::Stream<std::optional<CoverImage>> DraftTeamCoverImageDelegate::watchCoverImage() {
    // Copied to locals so that the stream's callback doesn't depend on this delegate still
    // existing.
    const zyn::Brightness brightness = brightness_;
    std::weak_ptr<CoverImageViewModel> covers = covers_;
    std::weak_ptr<TeamViewModel> team = team_;
    using Sink = kit::StreamSink<std::optional<CoverImage>>;
    return kit::Stream<std::optional<CoverImage>>::create(false, [brightness, covers, team](const std::shared_ptr<Sink>& sink) {
        const std::shared_ptr<CoverImageViewModel> model = covers.lock();
        if (!model) {
            sink->close();
            return;
        }
        std::weak_ptr<Sink> weakSink = sink;
        // Answers whether it is done (a cover given, or none to give).
        auto attempt = [brightness, covers, team, weakSink]() -> bool {
            const std::shared_ptr<Sink> out = weakSink.lock();
            const std::shared_ptr<CoverImageViewModel> m = covers.lock();
            if (!out || !out->isActive() || !m) return true;
            const std::vector<CoverImage> images = m->getPredefinedCoverImages(brightness);
            // Not done yet: the listener below stays and tries again. Past this line the random
            // bound is at least 1.
            if (images.empty()) return false;
            const std::shared_ptr<TeamViewModel> draft = team.lock();
            if (draft && draft->isDraft() && !draft->draftCoverImage()) {
                const auto index = static_cast<std::size_t>(kit::currentRandom().nextInt(static_cast<std::int64_t>(images.size())));
                const CoverImage chosen = images[index];
                // Stored before it is emitted, so the draft already has the cover when a
                // subscriber reacts to it.
                draft->setDraftCoverImage(chosen);
                out->add(chosen);
            }
            out->close();
            return true;
        };
        if (attempt()) return;
        // Shared because the callback needs its own id, which addListener returns only after the
        // callback is built; 0 stands for no listener.
        auto listener = std::make_shared<zyn::ChangeNotifier::ListenerId>(0);
        *listener = model->addListener([attempt, covers, listener] {
            if (!attempt()) return;
            // Done: no more listening (removed after this notification has been delivered).
            if (const auto m = covers.lock(); m && *listener) m->removeListener(std::exchange(*listener, 0));
        });
        // Covers a stream that ends before any images came. Whichever path runs first swaps the id
        // to 0, so the other removes nothing.
        sink->addResource(kit::Subscription([covers, listener] {
            if (const auto m = covers.lock(); m && *listener) m->removeListener(std::exchange(*listener, 0));
        }));
    });
}

}  // namespace quillane
