#pragma once

// The compact layout's bottom bar of the task details: a row of block types that never takes the
// keyboard: "New task" (bright, with the add icon) first, then talk, paragraph, the three
// headings, make, divider, numbered and bulleted list items, quote, image and attachment, each as
// its icon. A press hands its type to the page, which puts a new line of it before the first line
// of the notes; talk's opens the dictation from the button instead. (The desktop shows no bottom
// bar.)

#include "ui/quillane/business_logic/document/models/block_type.h"

#include <QRectF>
#include <QWidget>

#include <functional>
#include <vector>

namespace quillane {

class TaskDetailsBottomNavigationBar final : public QWidget {
    Q_OBJECT
public:
    struct Props {
        QString taskId;
        std::function<void(BlockType type)> onBlockTypeSelected;
        // The talk button's press, with the button's box in window coordinates.
        std::function<void(QRectF button)> onTalk;
    };
    // The row's types, in order.
    static const std::vector<BlockType>& blockTypes();

    explicit TaskDetailsBottomNavigationBar(Props props, QWidget* parent = nullptr);

    // The button of a type of the row, if it has one.
    QWidget* button(BlockType type) const;

private:
    Props props_;
};

}  // namespace quillane
