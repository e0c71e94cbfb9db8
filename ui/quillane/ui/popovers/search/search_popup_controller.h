#pragma once

#include "ui/zyn_design/src/widgets/popovers/selection_popover_model.h"
#include "ui/zyn_utils/change_notifier.h"

#include <QString>

#include <optional>
#include <vector>

namespace quillane {

// The state of a search popup under a text field that keeps the keyboard: the matches, the
// selected one (-1 for none) and the term. The field moves the selection with the arrow keys;
// moves wrap around and skip disabled items. Every change notifies; setting an equal index or
// term does not.
class SearchPopupController : public zyn::ChangeNotifier {
public:
    const std::vector<zyn::PopoverItemValue>& items() const { return items_; }
    // A selection past the new end moves to the new last item (-1 for none).
    void setItems(std::vector<zyn::PopoverItemValue> items);
    int selectedItemIndex() const { return selected_; }
    void setSelectedItemIndex(int index);
    const QString& searchTerm() const { return searchTerm_; }
    void setSearchTerm(const QString& term);
    std::optional<zyn::PopoverItemValue> selectedItem() const;

    void moveSelectionDown();
    void moveSelectionUp();

private:
    void findNextEnabledItem(bool downwards);

    std::vector<zyn::PopoverItemValue> items_;
    int selected_ = -1;
    QString searchTerm_;
};

}  // namespace quillane
