#pragma once

// The share popover of a list: the sublist banner, the search field that finds people and teams
// and invites an address, the collaborators (or the results, or the invitation's verdict) and the
// link row with its copy and share buttons and, behind a flag, who may use the link.

#include "kit/async/debouncer.h"
#include "kit/async/subscription.h"
#include "ui/quillane/ui/common/search/search_popover_controller.h"
#include "ui/quillane/ui/common/search/view/search_views.h"

#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>
#include <memory>

namespace quillane {

class DocumentSpaceViewModel;
class DocumentSpaceSettings;
class ShareDocumentViewModel;

// Hands a text to the desktop: Linux has no common share service, so a menu offers "Copy link"
// and "E-mail link" (a mail without recipient holding the text) at the rectangle given.
class ShareService {
public:
    std::function<void(const QString& text)> copy;     // none: the application's clipboard
    std::function<void(const QString& url)> openUrl;   // the app's URL handler
    void shareText(const QString& text, const QRect& globalRect, QWidget* parent) const;
};

class ShareDocumentPopover final : public QWidget {
    Q_OBJECT
public:
    static constexpr int width = 478;
    struct Services {
        // Pushes an app path after the popover has closed ("/lists/<id>", "/inbox").
        std::function<void(const QString& path)> push;
        ShareService share;
        bool linkSettingEnabled = false;  // the "shareListLinkSetting" flag
        // The space row's view model, initialised by the caller; none: no space row.
        std::shared_ptr<DocumentSpaceViewModel> space;
    };

    // The view model is initialised by the caller and disposed with the popover.
    ShareDocumentPopover(std::shared_ptr<ShareDocumentViewModel> viewModel, Services services, QWidget* parent = nullptr);
    ~ShareDocumentPopover() override;

    ShareDocumentViewModel& viewModel() const { return *viewModel_; }
    SearchItemField* searchField() const { return field_; }
    DocumentSpaceSettings* spaceSettings() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void makeField();
    void offerInvite(bool invites);
    void refresh();
    void rebuildBody();
    QWidget* makeBanner();
    QWidget* makeFooter();
    QWidget* makeSubscribers();
    QWidget* makeResults();
    void close(const QString& thenPush = {});
    void copyLink();

    std::shared_ptr<ShareDocumentViewModel> viewModel_;
    Services services_;
    SearchPopoverController controller_;
    QPointer<SearchItemField> field_;
    QPointer<QWidget> banner_, body_, bodyView_, footer_, copyButton_, copiedBadge_;
    QPointer<QWidget> fieldHolder_, spaceHolder_;
    bool searching_ = false;
    int bodyKind_ = -1;
    QString bodyKey_;
    int copyWidth_ = 0;
    kit::Debouncer copiedTimer_{std::chrono::seconds(5)};
    int listenerId_ = -1;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillane
