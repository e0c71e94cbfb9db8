#include "ui/quillane/ui/task_list/view/task_row.h"

#include "ui/quillane/business_logic/tasks/models/task_due_formatter.h"
#include "ui/quillane/business_logic/users/user_use_cases.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/quillane/ui/popovers/labels/view/labels_selection_popover.h"
#include "ui/quillane/ui/task_list/view/task_chips.h"
#include "ui/quillane/ui/task_list/view/task_list_view.h"
#include "ui/quillane/ui/task_list/view/task_title_field.h"
#include "ui/quillane/design_system/components/avatar/user_avatar.h"
#include "ui/quillane/design_system/components/buttons/task_row_buttons.h"
#include "ui/quillane/design_system/components/metadata/metadata_buttons.h"
#include "kit/editor/view/attributed_text_field.h"
#include "kit/widgets/animated_value.h"
#include "kit/widgets/curves.h"
#include "kit/widgets/overlay_host.h"
#include "kit/widgets/paint.h"
#include "kit/widgets/pointer.h"
#include "kit/widgets/window_context.h"
#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "ui/zyn_design/src/widgets/tooltip/zyn_tooltip.h"
#include "ui/zyn_utils/utc_date_time.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/theme/quillane_theme_data.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QToolTip>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QHBoxLayout>
#include <QPainterPath>
#include <QResizeEvent>
#include <QCache>
#include <QPixmapCache>
#include <QTextLayout>

#include <cmath>
#include <cstdint>
#include <limits>

#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>

namespace quillane {

namespace {
constexpr int kEmptyChip = 24;
constexpr int kTaskRowHeight = TaskRow::kLineHeight;
// The second line: its items 22 high, overlapping the first line's lower padding.
constexpr int kSubHeaderTop = kTaskRowHeight - 8;
// The title wraps left of the trailing controls' whole room (the assignee button and a link's
// favicon), so that neither coming nor going on hover moves a word of it.
constexpr int kTrailingRoom = 68;
constexpr int kSubHeaderHeight = 22;
constexpr int kLineSpacing = 8;

// "Completed on Mar 5", "Add a due date" or "Edit due date".
QString dueTooltip(const TaskItemModel& task) {
    const AppLocalizations& l10n = AppLocalizations::current();
    if (task.completedAt) {
        const zyn::UtcDateTime at = std::visit(
            [](const auto& value) -> zyn::UtcDateTime {
                if constexpr (std::is_same_v<std::decay_t<decltype(value)>, zyn::UtcDateTime>) return value;
                else return value.toUtcDateTime();
            },
            *task.completedAt);
        return l10n.generalMetadataDueDateTooltipCompletedOn(at.toCoreUtc().toLocalTime());
    }
    return task.due ? l10n.generalMetadataDueDateTooltipEdit() : l10n.generalMetadataDueDateTooltipAdd();
}
constexpr int kCheckboxSize = 18;
constexpr int kLeading = 20;
constexpr int kTitleLeft = kLeading + kCheckboxSize + 12;
// The right margin holds the open-details button (or the content marker).
constexpr int kRightMargin = 34;
constexpr int kMarginButton = 24;
constexpr int kAvatarSize = 20;
// The open checkbox's ring in its cell: stroked once per colour, size and pixel ratio, then
// drawn from the pixmap cache (an antialiased stroke per row and paint costs more than the rest
// of the row).
void paintRing(QPainter& painter, const QRect& cell, const QColor& color) {
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QString key = QStringLiteral("quillane.taskRing:%1:%2x%3:%4").arg(color.rgba()).arg(cell.width()).arg(cell.height()).arg(ratio);
    QPixmap ring;
    if (!QPixmapCache::find(key, &ring)) {
        ring = QPixmap(cell.size() * ratio);
        ring.setDevicePixelRatio(ratio);
        ring.fill(Qt::transparent);
        QPainter stroke(&ring);
        stroke.setRenderHint(QPainter::Antialiasing);
        stroke.setPen(QPen(color, 1.5));
        stroke.setBrush(Qt::NoBrush);
        stroke.drawEllipse(QRectF(QPointF(0, 0), QSizeF(cell.size())).adjusted(0.75, 0.75, -0.75, -0.75));
        stroke.end();
        QPixmapCache::insert(key, ring);
    }
    painter.drawPixmap(cell.topLeft(), ring);
}

// The unseen dot (radius 3.5, ringed in the background), from the pixmap cache like the ring:
// the pixmap keeps the centre's fraction of a pixel, so it lands where a stroke would.
void paintUnseenDot(QPainter& painter, const QPointF& centre, const QColor& ring, const QColor& fill) {
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QPoint origin(int(std::floor(centre.x())) - 5, int(std::floor(centre.y())) - 5);
    const QPointF inside = centre - QPointF(origin);
    const QString key = QStringLiteral("quillane.taskDot:%1:%2:%3:%4:%5").arg(ring.rgba()).arg(fill.rgba()).arg(inside.x()).arg(inside.y()).arg(ratio);
    QPixmap dot;
    if (!QPixmapCache::find(key, &dot)) {
        dot = QPixmap(QSize(11, 11) * ratio);
        dot.setDevicePixelRatio(ratio);
        dot.fill(Qt::transparent);
        QPainter stroke(&dot);
        stroke.setRenderHint(QPainter::Antialiasing);
        stroke.setPen(QPen(ring, 1.5));
        stroke.setBrush(fill);
        stroke.drawEllipse(inside, 3.5, 3.5);
        stroke.end();
        QPixmapCache::insert(key, dot);
    }
    painter.drawPixmap(origin, dot);
}

}  // namespace

TaskRow::TaskRow(TaskItemModel task, Callbacks callbacks, QWidget* parent)
    : QWidget(parent), task_(std::move(task)), callbacks_(std::move(callbacks)) {
    setObjectName(QStringLiteral("taskRow:") + task_.id);
    setMouseTracking(true);
    // A click beside the checkbox gives the row the keyboard (its keys act on its task); the
    // checkbox takes no focus, and Tab passes the row by. The press takes it, not Qt's click
    // focus, which would take it on the checkbox too.
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    updateAvatar();
    updateFavicon();
    updateSubHeader();
}

int TaskRow::rowHeight() const {
    if (height_ && height_->isAnimating()) return int(std::lround(height_->value()));
    return wantedHeight(width());
}

int TaskRow::heightForWidth(int width) const {
    if (height_ && height_->isAnimating()) return int(std::lround(height_->value()));
    return wantedHeight(width);
}

int TaskRow::wantedHeight(int rowWidth) const { return heightFor(task_, selected_) + extraTitleHeight(rowWidth); }

QFont TaskRow::titleFont() const {
    QFont font = zyn::QuillaneTheme::of(this).textTheme().textContent.toFont();
    font.setStrikeOut(isChecked());
    return font;
}

int TaskRow::titleLineStep() const { return int(std::lround(zyn::QuillaneTheme::of(this).textTheme().textContent.lineHeight())); }

int TaskRow::titleLines(int rowWidth) const { return std::max(1, int(wrappedTitle(rowWidth).lines.size())); }

int TaskRow::extraTitleHeight(int rowWidth) const {
    // Most titles take one line: the theme's line height is looked up only for the others.
    const int lines = titleLines(rowWidth);
    return lines > 1 ? (lines - 1) * titleLineStep() : 0;
}

int TaskRow::subHeaderTop() const { return kSubHeaderTop + extraTitleHeight(width()); }

bool TaskRow::isRevealing() const { return height_ && height_->isAnimating(); }

void TaskRow::updateHeight(bool reveal, int from) {
    const int wanted = wantedHeight(width());
    if (wanted == from && !isRevealing()) return;
    if (reveal && isVisible()) {
        // Made with the first reveal: most rows never grow or shrink.
        if (!height_) {
            QPointer<TaskRow> self(this);
            height_ = std::make_unique<kit::AnimatedValue<double>>(this, kRevealMs, kit::curves::linear(), [self] {
                if (!self) return;
                self->updateGeometry();
                if (self->callbacks_.onHeightChanged) self->callbacks_.onHeightChanged();
            });
        }
        if (!isRevealing()) height_->jumpTo(from);
        height_->setTarget(wanted);
        return;
    }
    if (height_) height_->jumpTo(wanted);
    updateGeometry();
    if (callbacks_.onHeightChanged) callbacks_.onHeightChanged();
}

bool TaskRow::showsSubHeader(const TaskItemModel& task) {
    return task.subtasksCount > 0 || task.unreadMessages > 0 || !task.parents.empty() || task.due.has_value() || !task.labels.isEmpty();
}

bool TaskRow::showsLine() const { return showsSubHeader(task_) || isSelectedRow(); }

TaskRow::~TaskRow() = default;

double TaskRow::emptyChipsShown() const {
    if (emptyChips_ && emptyChips_->hasValue()) return emptyChips_->value();
    return isSelectedRow() ? 1.0 : 0.0;
}

void TaskRow::updateEmptyChips() {
    const double wanted = isSelectedRow() ? 1.0 : 0.0;
    if (!emptyChips_) {
        if (wanted == 0.0) return;
        QPointer<TaskRow> self(this);
        emptyChips_ = std::make_unique<kit::AnimatedValue<double>>(this, 100, kit::curves::linear(), [self] {
            if (!self) return;
            self->placeSubHeader();
            self->update();
        });
        emptyChips_->jumpTo(0.0);
    }
    if (emptyChips_->hasValue() && emptyChips_->target() == wanted) return;
    // Beside other metadata the chips slide; a line opened for them alone grows with them.
    if (showsSubHeader(task_) && isVisible()) emptyChips_->setTarget(wanted);
    else emptyChips_->jumpTo(wanted);
    placeSubHeader();
    update();
}

QRect TaskRow::subHeaderRect() const {
    if (!showsLine() || height() <= kLineHeight + extraTitleHeight(width())) return {};
    return QRect(kTitleLeft - 2, subHeaderTop(), std::max(0, width() - kTitleLeft - kRightMargin), kSubHeaderHeight);
}

void TaskRow::updateSubHeader() {
    for (const QPointer<QWidget>& item : subHeaderItems_)
        if (item) {
            item->hide();
            item->deleteLater();
        }
    subHeaderItems_.clear();
    subtasks_ = messages_ = parents_ = nullptr;
    const AppLocalizations& l10n = AppLocalizations::current();
    QWidget* line = this;
    if (task_.subtasksCount > 0) {
        auto* subtasks = new SubTasksLabel(task_.completedSubtasksCount, task_.subtasksCount,
                                           [](int count) { return AppLocalizations::current().generalMetadataSubtaskCountTooltip(count); }, line);
        subtasks->setObjectName(QStringLiteral("taskRowSubtasks"));
        subtasks_ = subtasks;
    }
    if (task_.unreadMessages > 0) {
        auto* messages = new MessageCountButton(task_.unreadMessages, l10n.generalMetadataUnreadMessagesTooltip(), line);
        messages->setObjectName(QStringLiteral("taskRowMessages"));
        messages_ = messages;
    }
    if (!task_.parents.empty()) {
        TaskParentsButton::Props props;
        for (const TaskParentModel& parent : task_.parents) props.parentTitles << parent.title;
        const TaskParentModel first = task_.parents.front();
        props.tooltip = first.identifier.isDocument() ? l10n.generalMetadataTaskParentListTooltip() : l10n.generalMetadataTaskParentTaskTooltip();
        props.isInteractive = static_cast<bool>(callbacks_.onParentPressed);
        QPointer<TaskRow> self(this);
        props.onPressed = [self, first] {
            if (self && self->callbacks_.onParentPressed) self->callbacks_.onParentPressed(first);
        };
        auto* parents = new TaskParentsButton(std::move(props), line);
        parents->setObjectName(QStringLiteral("taskRowParents"));
        parents_ = parents;
    }
    for (QWidget* item : {subtasks_.data(), messages_.data(), parents_.data()})
        if (item) subHeaderItems_.emplace_back(item);
    placeSubHeader();
}

int TaskRow::dueChipWidth() const {
    if (paintCache_) return paintCache_->dueWidth;
    return shapedDue(zyn::QuillaneTheme::of(this).textTheme().metadataSingle.toFont()).width;
}

TaskRow::LineLayout TaskRow::lineLayout() const {
    LineLayout line;
    const QRect area = subHeaderRect();
    if (area.isEmpty()) return line;
    // The selected row offers the due and labels chips even when the task has neither.
    const double shown = emptyChipsShown();
    int x = area.left();
    const int right = area.right() + 1;
    const auto take = [&](int width, double factor = 1.0) {
        const QRect place(x, area.top(), std::max(0, std::min(width, right - x)), area.height());
        x += int(std::lround((width + kLineSpacing) * factor));
        return place;
    };
    // An empty chip while it slides: as wide as it has got, its spacing too.
    const auto takeEmpty = [&] { return take(int(std::lround(kEmptyChipWidth * shown)), shown); };
    if (subtasks_) line.subtasks = take(subtasks_->sizeHint().width());
    if (task_.due) line.due = take(dueChipWidth());
    else if (shown > 0) line.due = takeEmpty();
    if (!task_.labels.isEmpty()) {
        const QFont font = zyn::QuillaneTheme::of(this).textTheme().metadataSingle.toFont();
        const ChipMeasures& measures = chipMeasures(font);
        // The labels give way to the messages and parents after them, down to 80 points.
        const int reserve = (messages_ ? messages_->sizeHint().width() + kLineSpacing : 0) + (parents_ ? 40 + kLineSpacing : 0);
        const int room = std::max(80, right - x - reserve);
        const int full = labelsChipWidth(measures.width);
        const int width = std::min(full, room);
        line.labelsText = width < full ? QFontMetrics(font).elidedText(measures.text, Qt::ElideRight, labelsTextRoom(width)) : measures.text;
        line.labels = take(width);
    } else if (shown > 0) {
        line.labels = takeEmpty();
    }
    if (messages_) line.messages = take(messages_->sizeHint().width());
    // A long list of parents is cut, never the line pushed past the row.
    if (parents_) line.parents = take(std::max(40, std::min(parents_->sizeHint().width(), right - x)));
    return line;
}

void TaskRow::placeSubHeader() {
    const LineLayout line = lineLayout();
    const auto place = [](QWidget* item, const QRect& at) {
        if (!item) return;
        if (at.isEmpty()) {
            item->hide();
            return;
        }
        const int h = std::min(at.height(), item->sizeHint().height());
        item->setGeometry(at.left(), at.top() + (at.height() - h) / 2, at.width(), h);
        item->show();
    };
    place(subtasks_, line.subtasks);
    place(messages_, line.messages);
    place(parents_, line.parents);
}

void TaskRow::setTask(TaskItemModel task) {
    if (task == task_) return;
    const bool subHeaderChanged = task.subtasksCount != task_.subtasksCount || task.completedSubtasksCount != task_.completedSubtasksCount ||
                                  task.unreadMessages != task_.unreadMessages || task.parents != task_.parents;
    const int height = rowHeight();
    task_ = std::move(task);
    if (subHeaderChanged) updateSubHeader();
    else placeSubHeader();
    // A second line coming or going with the task's metadata: the new height at once.
    updateHeight(false, height);
    // A title changed elsewhere shows in a title left open, but never under the caret.
    if (title_ && !title_->hasTitleFocus()) title_->setText(task_.title);
    updateFavicon();
    placeTitle();
    updateAvatar();
    placeFavicon();
    update();
}

void TaskRow::park() {
    setObjectName(QString());
    hovered_ = false;
    pointer_.reset();
    dragFrom_.reset();
    tapFrom_.reset();
    pressTakenBack_ = false;
}

void TaskRow::rebind(TaskItemModel task) {
    park();
    setObjectName(QStringLiteral("taskRow:") + task.id);
    setTask(std::move(task));
    // Its new height and chips at once, none of the last task's on the way.
    if (height_) height_->jumpTo(wantedHeight(width()));
    if (emptyChips_) emptyChips_->jumpTo(isSelectedRow() ? 1.0 : 0.0);
    updateAvatar();
    placeFavicon();
    placeSubHeader();
    update();
}

QSize TaskRow::sizeHint() const { return {400, rowHeight()}; }

QRect TaskRow::checkboxRect() const { return QRect(kLeading, (lineHeight() - kCheckboxSize) / 2, kCheckboxSize, kCheckboxSize); }

QRect TaskRow::titleRect() const { return titleRect_; }

QRect TaskRow::dueTextRect() const { return lineLayout().due; }

QRect TaskRow::chipsRect() const { return lineLayout().labels; }

QRect TaskRow::assigneeRect() const {
    const bool assigned = avatar_ != nullptr;
    if (!assigned && !hovered_ && !isSelectedRow()) return {};
    const int right = width() - kRightMargin;
    return QRect(right - kEmptyChip, (lineHeight() - kEmptyChip) / 2, kEmptyChip, kEmptyChip);
}

QRect TaskRow::openDetailsRect() const {
    return QRect(width() - kRightMargin + (kRightMargin - kMarginButton) / 2 - 2, (lineHeight() - kMarginButton) / 2, kMarginButton, kMarginButton);
}

QRect TaskRow::handleRect() const { return QRect(2, (lineHeight() - 16) / 2, 16, 16); }

QWidget* TaskRow::avatar() const { return avatar_.data(); }

namespace {

std::shared_ptr<const QTextLayout> laidOut(const QString& text, const QFont& font) { return TaskRow::layOutTitle(text, font).first; }

// Titles shaped for a font, shared by the rows: a row built again as the list scrolls back (or
// another row of the same title) does not shape its title again. The oldest go past a bound.
struct ShapedTitle {
    int advance = 0;
    std::shared_ptr<const QTextLayout> whole;
};

const ShapedTitle& shapedTitle(const QString& title, const QFont& font) {
    static QCache<QString, ShapedTitle> cache(4096);
    const QString key = font.key() + QChar(0x1F) + title;
    if (ShapedTitle* known = cache.object(key)) return *known;
    auto [laid, advance] = TaskRow::layOutTitle(title, font);
    auto* shaped = new ShapedTitle{advance, std::move(laid)};
    cache.insert(key, shaped);
    return *shaped;
}

// A date due's text is the same for every row until the day changes: the rows share it, by due
// day, until then. A timed due's text follows its instant's local time and is worked out anew.
QString relativeDueText(const TaskDue& due) {
    const std::optional<zyn::LocalDate> date = due.getDueDate();
    if (!date) return TaskDueFormatter::relativeDueString(due);
    static std::optional<zyn::LocalDate> forDay;
    static std::unordered_map<std::int64_t, QString> texts;
    const zyn::LocalDate today = zyn::LocalDate::today();
    if (forDay != today || texts.size() >= 4096) {
        texts.clear();
        forDay = today;
    }
    const auto [at, added] = texts.try_emplace((std::int64_t(date->year()) * 16 + date->month()) * 32 + date->day());
    if (added) at->second = TaskDueFormatter::relativeDueString(due);
    return at->second;
}

}  // namespace

QString TaskRow::dueText() const {
    if (paintCache_) return paintCache_->due.text;
    if (!task_.due) return {};
    return relativeDueText(*task_.due);
}

TaskRow::ShapedDue TaskRow::shapedDue(const QFont& font) const {
    ShapedDue due;
    due.text = dueText();
    if (!due.text.isEmpty()) {
        const ShapedTitle& shaped = shapedTitle(due.text, font);
        due.advance = shaped.advance;
        due.laidOut = shaped.whole;
    }
    due.width = quillane::dueChipWidth(due.text, due.advance, task_.repetition.has_value());
    return due;
}

std::pair<std::shared_ptr<const QTextLayout>, int> TaskRow::layOutTitle(const QString& text, const QFont& font) {
    // One line as wide as a layout takes, its leading included, at the top left.
    auto layout = std::make_shared<QTextLayout>(text, font);
    layout->setCacheEnabled(true);
    layout->beginLayout();
    for (qreal top = 0;;) {
        QTextLine line = layout->createLine();
        if (!line.isValid()) break;
        line.setLeadingIncluded(true);
        line.setLineWidth(qreal(std::numeric_limits<int>::max() / 256));
        line.setPosition(QPointF(0, top));
        top += line.height();
        if (line.leading() < 0) top += std::ceil(line.leading());
    }
    layout->endLayout();
    // The line's advance is that of its glyphs once the text is one line without white space at
    // its end (which the line leaves out of it) nor a tab (whose advance depends on where it
    // stands); other texts are measured apart.
    bool plain = !text.isEmpty() && !text.back().isSpace() && layout->lineCount() == 1;
    for (const QChar c : text) plain = plain && c != QLatin1Char('\t') && c != QChar(0x9c);
    const int advance = plain ? qRound(layout->lineAt(0).horizontalAdvance()) : QFontMetrics(font).horizontalAdvance(text);
    return {std::move(layout), advance};
}

TaskRow::TitleMeasures& TaskRow::titleMeasures(const QFont& font) const {
    if (!titleMeasures_ || titleMeasures_->title != task_.title || titleMeasures_->font != font) {
        TitleMeasures measures;
        measures.font = font;
        measures.title = task_.title;
        const ShapedTitle& shaped = shapedTitle(task_.title, font);
        measures.advance = shaped.advance;
        measures.whole = shaped.whole;
        titleMeasures_ = std::move(measures);
    }
    return *titleMeasures_;
}

void TaskRow::drawTitleText(QPainter& painter, const QRect& area, const LaidOutText& text, const QFont& font) {
    if (!text) return;
    // A laid-out text draws a struck-out font's line from the wrong place: a done task's title
    // is drawn as text.
    if (font.strikeOut()) {
        painter.drawText(area, Qt::AlignVCenter | Qt::AlignLeft, text->text());
        return;
    }
    // Where a single-line drawText with Qt::AlignVCenter puts the line.
    const qreal lineHeight = std::ceil(QFontMetricsF(font).height());
    text->draw(&painter, QPointF(area.left(), area.top() + (area.height() - lineHeight) / 2));
}

TaskRow::TitleMeasures& TaskRow::wrappedTitle(int rowWidth) const {
    TitleMeasures& measures = titleMeasures(titleFont());
    const int wrap = std::max(40, rowWidth - kTitleLeft - kRightMargin - kTrailingRoom);
    if (measures.wrapWidth == wrap) return measures;
    measures.wrapWidth = wrap;
    measures.lines.clear();
    measures.lineTexts.clear();
    if (measures.advance + 2 <= wrap) {
        measures.lines << task_.title;
        measures.lineTexts.push_back(measures.whole);
        return measures;
    }
    QTextLayout layout(task_.title, measures.font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(wrap);
        if (measures.lines.size() == kMaxTitleLines - 1) {
            // The last line takes the rest of the title, elided.
            measures.lines << QFontMetrics(measures.font).elidedText(task_.title.mid(line.textStart()).trimmed(), Qt::ElideRight, wrap);
            break;
        }
        measures.lines << task_.title.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    if (measures.lines.isEmpty()) measures.lines << task_.title;
    for (const QString& line : measures.lines) measures.lineTexts.push_back(laidOut(line, measures.font));
    return measures;
}

const TaskRow::ChipMeasures& TaskRow::chipMeasures(const QFont& font) const {
    if (!chipMeasures_ || chipMeasures_->labels != task_.labels || chipMeasures_->font != font) {
        ChipMeasures measures;
        measures.font = font;
        measures.labels = task_.labels;
        measures.text = task_.labels.join(QStringLiteral(", "));
        measures.width = QFontMetrics(font).horizontalAdvance(measures.text);
        chipMeasures_ = std::move(measures);
    }
    return *chipMeasures_;
}

int TaskRow::editingTitleWidth() const { return std::max(40, titleRoomRight() - kTitleLeft); }

int TaskRow::trailingLeft() const {
    const QRect assignee = assigneeRect();
    if (!assignee.isEmpty()) return assignee.left();
    return width() - kRightMargin + 8;
}

QRect TaskRow::faviconRect() const {
    if (!favicon_) return {};
    return QRect(trailingLeft() - 4 - kEmptyChip, (lineHeight() - kEmptyChip) / 2, kEmptyChip, kEmptyChip);
}

QWidget* TaskRow::favicon() const { return favicon_.data(); }

int TaskRow::titleRoomRight() const {
    if (favicon_) return faviconRect().left() - 8;
    return trailingLeft() - 8;
}

void TaskRow::updateFavicon() {
    const std::optional<QString> link = callbacks_.lastLinkIn ? callbacks_.lastLinkIn(task_.title) : std::nullopt;
    if (link && *link == link_) return;
    link_ = link.value_or(QString());
    if (favicon_) {
        favicon_->hide();
        favicon_->deleteLater();
        favicon_ = nullptr;
    }
    if (!link || !callbacks_.fetchFavicon) return;
    // The answer for a link the title no longer ends with is dropped.
    QPointer<TaskRow> self(this);
    const QString asked = *link;
    callbacks_.fetchFavicon(asked, [self, asked](std::optional<QString> url) {
        if (!self || self->link_ != asked || !url || url->isEmpty() || self->favicon_) return;
        auto* button = new ExternalSourceButton(*url, kEmptyChip, [self, asked] {
            if (self && self->callbacks_.onOpenLink) self->callbacks_.onOpenLink(asked);
        }, self);
        button->setObjectName(QStringLiteral("taskRowFavicon"));
        // The link's text above the button, 16 away (in place of the source button's "Open").
        zyn::ZynButton::Props props = button->button()->props();
        props.tooltip = asked;
        props.tooltipOffset = 16;
        props.tooltipPreferBelow = false;
        button->button()->setProps(std::move(props));
        self->favicon_ = button;
        self->placeFavicon();
        button->show();
        self->placeTitle();
        self->update();
    });
}

void TaskRow::placeFavicon() {
    if (!favicon_) return;
    const QRect slot = faviconRect();
    const QSize size = favicon_->sizeHint();
    favicon_->setGeometry(QRect(QPoint(slot.center().x() - size.width() / 2 + 1, slot.center().y() - size.height() / 2 + 1), size));
}

namespace {

// The room of the painted assignee button as a widget, for its tooltip: every mouse event goes
// on to the row (a press there is the row's), and the row shows no tooltip of its own there.
class AssigneeTarget final : public QWidget {
public:
    explicit AssigneeTarget(QWidget* row) : QWidget(row) { setObjectName(QStringLiteral("taskRowAssignee")); }

protected:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::ToolTip) return true;
        return QWidget::event(event);
    }
};

}  // namespace

QWidget* TaskRow::assigneeTarget() const { return assigneeTarget_.data(); }

bool TaskRow::wantsAssigneeTarget(const QRect& slot) const {
    if (slot.isEmpty()) return false;
    // The empty button of a row that is only hovered is a target while the pointer is on it:
    // showing a widget under the resting pointer makes Qt ask the window system where the
    // pointer is, a round trip at every row a wheel notch brings under it.
    return avatar_ || isSelectedRow() || (pointer_ && slot.contains(*pointer_));
}

void TaskRow::placeAssigneeTarget() {
    const QRect slot = assigneeRect();
    if (!wantsAssigneeTarget(slot)) {
        if (assigneeTarget_) assigneeTarget_->hide();
        return;
    }
    // Made with the first shown button: most rows never show one.
    if (!assigneeTarget_) {
        assigneeTarget_ = new AssigneeTarget(this);
        assigneeTooltip_ = new zyn::ZynTooltip(assigneeTarget_, {});
    }
    // The assignee's name, or what the empty button does, above the button.
    std::optional<User> user;
    if (task_.assigneeId && callbacks_.userById) user = callbacks_.userById(*task_.assigneeId);
    zyn::ZynTooltip::Props tooltip;
    tooltip.message = user ? displayName(*user) : AppLocalizations::current().generalMetadataAddAssigneeTooltip();
    tooltip.verticalOffset = 12;
    tooltip.preferBelow = false;
    if (!(assigneeTooltip_->props() == tooltip)) assigneeTooltip_->setProps(std::move(tooltip));
    assigneeTarget_->setGeometry(slot);
    assigneeTarget_->raise();
    assigneeTarget_->show();
}

