#pragma once

// What the team page's more menu leads to: the menu itself ("Leave team" for a member who may
// leave, "Delete team" for the author), the deletion dialog (its "Delete team" takes presses only
// while "Yes, I want to delete this team" is ticked, and every dialog opens unticked) and the
// leave dialog; and the team's page settings ("Customize team" with the cover, whose photo
// search replaces it, titled "Search Unsplash").

#include "ui/quillane/ui/image_search/image_search_view_model.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace quillane {

class TeamMembersViewModel;
class TeamViewModel;

// A dialog card made again on every change of a notifier (its content then shows the new state).
class RebuiltDialog final : public QWidget {
public:
    RebuiltDialog(std::function<QWidget*(QWidget* parent)> build, std::function<std::function<void()>(std::function<void()>)> listen,
                  QWidget* parent = nullptr);
    ~RebuiltDialog() override;
    QWidget* card() const { return card_; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    std::function<QWidget*(QWidget* parent)> build_;
    std::function<void()> unlisten_;
    QPointer<QWidget> card_;
};

// The team's more menu: its tiles close it and open their dialog; after each dialog has closed,
// `onConfirmed` runs for a confirmed one (the page's: to "/inbox").
class TeamPageMorePopover final : public QWidget {
public:
    static constexpr int kWidth = 240;
    TeamPageMorePopover(std::shared_ptr<TeamViewModel> team, std::shared_ptr<TeamMembersViewModel> members, std::function<void()> onConfirmed,
                        QWidget* parent = nullptr);
    // The tiles shown, by key ("teamLeaveButton", "teamDeleteButton").
    QWidget* tile(const QString& key) const;
};

// The modal dialogs over `context`'s window; `onConfirmed` runs after a completed deletion (or
// a failed one, which its snackbar reported) and after a leave was started.
void showTeamDeletionDialog(QWidget* context, std::shared_ptr<TeamViewModel> team, std::function<void()> onConfirmed);
void showTeamLeavingDialog(QWidget* context, std::shared_ptr<TeamMembersViewModel> members, std::function<void()> onConfirmed);

class TeamPageSettings final : public QWidget {
public:
    TeamPageSettings(QString teamId, std::function<std::unique_ptr<ImageSearchViewModel>()> makeImageSearch, QWidget* parent = nullptr);
    ~TeamPageSettings() override;
    QString title() const;
    bool showsImageSearch() const { return showImageSearch_; }
    void toggleImageSearch();
    // While connected to the server the cover choice offers the photo search.
    void setOnline(bool online);

private:
    void rebuild();

    QString teamId_;
    std::function<std::unique_ptr<ImageSearchViewModel>()> makeImageSearch_;
    bool showImageSearch_ = false;
    bool online_ = false;
    QPointer<QWidget> body_, selector_;
    std::unique_ptr<ImageSearchViewModel> imageSearch_;
};

}  // namespace quillane
