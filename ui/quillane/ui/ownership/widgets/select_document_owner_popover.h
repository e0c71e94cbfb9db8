#pragma once

// The choice of the team a new list goes to, when it cannot be told without asking: a header,
// one row per team that may own it (its avatar and name) and, while spaces are switched off, a
// footer counting them. It takes the focus when shown; Up and Down move between the rows and
// Enter picks the team whose row has the focus (none while the popover itself has it).

#include "ui/quillane/business_logic/teams/teams_repository.h"

#include <QWidget>

#include <functional>
#include <vector>

namespace zyn {
class PopoverTile;
}

namespace quillane {

class SelectDocumentOwnerPopover final : public QWidget {
public:
    struct Props {
        std::vector<TeamModel> owners;
        int hiddenSpacesCount = 0;
        std::function<void(const QString& teamId)> onOwnerSelected;
    };
    explicit SelectDocumentOwnerPopover(Props props, QWidget* parent = nullptr);

    // The owners' rows, in order.
    const std::vector<zyn::PopoverTile*>& rows() const { return rows_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool handleKey(QKeyEvent* event);
    int focusedRow() const;

    Props props_;
    std::vector<zyn::PopoverTile*> rows_;
};

}  // namespace quillane