void TaskRow::updateAvatar() {
    std::optional<User> user;
    if (task_.assigneeId && callbacks_.userById) user = callbacks_.userById(*task_.assigneeId);
    if (!user) {
        if (avatar_) {
            avatar_->hide();
            avatar_->deleteLater();
            avatar_ = nullptr;
        }
        placeAssigneeTarget();
        return;
    }
    UserAvatar::Props props;
    props.user = UserStub::fromUser(*user);
    props.size = kAvatarSize;
    // A done task's assignee shows faded.
    props.opacity = task_.completedAt ? 0.4 : 1.0;
    if (auto* shown = qobject_cast<UserAvatar*>(avatar_.data())) {
        if (!(shown->props() == props)) shown->setProps(std::move(props));
    } else {
        auto* avatar = new UserAvatar(std::move(props), this);
        avatar->setObjectName(QStringLiteral("taskRowAvatar"));
        avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
        avatar_ = avatar;
        avatar->show();
    }
    const QRect slot = assigneeRect();
    avatar_->setGeometry(QRect(slot.center().x() - kAvatarSize / 2 + 1, slot.center().y() - kAvatarSize / 2 + 1, kAvatarSize, kAvatarSize));
    placeAssigneeTarget();
}

QRect TaskRow::anchorFor(TaskRowIntent intent) const {
    switch (intent) {
    case TaskRowIntent::dueDate: return dueRect();
    case TaskRowIntent::labels:
        if (const QRect chip = chipsRect(); !chip.isEmpty()) return chip;
        return QRect(kTitleLeft, subHeaderTop(), 60, kSubHeaderHeight);
    default: {
        const QRect assignee = assigneeRect();
        if (!assignee.isEmpty()) return assignee;
        return QRect(std::max(0, width() - kRightMargin - 100), 0, 100, lineHeight());
    }
    }
}

