#pragma once

// The team page's lists tab: one row per list of the team (emoji, title, star, chevron, and
// trailing the list's people when shared or "Private"), each opening its list, dragged as a copy
// only, with "Delete list" (asked first) or "Leave shared list" in its menu; once the team's
// lists arrived empty, the empty state with its New list button.

#include "ui/quillane/ui/all_lists/list_tree_row_view.h"
#include "ui/quillane/ui/teams/team_shared_lists_view_model.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace quillane {

class TeamSharedLists final : public QWidget {
public:
    using ConfirmDelete = std::function<void(QWidget* context, const QString& title, std::function<void()> onConfirm)>;

    struct Services {
        std::shared_ptr<TeamSharedListsViewModel> viewModel;  // initialised and disposed by the page
        kit::EngineInstance* engine = nullptr;  // the rows' drags and menus; none: neither
        std::function<void(const QString& path)> push;
        // The team view model's: a new list of the team, its id.
        std::function<QCoro::Task<QString>()> createNewDocument;
        std::shared_ptr<const EmojiCatalogue> emojiCatalogue;
        std::shared_ptr<RecentEmoji> recentEmoji;
        // Asks before a deletion (the modal delete popover by default).
        ConfirmDelete confirmDelete;
    };

    explicit TeamSharedLists(Services services, QWidget* parent = nullptr);
    ~TeamSharedLists() override;

    const std::vector<TeamSharedListModel>& rows() const { return rows_; }
    const DocumentListTile* tileOf(const QString& id) const;
    // Shown once the team's lists arrived empty.
    QWidget* emptyState() const { return empty_; }
    // What a row's menu runs: a deletion asks first.
    void requestDelete(const QString& id);
    void createList();

private:
    // What a row shows: its value, its star and its people.
    struct Shown {
        TeamSharedListModel row;
        bool starred = false;
        QStringList people;
        friend bool operator==(const Shown&, const Shown&) = default;
    };
    void rebuild();
    QWidget* makeRow(const TeamSharedListModel& row);

    Services s_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    QWidget* rowsHost_ = nullptr;
    QWidget* empty_ = nullptr;
    std::vector<TeamSharedListModel> rows_;
    std::vector<Shown> shown_;
    std::vector<QWidget*> rowViews_;
    zyn::ChangeNotifier::ListenerId listener_ = 0;
};

}  // namespace quillane
