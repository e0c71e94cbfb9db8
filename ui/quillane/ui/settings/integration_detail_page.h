#pragma once

#include "ui/quillane/utils/next_turn.h"
#include "ui/quillane/ui/settings/integrations_view_model.h"

#include <QPointer>
#include <QPixmap>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace kit {
class AnimationDriver;
}

namespace quillane {

// One integration's page, as the server's document describes it: the toolbar with the dismiss
// button, the header and the connect button; the long description; the connected accounts with
// their actions, the settings as toggles and dropdowns and the learn-more link; or, with nothing
// connected, the empty state. A skeleton while loading, the error message when no document came.
// Everything shown is made again whenever the model changes.
class IntegrationDetailPage final : public QWidget {
    Q_OBJECT
public:
    struct Services {
        std::shared_ptr<IntegrationDetailViewModel> model;
        std::function<void()> dismiss;             // back to the integrations list
        std::function<void(const QString&)> openUrl;  // description and learn-more links
    };
    explicit IntegrationDetailPage(Services services, QWidget* parent = nullptr);
    ~IntegrationDetailPage() override;

    // "loading", "loaded" or "error": what the page shows now.
    QString shownState() const;
    // While the page cross-fades from one state's content to the next: how far (0 … 1).
    std::optional<double> crossFade() const;

private:
    void rebuild();
    QWidget* makeToolbar(bool loaded);
    QWidget* makeBody();
    QWidget* makeAccounts(const IntegrationDetail& detail);
    QWidget* makeGroup(const IntegrationSettingGroup& group);
    QWidget* makeSetting(const IntegrationSetting& setting);
    QWidget* makeLearnMore(const IntegrationDetail& detail);
    // The picture of the content shown before fades out over the new content fading in.
    void crossFadeFrom(const QPixmap& before, const QRect& where, QWidget* incoming);

    Services services_;
    QWidget* shown_ = nullptr;
    IntegrationDetailState shownState_ = IntegrationDetailState::loading;
    zyn::ChangeNotifier::ListenerId listener_ = 0;
    // A change often comes from a control of the view itself, which must not be deleted while it
    // handles its press: the view is made again on the next turn, once.
    OnNextTurn rebuildSoon_{this, [this] { rebuild(); }};
    std::unique_ptr<kit::AnimationDriver> fade_;
    QPointer<QWidget> fadingOut_;
    // The header's last height: a new header grows or shrinks from it.
    int headerHeight_ = 0;
};

}  // namespace quillane
