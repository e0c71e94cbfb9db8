#pragma once

// The updates page in its card: the "Updates" header with the unread pill (mark all read), the
// All, Tasks, Messages and Lists tabs, and the feed's rows of the selected tab (built as they come
// into view, each opening its task, list or team beside the feed). The keyboard walks the rows: arrows select (and open, while
// details are open), Enter opens, Escape closes the details or leaves the rows, Backspace
// deletes, U toggles read, Ctrl+U marks all read.

#include "kit/async/subscription.h"
#include "kit/json/json.h"
#include "ui/quillane/ui/updates/updates_view_model.h"
#include "ui/quillane/utils/next_turn.h"
#include "ui/zyn_native_extensions/context_menu_widget.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class QLabel;
class QStackedWidget;

namespace kit {
class EngineInstance;
}
namespace kit::sliver {
class ListController;
class SliverScrollView;
class WidgetSliverList;
}  // namespace kit::sliver

namespace zyn {
class ZynButton;
class ZynTabBar;
class ZynTabBarController;
}  // namespace zyn

namespace quillane {

class AutoStyleTextViewModel;
class FeedRowSlot;
class UpdateRow;
class UrlHandler;

// What is open beside the feed, read from the route beneath the feed's page ("tasks/<id>",
// "lists/<id>" or "team/<id>" after it); none when nothing is.
struct OpenedEntity {
    QString parameter;  // "taskId", "listId" or "teamId"
    QString id;
    static std::optional<OpenedEntity> fromPath(const QString& pagePath, const QString& currentPath);
};

// The path beneath the feed that shows what an entry is about: "tasks/<id>", "lists/<id>" or
// "team/<id>".
QString updateDetailsPath(const UpdateModel& update);

class UpdatesPage final : public QWidget {
    Q_OBJECT
public:
    struct Services {
        UpdatesViewModel::Services viewModel;
        // Pushes a path beneath the feed's page with its query.
        std::function<void(const QString& path, const std::map<QString, QString>& query)> push;
        // The current route's path, and a way to hear of its changes (the returned function ends
        // the listening).
        std::function<QString()> currentPath;
        std::function<std::function<void()>(std::function<void()>)> listenToRoute;
        // Closes what is open beneath the feed.
        std::function<void()> pop;
        QString pagePath = QStringLiteral("/updates");
        // The rows' context menus (Mark read or unread, Delete update); none: no menus.
        kit::EngineInstance* engine = nullptr;
        // Message and mention texts with their links and mentions styled, links opening through
        // the handler (web and mail addresses only); none: plain text.
        std::function<std::shared_ptr<AutoStyleTextViewModel>()> makeTextViewModel;
        std::shared_ptr<UrlHandler> urlHandler;
    };

    UpdatesPage(Services services, QWidget* parent = nullptr);
    ~UpdatesPage() override;

    UpdatesViewModel& viewModel() const { return *model_; }
    const Services& services() const { return s_; }
    // The probe's view: the tab, the shown ids, the unread count, the pill's label, the focused
    // and the opened entry, whether it still loads.
    kit::Json describe() const;
    // Opens the entry beside the feed and marks it read.
    void openUpdateDetails(const QString& updateId);
    // Opens a task's details beside the feed with the given field focused ("message": the
    // message field); the entry stays as it is.
    void pushTask(const QString& taskId, const QString& autofocus);
    // "Message sent!" with "See message", after a canned reply.
    void cannedMessageSent(const QString& taskId);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void scheduleRebuild();
    void rebuild();
    void refreshHeader();
    // Shows the entry at `index` in a built row slot (a new row for another entry, the same row
    // brought up to date for its own), or nothing when the entry has gone.
    void bind(FeedRowSlot* slot, int index);
    // The rows built now, in the list's order.
    std::vector<UpdateRow*> builtRows() const;
    void selectRow(int index, bool down);
    void dismiss();
    bool detailsOpen() const;
    bool isOpened(const UpdateModel& update) const;
    void tabsChanged();
    QWidget* makeEmptyState(UpdatesTabType tab);
    zyn::ContextMenuWidget::MenuProvider rowMenu(const QString& updateId);

    Services s_;
    std::shared_ptr<UpdatesViewModel> model_;
    std::unique_ptr<zyn::ZynTabBarController> tabs_;
    zyn::ZynTabBar* tabBar_ = nullptr;
    QLabel* title_ = nullptr;
    zyn::ZynButton* pill_ = nullptr;
    // Hovered, the mark-all-read button shows its icon in the count's footprint.
    bool pillHovered_ = false;
    // The header, the tabs, the loading ghost or the empty tab's message filling the height left,
    // the rows and the free space below them scroll together.
    kit::sliver::SliverScrollView* view_ = nullptr;
    QWidget* header_ = nullptr;
    QWidget* tabsRow_ = nullptr;
    QStackedWidget* fill_ = nullptr;
    QWidget* fillRow_ = nullptr;
    QWidget* ghost_ = nullptr;
    QWidget* empty_ = nullptr;
    std::optional<UpdatesTabType> emptyTab_;
    // The feed's rows, built as they come into view; each slot shows the entry at its index.
    kit::sliver::WidgetSliverList* list_ = nullptr;
    std::unique_ptr<kit::sliver::ListController> controller_;
    QStringList shownIds_;
    // Counts the themes the page has had: a row built in an older one is built again when next
    // shown (rows waiting in the list's pool too).
    int theme_ = 0;
    // The row the arrows move from (-1: none), and the row that has the keyboard now (-1 after
    // Escape left the rows).
    int remembered_ = -1;
    int focused_ = -1;
    OnNextTurn rebuild_{this, [this] { rebuild(); }};
    std::function<void()> stopRouteListening_;
    kit::Subscription tabsListening_;
    zyn::ChangeNotifier::ListenerId modelListener_{};
};

}  // namespace quillane