QRect TaskRow::dueRect() const {
    const QRect chip = dueTextRect();
    if (!chip.isEmpty()) return chip;
    return QRect(kTitleLeft, subHeaderTop(), 100, kSubHeaderHeight);
}

void TaskRow::paintEvent(QPaintEvent*) {
    if (!std::exchange(paintTold_, true))
        for (QWidget* at = parentWidget(); at; at = at->parentWidget())
            if (auto* list = qobject_cast<TaskListView*>(at)) {
                list->rowPainted();
                break;
            }
    const zyn::QuillaneThemeData theme = zyn::QuillaneTheme::of(this);
    // The due text and its width hold for this paint; the measures below ask for them often.
    paintCache_.reset();
    {
        PaintCache cache;
        cache.due = shapedDue(theme.textTheme().metadataSingle.toFont());
        cache.dueWidth = cache.due.width;
        paintCache_ = std::move(cache);
    }
    struct Reset {
        std::optional<PaintCache>& cache;
        ~Reset() { cache.reset(); }
    } reset{paintCache_};
    const zyn::ColorScheme& colors = theme.colorScheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The row holding the keyboard is the selected one: a stronger fill than the hover's. A
    // title being edited shows the hover's fill, the field's caret telling the rest.
    // Selected also while the keyboard is in a popover opened from the row.
    const bool selected = isSelectedRow() && !isEditing();
    const QRectF fillArea = QRectF(rect()).adjusted(8, 2, -8, -2);
    if (detailsOpen_) {
        // The open task: the stronger fill, its right edge in the accent colour.
        QPainterPath open;
        open.addRoundedRect(fillArea, 8, 8);
        // A step stronger than the selected row's fill.
        const auto mix = [](int from, int to) { return from + (to - from) * 2 / 5; };
        const QColor strong(mix(colors.fill.red(), colors.fillStrong.red()), mix(colors.fill.green(), colors.fillStrong.green()),
                            mix(colors.fill.blue(), colors.fillStrong.blue()), mix(colors.fill.alpha(), colors.fillStrong.alpha()));
        painter.fillPath(open, strong);
        painter.save();
        painter.setClipPath(open);
        painter.fillRect(QRectF(fillArea.right() - 2, fillArea.top(), 2, fillArea.height()), QColor::fromRgba(0xFFF84F39));
        painter.restore();
    } else if (hovered_ || selected || isEditing()) {
        // In parts: a whole antialiased fill of the row waits for the raster engine's threads.
        kit::fillRoundedRect(painter, fillArea, 8, selected ? colors.fill : colors.fillSubtle);
    }

    paintMargins(painter, theme);
    const bool checked = isChecked();
    const QRectF box = QRectF(checkboxRect()).adjusted(0.75, 0.75, -0.75, -0.75);
    if (checked) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors.red);
        painter.drawEllipse(box);
        QPen tick(colors.textInverse, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(tick);
        painter.setBrush(Qt::NoBrush);
        const QPointF c = box.center();
        QPainterPath mark;
        mark.moveTo(c + QPointF(-4, 0));
        mark.lineTo(c + QPointF(-1.2, 2.8));
        mark.lineTo(c + QPointF(4, -2.6));
        painter.drawPath(mark);
    } else {
        paintRing(painter, checkboxRect(), hovered_ ? colors.textSecondary : colors.fillStrong);
    }
    // A task not yet seen carries a dot on its checkbox.
    if (!task_.isSeen) paintUnseenDot(painter, QPointF(box.right() - 1, box.top() + 1), colors.background, colors.purple);

    painter.setFont(titleFont());
    // A done task's title is secondary except while the pointer is over the row.
    painter.setPen(checked && !hovered_ ? colors.textSecondary : colors.textPrimary);
    TitleMeasures& measures = wrappedTitle(width());
    if (measures.lines.size() > 1) {
        // A long title on its lines, the first centred on the row's first line like a short one.
        const int step = titleLineStep();
        const int top = (kTaskRowHeight - step) / 2;
        titleRect_ = QRect(kTitleLeft, top, isEditing() ? editingTitleWidth() : measures.wrapWidth, step * int(measures.lines.size()));
        if (!isEditing())
            for (std::size_t i = 0; i < measures.lineTexts.size(); ++i)
                drawTitleText(painter, QRect(kTitleLeft, top + int(i) * step, measures.wrapWidth, step), measures.lineTexts[i], measures.font);
    } else {
        const int room = std::max(0, titleRoomRight() - kTitleLeft);
        const int titleWidth = std::min(measures.advance + 2, room);
        const QRect titleArea(kTitleLeft, 0, isEditing() ? editingTitleWidth() : titleWidth, lineHeight());
        titleRect_ = titleArea;
        if (!isEditing()) {
            // The whole title when it fits; else its elision for this width, kept for the next paint.
            const bool fits = measures.advance + 2 <= titleArea.width();
            if (!fits && measures.elidedFor != titleArea.width()) {
                measures.elided = QFontMetrics(measures.font).elidedText(task_.title, Qt::ElideRight, titleArea.width());
                measures.elidedText = laidOut(measures.elided, measures.font);
                measures.elidedFor = titleArea.width();
            }
            drawTitleText(painter, titleArea, fits ? measures.whole : measures.elidedText, measures.font);
        }
    }
    paintLine(painter, theme, lineLayout());
}

void TaskRow::paintMargins(QPainter& painter, const zyn::QuillaneThemeData& theme) {
    const zyn::ColorScheme& colors = theme.colorScheme();
    const auto icon = [&](const QRect& at, const zyn::QuillaneIconData& data, const QColor& color) {
        paintQuillaneIcon(painter, at, zyn::QuillaneIconProps{data, 16.0, color}, zyn::iconDefaultsAt(this));
    };
    // The drag handle, drawn stronger under the pointer.
    if (hovered_ && callbacks_.onDragStart) {
        const bool onHandle = pointer_ && handleRect().adjusted(-2, -8, 2, 8).contains(*pointer_);
        icon(handleRect(), zyn::QuillaneIcons::handle, onHandle ? colors.textPrimary : colors.textSecondary);
    }
    // The right margin: the open-details button under the pointer, else the notes marker.
    const QRect margin = openDetailsRect();
    if (hovered_ && callbacks_.onOpen) {
        const bool onButton = pointer_ && margin.contains(*pointer_);
        if (onButton) {
            QPainterPath round;
            round.addRoundedRect(QRectF(margin), 6, 6);
            painter.fillPath(round, colors.fill);
        }
        icon(margin.adjusted(4, 4, -4, -4), zyn::QuillaneIcons::arrow_right, onButton ? colors.textPrimary : colors.textSecondary);
    } else if (task_.hasDescription) {
        const QRectF dot = QRectF(margin).adjusted(2, 2, -2, -2);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors.fillSubtle);
        painter.drawEllipse(dot);
        painter.setBrush(Qt::NoBrush);
        icon(margin.adjusted(4, 4, -4, -4), zyn::QuillaneIcons::content, colors.textSecondary);
    }
    // The assignee button without an assignee: the person icon while hovered or selected.
    if (!avatar_) {
        const QRect assignee = assigneeRect();
        if (!assignee.isEmpty()) icon(assignee.adjusted(4, 4, -4, -4), zyn::QuillaneIcons::person, colors.textSecondary);
    }
}

void TaskRow::paintLine(QPainter& painter, const zyn::QuillaneThemeData& theme, const LineLayout& line) {
    const auto hovered = [&](const QRect& chip) { return pointer_ && chip.contains(*pointer_); };
    painter.setFont(theme.textTheme().metadataSingle.toFont());
    // An empty chip sliding in or out shows as much of itself as its width.
    const bool sliding = emptyChips_ && emptyChips_->isAnimating();
    if (!line.due.isEmpty()) {
        if (sliding) painter.setClipRect(line.due);
        DueChip chip{task_.due, dueText(), task_.repetition.has_value(), task_.completedAt.has_value(), hovered(line.due)};
        if (paintCache_) chip.laidOut = paintCache_->due.laidOut;
        paintDueChip(painter, line.due, chip, theme, this);
    }
    if (!line.labels.isEmpty()) {
        if (sliding) painter.setClipRect(line.labels);
        paintLabelsChip(painter, line.labels, LabelsChip{line.labelsText, hovered(line.labels)}, theme, this);
    }
    if (sliding) painter.setClipping(false);
}

void TaskRow::mousePressEvent(QMouseEvent* event) {
    pressTakenBack_ = false;
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    if (checkboxRect().adjusted(-6, -6, 6, 6).contains(event->position().toPoint())) {
        if (callbacks_.onCheckboxToggled) callbacks_.onCheckboxToggled(!isChecked());
        event->accept();
        return;
    }
    const QPoint at = event->position().toPoint();
    if (hovered_ && callbacks_.onOpen && openDetailsRect().contains(at)) {
        callbacks_.onOpen();
        event->accept();
        return;
    }
    if (const QRect assignee = assigneeRect(); !assignee.isEmpty() && assignee.contains(at) && callbacks_.onIntent) {
        if (isEditing()) stopEditing(true);
        else setFocus(Qt::MouseFocusReason);
        callbacks_.onIntent(TaskRowIntent::assignee);
        event->accept();
        return;
    }
    // A mouse drags the row; a finger drags it only once it has lifted (held, then pulled), and
    // the presses Qt makes of a finger would start a drag that no lift of the finger ends.
    const bool finger = kit::ofAFinger(*event);
    if (!finger) dragFrom_ = at;
    // The title's words (and 5 points around them) take a press into the title, its caret under
    // the pointer; a press beside them belongs to the row.
    const LineLayout line = lineLayout();
    if (!isEditing() && onTitleWords(at) && !line.labels.contains(at) && !line.due.contains(at) && callbacks_.onTitleChanged) {
        dragFrom_.reset();
        startEditing(at);
        event->accept();
        return;
    }
    // A finger's press selects nothing: a touch is no hover, and a held finger lifts the row as
    // it stands. A mouse press gives the row the keyboard.
    if (isEditing()) stopEditing(true);
    else if (!finger) setFocus(Qt::MouseFocusReason);
    const LineLayout now = lineLayout();
    if (callbacks_.onIntent && ((now.due.contains(at) && callbacks_.onIntent(TaskRowIntent::dueDate)) ||
                                (now.labels.contains(at) && callbacks_.onIntent(TaskRowIntent::labels)))) {
        event->accept();
        return;
    }
    // A click anywhere else on the row (released there without a drag) opens the task.
    tapFrom_ = Tap{at, event->timestamp(), finger};
    event->accept();
}

bool TaskRow::onTitleWords(QPoint at) const {
    if (task_.title.isEmpty()) return false;
    const QFontMetrics metrics(titleFont());
    const TitleMeasures& measures = wrappedTitle(width());
    const auto onWordsOf = [&](const QString& text, QRect lineBox) {
        // The words' boxes, each widened by 5 points: the blanks between two words closer than
        // that belong to both.
        int x = lineBox.left();
        for (const QString& piece : text.split(QLatin1Char(' '))) {
            const int advance = metrics.horizontalAdvance(piece);
            if (!piece.isEmpty() && QRect(x, lineBox.top(), advance, lineBox.height()).adjusted(-5, -5, 5, 5).contains(at)) return true;
            x += advance + metrics.horizontalAdvance(QLatin1Char(' '));
        }
        return false;
    };
    if (measures.lines.size() > 1) {
        const int step = titleLineStep();
        const int top = (kTaskRowHeight - step) / 2;
        for (int i = 0; i < measures.lines.size(); ++i)
            if (onWordsOf(measures.lines[i], QRect(kTitleLeft, top + i * step, measures.wrapWidth, step))) return true;
        return false;
    }
    const int room = std::max(0, titleRoomRight() - kTitleLeft);
    const QString shown = measures.advance + 2 > room ? metrics.elidedText(task_.title, Qt::ElideRight, room) : task_.title;
    const int textHeight = metrics.height();
    return onWordsOf(shown, QRect(kTitleLeft, (lineHeight() - textHeight) / 2, room, textHeight));
}

void TaskRow::keyArrived(const QKeyEvent& event) {
    if (event.key() == Qt::Key_PageUp || event.key() == Qt::Key_PageDown) return;
    if (callbacks_.onKeyPressed) callbacks_.onKeyPressed();
}

bool TaskRow::eventFilter(QObject* watched, QEvent* event) {
    // The title's keys: the row sees them first, consuming none.
    if (event->type() == QEvent::KeyPress && title_ && watched == &title_->editor()) keyArrived(*static_cast<QKeyEvent*>(event));
    return QWidget::eventFilter(watched, event);
}

void TaskRow::keyPressEvent(QKeyEvent* event) {
    keyArrived(*event);
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && callbacks_.onDismiss) {
        callbacks_.onDismiss();
        event->accept();
        return;
    }
    const std::optional<TaskRowIntent> intent = taskRowIntentFor(event->key(), event->modifiers());
    if (intent && callbacks_.onIntent && callbacks_.onIntent(*intent)) {
        event->accept();
        return;
    }
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (!isEditing() && mods == Qt::NoModifier) {
        const int key = event->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) && callbacks_.onTitleChanged) {
            startEditing();
            event->accept();
            return;
        }
        if ((key == Qt::Key_Up || key == Qt::Key_Down) && callbacks_.onMoveSelection) {
            callbacks_.onMoveSelection(key == Qt::Key_Up);
            event->accept();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

bool TaskRow::isEditing() const { return !title_.isNull(); }

TaskTitleField* TaskRow::titleField() const { return title_.data(); }

void TaskRow::setSelected(bool selected, bool revealHeight) {
    if (selected_ == selected) return;
    const int height = rowHeight();
    selected_ = selected;
    updateHeight(revealHeight, height);
    placeTitle();
    updateEmptyChips();
    placeSubHeader();
    updateAvatar();
    placeFavicon();
    update();
}

void TaskRow::setDetailsOpen(bool open) {
    if (detailsOpen_ == open) return;
    detailsOpen_ = open;
    update();
}

bool TaskRow::holdsFocus() const { return hasFocus() || (title_ && title_->hasTitleFocus()); }

void TaskRow::startEditing(std::optional<QPoint> at) {
    if (!title_) {
        TaskTitleField::Props props;
        props.recognizers = callbacks_.recognizers;
        props.hourCycle = callbacks_.hourCycle;
        props.hint = QStringLiteral("New task");
        props.text = task_.title;
        props.maxLines = kMaxTitleLines;
        props.onChanged = [this](const QString& text) {
            if (callbacks_.onTitleChanged) callbacks_.onTitleChanged(text);
        };
        props.onDueDate = [this](const DueDate& due) {
            if (callbacks_.onTitleDueDate) callbacks_.onTitleDueDate(due);
        };
        props.onSubmit = [this](const QString&) {
            QPointer<TaskRow> self(this);
            if (callbacks_.onTitleSubmitted) callbacks_.onTitleSubmitted();
            if (self) stopEditing(true);
        };
        props.onEscape = [this] { stopEditing(true); };
        props.onDeleteEmpty = [this] {
            if (callbacks_.onDeleteEmpty) callbacks_.onDeleteEmpty();
        };
        props.onMoveFocus = [this](bool up) {
            if (callbacks_.onMoveEditing) callbacks_.onMoveEditing(up);
        };
        // The row's own keys act from inside the title too; Ctrl+Enter opens the task.
        props.passesUp = [](const QKeyEvent& event) { return taskRowIntentFor(event.key(), event.modifiers()).has_value(); };
        props.onFocusChanged = [this](bool focused) { titleFocusChanged(focused); };
        props.tokens = callbacks_.tokens;
        props.onUserChosen = [this](const User& user) {
            if (callbacks_.onTitleUser) callbacks_.onTitleUser(user);
        };
        props.onLabelChosen = [this](const QString& label) {
            if (callbacks_.onTitleLabel) callbacks_.onTitleLabel(label);
        };
        title_ = new TaskTitleField(std::move(props), this);
        title_->editor().installEventFilter(this);
        if (callbacks_.onEditingChanged) callbacks_.onEditingChanged(true);
    }
    update();
    placeTitle();
    title_->show();
    title_->focusTitle();
    if (at) {
        // The press goes on to the field, which puts the caret under it.
        kit::editor::AttributedTextField& editor = title_->editor();
        const QPointF local = editor.mapFrom(this, *at);
        QMouseEvent press(QEvent::MouseButtonPress, local, editor.mapToGlobal(local), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&editor, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, local, editor.mapToGlobal(local), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&editor, &release);
    }
}

void TaskRow::stopEditing(bool keepSelection) {
    if (!title_) return;
    QPointer<TaskTitleField> title = title_;
    title_ = nullptr;
    if (keepSelection) setFocus(Qt::OtherFocusReason);
    title->hide();
    title->deleteLater();
    update();
    if (callbacks_.onEditingChanged) callbacks_.onEditingChanged(false);
}

void TaskRow::titleFocusChanged(bool focused) {
    updateEmptyChips();
    if (focused) {
        update();
        if (callbacks_.onSelected) callbacks_.onSelected();
        return;
    }
    // The keyboard went elsewhere. A popover opened from the row (or the window left) gives it
    // back when it goes, so the title stays open; anything else ends editing.
    QPointer<TaskRow> self(this);
    QMetaObject::invokeMethod(this, [self] {
        if (!self || !self->title_ || self->title_->hasTitleFocus()) return;
        QWidget* now = QApplication::focusWidget();
        if (!now || now->window() != self->window() || kit::WindowContext::of(self).overlay().routeCount() > 0) return;
        self->stopEditing(false);
    }, Qt::QueuedConnection);
}

void TaskRow::placeTitle() {
    if (!title_) return;
    // The field breaks its text where the painted title does: its text as wide as the title's
    // room, its first line where a one-line title stands; more lines grow it downwards.
    const kit::editor::AttributedTextField::Props& field = title_->editor().props();
    const int chrome = int(std::ceil(field.padding.left() + field.padding.right() + field.caretWidth));
    const int lineHigh = int(std::ceil(field.lineHeight.value_or(field.textStyle.lineHeight()) + field.padding.top() + field.padding.bottom()));
    const int width = std::max(40, std::min(editingTitleWidth(), wrappedTitle(this->width()).wrapWidth + chrome));
    const int top = (std::min(height(), kTaskRowHeight) - lineHigh) / 2;
    const QRect place(kTitleLeft, top, width, std::max(lineHigh, title_->sizeHint().height()));
    if (title_->geometry() != place) title_->setGeometry(place);
}

void TaskRow::resizeEvent(QResizeEvent* event) {
    // Another width may break the title onto more or fewer lines.
    if (event->oldSize().width() != width() && !isRevealing() && wantedHeight(width()) != wantedHeight(event->oldSize().width())) {
        if (height_) height_->jumpTo(wantedHeight(width()));
        updateGeometry();
    }
    placeTitle();
    updateAvatar();
    placeFavicon();
    placeSubHeader();
}

void TaskRow::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton) && !kit::ofAFinger(*event)) {
        // A row that came under a resting pointer heard no enter: the first move tells it.
        if (!hovered_) {
            hovered_ = true;
            updateAvatar();
            placeFavicon();
        }
        pointer_ = event->position().toPoint();
        // The pointer came onto the empty assignee button or left it.
        if (wantsAssigneeTarget(assigneeRect()) == (!assigneeTarget_ || assigneeTarget_->isHidden())) placeAssigneeTarget();
        update();
    }
    if (dragFrom_ && (event->buttons() & Qt::LeftButton) && !isEditing() && callbacks_.onDragStart &&
        (event->position().toPoint() - *dragFrom_).manhattanLength() >= QApplication::startDragDistance()) {
        const QPoint from = *dragFrom_;
        dragFrom_.reset();
        tapFrom_.reset();
        callbacks_.onDragStart(from);
        event->accept();
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void TaskRow::fingerTakenBack() {
    // Only a finger's press: a mouse button held meanwhile still clicks.
    if (!tapFrom_ || !tapFrom_->finger) return;
    tapFrom_.reset();
    pressTakenBack_ = true;
}

void TaskRow::mouseReleaseEvent(QMouseEvent* event) {
    dragFrom_.reset();
    const std::optional<Tap> tap = std::exchange(tapFrom_, std::nullopt);
    // A finger held until its long press is recognised opened the touch menu instead: that
    // press is no tap.
    constexpr quint64 kLongPressMs = 300;
    if (event->button() == Qt::LeftButton && tap && callbacks_.onOpen && rect().contains(event->position().toPoint()) &&
        (event->position().toPoint() - tap->at).manhattanLength() < QApplication::startDragDistance() &&
        !(tap->finger && event->timestamp() - tap->time >= kLongPressMs)) {
        event->accept();
        callbacks_.onOpen();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void TaskRow::mouseDoubleClickEvent(QMouseEvent* event) {
    // A press right after a finger the system took back is a press of its own, though Qt counts
    // it as the second of a double click: it may be a tap.
    if (std::exchange(pressTakenBack_, false)) return mousePressEvent(event);
    // The first click of a double click opened the task already (or went into the title); the
    // second press is one more press there, which opens nothing more.
    QWidget::mouseDoubleClickEvent(event);
    tapFrom_.reset();
}

void TaskRow::contextMenuEvent(QContextMenuEvent* event) {
    if (!callbacks_.onContextMenu) return QWidget::contextMenuEvent(event);
    // The row whose menu is open is the selected one: the menu's popover entries open at it.
    if (!holdsFocus()) setFocus(Qt::MouseFocusReason);
    callbacks_.onContextMenu(event->globalPos());
    event->accept();
}

bool TaskRow::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        QString text;
        const LineLayout line = lineLayout();
        if (line.due.contains(help->pos())) text = dueTooltip(task_);
        else if (line.labels.contains(help->pos())) text = labelsTooltip(int(task_.labels.size()));
        if (text.isEmpty()) QToolTip::hideText();
        else QToolTip::showText(help->globalPos(), text, this);
        return true;
    }
    return QWidget::event(event);
}

void TaskRow::focusInEvent(QFocusEvent* event) {
    updateEmptyChips();
    placeSubHeader();
    updateAvatar();
    placeFavicon();
    update();
    if (callbacks_.onSelected) callbacks_.onSelected();
    QWidget::focusInEvent(event);
}

void TaskRow::focusOutEvent(QFocusEvent* event) {
    updateEmptyChips();
    placeSubHeader();
    updateAvatar();
    placeFavicon();
    update();
    QWidget::focusOutEvent(event);
}

void TaskRow::enterEvent(QEnterEvent* event) {
    if (kit::fromATouchScreen(*event)) return;
    hovered_ = true;
    pointer_ = event->position().toPoint();
    updateAvatar();
    placeFavicon();
    update();
}

void TaskRow::leaveEvent(QEvent*) {
    hovered_ = false;
    pointer_.reset();
    updateAvatar();
    placeFavicon();
    update();
}

}  // namespace quillane

#include "moc_task_row.cpp"
