#pragma once

// The metadata chips of a task's second line, drawn (not widgets, so long lists stay cheap):
// the due chip (the 12-point calendar, the due's text, a repeat badge when it repeats) and the
// labels chip (the label icon and the names joined). Without a due or labels a chip is the icon
// alone, 24 wide. Under the pointer a chip shows its pill and strong colours.

#include "ui/quillane/business_logic/tasks/models/task_due.h"

#include <QFont>
#include <QRect>
#include <QString>

#include <memory>
#include <optional>

class QPainter;
class QTextLayout;
class QWidget;

namespace zyn {
class QuillaneThemeData;
}

namespace quillane {

inline constexpr int kChipHeight = 22;
inline constexpr int kEmptyChipWidth = 24;

// The width of the due chip for the due's text (empty: the icon alone).
int dueChipWidth(const QFontMetrics& metrics, const QString& dueText, bool repeats);
// The same for a due's text of this advance.
int dueChipWidth(const QString& dueText, int textAdvance, bool repeats);
// The width of the labels chip for the joined names (empty: the icon alone).
int labelsChipWidth(int namesAdvance);
// The room the labels chip leaves its names at `width`.
int labelsTextRoom(int width);

struct DueChip {
    std::optional<TaskDue> due;
    QString text;
    bool repeats = false;
    // A done task's due shows faded.
    bool faded = false;
    bool hovered = false;
    // The text laid out on one line in the painter's font (drawn as laid out), or none (the
    // text is shaped as it is drawn).
    std::shared_ptr<const QTextLayout> laidOut;
};
void paintDueChip(QPainter& painter, const QRect& chip, const DueChip& props, const zyn::QuillaneThemeData& theme, const QWidget* context);

struct LabelsChip {
    QString text;  // the names joined (elided to the chip), empty without labels
    bool hovered = false;
};
void paintLabelsChip(QPainter& painter, const QRect& chip, const LabelsChip& props, const zyn::QuillaneThemeData& theme, const QWidget* context);

}  // namespace quillane
