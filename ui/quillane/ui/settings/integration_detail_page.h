#pragma once

#include "ui/quillane/ui/settings/integrations_view_model.h"

#include <QWidget>

#include <functional>
#include <memory>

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

private:
    void rebuild();
    void scheduleRebuild();
    QWidget* makeToolbar(bool loaded);
    QWidget* makeBody();
    QWidget* makeAccounts(const IntegrationDetail& detail);
    QWidget* makeGroup(const IntegrationSettingGroup& group);
    QWidget* makeSetting(const IntegrationSetting& setting);
    QWidget* makeLearnMore(const IntegrationDetail& detail);

    Services services_;
    QWidget* shown_ = nullptr;
    IntegrationDetailState shownState_ = IntegrationDetailState::loading;
    zyn::ChangeNotifier::ListenerId listener_ = 0;
    bool rebuildPending_ = false;
};

}  // namespace quillane
