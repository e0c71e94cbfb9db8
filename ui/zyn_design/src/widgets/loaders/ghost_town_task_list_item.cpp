#include "ui/zyn_design/src/widgets/loaders/ghost_town_task_list_item.h"

#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/loaders/ghost_town.h"
#include "ui/zyn_design/src/widgets/page_card/item_scaffold.h"
#include "ui/zyn_design/src/widgets/toggles/zyn_checkbox.h"

#include <algorithm>

namespace zyn {
namespace {

// The checkbox, the gap of 10 and the text in a row centred across, then a gap of 24.
class GhostColumn final : public QWidget {
public:
    GhostColumn(QWidget* checkbox, QWidget* text) : checkbox_(checkbox), text_(text) {
        checkbox_->setParent(this);
        text_->setParent(this);
    }
    // Shared by the size methods and the layout, so they agree: a checkbox of 20 beside text of 24
    // gives a row of 24 and a total height of 48.
    int rowHeight() const { return std::max(checkbox_->sizeHint().height(), text_->sizeHint().height()); }
    QSize sizeHint() const override {
        return {checkbox_->sizeHint().width() + 10 + text_->sizeHint().width(), rowHeight() + 24};
    }
    bool hasHeightForWidth() const override { return true; }
    // The width does not matter because the text box has a fixed size and never wraps.
    int heightForWidth(int) const override { return rowHeight() + 24; }

protected:
    void resizeEvent(QResizeEvent*) override {
        // Centres within the row, not the widget's height, so that the gap stays below both parts.
        const int row = rowHeight();
        const QSize box = checkbox_->sizeHint(), text = text_->sizeHint();
        checkbox_->setGeometry(0, (row - box.height()) / 2, box.width(), box.height());
        text_->setGeometry(box.width() + 10, (row - text.height()) / 2, text.width(), text.height());
    }

private:
    QWidget* checkbox_;
    QWidget* text_;
};

}  // namespace

GhostTownTaskListItem::GhostTownTaskListItem(const QString& title, QWidget* parent) : QWidget(parent) {
    checkbox_ = new ZynCheckbox({.value = true, .size = 20, .iconSize = 16, .borderWidth = 1.5});
    // Measured once here; the box keeps this size for good.
    text_ = ghostTownText(title, QuillaneTheme::of(parent ? parent : this).textTheme().textSingle);
    scaffold_ = new PageCardItemScaffold(new GhostColumn(checkbox_, text_), this);
}

int GhostTownTaskListItem::heightForWidth(int width) const { return scaffold_->heightForWidth(width); }

QSize GhostTownTaskListItem::sizeHint() const { return scaffold_->sizeHint(); }

void GhostTownTaskListItem::resizeEvent(QResizeEvent*) { scaffold_->setGeometry(rect()); }

}  // namespace zyn

#include "moc_ghost_town_task_list_item.cpp"
