#pragma once

// The sidebar's column: the container (the view model's owner, hover, the active group, the
// list to highlight, the docked or floating frame) and the page (the scrolling groups between
// an optional top and bottom bar, with dividers while there is more to scroll to).

#include "ui/quillane/ui/sidebar/sidebar_display_models.h"
#include "ui/quillane/ui/sidebar/widgets/active_sidebar_group.h"

#include <QHash>
#include <QPoint>
#include <QPointer>
#include <QRectF>
#include <QSet>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QVBoxLayout;

namespace kit {
class BackdropBlur;
class EngineInstance;
class Timer;
template <class T>
class AnimatedValue;
}
namespace kit::router {
class Router;
}
namespace kit::sliver {
class SliverScrollView;
}

namespace quillane {

class DragScrollerModel;
class HomePageRouteObserver;
class SidebarItemHighlightService;
class SidebarItemTile;
class SidebarViewModel;

class SidebarPage final : public QWidget {
public:
    struct Props {
        QWidget* topBar = nullptr;     // taken over
        QWidget* bottomBar = nullptr;  // taken over
        // The engine of the rows' touch menus and drags; none: no touch.
        kit::EngineInstance* engine = nullptr;
    };
    SidebarPage(std::shared_ptr<SidebarViewModel> viewModel, kit::router::Router* router, Props props, QWidget* parent);
    ~SidebarPage() override;

    void setConfiguration(SidebarConfiguration configuration);
    // The frame's fill, painted under the column (rounded while floating).
    void setBackground(QColor color, double radius);
    const SidebarConfiguration& configuration() const { return configuration_; }
    // Creates a section whose title starts in editing.
    void handleCreateSidebarGroupOption();
    const std::optional<QString>& editingGroupId() const { return editingGroupId_; }
    // A drag moved over a row at `globalPosition`: within 75 px of the column's top or bottom
    // edge the column scrolls while it rests there (on the window's timers); `dragEnded` stops it.
    void dragMovedOver(QPoint globalPosition);
    void dragEnded();
    const DragScrollerModel* dragScroller() const { return dragScroller_.get(); }
    // Whether a menu or a drag holds the rows back (`SidebarRowsHold`).
    bool holdsRows() const { return holds_ > 0; }
    void holdRows();
    void releaseRows();
    // The column: one box row for the pages, Recent and the header, one per section or
    // standalone favourite (its rows built the first time it shows), and the space below them.
    kit::sliver::SliverScrollView* scrollView() const { return scroll_; }
    double scrollOffset() const;
    double maxScrollOffset() const;
    void jumpTo(double offset);
    bool showTopDivider() const { return showTopDivider_; }
    // The scroll indicator's thumb in the column, empty while it does not show.
    QRectF scrollThumb() const;
    bool showBottomDivider() const { return showBottomDivider_; }
    // The rows built now, top to bottom (a group's rows are built once it has shown).
    QList<SidebarItemTile*> tiles() const;
    // How many of the column's groups have their rows built.
    int builtGroups() const;
    // Rebuilds now when the model or the route changed since the last build (deferred while a
    // title is being edited, or while a menu or a drag holds the rows).
    void rebuild();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Build;
    void scheduleRebuild();
    // Only these lists' titles or emoji changed: the next pass redraws them in their rows.
    void scheduleTitles(const QSet<QString>& documentIds);
    void post();
    // Redraws the pending titles in place; false when a row to redraw is gone.
    bool patchTitles();
    void updateDividers();
    void applyHover();
    // A group's rows were built: their titles can be redrawn in place, their buttons follow hover.
    void groupBuilt(QWidget* rows);
    // The row selected in the active group (outside Recent) scrolls into view over 200 ms when it
    // became that row (the rows are built anew, so the tile cannot tell).
    void revealSelected();
    // The rows of lists whose space went off (or on) since the last build fade out (or in).
    void startFades();

    std::shared_ptr<SidebarViewModel> viewModel_;
    kit::router::Router* router_;
    Props props_;
    SidebarConfiguration configuration_;
    std::optional<QString> editingGroupId_;
    kit::sliver::SliverScrollView* scroll_ = nullptr;
    QPointer<QWidget> thumb_;
    // The column's box rows of the last build, top to bottom.
    QList<QPointer<QWidget>> rows_;
    bool built_ = false;
    // The group and list of the row last brought into view as the active group's selected one.
    std::optional<QString> revealed_;
    bool scrollToTopPending_ = false;
    // The lists shown and hidden (switched-off spaces) in the sections and standalone favourites
    // at the last build, and those whose rows fade there.
    QSet<QString> shownLists_, hiddenLists_, fadingOut_, fadingIn_;
    // Sections hidden at the last build (every list in a switched-off space), and those whose
    // header fades out or in with this build's rows.
    QSet<QString> hiddenSections_, sectionsFadingOut_, sectionsFadingIn_;
    std::shared_ptr<kit::Timer> settle_;
    // The Recent rows shown, kept while a list opened from Recent is shown.
    std::optional<std::vector<SidebarItemModel>> recentShown_;
    // The new section last brought into view with its title in editing.
    std::optional<QString> revealedEditing_;
    QList<QPointer<QWidget>> hoverOnly_;
    QColor background_;
    double radius_ = 0;
    bool showTopDivider_ = false, showBottomDivider_ = false;
    bool rebuildPosted_ = false;
    // What the next pass does: build every row again, or only redraw these titles.
    bool fullPending_ = true;
    QSet<QString> pendingTitles_;
    // The list rows of the last build by list id (a list can stand in several groups).
    QHash<QString, QList<QPointer<SidebarItemTile>>> tilesById_;
    // Menus and drags holding the rows: rebuilds wait for the last to end.
    int holds_ = 0;
    std::uint64_t modelListener_ = 0, routerListener_ = 0;
    std::unique_ptr<DragScrollerModel> dragScroller_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The sidebar's root in the home layout's pane.
class SidebarPageContainer final : public QWidget, public ActiveSidebarGroupListener {
public:
    struct Services {
        kit::router::Router* router = nullptr;
        HomePageRouteObserver* routeObserver = nullptr;
        SidebarItemHighlightService* highlight = nullptr;
    };
    SidebarPageContainer(std::shared_ptr<SidebarViewModel> viewModel, Services services, SidebarPage::Props props, QWidget* parent = nullptr);
    ~SidebarPageContainer() override;

    SidebarViewModel& viewModel() const { return *viewModel_; }
    SidebarPage* page() const { return page_; }
    const SidebarConfiguration& configuration() const { return page_->configuration(); }
    bool onActiveSidebarGroupNotification(const ActiveSidebarGroupNotification& notification) override;
    // The frame's shown values (0 docked .. 1 floating): margin, radius, blur radius.
    double floatingProgress() const;
    double blurRadius() const;
    // A Gaussian sigma for a blur radius; none below a radius of 1.
    static std::optional<double> blurSigma(double radius);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void updateConfiguration();
    void applyFrame();
    void showIllegalMove(IllegalSublistMoveReason reason);

    std::shared_ptr<SidebarViewModel> viewModel_;
    Services services_;
    SidebarPage* page_ = nullptr;
    kit::BackdropBlur* blur_ = nullptr;
    std::unique_ptr<kit::AnimatedValue<double>> floating_, blurRadius_;
    bool hovered_ = false;
    std::optional<SidebarGroupIdentifier> activeGroupIdentifier_;
    std::uint64_t routeListener_ = 0, modelListener_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillane
