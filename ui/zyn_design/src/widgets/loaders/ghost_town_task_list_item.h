#pragma once

#include <QString>
#include <QWidget>

namespace zyn {

class GhostTownBox;
class PageCardItemScaffold;
class ZynCheckbox;

// The placeholder of a task row while a list loads: in a page-card item row, a checked checkbox
// (20, its check 16, border 1.5, inert), 10 apart from a grey box the size of `title` in
// textSingle, centred on each other; 24 of space below.
class GhostTownTaskListItem final : public QWidget {
    Q_OBJECT
public:
    explicit GhostTownTaskListItem(const QString& title, QWidget* parent = nullptr);

    PageCardItemScaffold* scaffold() const { return scaffold_; }
    ZynCheckbox* checkbox() const { return checkbox_; }
    GhostTownBox* text() const { return text_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    PageCardItemScaffold* scaffold_;
    ZynCheckbox* checkbox_;
    GhostTownBox* text_;
};

}  // namespace zyn
