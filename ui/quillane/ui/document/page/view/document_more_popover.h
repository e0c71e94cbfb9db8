#pragma once

// What the list page's more button opens: print, hide or show completed tasks, mark all
// incomplete, then the team's page for a team list the user is in, and for a top-level list
// "Delete list" (its author) or "Leave shared list" (anyone else); a sublist offers its parent and
// "Delete list" to everyone. Each row closes the popover before its command runs; deleting asks
// first in a modal. Arrow keys move between the rows, Enter or Space runs the focused one.

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace quillane {

class DocumentViewModel;

class DocumentMorePopover final : public QWidget {
    Q_OBJECT
public:
    static constexpr int width = 240;
    struct Services {
        // Opens an app path ("/team/<id>", "/lists/<id>").
        std::function<void(const QString& path)> push;
        // Replaces the page's route once the list is gone or left ("/inbox", "/lists/<parent>").
        std::function<void(const QString& path)> replace;
        // Shows the modal that confirms a deletion; `onConfirm` runs once it was confirmed.
        std::function<void(QWidget* context, const QString& title, std::function<void()> onConfirm)> confirmDelete;
        // Shows the modal that confirms marking every task incomplete.
        std::function<void(QWidget* context, std::function<void()> onConfirm)> confirmMarkAllIncomplete;
    };

    // `context` is where the modals open once the popover has closed (the page).
    DocumentMorePopover(std::shared_ptr<DocumentViewModel> viewModel, Services services, QWidget* context, QWidget* parent = nullptr);

    // The rows' titles, top to bottom ("-" for a divider).
    QStringList rowTitles() const;
    // Runs the row with that title as a tap would; false when there is none.
    bool tap(const QString& title);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void addTile(const QString& title, int icon, bool destructive, std::function<void()> onTap, QWidget* leading = nullptr);
    void addDivider();
    // Closes the popover, then runs `then` from the event loop (it may replace the page).
    void closeThen(std::function<void()> then);

    std::shared_ptr<DocumentViewModel> viewModel_;
    Services services_;
    QPointer<QWidget> context_;
    std::vector<QPointer<QWidget>> tiles_;
    QStringList titles_;
};

}  // namespace quillane
