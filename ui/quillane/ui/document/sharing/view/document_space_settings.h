#pragma once

// The space row at the top of a list's share popover: the list's space on a button that opens
// "Location" (the personal space and the user's teams; choosing one moves the list), and, for a
// list owned by a team, "Shared with the team" with its switch. Drawn at 40 % and deaf to input
// while the user may not change the space (a team they are not in, or no row yet).

#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "ui/zyn_design/src/widgets/toggles/zyn_checkbox.h"

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <memory>

namespace quillane {

class DocumentSpaceViewModel;

class DocumentSpaceSettings final : public QWidget {
    Q_OBJECT
public:
    static constexpr int popoverWidth = 220;
    // The view model is initialised by the caller and disposed with the row.
    explicit DocumentSpaceSettings(std::shared_ptr<DocumentSpaceViewModel> viewModel, QWidget* parent = nullptr);
    ~DocumentSpaceSettings() override;

    DocumentSpaceViewModel& viewModel() const { return *viewModel_; }
    zyn::ZynButton* spaceButton() const { return spaceButton_; }
    // Null unless the list is owned by a team.
    zyn::ZynToggleButton* teamToggle() const { return toggle_; }
    // The "Location" popover's content, over the same view model.
    QWidget* makeSpacePopover();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void openSpacePopover();

    std::shared_ptr<DocumentSpaceViewModel> viewModel_;
    QPointer<zyn::ZynButton> spaceButton_;
    QPointer<zyn::ZynToggleButton> toggle_;
    QPointer<QWidget> toggleRow_, spacer_;
    QString shownKey_;
    std::uint64_t listener_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillane
