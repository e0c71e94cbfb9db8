/*
 * Turns the app's task, sublist and attachment nodes into lines the editor can lay out, paint and
 * click. A builder makes a view model from the node and from what the page knows, and a component
 * is then made from that view model. Favicons, pictures and the page's holders may answer later:
 * the watch classes remember which nodes use a value and pass their ids to options.refresh when it
 * comes. Painting also records where some chips were drawn, and presses are tested against those
 * places. Callbacks that can outlast a line hold ids and weak pointers, and look things up again
 * when they run.
 */
#include "ui/quillane/ui/document/editor/view/app_node_components.h"

#include "ui/quillane/business_logic/tasks/models/task_due_formatter.h"
#include "ui/quillane/ui/document/editor/attachment/attachment_node.h"
#include "ui/quillane/ui/document/editor/divider/divider_node.h"
#include "ui/quillane/ui/document/editor/sublist/sublist_node.h"
#include "ui/quillane/ui/document/editor/task_item/task_item_node.h"
#include "ui/quillane/ui/document/editor/task_item/task_requests.h"
#include "ui/quillane/ui/document/editor/view/blurhash.h"
#include "ui/quillane/ui/document/editor/view/divider_component.h"
#include "ui/quillane/ui/document/editor/view/line_menus.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/quillane/ui/auto_style_text/auto_style_text_parser.h"
#include "ui/quillane/ui/document/editor/view/text_block_components.h"
#include "ui/quillane/ui/common/animations/fade_collapse.h"

#include "kit/async/clock.h"
#include "kit/async/detached.h"
#include "kit/editor/input/document_layout.h"
#include "kit/editor/input/keyboard_action.h"
#include "kit/editor/model/document.h"
#include "kit/editor/model/document_composer.h"
#include "kit/editor/model/editor.h"
#include "kit/editor/model/mutable_document.h"
#include "kit/editor/view/image_loader.h"
#include "kit/editor/view/laid_out_text.h"
#include "kit/editor/view/node_components.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTextCharFormat>
#include <QUrl>

#include <chrono>
#include <cmath>
#include <limits>
#include <map>
#include <typeinfo>
#include <utility>

namespace quillane {

namespace {

using kit::editor::ComponentViewModel;
using kit::editor::DocumentNode;
using kit::editor::NodeComponent;

// The type must match exactly: a node of a class derived from T gives null, where a dynamic_cast
// would accept it. The static_cast is sound because the typeid test has already settled the type.
template <class T>
const T* exactly(const DocumentNode& node) {
    return typeid(node) == typeid(T) ? static_cast<const T*>(&node) : nullptr;
}

LineMenuContext menuContext(const AppNodeViewOptions& options, const kit::editor::ComponentContext& context) {
    return LineMenuContext{context.editor, options.integrations, options.inTaskNotes, options.taskLinePopovers, options.closeTaskDetails, {}};
}

struct Palette {
    QColor text, secondary, chip, border, accent, red;
};

// The colours are given by position, in the order text, secondary, chip, border, accent, red.
// Reordering the fields of Palette without reordering both lists would still compile and swap
// colours.
Palette paletteFor(bool dark) {
    if (dark) return {QColor(0xF2, 0xF2, 0xF7), QColor(0x98, 0x98, 0x9F), QColor(0x2C, 0x2C, 0x2E), QColor(0x3A, 0x3A, 0x3C),
                      QColor(0x60, 0xA5, 0xFA), QColor(0xF8, 0x71, 0x71)};
    return {QColor(0x1C, 0x1C, 0x1E), QColor(0x6C, 0x6C, 0x70), QColor(0xF2, 0xF2, 0xF7), QColor(0xE5, 0xE5, 0xEA),
            QColor(0x25, 0x63, 0xEB), QColor(0xDC, 0x26, 0x26)};
}

QFont uiFont(const QFont& base, int pixelSize, QFont::Weight weight = QFont::Normal) {
    QFont font = base;
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

// Uses the first letters of both names, and falls back to the email's first letter only if neither
// name gave one. "ann" and "berg" give "AB"; a user with just the email "kim@..." gives "K"; with
// nothing filled in the result is empty.
QString initialsOf(const User& user) {
    QString out;
    if (!user.firstName.isEmpty()) out += user.firstName.front().toUpper();
    if (!user.lastName.isEmpty()) out += user.lastName.front().toUpper();
    if (out.isEmpty() && !user.email.isEmpty()) out += user.email.front().toUpper();
    return out;
}

// --- task lines ---

// A task title's runs: a due date or a tag being typed stands out in the highlight colour and a
// colour run takes its colour; bold, italics, strikethrough and links draw nothing in a title.
std::shared_ptr<const kit::editor::InlineTextStyler> taskTitleStyler(bool dark) {
    // The two stylers are built once, on first use, and shared by all titles from then on, so each
    // theme has one styler object. Where several attributions lie on the same run, the one visited
    // last sets the colour.
    const auto make = [](QColor highlight) {
        return std::make_shared<const kit::editor::InlineTextStyler>([highlight](const kit::editor::AttributionSet& attributions, QTextCharFormat& format) {
            for (const auto& a : attributions) {
                const QString id = a->id();
                if (id == QLatin1String("due-date-composing") || id.startsWith(QLatin1String("tag-composing-")))
                    format.setForeground(highlight);
                else if (const auto* c = dynamic_cast<const kit::editor::ColorAttribution*>(a.get()))
                    format.setForeground(QColor::fromRgba(c->argb()));
            }
        });
    };
    static const auto light = make(paletteFor(false).accent);
    static const auto darkStyler = make(paletteFor(true).accent);
    return dark ? darkStyler : light;
}

// The line's view model with the title's own styler (the page's stylesheet styles other text).
TaskLineViewModel withTitleStyler(const TaskLineViewModel& vm) {
    // Works on a copy, because the builder's view model is const. Both the constructor and
    // setViewModel must pass through here, or a title would lose its own styler at the next
    // update.
    TaskLineViewModel styled = vm;
    styled.textStyleBuilder = taskTitleStyler(vm.dark);
    return styled;
}

// Added below the title when the line has a metadata row. It holds an 18 px chip and leaves 6 px
// beneath it.
constexpr qreal kMetadataRowHeight = 24;
constexpr qreal kTrailingWidth = 30;

// One task line: the checkbox before the title, the title itself, the row of chips below it, and
// the icons and assignee button at the right end. The rect methods are shared by painting and by
// press handling, so a button is pressed where it is drawn. They read the laid-out text and size_,
// so layout() has to run first.
class TaskLineComponent final : public kit::editor::TextNodeComponent, public LineMenuSource {
public:
    TaskLineComponent(const TaskLineViewModel& vm, std::function<void()> onToggle, std::function<void(QString)> openExternal,
                      LineMenuContext menu)
        : TextNodeComponent(withTitleStyler(vm)), onToggle_(std::move(onToggle)), openExternal_(std::move(openExternal)), menu_(std::move(menu)) {}

    // The cast relies on being handed a TaskLineViewModel, as createComponent guarantees for the
    // constructor. Hover state and the first-paint time live in the component, so they outlast a
    // change of view model.
    void setViewModel(const ComponentViewModel& vm) override {
        TextNodeComponent::setViewModel(withTitleStyler(static_cast<const TaskLineViewModel&>(vm)));
    }

    bool handleContextMenu(QPointF, QPoint globalPosition, QWidget* host) override { return popUpOwnLineMenu(*this, globalPosition, host); }
    std::optional<LineMenu> lineMenu(QPoint globalPosition, QWidget* host) const override {
        if (line().coachmarkActive) return LineMenu{};  // no menu while the tutorial shows
        // No items gives no menu at all, which is a different answer from the empty LineMenu
        // returned above during the tutorial.
        auto items = taskLineMenuItems(menu_.over(host), viewModel().nodeId, globalPosition);
        if (items.empty()) return std::nullopt;
        // While the menu shows, the line counts it among its open popovers.
        const QPointer<kit::editor::Editor> editor = menu_.editor;
        // The two callbacks copy the id and a QPointer instead of capturing this, since the
        // component may be replaced while its menu is open. The QPointer becomes null if the
        // editor is destroyed first.
        const QString nodeId = viewModel().nodeId;
        return LineMenu{QStringLiteral("taskLineMenu"), std::move(items), [editor, nodeId] { taskLinePopoverOpened(editor, nodeId); },
                        [editor, nodeId] { taskLinePopoverDismissed(editor, nodeId); }};
    }

    const TaskLineViewModel& line() const { return static_cast<const TaskLineViewModel&>(viewModel()); }

    // Returns true only when the state really changed, so repeated calls with the same value
    // report nothing new.
    bool setHovered(bool hovered) override { return std::exchange(hovered_, hovered) != hovered; }
    // The end of the row the editor keeps for the task-details arrow and the notes mark.
    qreal rowEndRoom() const { return taskLineRowEndRoom(line().hasContent); }
    // The assignee button, the source's icon and the chips are shown while the pointer is over
    // the line, the line holds the selection or one of its popovers is open.
    bool controlsVisible() const { return hovered_ || line().selection.has_value() || line().popoverOpen; }

    // Lays the title out in what the right end leaves free, then derives the line's own size. For
    // a width of 600 with both icons and no row-end room, the title gets 600 - 30 - 46 = 524. In a
    // very narrow column it still gets 80, which keeps the width from reaching zero or less.
    void layout(qreal width) override {
        // The end of the first line keeps the assignee button's place.
        TextNodeComponent::layout(std::max<qreal>(80, width - kTrailingWidth - trailingIconsWidth() - rowEndRoom()));
        // The qualified call asks for the text's own size. A plain size() would return size_,
        // which still holds the result of the previous layout at this point.
        const QSizeF text = TextNodeComponent::size();
        fullHeight_ = text.height() + (line().hasMetadataRow() ? kMetadataRowHeight : 0);
        // A completed row that closes takes less of the column as it goes.
        size_ = QSizeF(width, fullHeight_ * FadeCollapse::sizeFactor(line().collapse));
        textHeight_ = text.height();
    }
    QSizeF size() const override { return size_; }

    void paint(QPainter& painter) const override {
        // Stamped once, at the first paint that is not a draft, and kept afterwards. A line that
        // starts as a draft gets its time at the first paint after it stops being one. The value
        // is in milliseconds of the steady clock, so it is good for measuring differences and is
        // not a time of day.
        if (!taskPaintedAtMs_ && !line().draft)
            taskPaintedAtMs_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
        // A line that is not closing takes the plain route, without the cost of saved painter
        // state, opacity and clipping.
        if (line().collapse <= 0) {
            TextNodeComponent::paint(painter);
            return;
        }
        const double opacity = FadeCollapse::opacity(line().collapse);
        if (opacity <= 0 || size_.height() <= 0) return;
        painter.save();
        // The opacity is multiplied into the one already set, so a line inside a faded view fades
        // further instead of becoming more visible.
        painter.setOpacity(painter.opacity() * opacity);
        // The text stays laid out at its full height while size_ shrinks, so without this clip a
        // closing line would draw over the line below it. Intersecting keeps the clip that was
        // already in force.
        painter.setClipRect(QRectF(QPointF(0, 0), size_), Qt::IntersectClip);
        TextNodeComponent::paint(painter);
        painter.restore();
    }

    // When the line was first painted with its task (not a draft).
    std::optional<double> taskPaintedAtMs() const { return taskPaintedAtMs_; }

    QRectF checkboxRect() const {
        // The caret rect at offset 0 stands for the title's first line, also when the title is
        // empty. Centring on it keeps the box beside the first line of a wrapped title. The box
        // spans from 26 to 8 px left of the text, within the 28 px that leadingWidth() reserves.
        const QRectF first = laidOutText().caretRect(0).translated(textOrigin());
        return QRectF(textOrigin().x() - 26, first.center().y() - 9, 18, 18);
    }
    // The assignee button at the line's end: the assignee's avatar, or while the controls show
    // the empty button of an unassigned task (empty for a draft, whose task takes none).
    QRectF assigneeRect() const {
        // A draft and a line under the tutorial have no button, and an unassigned task has one
        // only while the controls show. An assigned task keeps its avatar without hovering.
        if (line().draft || line().coachmarkActive || (!line().assigned && !controlsVisible())) return {};
        const QRectF first = laidOutText().caretRect(0).translated(textOrigin());
        return QRectF(size_.width() - rowEndRoom() - 26, first.center().y() - 11, 22, 22);
    }
    // The external source's icon left of the assignee's place (empty without one).
    QRectF externalSourceRect() const {
        if (!line().hasExternalSource) return {};
        const QRectF first = laidOutText().caretRect(0).translated(textOrigin());
        // The 4 and 28 leave the assignee button's place free even while that button is hidden, so
        // the icons do not jump on hover. At a width of 600 with no row-end room the button is at
        // 574 to 596 and this icon at 552 to 568.
        const qreal right = size_.width() - rowEndRoom() - 4 - 28;
        return QRectF(right - 16, first.center().y() - 8, 16, 16);
    }
    // The favicon button of the title's last link, left of the source's icon.
    QRectF faviconRect() const {
        if (!line().hasFavicon) return {};
        const QRectF first = laidOutText().caretRect(0).translated(textOrigin());
        // With a source icon the favicon ends 4 px before it, otherwise it takes that place
        // itself. In the 600 px example it covers 526 to 548 beside the icon, just right of the
        // 524 that layout() gives the title, or 546 to 568 alone. These numbers must stay in step
        // with trailingIconsWidth().
        const qreal right = line().hasExternalSource ? externalSourceRect().left() - 4 : size_.width() - rowEndRoom() - 4 - 28;
        return QRectF(right - 22, first.center().y() - 11, 22, 22);
    }
    QString toolTipAt(QPointF point) const override {
        if (const QRectF favicon = faviconRect(); !favicon.isEmpty() && favicon.contains(point)) return line().faviconLink;
        return {};
    }
    // The targets are tried in turn and the first hit takes the press; true means it was used
    // here. False leaves it to whatever else handles a press on the line, such as placing the
    // caret.
    bool handlePressIn(QPointF point, QWidget* host) override {
        // The 18 px box accepts presses up to 4 px outside its edge. A line without a toggle, as a
        // draft is, does not claim the press here, and it goes on to the other targets.
        if (checkboxRect().adjusted(-4, -4, 4, 4).contains(point) && onToggle_) {
            onToggle_();
            return true;
        }
        // The favicon opens its link, "https://" put in front of one without a scheme.
        if (const QRectF favicon = faviconRect(); !favicon.isEmpty() && favicon.contains(point)) {
            // The press is used up even if the link does not give a usable address, so a click on
            // the button does not also land in the title.
            if (const auto url = linkUrl(line().faviconLink); url && openExternal_) openExternal_(url->toString());
            return true;
        }
        // The source's icon opens its address; without one it has no action.
        if (externalSourceRect().adjusted(-3, -3, 3, 3).contains(point)) {
            if (line().externalSourceUrl && openExternal_) openExternal_(*line().externalSourceUrl);
            return true;
        }
        // The assignee button and the due-date and label chips open their popovers below them.
        const auto open = [&](TaskLinePopover kind, const QRectF& under) {
            // The popover needs a window to be placed in. Its anchor is the bottom edge of the
            // pressed button or chip in window coordinates, as wide as that rect and with no
            // height. The popover runs detached, so the press returns without waiting for it to
            // close.
            if (!host || !host->window()) return;
            const QPointF at = host->mapTo(host->window(), under.bottomLeft().toPoint());
            kit::startDetached(openTaskLinePopover(host, menu_.editor, menu_.popovers, menu_.integrations, viewModel().nodeId, kind,
                                                   QRectF(at, QSizeF(under.width(), 0))));
        };
        if (const QRectF avatar = assigneeRect(); !avatar.isEmpty() && avatar.adjusted(-3, -3, 3, 3).contains(point)) {
            open(TaskLinePopover::assignee, avatar);
            return true;
        }
        // The chip's place comes from the last time the metadata row was painted; before that the
        // rect is empty and cannot be hit.
        if (!dueChip_.isEmpty() && dueChip_.contains(point)) {
            open(TaskLinePopover::dueDate, dueChip_);
            return true;
        }
        // Any label chip opens the same popover for all of the task's labels. Which chip was
        // pressed only decides where it opens.
        for (const QRectF& chip : labelChips_)
            if (chip.contains(point)) {
                open(TaskLinePopover::labels, chip);
                return true;
            }
        return false;
    }

protected:
    qreal leadingWidth() const override { return 28; }

    void paintLeading(QPainter& painter) const override {
        const TaskLineViewModel& vm = line();
        const QRectF box = checkboxRect();
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        // The order of the cases decides what is seen: completion wins over the unseen dot, and
        // the dot wins over the open ring. The builder already clears isComplete for drafts, and
        // the test here keeps a draft from ever drawing the check mark.
        if (vm.isComplete && !vm.draft) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(vm.checkboxColor);
            painter.drawEllipse(box);
            painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            QPainterPath check;
            // The corners are offsets in the 18 px box: from (5, 9.5) down to (8, 12.5) and up to
            // (13.5, 5.5). They assume that size, so a change to checkboxRect() needs new numbers
            // here.
            check.moveTo(box.left() + 5, box.center().y() + 0.5);
            check.lineTo(box.left() + 8, box.bottom() - 5.5);
            check.lineTo(box.right() - 4.5, box.top() + 5.5);
            painter.drawPath(check);
        } else if (!vm.seen) {
            // The unseen dot stands in place of the box.
            painter.setPen(Qt::NoPen);
            painter.setBrush(vm.checkboxColor);
            painter.drawEllipse(box.center(), 5, 5);
        } else {
            const Palette p = paletteFor(vm.dark);
            painter.setPen(QPen(vm.draft ? p.border : p.secondary, 1.5, vm.draft ? Qt::DotLine : Qt::SolidLine));
            painter.setBrush(Qt::NoBrush);
            // The inset is half the 1.5 px pen, which keeps the stroke inside the box instead of
            // straddling its edge.
            painter.drawEllipse(box.adjusted(0.75, 0.75, -0.75, -0.75));
        }
        painter.restore();
    }

    void paintOver(QPainter& painter) const override {
        const TaskLineViewModel& vm = line();
        const Palette p = paletteFor(vm.dark);
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        const QPointF origin = textOrigin();
        // The hint is drawn over an empty title and is not part of its text, so it cannot be
        // selected or saved. Its wording depends on whether the line holds the selection, and it
        // is cut with an ellipsis 8 px before the line's right edge.
        if (vm.showHint && vm.text.length() == 0) {
            painter.setFont(uiFont(painter.font(), 15));
            painter.setPen(p.secondary);
            const QRectF first = laidOutText().caretRect(0).translated(origin);
            const QString hint = vm.selection ? kDocumentTaskHint : kDocumentEmptyBodyPlaceholder;
            painter.drawText(QRectF(origin.x(), first.top(), size_.width() - origin.x() - 8, first.height()),
                             Qt::AlignLeft | Qt::AlignVCenter, QFontMetricsF(painter.font()).elidedText(hint, Qt::ElideRight, size_.width() - origin.x() - 8));
        }
        if (vm.struckThrough && vm.text.length() > 0) {
            // A line through the middle of the title's glyphs on each of its lines.
            painter.setPen(QPen(vm.textStyle.color.value_or(p.secondary), 1.2));
            const QFontMetricsF metrics(vm.textStyle.toFont());
            // There is one box for each visual line, so a wrapped title is struck out line by line
            // and only as far as its text goes.
            for (const QRectF& box : laidOutText().getBoxesForSelection(kit::editor::TextRange{0, vm.text.length()})) {
                // The glyphs stand centred in the line's box; the stroke sits where the font strikes out.
                const qreal baseline = box.center().y() + (metrics.ascent() - metrics.descent()) / 2;
                // Rounding plus a half puts the stroke on the middle of a pixel row, so it looks
                // equally sharp on each line. With a box centred at 12, ascent 14, descent 4 and a
                // strike-out height of 5, the baseline is 17 and the stroke lies at 12.5.
                const qreal y = std::round(baseline - metrics.strikeOutPos()) + 0.5;
                painter.drawLine(QPointF(origin.x() + box.left(), origin.y() + y), QPointF(origin.x() + box.right(), origin.y() + y));
            }
        }
        // The row starts 2 px above the end of the title and each chip is drawn 2 px below the
        // row's start, so the chips begin right where the title ends.
        if (vm.hasMetadataRow()) paintMetadataRow(painter, p, QPointF(origin.x(), textHeight_ - 2));
        paintTrailing(painter, p);
        painter.restore();
    }

private:
    // One chip: an optional glyph drawn by `glyph` in a 12 px box, then the text.
    qreal chip(QPainter& painter, qreal x, qreal y, const QString& text, QColor colour, const Palette& p,
               const std::function<void(QPainter&, const QRectF&)>& glyph = {}) const {
        const QFont font = uiFont(painter.font(), 12);
        const QFontMetricsF metrics(font);
        const qreal glyphWidth = glyph ? 16 : 0;
        // The 12 px are the padding of 6 on either side. A glyph adds 16: its 12 px box and the
        // space around it.
        const QRectF box(x, y + 2, 12 + glyphWidth + metrics.horizontalAdvance(text), 18);
        painter.setPen(QPen(p.border, 1));
        painter.setBrush(p.chip);
        painter.drawRoundedRect(box, 9, 9);
        if (glyph) glyph(painter, QRectF(box.left() + 7, box.center().y() - 6, 12, 12));
        painter.setFont(font);
        // The text's pen is set after the glyph has been drawn, because the glyph callback changes
        // the painter's pen and brush.
        painter.setPen(colour);
        painter.drawText(box.adjusted(6 + glyphWidth, 0, -6, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
        // Returns where the next chip starts. A chip with a glyph and a 40 px text is 12 + 16 + 40
        // = 68 wide, so from x = 0 it returns 74. The box lambda in paintMetadataRow subtracts the
        // same 6 px gap to get the chip's width back, so the two must change together.
        return box.right() + 6;
    }

    // Chips run from left to right: due date, labels, subtasks, messages. Each takes its x from
    // the one before, so a missing chip leaves no gap. There is no wrapping or eliding here.
    void paintMetadataRow(QPainter& painter, const Palette& p, QPointF at) const {
        const TaskLineViewModel& vm = line();
        qreal x = at.x();
        const qreal y = at.y();
        const auto stroke = [](QColor colour) { return QPen(colour, 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); };
        // Where the chips that open a popover were drawn, for the presses that follow.
        const auto box = [&](qreal from, qreal to) { return QRectF(from, y + 2, to - 6 - from, 18); };
        // Cleared on each paint, or the places of earlier paints would pile up and labels that are
        // gone could still be pressed.
        labelChips_.clear();
        if (!vm.dueText.isEmpty()) {
            const QColor colour = vm.overdue ? p.red : p.secondary;
            const qreal from = x;
            x = chip(painter, x, y, vm.dueText, colour, p, [&](QPainter& g, const QRectF& r) {
                g.setPen(stroke(colour));
                g.setBrush(Qt::NoBrush);
                g.drawRoundedRect(r.adjusted(0.5, 1.5, -0.5, -0.5), 2, 2);
                g.drawLine(QPointF(r.left() + 0.5, r.top() + 4.5), QPointF(r.right() - 0.5, r.top() + 4.5));
                if (vm.hasReminder) {
                    g.setPen(Qt::NoPen);
                    g.setBrush(colour);
                    // The reminder dot sits on the calendar's upper right corner and uses the
                    // chip's colour, so it turns red along with an overdue date.
                    g.drawEllipse(QPointF(r.right(), r.top() + 1), 2.2, 2.2);
                }
            });
            dueChip_ = box(from, x);
        } else {
            dueChip_ = QRectF();
        }
        // A label is drawn with "#" in front, which is not part of the stored label. Its rect is
        // kept for handlePressIn; the subtask and message chips below record none, so they open
        // nothing.
        for (const QString& label : vm.labels) {
            const qreal from = x;
            x = chip(painter, x, y, QStringLiteral("#") + label, p.accent, p);
            labelChips_.push_back(box(from, x));
        }
        if (vm.subtasksCount > 0)
            x = chip(painter, x, y, QStringLiteral("%1/%2").arg(vm.completedSubtasksCount).arg(vm.subtasksCount), p.secondary, p,
                     [&](QPainter& g, const QRectF& r) {
                         g.setPen(stroke(p.secondary));
                         g.setBrush(Qt::NoBrush);
                         g.drawEllipse(r.adjusted(1, 1, -1, -1));
                         g.drawLine(QPointF(r.left() + 3.5, r.center().y()), QPointF(r.center().x() - 0.5, r.bottom() - 3.5));
                         g.drawLine(QPointF(r.center().x() - 0.5, r.bottom() - 3.5), QPointF(r.right() - 3, r.top() + 3.5));
                     });
        // The last chip, so the position it returns is not needed.
        if (vm.newMessagesCount > 0)
            chip(painter, x, y, QString::number(vm.newMessagesCount), p.accent, p, [&](QPainter& g, const QRectF& r) {
                g.setPen(stroke(p.accent));
                g.setBrush(Qt::NoBrush);
                QPainterPath bubble;
                bubble.addRoundedRect(r.adjusted(0.5, 1, -0.5, -3), 3, 3);
                g.drawPath(bubble);
                g.drawLine(QPointF(r.left() + 3, r.bottom() - 3), QPointF(r.left() + 2.5, r.bottom()));
            });
    }

    void paintTrailing(QPainter& painter, const Palette& p) const {
        const TaskLineViewModel& vm = line();
        if (const QRectF avatar = assigneeRect(); !avatar.isEmpty() && vm.assigned) {
            painter.setPen(QPen(p.border, 1));
            // QColor::lighter with a factor under 100 darkens, so 60 gives a deeper accent on the
            // dark theme and 170 a pale one on the light theme. A completed task gets the muted
            // chip colour in both.
            painter.setBrush(vm.isComplete ? p.chip : p.accent.lighter(vm.dark ? 60 : 170));
            painter.drawEllipse(avatar);
            painter.setFont(uiFont(painter.font(), 10, QFont::DemiBold));
            painter.setPen(vm.isComplete ? p.secondary : (vm.dark ? p.text : p.accent.darker(140)));
            // The initials are empty if the page does not know the assignee; the avatar is then a
            // plain filled circle.
            painter.drawText(avatar, Qt::AlignCenter, vm.assigneeInitials);
        } else if (!avatar.isEmpty()) {
            // The empty button of an unassigned task: a dashed ring around a person.
            painter.setPen(QPen(p.secondary, 1.2, Qt::DashLine));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(avatar.adjusted(0.6, 0.6, -0.6, -0.6));
            painter.setPen(QPen(p.secondary, 1.3, Qt::SolidLine, Qt::RoundCap));
            painter.drawEllipse(QPointF(avatar.center().x(), avatar.center().y() - 2.5), 2.6, 2.6);
            // Qt counts arc angles in sixteenths of a degree. This draws the shoulders as an arc
            // of 140 degrees that starts at 20 degrees.
            painter.drawArc(QRectF(avatar.center().x() - 5, avatar.center().y() + 1.5, 10, 8), 20 * 16, 140 * 16);
        }
        if (vm.hasExternalSource) {
            // The source's own icon once it has come, else the placeholder.
            if (vm.sourceIcon.isNull()) {
                paintSourceGlyph(painter, externalSourceRect(), p.secondary);
            } else {
                painter.save();
                painter.setRenderHint(QPainter::SmoothPixmapTransform);
                paintImageContained(painter, externalSourceRect(), vm.sourceIcon);
                painter.restore();
            }
        }
        if (vm.hasFavicon) {
            // A round button holding the favicon, or the muted source placeholder while it
            // loads and when it could not be read.
            const QRectF button = faviconRect();
            painter.setPen(Qt::NoPen);
            painter.setBrush(p.chip);
            painter.drawEllipse(button);
            const QRectF icon(button.center().x() - 8, button.center().y() - 8, 16, 16);
            if (vm.favicon.isNull()) {
                paintSourceGlyph(painter, icon, p.secondary);
            } else {
                painter.save();
                // The clip makes a square favicon round. Saving and restoring around it keeps the
                // clip off whatever is painted afterwards.
                QPainterPath round;
                round.addEllipse(icon);
                painter.setClipPath(round);
                painter.setRenderHint(QPainter::SmoothPixmapTransform);
                painter.drawImage(icon, vm.favicon);
                painter.restore();
            }
        }
    }
    static void paintImageContained(QPainter& painter, const QRectF& box, const QImage& image) {
        // Fits the whole image into the box without distorting it and centres it. A 32 by 16 image
        // in the 16 px box becomes 16 by 8, with 4 px free above and below.
        const QSizeF fitted = QSizeF(image.size()).scaled(box.size(), Qt::KeepAspectRatio);
        painter.drawImage(QRectF(box.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted), image);
    }
    static void paintSourceGlyph(QPainter& painter, const QRectF& icon, QColor colour) {
        painter.setPen(QPen(colour, 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(icon.adjusted(1, 1, -1, -1), 3, 3);
        painter.drawLine(QPointF(icon.center().x(), icon.center().y()), QPointF(icon.right() - 3, icon.top() + 3));
        painter.drawLine(QPointF(icon.right() - 7, icon.top() + 3), QPointF(icon.right() - 3, icon.top() + 3));
    }
    // The room the source's icon and the favicon take at the title's end.
    qreal trailingIconsWidth() const { return (line().hasExternalSource ? 20 : 0) + (line().hasFavicon ? 26 : 0); }

    // Empty for a draft and when there is no editor; handlePressIn checks it before use.
    std::function<void()> onToggle_;
    std::function<void(QString)> openExternal_;
    LineMenuContext menu_;
    mutable std::optional<double> taskPaintedAtMs_;
    bool hovered_ = false;
    // Mutable because paint() is const but has to note where the chips ended up. They hold the
    // geometry of a past paint in the component's coordinates, not something derived on demand.
    mutable QRectF dueChip_;
    mutable std::vector<QRectF> labelChips_;
    QSizeF size_;
    qreal fullHeight_ = 0;
    qreal textHeight_ = 0;
};

// The images lines show by address (a task line's favicon and its source's icon, an
// attachment's picture), each loaded once through `loader`; the lines showing one are drawn
// again when it comes. One that cannot be read stays null. A loader that keeps its pictures
// within a budget of its own is asked for the held one instead, and loads again one it let go:
// then an answer is kept only until a line takes it.
class LineImages {
public:
    // Returns the picture if it is there now, otherwise a null image, and notes the node so that
    // it is drawn again later. The method is const for the builders' const methods, while the
    // entries behind the shared pointer still change.
    QImage imageFor(const QString& url, const QString& nodeId, const std::shared_ptr<kit::editor::EditorImageLoader>& loader,
                    const std::shared_ptr<std::function<void(const QStringList&)>>& refresh) const {
        const bool kept = loader && loader->keepsImages();
        auto it = entries_->find(url);
        if (it != entries_->end()) {
            // Several lines can show the same address. Each id is listed once, so a refresh names
            // it once.
            if (!it->second.nodes->contains(nodeId)) it->second.nodes->push_back(nodeId);
            if (!kept) return it->second.image;
            // A late answer from a loader that keeps its own pictures waits here. The first line
            // to ask takes it out, so the picture is not held twice; later lines get it from
            // heldImage below.
            if (!it->second.image.isNull()) return std::exchange(it->second.image, QImage());
            if (QImage held = loader->heldImage(url); !held.isNull()) return held;
            // An address that failed once stays without a picture for as long as this entry lives;
            // it is not asked for again.
            if (it->second.loading || it->second.failed) return {};
            return load(it, url, loader, refresh, kept);
        }
        it = entries_->emplace(url, Entry{}).first;
        it->second.nodes->push_back(nodeId);
        if (!loader) return {};
        if (kept) {
            if (QImage held = loader->heldImage(url); !held.isNull()) return held;
        }
        return load(it, url, loader, refresh, kept);
    }

private:
    struct Entry {
        QImage image;
        // True only while loader->load() is running. The callback uses it to tell an answer given
        // inside that call from one that comes later.
        bool loading = false;
        bool failed = false;
        std::shared_ptr<QStringList> nodes = std::make_shared<QStringList>();
    };
    using Entries = std::map<QString, Entry>;

    QImage load(Entries::iterator it, const QString& url, const std::shared_ptr<kit::editor::EditorImageLoader>& loader,
                const std::shared_ptr<std::function<void(const QStringList&)>>& refresh, bool kept) const {
        // A loader that answers at once does so inside this view model's making: the line
        // takes the image now, nothing is drawn again.
        it->second.loading = true;
        // The callback holds only weak pointers, so a load still under way keeps neither the
        // entries nor the page's refresh function alive. If the entries are gone by the time it
        // answers, the picture is dropped.
        std::weak_ptr<Entries> weakEntries = entries_;
        std::weak_ptr<std::function<void(const QStringList&)>> weakRefresh = refresh;
        loader->load(url, [weakEntries, url, weakRefresh](QImage image) {
            const auto entries = weakEntries.lock();
            if (!entries) return;
            const auto found = entries->find(url);
            if (found == entries->end()) return;
            // Read before the flag is cleared on the next line; swapped, every answer would look
            // like a late one and cause a needless redraw.
            const bool answeredAtOnce = found->second.loading;
            found->second.loading = false;
            // A null image marks the failure and draws nothing again, as the lines already show
            // their placeholder.
            if (image.isNull()) {
                found->second.failed = true;
                return;
            }
            found->second.image = std::move(image);
            if (answeredAtOnce) return;
            if (auto refresh = weakRefresh.lock(); refresh && *refresh) (*refresh)(*found->second.nodes);
        });
        // Clearing the flag after the call makes any answer from here on count as late. The lookup
        // needs no check, since entries are never removed from this map.
        it = entries_->find(url);
        it->second.loading = false;
        // A picture that came at once is moved out for a loader that keeps its own, and otherwise
        // stays here and is returned as a shared copy.
        return kept ? std::exchange(it->second.image, QImage()) : it->second.image;
    }

    std::shared_ptr<Entries> entries_ = std::make_shared<Entries>();
};

// The favicons' addresses of the task lines' links: the page is asked once per link; the lines
// showing a link are drawn again when its address arrives. An answer comes for its own link
// only: a line whose title moved on to another link shows that one's.
class FaviconWatch {
public:
    // The favicon's address, once known (none: not yet, or the link has none).
    std::optional<QString> addressFor(const QString& link, const QString& nodeId, const AppNodeViewOptions& options) const {
        // The first call for a link returns nothing and starts the request; the address reaches
        // the line through the refresh. The entry is made before the request starts, so a second
        // line with the same link joins it instead of asking again.
        auto it = entries_->find(link);
        if (it == entries_->end()) {
            it = entries_->emplace(link, Entry{}).first;
            it->second.nodes->push_back(nodeId);
            // Without a favicon service the entry stays empty, and the lines with this link show
            // no icon.
            if (options.integrations && options.integrations->favicon)
                kit::startDetached(fetch(entries_, link, options.integrations, options.refresh));
            return std::nullopt;
        }
        if (!it->second.nodes->contains(nodeId)) it->second.nodes->push_back(nodeId);
        return it->second.address;
    }

private:
    struct Entry {
        std::optional<QString> address;
        std::shared_ptr<QStringList> nodes = std::make_shared<QStringList>();
    };
    using Entries = std::map<QString, Entry>;

    // The builder (and its entries) may go while the page answers: then nothing is drawn.
    static QCoro::Task<> fetch(std::weak_ptr<Entries> weakEntries, QString link, std::shared_ptr<const ZynDocumentEditorIntegrations> page,
                               std::weak_ptr<std::function<void(const QStringList&)>> weakRefresh) {
        // The parameters are taken by value because the coroutine goes on after its caller has
        // returned. The shared pointer keeps the page's integrations alive during the wait, while
        // the entries and the refresh function are only held weakly.
        std::optional<QString> address;
        try {
            auto asking = page->favicon(link);
            address = co_await std::move(asking);
        } catch (const std::exception& error) {
            // No favicon for this link: the line shows none.
            qWarning("No favicon for %s: %s", qPrintable(link), error.what());
            // The entry stays without an address, so the link is not asked for again by this
            // builder.
            co_return;
        }
        // Locked only after the wait, since the builder may have gone in the meantime. An empty
        // address is treated like none, so no button is shown for it.
        const auto entries = weakEntries.lock();
        if (!entries || !address || address->isEmpty()) co_return;
        const auto it = entries->find(link);
        if (it == entries->end()) co_return;
        it->second.address = address;
        if (auto refresh = weakRefresh.lock(); refresh && *refresh) (*refresh)(*it->second.nodes);
    }

    std::shared_ptr<Entries> entries_ = std::make_shared<Entries>();
};

// Makes the view models and components for task lines. One builder serves all task lines of a
// view, so the favicon, picture and link caches it holds are shared between them.
class TaskLineBuilder final : public kit::editor::ComponentBuilder {
public:
    explicit TaskLineBuilder(AppNodeViewOptions options) : options_(std::move(options)) {}

    std::unique_ptr<ComponentViewModel> createViewModel(const kit::editor::Document& document, const DocumentNode& node) const override {
        // Null means that the node is of another kind and this builder has nothing to offer for
        // it.
        const auto* task = exactly<TaskItemNode>(node);
        if (!task) return nullptr;
        auto vm = std::make_unique<TaskLineViewModel>();
        vm->nodeId = node.id();
        vm->text = task->text();
        vm->textStyleBuilder = kit::editor::noStyleBuilder();
        vm->isComplete = task->isCompleted() && !task->draft();
        vm->taskId = task->taskId();
        vm->draft = task->draft();
        vm->seen = task->seen();
        vm->coachmarkActive = options_.coachmarkActive && options_.coachmarkActive();
        // The hint belongs to a document whose only line is this one. As soon as there is a second
        // line, an empty title stays blank.
        vm->showHint = document.nodeCount() == 1 && !vm->coachmarkActive;
        if (const auto& due = task->dueDate()) {
            vm->dueText = TaskDueFormatter::relativeDueString(due->due);
            vm->overdue = !task->isCompleted() && TaskDueFormatter::stateFor(due->due) == TaskDueState::overdue;
        }
        vm->hasReminder = task->reminderOffset().has_value();
        vm->labels = task->labels();
        vm->subtasksCount = task->subtasksCount();
        vm->completedSubtasksCount = task->completedSubtasksCount();
        vm->newMessagesCount = task->newMessagesCount();
        // The task counts as assigned even if the page does not know the user; only the initials
        // are missing then.
        if (const auto& assignee = task->assigneeId()) {
            vm->assigned = true;
            if (options_.integrations && options_.integrations->userById)
                if (const auto user = options_.integrations->userById(*assignee)) vm->assigneeInitials = initialsOf(*user);
        }
        vm->hasExternalSource = task->externalSourceIconUrl() && !task->externalSourceIconUrl()->isEmpty();
        if (vm->hasExternalSource) vm->sourceIcon = images_.imageFor(*task->externalSourceIconUrl(), node.id(), options_.faviconImages, options_.refresh);
        vm->externalSourceUrl = task->externalSourceUrl();
        vm->popoverOpen = task->isPopoverOpen();
        // The link is stored as soon as it is found, but hasFavicon waits for the address. Until
        // then the title keeps the icon's room; once the address is known the button shows, with a
        // placeholder while its picture loads.
        if (options_.linkPatterns) {
            if (const auto link = lastLinkOf(task->text().text())) {
                vm->faviconLink = *link;
                if (const auto address = favicons_.addressFor(*link, node.id(), options_)) {
                    vm->hasFavicon = true;
                    vm->favicon = images_.imageFor(*address, node.id(), options_.faviconImages, options_.refresh);
                }
            }
        }
        vm->hasContent = task->hasContent();
        vm->dark = options_.dark;
        // A completion waiting to be committed draws the line completed.
        if (!vm->draft && options_.taskAnimators && options_.taskAnimators->isStruckThrough(node.id())) vm->isComplete = true;
        // Has to follow the line above, so that a completion still waiting to be committed is
        // struck out as well.
        vm->struckThrough = vm->isComplete;
        if (options_.taskAnimators) vm->collapse = options_.taskAnimators->collapseProgress(node.id());
        // Spans store their last character, while the view model wants the end after it, hence the
        // + 1: a span from 0 to 3 becomes {0, 4}.
        for (const auto& span : task->text().spans())
            if (span.attribution && span.attribution->id() == QLatin1String("spelling-error")) vm->spellingErrors.push_back({span.start, span.end + 1});
        return vm;
    }

    std::unique_ptr<NodeComponent> createComponent(const kit::editor::ComponentContext& context, const ComponentViewModel& vm) const override {
        if (typeid(vm) != typeid(TaskLineViewModel)) return nullptr;
        const auto& line = static_cast<const TaskLineViewModel&>(vm);
        std::function<void()> toggle;
        // A draft has no toggle, so a press on its box does nothing of its own.
        if (context.editor && !line.draft) {
            // Everything the toggle needs is copied into it, since the view model and the
            // builder's arguments may be gone by the time of the press. The editor and the
            // animators are held weakly for the same reason.
            QPointer<kit::editor::Editor> editor = context.editor;
            const QString id = vm.nodeId;
            const std::weak_ptr<TaskLineAnimators> animators = options_.taskAnimators;
            const auto integrations = options_.integrations;
            const auto sound = options_.playCompletionSound;
            toggle = [editor, id, animators, integrations, sound] {
                if (!editor) return;
                // The task is read again at the moment of the press. The view model the component
                // was made from may be older than the document.
                const auto node = editor->document().nodeById(id);
                const auto* task = node ? exactly<TaskItemNode>(*node) : nullptr;
                if (!task) return;
                const auto running = animators.lock();
                // The box shows the line completed while its completion waits: a press reopens it.
                const bool complete = !(task->isCompleted() || (running && running->isStruckThrough(id)));
                // Played at the press, before the change is committed, so the sound does not wait
                // for the animation.
                if (sound) sound(complete);
                // The row closes after its completion only while the page hides completed tasks
                // (a page that does not say shows them), and never for a repeating task.
                const bool repeats = task->dueDate() && task->dueDate()->repetition;
                const bool hidden = integrations && integrations->completedTasksShown && !integrations->completedTasksShown();
                // May run well after the press, so it checks the editor and reads the line once
                // more. The line may have been removed or become another kind of node by then.
                auto commit = [editor, id, complete] {
                    if (!editor) return;
                    const auto now = editor->document().nodeById(id);
                    const auto* line = now ? exactly<TaskItemNode>(*now) : nullptr;
                    // Only a change the task does not already hold (another device may have made it).
                    if (!line || line->isCompleted() == complete) return;
                    std::optional<zyn::UtcDateTime> completedAt;
                    if (complete) completedAt = zyn::UtcDateTime::fromMicrosecondsSinceEpoch(kit::currentClock().nowMicros());
                    // Reopening sends the request with no time, which clears the completion.
                    editor->execute(std::make_shared<ChangeTaskCompletedAtRequest>(id, completedAt));
                };
                if (running) {
                    // The animators get the commit and decide when to run it. For an open,
                    // non-repeating task on a page that hides completed ones, the call is
                    // change(id, true, true, commit). Without animators the change is made at
                    // once.
                    running->change(id, complete, hidden && !repeats, std::move(commit));
                } else {
                    commit();
                }
            };
        }
        return std::make_unique<TaskLineComponent>(line, std::move(toggle), options_.openExternalSource, menuContext(options_, context));
    }

private:
    // The title's last link, kept per title: every line's view model is made again on each change
    // of the document, and the link patterns are costly.
    std::optional<QString> lastLinkOf(const QString& title) const {
        // Titles without a link are kept too, as an empty optional, so they are not searched again
        // either. When the map has grown past 4096 titles it is emptied as a whole, which also
        // drops old versions of titles that were edited. The caller must have checked
        // options_.linkPatterns first, since it is dereferenced here.
        if (auto it = lastLinks_.find(title); it != lastLinks_.end()) return it->second;
        if (lastLinks_.size() > 4096) lastLinks_.clear();
        return lastLinks_[title] = lastLinkIn(*options_.linkPatterns, title);
    }

    AppNodeViewOptions options_;
    FaviconWatch favicons_;
    LineImages images_;
    mutable std::map<QString, std::optional<QString>> lastLinks_;
};

// Opens a task when the free part of its line is clicked, and leaves clicks on the checkbox and
// the words to the editor. It keeps a reference to the view's context, so the context must outlive
// it.
class TaskLineTapDelegate final : public kit::editor::ContentTapDelegate {
public:
    TaskLineTapDelegate(kit::editor::EditorViewContext& context, std::function<void(QString)> openTask)
        : context_(context), openTask_(std::move(openTask)) {}

    kit::editor::TapHandlingInstruction onTap(const kit::editor::DocumentTapDetails& details) override {
        using kit::editor::TapHandlingInstruction;
        if (details.button != Qt::LeftButton || details.clickCount != 1 || !openTask_) return TapHandlingInstruction::continueHandling;
        const kit::editor::DocumentLayout& layout = context_.documentLayout();
        // The line is found by height alone, so a click to the right of a short title still
        // belongs to that title's line.
        const QString id = layout.nodeIdAtY(details.documentOffset.y());
        const auto node = layout.document().nodeById(id);
        const auto* task = node ? exactly<TaskItemNode>(*node) : nullptr;
        const auto rect = layout.componentRect(id);
        const auto* component = dynamic_cast<const TaskLineComponent*>(layout.componentByNodeId(id));
        // All four are needed: a task node that is not a draft, its place in the layout, and a
        // component of the expected type to measure against.
        if (!task || task->draft() || !rect || !component) return TapHandlingInstruction::continueHandling;
        const QPointF point = details.documentOffset - rect->topLeft();
        // The same 4 px margin as in handlePressIn. If the two differed, a click at the box's edge
        // could both toggle the task and open it.
        if (component->checkboxRect().adjusted(-4, -4, 4, 4).contains(point)) return TapHandlingInstruction::continueHandling;
        // An empty title has no words: the line's text keeps the tap.
        if (task->text().length() == 0) return TapHandlingInstruction::continueHandling;
        const auto word = component->wordSelectionAt(component->positionNearest(point));
        if (const auto* text = std::get_if<kit::editor::TextNodeSelection>(&word)) {
            const kit::editor::NodePosition from = kit::editor::TextNodePosition{text->baseOffset};
            const kit::editor::NodePosition to = kit::editor::TextNodePosition{text->extentOffset};
            // The word nearest to the click is measured and widened by 5 px. A click inside that
            // rect is meant for the text and places the caret; one further away, such as past the
            // end of the title, opens the task.
            if (component->rectForSelection(from, to).adjusted(-5, -5, 5, 5).contains(point)) return TapHandlingInstruction::continueHandling;
        }
        openTask_(task->taskId());
        return TapHandlingInstruction::halt;
    }

private:
    kit::editor::EditorViewContext& context_;
    std::function<void(QString)> openTask_;
};

// --- holders of what the page knows ---

// Keeps one listener per holder and asks for the nodes showing it to be drawn again when the
// page's value changes.
template <class T>
class HolderWatch {
public:
    using Holder = std::shared_ptr<kit::BehaviorSubject<std::optional<T>>>;

    // Looks the holder up once per id and returns the value it has now. A missing holder is
    // remembered as well, so it is not looked up again.
    std::optional<T> valueFor(const QString& id, const QString& nodeId, const std::function<Holder(QString)>& lookup,
                              const std::shared_ptr<std::function<void(const QStringList&)>>& refresh) const {
        auto it = watched_.find(id);
        if (it == watched_.end()) {
            Holder holder = lookup ? lookup(id) : nullptr;
            Entry entry;
            entry.holder = holder;
            it = watched_.emplace(id, std::move(entry)).first;
            if (holder) {
                // The listener shares this list with the entry. Nodes that are added further down,
                // even long after listening began, are therefore included in later refreshes.
                auto nodes = it->second.nodes;
                std::weak_ptr<std::function<void(const QStringList&)>> weakRefresh = refresh;
                // A holder with a value gives it at once inside listen(): nothing to draw again
                // yet. An empty one's first value comes later and is drawn.
                bool first = holder->hasValue();
                it->second.subscription = holder->stream().listen([nodes, weakRefresh, first](const std::optional<T>&) mutable {
                    // The flag lives inside the mutable lambda and lets exactly one call pass
                    // unanswered. Drawing again at that point would start a refresh in the middle
                    // of making this view model.
                    if (std::exchange(first, false)) return;
                    if (auto r = weakRefresh.lock(); r && *r) (*r)(*nodes);
                });
            }
        }
        if (!it->second.nodes->contains(nodeId)) it->second.nodes->push_back(nodeId);
        // No value yet and a value that says "nothing there" look the same to the caller: both
        // give an empty optional.
        if (!it->second.holder || !it->second.holder->hasValue()) return std::nullopt;
        return *it->second.holder->value();
    }

private:
    struct Entry {
        Holder holder;
        std::shared_ptr<QStringList> nodes = std::make_shared<QStringList>();
        kit::Subscription subscription;
    };
    mutable std::map<QString, Entry> watched_;
};

// --- attachments ---

// The picture's file: a "file" address only below the app's own folders (an address from a
// server must not show the user's other files).
std::optional<QString> readablePicture(const std::optional<QString>& url, const LocalFolders& folders) {
    // Accepts only a valid "file" address, and the path returned is whatever allowedPath grants.
    // Web addresses give none here; pictureOf tries those with webPicture next.
    if (!url) return std::nullopt;
    const QUrl parsed(*url, QUrl::StrictMode);
    if (!parsed.isValid()) return std::nullopt;
    if (parsed.scheme() == QLatin1String("file")) return folders.allowedPath(parsed);
    return std::nullopt;
}

// The picture's web address (an uploaded attachment's), http or https with a host; none for
// any other.
std::optional<QString> webPicture(const std::optional<QString>& url) {
    // A relative address or one without a host gives none. The original string is returned, not a
    // rewritten form of it, so it stays the same key for the picture cache.
    if (!url) return std::nullopt;
    const QUrl parsed(*url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty()) return std::nullopt;
    const QString scheme = parsed.scheme();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return std::nullopt;
    return *url;
}

// An attachment drawn as a picture, as a file row, or not at all while its kind is unknown.
// Presses, tooltips and painting use the same rect methods, which derive from size() and so need
// layout() to have run.
class AttachmentComponent final : public kit::editor::BlockDocumentComponent, public NodeComponent, public LineMenuSource {
public:
    AttachmentComponent(const AttachmentComponentViewModel& vm, LineMenuContext context) : vm_(vm), context_(std::move(context)) {}
    const ComponentViewModel& viewModel() const override { return vm_; }
    bool setHovered(bool hovered) override { return std::exchange(hovered_, hovered) != hovered; }

    // The picture's hover bar and its three buttons (replace, download, delete); the bar keeps
    // taking presses while hidden.
    QRectF pictureFrame() const {
        const QRectF box = QRectF(QPointF(), size()).marginsRemoved(vm_.padding).adjusted(0, 4, 0, -4);
        // Fits the picture into the box with its proportions kept and places it at the left.
        // Without a known size a 4 by 3 shape stands in, so the frame is never empty of
        // proportions.
        const QSizeF fitted = QSizeF(vm_.pictureSize.isValid() ? vm_.pictureSize : QSize(4, 3)).scaled(box.size(), Qt::KeepAspectRatio);
        return QRectF(box.topLeft(), fitted);
    }
    QRectF hoverBar() const {
        const QRectF frame = pictureFrame();
        return QRectF(frame.right() - 104, frame.top() + 8, 96, 30);
    }
    // The three buttons are 28 px wide with 1 px between them. In the 96 px bar they cover 5 to
    // 33, 34 to 62 and 63 to 91.
    QRectF hoverButton(int index) const { return QRectF(hoverBar().left() + 5 + index * 29, hoverBar().top() + 1, 28, 28); }
    // The file row's download button, at its right end.
    QRectF downloadButton() const {
        const QRectF box = QRectF(QPointF(), size()).marginsRemoved(vm_.padding).adjusted(0, 4, 0, -4);
        return QRectF(box.right() - 40, box.center().y() - 14, 28, 28);
    }

    // The comma expressions run the action and then return true, so the press counts as used
    // whatever the action does. On a file row the button works only when it is also drawn:
    // hovered, with the upload done.
    bool handlePress(QPointF point) override {
        if (vm_.kind == AttachmentComponentViewModel::Kind::picture) {
            if (hoverButton(0).contains(point)) return replaceImageAttachment(context_, vm_.nodeId), true;
            if (hoverButton(1).contains(point)) return downloadAttachment(context_, vm_.attachmentId), true;
            if (hoverButton(2).contains(point)) return convertAttachmentToParagraph(context_, vm_.nodeId), true;
        }
        if (vm_.kind == AttachmentComponentViewModel::Kind::file && hovered_ && vm_.status == AttachmentComponentViewModel::Status::done &&
            downloadButton().contains(point))
            return downloadAttachment(context_, vm_.attachmentId), true;
        return false;
    }
    bool handleContextMenu(QPointF, QPoint globalPosition, QWidget* host) override { return popUpOwnLineMenu(*this, globalPosition, host); }
    std::optional<LineMenu> lineMenu(QPoint, QWidget* host) const override {
        if (vm_.kind == AttachmentComponentViewModel::Kind::unknown) return std::nullopt;
        return LineMenu{QStringLiteral("attachmentMenu"), attachmentMenuItems(context_.over(host), vm_.nodeId, vm_.attachmentId, vm_.isImage), {}, {}};
    }
    QString toolTipAt(QPointF point) const override {
        const AppLocalizations& t = AppLocalizations::current();
        if (vm_.kind == AttachmentComponentViewModel::Kind::picture && hovered_) {
            if (hoverButton(0).contains(point)) return t.documentImageNodeHoverReplaceImage();
            if (hoverButton(1).contains(point)) return t.documentImageNodeHoverDownloadImage();
            if (hoverButton(2).contains(point)) return t.documentImageNodeHoverDeleteImage();
        }
        if (vm_.kind == AttachmentComponentViewModel::Kind::file && hovered_ && vm_.status == AttachmentComponentViewModel::Status::done &&
            downloadButton().contains(point))
            return t.documentImageNodeHoverDownloadImage();
        return {};
    }
    void setViewModel(const ComponentViewModel& vm) override { vm_ = static_cast<const AttachmentComponentViewModel&>(vm); }
    void layout(qreal width) override {
        const qreal inner = width - vm_.padding.left() - vm_.padding.right();
        // The height of a file row, used also for an unknown attachment and for a picture whose
        // size is not known yet.
        qreal height = 52;
        if (vm_.kind == AttachmentComponentViewModel::Kind::picture && vm_.pictureSize.isValid()) {
            const QSizeF fitted = QSizeF(vm_.pictureSize).scaled(QSizeF(inner, 420), Qt::KeepAspectRatio);
            // A picture is not drawn taller than its own pixels or than 420; the 8 px are the
            // margins that pictureFrame() takes off again. In 800 px without padding, a 400 by 200
            // picture fits as 800 by 400, is held to 200 and gives 208. The frame then has 200 px
            // of height and shows it at 400 by 200.
            height = std::min<qreal>(fitted.height(), vm_.pictureSize.height()) + 8;
        }
        setSize(QSizeF(width, vm_.padding.top() + height + vm_.padding.bottom()));
    }
    QSizeF size() const override { return BlockDocumentComponent::size(); }
    void paint(QPainter& painter) const override {
        const QRectF box = QRectF(QPointF(), size()).marginsRemoved(vm_.padding).adjusted(0, 4, 0, -4);
        const Palette p = paletteFor(vm_.dark);
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        switch (vm_.kind) {
        // Nothing is drawn, but layout() has still given the line its height, so the lines below
        // move less when the attachment becomes known.
        case AttachmentComponentViewModel::Kind::unknown: break;
        case AttachmentComponentViewModel::Kind::picture: paintPicture(painter, box, p); break;
        case AttachmentComponentViewModel::Kind::file: paintFileRow(painter, box, p); break;
        }
        painter.restore();
    }

private:
    void paintPicture(QPainter& painter, const QRectF&, const Palette& p) const {
        const QRectF frame = pictureFrame();
        QPainterPath rounded;
        rounded.addRoundedRect(frame, 8, 8);
        painter.setClipPath(rounded);
        if (!vm_.picture.isNull())
            painter.drawImage(frame, vm_.picture);
        else
            painter.fillRect(frame, p.chip);
        // The rounded clip is for the picture alone and must be off before the bar is drawn.
        painter.setClipping(false);
        if (!hovered_) return;
        // The hover bar: replace, download and delete.
        const QRectF bar = hoverBar();
        painter.setPen(QPen(p.border, 1));
        painter.setBrush(vm_.dark ? QColor(0x2C, 0x2C, 0x2E, 235) : QColor(255, 255, 255, 235));
        painter.drawRoundedRect(bar, 15, 15);
        const auto stroke = [](QColor c) { return QPen(c, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); };
        const QRectF replace = hoverButton(0).adjusted(7, 7, -7, -7);
        painter.setPen(stroke(p.text));
        painter.setBrush(Qt::NoBrush);
        // The arc covers 300 degrees starting at 30, which leaves a gap at the right for the short
        // stroke drawn next.
        painter.drawArc(replace, 30 * 16, 300 * 16);
        painter.drawLine(replace.topRight() + QPointF(-1, 1), replace.topRight() + QPointF(-1, 5));
        const QRectF download = hoverButton(1).adjusted(7, 7, -7, -7);
        painter.drawLine(QPointF(download.center().x(), download.top()), QPointF(download.center().x(), download.bottom() - 4));
        painter.drawLine(QPointF(download.left() + 3, download.center().y() - 1), QPointF(download.center().x(), download.bottom() - 4));
        painter.drawLine(QPointF(download.right() - 3, download.center().y() - 1), QPointF(download.center().x(), download.bottom() - 4));
        painter.drawLine(QPointF(download.left(), download.bottom()), QPointF(download.right(), download.bottom()));
        const QRectF trash = hoverButton(2).adjusted(7, 7, -7, -7);
        painter.setPen(stroke(p.red));
        painter.drawLine(QPointF(trash.left(), trash.top() + 3), QPointF(trash.right(), trash.top() + 3));
        painter.drawRoundedRect(QRectF(trash.left() + 2, trash.top() + 4, trash.width() - 4, trash.height() - 4), 2, 2);
        painter.drawLine(QPointF(trash.center().x() - 2, trash.top()), QPointF(trash.center().x() + 2, trash.top()));
    }

    void paintFileRow(QPainter& painter, const QRectF& box, const Palette& p) const {
        const bool failed = vm_.status == AttachmentComponentViewModel::Status::failed;
        QPainterPath pill;
        pill.addRoundedRect(box, box.height() / 2, box.height() / 2);
        painter.setPen(Qt::NoPen);
        painter.setBrush(p.chip);
        painter.drawPath(pill);
        // The tint shows progress during an upload. In the other states the builder sets the fill
        // to 1.0, so the whole row gets a fainter tint, red after a failure.
        if (vm_.fill > 0) {
            painter.save();
            painter.setClipPath(pill);
            QColor fill = failed ? p.red : p.accent;
            fill.setAlpha(vm_.status == AttachmentComponentViewModel::Status::uploading ? 48 : 22);
            // Clamped so that a progress outside 0 to 1 cannot paint a negative or overlong bar. A
            // progress of 0.25 on a 400 px row fills 100 px. The clip to the pill rounds the bar's
            // ends.
            painter.fillRect(QRectF(box.left(), box.top(), box.width() * std::clamp(vm_.fill, 0.0, 1.0), box.height()), fill);
            painter.restore();
        }
        painter.setPen(QPen(p.border, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(pill);
        // The leading icon: a document, or the error mark of a failed upload.
        const QRectF circle(box.left() + 8, box.center().y() - 14, 28, 28);
        QColor circleFill = failed ? p.red : p.secondary;
        circleFill.setAlpha(failed ? 40 : 30);
        painter.setPen(Qt::NoPen);
        painter.setBrush(circleFill);
        painter.drawEllipse(circle);
        const QRectF icon = circle.adjusted(8, 7, -8, -7);
        painter.setPen(QPen(failed ? p.red : p.text, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        if (failed) {
            painter.drawEllipse(icon.center(), 6, 6);
            painter.drawLine(QPointF(icon.center().x(), icon.center().y() - 3), QPointF(icon.center().x(), icon.center().y() + 1));
            painter.drawPoint(QPointF(icon.center().x(), icon.center().y() + 3.5));
        } else {
            QPainterPath page;
            page.moveTo(icon.left(), icon.top());
            page.lineTo(icon.right() - 4, icon.top());
            page.lineTo(icon.right(), icon.top() + 4);
            page.lineTo(icon.right(), icon.bottom());
            page.lineTo(icon.left(), icon.bottom());
            page.closeSubpath();
            painter.drawPath(page);
        }
        // The text starts 10 px after the circle and ends 44 px before the row's right end. The
        // download button starts 40 px before that end, so the two stay 4 px apart also when the
        // button appears.
        const QRectF text(circle.right() + 10, box.top() + 7, box.right() - circle.right() - 54, box.height() - 14);
        const QFont name = uiFont(painter.font(), 14, QFont::Medium);
        painter.setFont(name);
        painter.setPen(p.text);
        painter.drawText(QRectF(text.left(), text.top(), text.width(), text.height() / 2), Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetricsF(name).elidedText(vm_.fileName, Qt::ElideRight, text.width()));
        painter.setFont(uiFont(painter.font(), 12));
        painter.setPen(failed ? p.red : p.secondary);
        painter.drawText(QRectF(text.left(), text.center().y(), text.width(), text.height() / 2), Qt::AlignLeft | Qt::AlignVCenter, vm_.statusText);
        // The same condition as in handlePress and toolTipAt; the three have to agree, or a button
        // could be seen and not work.
        if (hovered_ && vm_.status == AttachmentComponentViewModel::Status::done) {
            const QRectF download = downloadButton().adjusted(6, 6, -6, -6);
            painter.setPen(QPen(p.text, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.drawLine(QPointF(download.center().x(), download.top()), QPointF(download.center().x(), download.bottom() - 4));
            painter.drawLine(QPointF(download.left() + 3, download.center().y()), QPointF(download.center().x(), download.bottom() - 4));
            painter.drawLine(QPointF(download.right() - 3, download.center().y()), QPointF(download.center().x(), download.bottom() - 4));
            painter.drawLine(QPointF(download.left(), download.bottom()), QPointF(download.right(), download.bottom()));
        }
    }

    AttachmentComponentViewModel vm_;
    LineMenuContext context_;
    bool hovered_ = false;
};

// Makes the view models and components for attachment lines. The node holds just an id; the rest
// comes from the page's holder for that attachment, which watch_ follows so that the line changes
// along with the upload.
class AttachmentBuilder final : public kit::editor::ComponentBuilder {
public:
    explicit AttachmentBuilder(AppNodeViewOptions options) : options_(std::move(options)) {}
    std::unique_ptr<ComponentViewModel> createViewModel(const kit::editor::Document&, const DocumentNode& node) const override {
        const auto* line = exactly<AttachmentNode>(node);
        if (!line) return nullptr;
        auto vm = std::make_unique<AttachmentComponentViewModel>();
        vm->nodeId = node.id();
        vm->attachmentId = line->attachmentId();
        vm->dark = options_.dark;
        const auto* page = options_.integrations.get();
        const auto attachment =
            watch_.valueFor(line->attachmentId(), node.id(), page ? page->attachmentHolder : nullptr, options_.refresh);
        // Not known yet, or the page offers no holders: the view model goes out with its id and
        // theme alone, and is made again when a value arrives.
        if (!attachment) return vm;
        vm->isImage = attachment->isImage();
        const bool uploading = std::holds_alternative<AttachmentUploading>(attachment->uploadState);
        const bool failed = std::holds_alternative<AttachmentUploadFailed>(attachment->uploadState);
        // An image becomes a picture only once its upload has ended well. While it uploads or
        // after it failed, it is shown as a file row, which has the place for progress and errors.
        if (attachment->isImage() && !uploading && !failed) {
            vm->kind = AttachmentComponentViewModel::Kind::picture;
            pictureOf(*attachment, *vm);
            return vm;
        }
        vm->kind = AttachmentComponentViewModel::Kind::file;
        vm->fileName = attachment->fileName;
        vm->status = uploading ? AttachmentComponentViewModel::Status::uploading
                               : (failed ? AttachmentComponentViewModel::Status::failed : AttachmentComponentViewModel::Status::done);
        vm->fill = uploading ? attachment->uploadProgress() : 1.0;
        if (attachment->uploading())
            vm->statusText = QStringLiteral("Uploading...");
        else if (failed)
            vm->statusText = QStringLiteral("Upload failed");
        else
            vm->statusText = attachment->humanizedSize() + QStringLiteral(" • ") + attachment->extension();
        return vm;
    }
    std::unique_ptr<NodeComponent> createComponent(const kit::editor::ComponentContext& context, const ComponentViewModel& vm) const override {
        if (typeid(vm) != typeid(AttachmentComponentViewModel)) return nullptr;
        return std::make_unique<AttachmentComponent>(static_cast<const AttachmentComponentViewModel&>(vm), menuContext(options_, context));
    }

private:
    // The picture of a local file of the app's own, or of a web address once it has loaded (the
    // line is drawn again then); until then the BlurHash placeholder, at the metadata's size.
    void pictureOf(const ZynAttachment& attachment, AttachmentComponentViewModel& vm) const {
        // The const reference keeps the temporary alive to the end of the method. Metadata that is
        // no object, or has no image in it, gives an empty value that the checks below pass over.
        const kit::Json& image = attachment.metadata.is_object() ? attachment.metadata.value("image", kit::Json()) : kit::Json();
        if (image.is_object() && image.value("width", kit::Json()).is_number() && image.value("height", kit::Json()).is_number()) {
            const double width = image["width"].get<double>();
            const double height = image["height"].get<double>();
            // A size from a server: only one that fits a picture's whole pixels.
            constexpr double most = std::numeric_limits<int>::max();
            // The range is checked on the double, because converting one that does not fit into an
            // int is undefined. NaN fails the comparisons as well. 640.9 is cut to 640, and 0.5 is
            // refused.
            if (width >= 1 && height >= 1 && width <= most && height <= most) vm.pictureSize = QSize(int(width), int(height));
        }
        // The placeholder is drawn only when the size is known, since it is a 32 by 32 blur that
        // has to be stretched to the right shape.
        if (vm.pictureSize.isValid() && image.value("hash", kit::Json()).is_string()) {
            const QString hash = QString::fromStdString(image["hash"].get<std::string>());
            // Decoding is done once for each hash. The view model is made again on document
            // changes, and decoding each time would slow down typing.
            auto& cached = placeholders_[hash];
            if (cached.isNull()) cached = decodeBlurHash(hash, 32, 32);
            vm.picture = cached;
        }
        QImage shown;
        if (const auto path = readablePicture(attachment.url, options_.localFolders)) {
            auto& cached = pictures_[*path];
            // A file that gave a picture is not read again, so later changes on disk do not show
            // in this builder. One that could not be read is tried again the next time.
            if (cached.isNull()) cached = QImage(*path);
            shown = cached;
        } else if (const auto web = webPicture(attachment.url)) {
            shown = webPictures_.imageFor(*web, vm.nodeId, options_.pictureImages, options_.refresh);
        }
        // The real picture replaces the placeholder, while a size from the metadata stays in force
        // so the line does not change its height. Only without one does the picture's own size
        // count.
        if (!shown.isNull()) {
            vm.picture = shown;
            if (!vm.pictureSize.isValid()) vm.pictureSize = shown.size();
        }
    }

    AppNodeViewOptions options_;
    HolderWatch<ZynAttachment> watch_;
    mutable std::map<QString, QImage> placeholders_;
    mutable std::map<QString, QImage> pictures_;
    LineImages webPictures_;
};

// --- sublists ---

class SublistComponent final : public kit::editor::BlockDocumentComponent, public NodeComponent, public LineMenuSource {
public:
    // The open callback may be empty; handlePress then leaves the press alone.
    SublistComponent(const SublistComponentViewModel& vm, LineMenuContext context, std::function<void(QString)> open)
        : vm_(vm), context_(std::move(context)), open_(std::move(open)) {}
    const ComponentViewModel& viewModel() const override { return vm_; }
    bool setHovered(bool hovered) override { return std::exchange(hovered_, hovered) != hovered; }
    // A click on a known list's row opens it.
    bool handlePress(QPointF) override {
        // The whole row is the target, so the point does not matter. An unknown list shows an
        // empty row and must not react.
        if (!vm_.known || !open_) return false;
        open_(vm_.sublistId);
        return true;
    }
    bool handleContextMenu(QPointF, QPoint globalPosition, QWidget* host) override { return popUpOwnLineMenu(*this, globalPosition, host); }
    std::optional<LineMenu> lineMenu(QPoint globalPosition, QWidget* host) const override {
        if (!vm_.known) return std::nullopt;
        return LineMenu{QStringLiteral("sublistMenu"), sublistMenuItems(context_.over(host), vm_.nodeId, vm_.sublistId, vm_.title, globalPosition), {}, {}};
    }
    void setViewModel(const ComponentViewModel& vm) override { vm_ = static_cast<const SublistComponentViewModel&>(vm); }
    // The height is the same whether or not the list is known, so the lines below stay put when
    // its title arrives.
    void layout(qreal width) override { setSize(QSizeF(width, vm_.padding.top() + 36 + vm_.padding.bottom())); }
    QSizeF size() const override { return BlockDocumentComponent::size(); }
    void paint(QPainter& painter) const override {
        if (!vm_.known) return;
        const QRectF box = QRectF(QPointF(), size()).marginsRemoved(vm_.padding).adjusted(0, 2, 0, -2);
        const Palette p = paletteFor(vm_.dark);
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        if (hovered_) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(p.chip);
            painter.drawRoundedRect(box, 6, 6);
        }
        const QRectF emoji(box.left() + 4, box.top(), 24, box.height());
        painter.setFont(uiFont(painter.font(), 16));
        painter.setPen(p.text);
        painter.drawText(emoji, Qt::AlignCenter, vm_.emoji.isEmpty() ? QStringLiteral("📄") : vm_.emoji);
        const bool untitled = vm_.title.isEmpty();
        const QFont font = uiFont(painter.font(), 15, QFont::Medium);
        painter.setFont(font);
        painter.setPen(untitled ? p.secondary : p.text);
        // The title ends 28 px before the row's right end. The arrow drawn on hover reaches 18 px
        // in from there, so even an elided title does not run into it.
        const QRectF title(emoji.right() + 8, box.top(), box.right() - emoji.right() - 36, box.height());
        painter.drawText(title, Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetricsF(font).elidedText(untitled ? QStringLiteral("Untitled list") : vm_.title, Qt::ElideRight, title.width()));
        if (hovered_) {
            const QPointF c(box.right() - 16, box.center().y());
            painter.setPen(QPen(p.secondary, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.drawLine(c + QPointF(-2, -5), c + QPointF(3, 0));
            painter.drawLine(c + QPointF(3, 0), c + QPointF(-2, 5));
        }
        painter.restore();
    }

private:
    SublistComponentViewModel vm_;
    LineMenuContext context_;
    std::function<void(QString)> open_;
    bool hovered_ = false;
};

// Makes the view models and components for sublist lines. The node holds just the list's id; title
// and emoji come from the page's holder, so renaming the list elsewhere draws the line again.
class SublistBuilder final : public kit::editor::ComponentBuilder {
public:
    explicit SublistBuilder(AppNodeViewOptions options) : options_(std::move(options)) {}
    std::unique_ptr<ComponentViewModel> createViewModel(const kit::editor::Document&, const DocumentNode& node) const override {
        const auto* line = exactly<SublistNode>(node);
        if (!line) return nullptr;
        auto vm = std::make_unique<SublistComponentViewModel>();
        vm->nodeId = node.id();
        vm->sublistId = line->sublistId();
        vm->dark = options_.dark;
        const auto* page = options_.integrations.get();
        // Without a value known stays unset, and the component paints nothing, offers no menu and
        // ignores presses.
        if (const auto sublist = watch_.valueFor(line->sublistId(), node.id(), page ? page->sublistHolder : nullptr, options_.refresh)) {
            vm->known = true;
            vm->title = sublist->title;
            vm->emoji = sublist->emoji;
        }
        return vm;
    }
    std::unique_ptr<NodeComponent> createComponent(const kit::editor::ComponentContext& context, const ComponentViewModel& vm) const override {
        if (typeid(vm) != typeid(SublistComponentViewModel)) return nullptr;
        std::function<void(QString)> open = options_.openSublist;
        // The view's own callback goes first and the page's openList is the fallback. If both are
        // missing the row cannot be opened.
        if (!open && options_.integrations) open = options_.integrations->openList;
        return std::make_unique<SublistComponent>(static_cast<const SublistComponentViewModel&>(vm), menuContext(options_, context), std::move(open));
    }

private:
    AppNodeViewOptions options_;
    HolderWatch<Sublist> watch_;
};

}  // namespace

// An index outside the range falls back to the first colour: with dark off, 1 gives the blue
// 0xFF2563EB and -1 the grey 0xFF8E8E93. Both tables must grow along with kColorCount, since
// entries left out would be zero and so fully transparent.
QColor dividerColor(int colorIndex, bool dark) {
    static constexpr QRgb light[DividerNode::kColorCount] = {0xFF8E8E93, 0xFF2563EB, 0xFF16A34A, 0xFFEA580C, 0xFFDB2777};
    static constexpr QRgb darkColors[DividerNode::kColorCount] = {0xFF98989F, 0xFF60A5FA, 0xFF4ADE80, 0xFFFB923C, 0xFFF472B6};
    const int index = colorIndex >= 0 && colorIndex < DividerNode::kColorCount ? colorIndex : 0;
    return QColor::fromRgba(dark ? darkColors[index] : light[index]);
}

// Returns the text block builders followed by those for the app's own nodes. The builders carry
// caches and subscriptions, so each call gives a fresh set that shares none of these with an
// earlier one.
std::vector<kit::editor::ComponentBuilderPtr> appNodeComponentBuilders(const AppNodeViewOptions& given) {
    AppNodeViewOptions options = given;
    // Set on the copy before the builders are made, so that they all hold the same animators. The
    // caller's options stay as they were; a caller that wants to reach the animators has to supply
    // them.
    if (!options.taskAnimators) options.taskAnimators = std::make_shared<TaskLineAnimators>(options.refresh);
    auto builders = textBlockComponentBuilders(options.dark, options.reportInvalid);
    for (auto builder : std::initializer_list<kit::editor::ComponentBuilderPtr>{
             std::make_shared<TaskLineBuilder>(options), dividerComponentBuilder(options.dark, options.reportInvalid),
             std::make_shared<SublistBuilder>(options), std::make_shared<AttachmentBuilder>(options)})
        builders.push_back(std::move(builder));
    return builders;
}

// The rects are in the component's own coordinates, in the order replace, download, delete. They
// are given whether or not the bar is showing; anything other than a picture gives an empty list.
QList<QRectF> attachmentHoverButtons(const kit::editor::DocumentComponent& component) {
    const auto* attachment = dynamic_cast<const AttachmentComponent*>(&component);
    if (!attachment || static_cast<const AttachmentComponentViewModel&>(attachment->viewModel()).kind != AttachmentComponentViewModel::Kind::picture)
        return {};
    return {attachment->hoverButton(0), attachment->hoverButton(1), attachment->hoverButton(2)};
}

// Empty for components of another kind, for a line not painted yet and for one that has only been
// painted as a draft.
std::optional<double> taskLinePaintedAtMs(const kit::editor::DocumentComponent& component) {
    const auto* line = dynamic_cast<const TaskLineComponent*>(&component);
    return line ? line->taskPaintedAtMs() : std::nullopt;
}

// The delegate keeps a reference to the context, so the caller must keep the context alive as long
// as the delegate. With an empty openTask it passes on every tap.
std::shared_ptr<kit::editor::ContentTapDelegate> taskLineTapDelegate(kit::editor::EditorViewContext& context,
                                                                     std::function<void(QString taskId)> openTask) {
    return std::make_shared<TaskLineTapDelegate>(context, std::move(openTask));
}

}  // namespace quillane
