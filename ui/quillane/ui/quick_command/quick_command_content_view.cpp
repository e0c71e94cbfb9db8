/*
 * Builds the quick command's panel: an entry row with a tokenizing text field above a list of
 * painted rows. Typed text, @ and # tokens and recognised due dates go from the text controller
 * and the due-date plugin to one content controller, which edits the field back through closures.
 * Its change notice runs contentChanged, which rebuilds the rows, fits the height and refreshes
 * the marks beside the field. Keys come in through onKey, whether the field or the hidden key
 * widget has the focus. Listeners are connected after the widgets exist and dropped before the
 * members they use.
 */
#include "ui/quillane/ui/quick_command/quick_command_content_view.h"

#include "ui/quillane/ui/tutorial/coachmark_conductor.h"

#include "ui/quillane/business_logic/tasks/models/task_due_formatter.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/quillane/ui/due_date/due_date_attributions.h"
#include "ui/quillane/ui/due_date/due_date_localized_repetition.h"
#include "ui/quillane/ui/task_list/view/task_chips.h"
#include "ui/quillane/design_system/components/avatar/user_avatar.h"
#include "ui/quillane/design_system/components/avatar/user_stub.h"
#include "ui/quillane/business_logic/users/user_use_cases.h"
#include "ui/zyn_design/src/theme/color_scheme.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/theme/quillane_theme_data.h"
#include "ui/zyn_design/src/theme/quillane_typography.h"
#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"
#include "ui/zyn_design/src/widgets/tooltip/zyn_tooltip.h"

#include <QEvent>
#include <QFontMetrics>
#include <QImage>
#include <QHBoxLayout>
#include <QKeyEvent>

#include <functional>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

namespace quillane {

using kit::editor::TextFieldContext;
using kit::editor::TextFieldKeyboardHandlerResult;

namespace {

// A widget without looks that takes the keyboard and hands its key presses to `onKey` (true:
// used up; otherwise they go on to the parents).
class RowKeys final : public QWidget {
public:
    RowKeys(std::function<bool(const QKeyEvent&)> onKey, QWidget* parent) : QWidget(parent), onKey_(std::move(onKey)) {
        setObjectName(QStringLiteral("quickCommandRowKeys"));
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // The widget stays shown at one pixel because Qt gives no keyboard focus to a hidden
        // widget. Being transparent for the mouse, it takes no click from the corner it covers.
        setGeometry(0, 0, 1, 1);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        // Ignoring the event is what makes Qt offer the key to the parent widget, so a key that
        // onKey_ turns down is not lost here.
        if (onKey_ && onKey_(*event)) event->accept();
        else event->ignore();
    }

private:
    std::function<bool(const QKeyEvent&)> onKey_;
};

// Sends the keyboard on to `rows` whenever `field` takes it while `onRows` says so.
class FocusRedirect final : public QObject {
public:
    // The redirect is a child of the field it watches, so it goes away with the field and needs no
    // other owner. The target is held weakly, since the two widgets may be destroyed in either
    // order.
    FocusRedirect(QWidget* field, QWidget* rows, std::function<bool()> onRows) : QObject(field), rows_(rows), onRows_(std::move(onRows)) {
        field->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::FocusIn && rows_ && onRows_ && onRows_()) {
            QPointer<QWidget> rows = rows_;
            // The focus moves only once the event loop runs again, because the field is still in
            // the middle of taking it. By then the target may be gone, hence the weak copy; and
            // with this as the context the call is dropped if the redirect itself is destroyed
            // first.
            QMetaObject::invokeMethod(this, [rows] {
                if (rows) rows->setFocus(Qt::OtherFocusReason);
            }, Qt::QueuedConnection);
        }
        // The field still gets its own FocusIn, so its focus state stays consistent with the
        // FocusOut that follows when the rows take over.
        return false;
    }

private:
    QPointer<QWidget> rows_;
    std::function<bool()> onRows_;
};

}  // namespace

namespace {

constexpr int kInsetX = 24;
constexpr int kRowHeight = 48;
// This caps the result lists only; the action rows are laid out at full height. It is no multiple
// of the row height: 200 pixels hold four rows of 48 and an 8-pixel strip of the fifth.
constexpr int kMaxListHeight = 200;
constexpr int kEntryHeight = 80;
constexpr int kBottomGap = 16;
constexpr double kRadius = QuickCommandContentView::kCornerRadius;

// The member order matters: buildRows fills most rows by position (title, subtitle, highlighted,
// trailing hint, empty, icon). A member inserted in the middle would shift those values into the
// wrong places.
struct Row {
    QString title;
    QString subtitle;
    // Drawn highlighted: the selected fill, the accent mark and the Return-key chip.
    bool highlighted = false;
    // A trailing hint beside the title ("Create label").
    QString trailingHint;
    // The empty view: no highlight, secondary colours.
    bool empty = false;
    // The leading icon (none: the person's round avatar).
    const zyn::QuillaneIconData* icon = nullptr;
    // The icon in the accent colour even when the row is not highlighted (the action rows).
    bool accentIcon = false;
};


}  // namespace

// The rows under the entry row, drawn from the content's state; a click takes the row under it.
class QuickCommandResultArea final : public QWidget {
public:
    QuickCommandResultArea(QuickCommandContentController& content, HourCycle hourCycle, QWidget* parent)
        : QWidget(parent), content_(content), hourCycle_(hourCycle) {
        // Without tracking, Qt sends move events only while a button is held, and the hover fill
        // would not follow the pointer.
        setMouseTracking(true);
        setCursor(Qt::PointingHandCursor);
    }

    // The rows as last built from the content.
    const std::vector<Row>& rows() const { return rows_; }

    // Rebuilds the rows from the content's state; the height follows.
    void refresh() {
        rows_ = buildRows();
        const int count = static_cast<int>(rows_.size());
        // Seven users would need 7 * 48 = 336 pixels and get 200, while four actions get their
        // full 192. With no rows at all, as for a due date not yet recognised, the height is 0 and
        // the area vanishes.
        height_ = content_.selectionType() == TokenSelectionType::none ? count * kRowHeight : std::min(count * kRowHeight, kMaxListHeight);
        setFixedHeight(height_);
        update();
    }

    // This is the height set by the last refresh, not one worked out anew, so contentChanged can
    // read it before and after a refresh to see whether the panel must be resized.
    int contentHeight() const { return height_; }

    // Row i has to stand for action or result i of the content, because a click hands the row's
    // index straight back to clickAction or clickResult. Each action therefore adds exactly one
    // row, and the only extra rows are the ones that stand in for an empty result list.
    std::vector<Row> buildRows() const {
        std::vector<Row> out;
        const int highlighted = content_.highlightedIndex();
        switch (content_.selectionType()) {
        case TokenSelectionType::none: {
            const auto actions = content_.actions();
            for (std::size_t i = 0; i < actions.size(); ++i) {
                Row row;
                row.accentIcon = true;
                switch (actions[i]) {
                case QuickCommandAction::createTask:
                    row.title = QStringLiteral("Create task");
                    row.subtitle = QStringLiteral("Use @ to assign or # to add a label");
                    row.icon = &zyn::QuillaneIcons::task;
                    break;
                case QuickCommandAction::createList:
                    row.title = QStringLiteral("New list");
                    row.icon = &zyn::QuillaneIcons::list;
                    break;
                case QuickCommandAction::talk:
                    // The label depends on whether meeting summaries are enabled; the action
                    // behind the row is the same in both cases.
                    row.title = content_.meetingSummariesEnabled() ? QStringLiteral("Voice tasks and notes") : QStringLiteral("Talk");
                    row.icon = &zyn::QuillaneIcons::talk;
                    break;
                case QuickCommandAction::meetingSummaries:
                    row.title = QStringLiteral("Summarize a meeting");
                    row.icon = &zyn::QuillaneIcons::talk;
                    break;
                case QuickCommandAction::removeLinkedApp:
                    row.title = QStringLiteral("Remove linked app");
                    row.icon = &zyn::QuillaneIcons::app_link_remove;
                    if (content_.linkedApp()) row.subtitle = content_.linkedApp()->name;
                    break;
                }
                row.highlighted = static_cast<int>(i) == highlighted;
                out.push_back(row);
            }
            break;
        }
        case TokenSelectionType::user: {
            const auto& users = content_.userResults();
            if (users.empty()) {
                // The row is marked empty, which keeps it from being highlighted, hovered or
                // clicked: there is no user behind index 0 to choose.
                out.push_back(Row{QStringLiteral("No results"), QStringLiteral("Try another name"), false, {}, true, &zyn::QuillaneIcons::info});
            }
            for (std::size_t i = 0; i < users.size(); ++i) {
                // No icon is given, and that is what makes paintEvent draw the round avatar with
                // the name's first letter instead.
                out.push_back(Row{displayName(users[i]), {}, static_cast<int>(i) == highlighted, {}, false});
            }
            break;
        }
        case TokenSelectionType::label: {
            const auto& labels = content_.labelResults();
            if (labels.isEmpty()) {
                // With no match there are two cases. If labels exist, the typed term itself
                // becomes the one row, always highlighted, and offers to create that label; if
                // none exist, an explanatory row that cannot be clicked is shown.
                if (content_.hasLabels()) {
                    out.push_back(Row{content_.searchTerm(), {}, true, QStringLiteral("Create label"), false, &zyn::QuillaneIcons::label});
                } else {
                    out.push_back(Row{QStringLiteral("No labels exist"), QStringLiteral("Type #labelname to create one"), false, {}, true,
                                      &zyn::QuillaneIcons::info});
                }
            }
            for (int i = 0; i < labels.size(); ++i) {
                // Only the typed term offered as a new label is ever drawn highlighted.
                const bool offered = i == 0 && content_.createNewLabel();
                out.push_back(Row{labels[i], {}, offered, offered ? QStringLiteral("Create label") : QString(), false, &zyn::QuillaneIcons::label});
            }
            break;
        }
        case TokenSelectionType::dueDate:
            // Until a date is recognised this case adds no row. There is never more than one, so
            // the highlight is on it exactly when the highlighted index is 0.
            if (const auto& due = content_.recognisedDueDate()) {
                // A repeating date is described by its repetition and gets the repeat icon; a
                // single date is given as relative text with the calendar icon. Both follow the
                // hour cycle handed to the constructor.
                const QString title = due->repetition
                                          ? getLocalizedRepetition(*due, AppLocalizations::current(), hourCycle_ == HourCycle::twentyFour)
                                          : TaskDueFormatter::relativeDueString(due->due, hourCycle_ == HourCycle::twentyFour);
                out.push_back(Row{title, {}, highlighted == 0, {}, false,
                                  due->repetition ? &zyn::QuillaneIcons::repeat : &zyn::QuillaneIcons::calendar});
            }
            break;
        }
        return out;
    }

    QSize sizeHint() const override { return {QuickCommandContentView::kMaxWidth, contentHeight()}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        const zyn::QuillaneThemeData theme = zyn::QuillaneTheme::of(this);
        const zyn::ColorScheme& colors = theme.colorScheme();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const auto& all = rows_;
        // Keep the highlighted row in view when the list scrolls.
        int first = 0;
        // At least one row counts as visible even when the area is lower than a row; a count of 0
        // would push a highlighted row 0 out of view.
        const int visible = std::max(1, height() / kRowHeight);
        for (std::size_t i = 0; i < all.size(); ++i) {
            // The list is moved just far enough to make the highlighted row the last full one. At
            // 200 pixels four rows fit, so with row 5 highlighted first is 5 - 4 + 1 = 2, and rows
            // 2 to 5 are drawn in full with a strip of row 6 below.
            if (all[i].highlighted && static_cast<int>(i) >= visible) first = static_cast<int>(i) - visible + 1;
        }
        const QFont titleFont = theme.textTheme().textSingle.toFont();
        const QFont secondaryFont = theme.textTheme().controlsSingle.toFont();
        for (int i = first; i < static_cast<int>(all.size()); ++i) {
            const Row& row = all[i];
            const QRect rect(0, (i - first) * kRowHeight, width(), kRowHeight);
            if (rect.top() >= height()) break;
            if (row.highlighted) {
                painter.fillRect(rect, colors.fill);
                // QRect::right() is the last column inside the rectangle, so a two-pixel mark
                // starting at right() - 1 ends flush with the edge: in a row 600 wide it covers
                // columns 598 and 599.
                painter.fillRect(QRect(rect.right() - 1, rect.top(), 2, rect.height()), zyn::accentRed());
            } else if (!row.empty && rect.contains(hover_)) {
                painter.fillRect(rect, colors.fillSubtle);
            }
            // The leading icon in its 32-pixel square, or the person's avatar.
            const QRectF square(kInsetX, rect.top() + (kRowHeight - 32) / 2.0, 32, 32);
            if (row.icon) {
                // The empty row's colour comes first, then the accent for highlighted and action
                // rows; other rows fall back to the secondary text colour.
                const QColor tint = row.empty ? colors.purple : (row.highlighted || row.accentIcon ? zyn::accentRed() : colors.textSecondary);
                zyn::paintQuillaneIcon(painter, square, zyn::QuillaneIconProps{*row.icon, 24.0, tint}, zyn::iconDefaultsAt(this));
            } else {
                // The 24-pixel circle is centred in the 32-pixel square, so it spans x 28 to 52
                // and lines up with the icons of the rows that have one.
                const QRectF avatar(square.center() - QPointF(12, 12), QSizeF(24, 24));
                painter.setPen(Qt::NoPen);
                painter.setBrush(row.highlighted ? zyn::accentRed() : colors.textSecondary);
                painter.drawEllipse(avatar);
                painter.setPen(colors.textInverse);
                painter.setFont(secondaryFont);
                painter.drawText(avatar, Qt::AlignCenter, row.title.left(1).toUpper());
            }
            // This gives 64, the same as the left margin of the entry row's layout, so that titles
            // start in line with the text field. Change both together.
            const int textX = kInsetX + 32 + 8;
            const int shortcutWidth = row.highlighted ? 32 + 8 : 0;
            // Only a highlighted row gives up 40 pixels at its right for the Return-key chip, so
            // its text may be shortened earlier than that of its neighbours.
            const int textRight = rect.right() - kInsetX - shortcutWidth;
            painter.setFont(titleFont);
            painter.setPen(row.empty ? colors.purple : colors.textPrimary);
            const QFontMetrics titleMetrics(titleFont);
            const QString title = titleMetrics.elidedText(row.title, Qt::ElideRight, textRight - textX);
            const QRect titleRect(textX, rect.top(), titleMetrics.horizontalAdvance(title), kRowHeight);
            painter.drawText(titleRect, Qt::AlignVCenter | Qt::AlignLeft, title);
            // There is room for one secondary text; a subtitle wins over a trailing hint if a row
            // has both.
            const QString secondary = row.subtitle.isEmpty() ? row.trailingHint : row.subtitle;
            if (!secondary.isEmpty()) {
                painter.setFont(secondaryFont);
                painter.setPen(colors.textSecondary);
                const QFontMetrics metrics(secondaryFont);
                const int x = titleRect.right() + 8;
                // A title that fills the whole width puts x beyond textRight, and the difference
                // turns negative. Clamping to 0 leaves the secondary text no room instead of
                // passing on a negative width.
                const QString text = metrics.elidedText(secondary, Qt::ElideRight, std::max(0, textRight - x));
                painter.drawText(QRect(x, rect.top(), std::max(0, textRight - x), kRowHeight), Qt::AlignVCenter | Qt::AlignLeft, text);
            }
            if (row.highlighted) {
                // The Return-key chip: Enter takes this row.
                const QRectF chip(rect.right() - kInsetX - 32 + 0.75, rect.top() + 8.75, 30.5, 30.5);
                painter.setBrush(Qt::NoBrush);
                painter.setPen(QPen(colors.fillStrong, 1.5));
                painter.drawRoundedRect(chip, 8, 8);
                zyn::paintQuillaneIcon(painter, chip, zyn::QuillaneIconProps{zyn::QuillaneIcons::key_return, 16.0, colors.textPrimary},
                                       zyn::iconDefaultsAt(this));
            }
        }
    }

    void mouseMoveEvent(QMouseEvent* event) override {
        hover_ = event->position().toPoint();
        update();
    }
    void leaveEvent(QEvent*) override {
        // The rows start at x 0 and y 0, so the point (-1, -1) lies in none of them and the hover
        // fill disappears.
        hover_ = {-1, -1};
        update();
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // The release decides, not the press: letting go outside the area calls the click off.
        if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
        const int index = event->position().toPoint().y() / kRowHeight;
        const auto& all = rows_;
        if (index < 0 || index >= static_cast<int>(all.size()) || all[index].empty) return;
        if (content_.selectionType() == TokenSelectionType::none) {
            // Here the label results are empty and the row shown is only the typed term, so there
            // is no result index to hand to clickResult; tab() is the way to take the term.
            content_.clickAction(index);
        } else if (content_.selectionType() == TokenSelectionType::label && content_.labelResults().isEmpty()) {
            // The create-label row offers the typed term; a blank term does nothing.
            if (!content_.searchTerm().trimmed().isEmpty()) content_.tab();
        } else {
            content_.clickResult(index);
        }
    }

private:
    QuickCommandContentController& content_;
    HourCycle hourCycle_;
    std::vector<Row> rows_;
    int height_ = 0;
    QPoint hover_{-1, -1};
};

namespace {

// The entry row: the mark at the left, the field, and the labels indicator once a label is chosen.
class EntryRow final : public QWidget {
public:
    EntryRow(QuickCommandContentController& content, QWidget* parent) : QWidget(parent), content_(content) {
        setFixedHeight(kEntryHeight);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The quick command's mark in the accent colour.
        const zyn::IconThemeData defaults = zyn::iconDefaultsAt(this);
        const QRectF square(kInsetX, (height() - 32) / 2.0, 32, 32);
        zyn::paintQuillaneIcon(painter, square, zyn::QuillaneIconProps{zyn::QuillaneIcons::flow, 24.0, zyn::accentRed()}, defaults);
    }

private:
    QuickCommandContentController& content_;
};

}  // namespace

// What the entry has gathered so far, at the row's end: the chosen due as its chip, a label mark
// once a label is chosen, and the assignee's avatar. They show only; clicks and the keyboard go
// past them. `refresh` follows the content.
class ChosenDueChip final : public QWidget {
public:
    // The chip starts hidden, and a hidden widget takes no space in the entry row's layout, so the
    // field has that width until a date is chosen.
    ChosenDueChip(QuickCommandContentController& content, HourCycle hourCycle, QWidget* parent)
        : QWidget(parent), content_(content), hourCycle_(hourCycle) {
        setObjectName(QStringLiteral("quickCommandDueChip"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setFixedHeight(32);
        hide();
    }
    void refresh() {
        const std::optional<DueDate>& due = content_.dueDate();
        // The text is kept so that paintEvent draws the very string the width was measured for;
        // the two would no longer fit each other if it were formatted again while painting.
        text_ = due ? TaskDueFormatter::relativeDueString(due->due, hourCycle_ == HourCycle::twentyFour) : QString();
        // The text as shown, for whoever reads the row.
        setProperty("shownText", text_);
        if (due) setFixedWidth(dueChipWidth(QFontMetrics(font()), text_, due->repetition.has_value()));
        setVisible(due.has_value());
        update();
    }

protected:
    void changeEvent(QEvent* event) override {
        QWidget::changeEvent(event);
        // The width was measured with the theme's font, so a new style or palette needs a fresh
        // measurement and not just a repaint.
        if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) refresh();
    }
    void paintEvent(QPaintEvent*) override {
        const std::optional<DueDate>& due = content_.dueDate();
        if (!due) return;
        const zyn::QuillaneThemeData theme = zyn::QuillaneTheme::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setFont(font());
        paintDueChip(painter, QRect(0, (height() - kChipHeight) / 2, width(), kChipHeight),
                     DueChip{due->due, text_, due->repetition.has_value(), false, false}, theme, this);
    }

private:
    // This hides QWidget::font() on purpose of the measuring code and the painting code alike:
    // both calls in this class get the theme's font, and so the measured width fits the drawn
    // text.
    QFont font() const { return zyn::QuillaneTheme::of(this).textTheme().metadataSingle.toFont(); }

    QuickCommandContentController& content_;
    HourCycle hourCycle_;
    QString text_;
};

// One icon stands for the chosen labels however many there are; their names go only into the
// shownText property, joined by commas.
class ChosenLabelsMark final : public QWidget {
public:
    ChosenLabelsMark(QuickCommandContentController& content, QWidget* parent) : QWidget(parent), content_(content) {
        setObjectName(QStringLiteral("quickCommandLabels"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setFixedSize(32, 32);
        hide();
    }
    void refresh() {
        setProperty("shownText", content_.labels().join(u','));
        setVisible(!content_.labels().isEmpty());
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        zyn::paintQuillaneIcon(painter, QRectF(rect()),
                               zyn::QuillaneIconProps{zyn::QuillaneIcons::label, 20.0, zyn::QuillaneTheme::of(this).colorScheme().textSecondary},
                               zyn::iconDefaultsAt(this));
    }

private:
    QuickCommandContentController& content_;
};

// The avatar is a child widget made for the first assignee, given new props when another is
// chosen, and deleted when there is none.
class ChosenAssignee final : public QWidget {
public:
    ChosenAssignee(QuickCommandContentController& content, QWidget* parent) : QWidget(parent), content_(content) {
        setObjectName(QStringLiteral("quickCommandAssignee"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setFixedSize(32, 32);
        hide();
    }
    void refresh() {
        const std::optional<User>& user = content_.assignee();
        setProperty("shownText", user ? displayName(*user) : QString());
        if (!user) {
            // Deleting the avatar also clears the QPointer, so the next assignee gets a new one.
            // Resetting shown_ goes with it: otherwise choosing the same user again would look
            // unchanged and leave the widget without an avatar.
            delete avatar_;
            shown_.reset();
            hide();
            return;
        }
        // An empty shown_ differs from any id, so the first assignee passes this test too. Later
        // refreshes with the same id leave the avatar as it is, which matters because every
        // content change comes through here.
        if (shown_ != user->id) {
            UserAvatar::Props props{UserStub::fromUser(*user), 20.0};
            if (avatar_) avatar_->setProps(std::move(props));
            else avatar_ = new UserAvatar(std::move(props), this);
            avatar_->setAttribute(Qt::WA_TransparentForMouseEvents);
            // An offset of 6 centres the 20-pixel avatar in the 32-pixel widget.
            avatar_->setGeometry(6, 6, 20, 20);
            avatar_->show();
            shown_ = user->id;
        }
        show();
    }

private:
    QuickCommandContentController& content_;
    QPointer<UserAvatar> avatar_;
    std::optional<QString> shown_;
};

// The application the task will come from, beside the field: its icon (22 pixels; the source
// placeholder without one). Hovered, a badge with the dismiss icon lies over it, whose click
// forgets the app, and the pointer tooltip names it.
class LinkedAppButton final : public QWidget {
public:
    LinkedAppButton(QuickCommandContentController& content, QWidget* parent) : QWidget(parent), content_(content) {
        setObjectName(QStringLiteral("linkedAppButton"));
        setFixedSize(32, 32);
        setCursor(Qt::PointingHandCursor);
        // With this attribute Qt sends the HoverEnter and HoverLeave events that event() waits
        // for.
        setAttribute(Qt::WA_Hover);
        hide();
    }

    void refresh() {
        const std::optional<ForegroundApp>& app = content_.linkedApp();
        const QString tooltip = app ? QStringLiteral("Linked to: %1").arg(app->name) : QString();
        // Refresh runs on every content change, so the icon is decoded and the tooltip set only
        // when the app differs from the one shown. Unlinking empties shown_, and linking the same
        // app again then loads both anew.
        if (app && (!shown_ || *shown_ != *app)) {
            // Data that cannot be decoded gives a null image, just like an app without an icon,
            // and paintEvent draws the placeholder for both.
            icon_ = app->icon ? QImage::fromData(*app->icon) : QImage();
            if (tooltip_) tooltip_->setProps({tooltip});
            else tooltip_ = new zyn::ZynTooltip(this, {tooltip});
        }
        shown_ = app;
        setVisible(app.has_value());
        update();
    }

protected:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave) update();
        return QWidget::event(event);
    }
    void paintEvent(QPaintEvent*) override {
        const zyn::ColorScheme& colors = zyn::QuillaneTheme::of(this).colorScheme();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF icon(5, 5, 22, 22);
        if (!icon_.isNull()) {
            QPainterPath rounded;
            rounded.addRoundedRect(icon, 6, 6);
            painter.save();
            // The clip rounds the app icon's corners. It is undone by restore() before the badge,
            // which is larger than the icon and would be cut off by it.
            painter.setClipPath(rounded);
            painter.drawImage(icon, icon_);
            painter.restore();
        } else {
            zyn::paintQuillaneIcon(painter, icon, zyn::QuillaneIconProps{zyn::QuillaneIcons::source_placeholder, 22.0, colors.textSecondary},
                                   zyn::iconDefaultsAt(this));
        }
        // The badge belongs to the hovered state alone, which is why event() asks for a repaint
        // whenever the pointer enters or leaves.
        if (!underMouse()) return;
        const QRectF badge(4, 4, 24, 24);
        QPainterPath path;
        path.addRoundedRect(badge, 8, 8);
        QColor tint = colors.fillSubtle;
        tint.setAlphaF(0.85);
        painter.fillPath(path, tint);
        zyn::paintQuillaneIcon(painter, badge, zyn::QuillaneIconProps{zyn::QuillaneIcons::dismiss_filled, 12.0, colors.textPrimary},
                               zyn::iconDefaultsAt(this));
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // Only the 24-pixel badge reacts; a release on the 4-pixel rim around it does nothing.
        if (event->button() != Qt::LeftButton || !QRectF(4, 4, 24, 24).contains(event->position())) return;
        // clickAction takes a position, and that depends on which actions are offered now, so the
        // remove action is looked up at the time of the click. If it is not among them, the click
        // has no effect. The list is a copy, and the loop ends with the call, so a change it
        // causes cannot disturb the search.
        const std::vector<QuickCommandAction> actions = content_.actions();
        for (std::size_t i = 0; i < actions.size(); ++i)
            if (actions[i] == QuickCommandAction::removeLinkedApp) return content_.clickAction(static_cast<int>(i));
    }

private:
    QuickCommandContentController& content_;
    std::optional<ForegroundApp> shown_;
    QImage icon_;
    QPointer<zyn::ZynTooltip> tooltip_;
};

QuickCommandContentView::QuickCommandContentView(QuickCommandContentController::Host host,
                                                 std::shared_ptr<DateTimeRecognizers> recognizers, HourCycle hourCycle,
                                                 QWidget* parent)
    : QWidget(parent), hourCycle_(hourCycle) {
    setAttribute(Qt::WA_TranslucentBackground);
    // The plugin has to exist before the controller, which is given a bare pointer to it and does
    // not own it.
    plugin_ = std::make_unique<DueDateZynTextFieldPlugin>(DueDateMatchFinder(hourCycle, std::move(recognizers)));
    controller_ = std::make_unique<TokenizingAttributedTextEditingController>(QStringList{"@", "#"},
                                                                              std::vector<TokenizingZynTextFieldPlugin*>{plugin_.get()});

    // These closures are the content controller's way to change the field. It is created before
    // the field widget, so the one closure that uses field_ checks it first.
    QuickCommandContentController::Field edits;
    edits.clearComposingToken = [this] { controller_->clearComposingToken(ComposingTokenCancelReason::clientRequest); };
    edits.deleteComposingToken = [this] { controller_->deleteComposingToken(); };
    edits.removeComposingDueDate = [this] { plugin_->removeComposingText(*controller_); };
    edits.cancelDueDateComposing = [this] { plugin_->cancelDueDateComposing(*controller_); };
    edits.clear = [this] {
        controller_->setText(kit::editor::AttributedText());
        // The caret is set explicitly as well: after "Buy milk" it could stand at 8, an offset the
        // empty text does not have.
        controller_->setSelection(kit::editor::TextSelection::collapsed(0));
    };
    edits.focusWithCaret = [this] {
        // A negative offset means there is no caret. It is then put at the end of the text, while
        // a caret that is already there keeps its place.
        if (controller_->selection().extentOffset < 0) {
            controller_->setSelection(kit::editor::TextSelection::collapsed(controller_->text().text().size()));
        }
        if (field_) field_->field().setFocus();
    };
    content_ = std::make_unique<QuickCommandContentController>(std::move(host), std::move(edits));

    tokens_.started = [this](const ComposingTokenChangeDetails& d) {
        // The first character of the trigger tells the content which kind of token is meant, and
        // at(0) needs a trigger that is not empty.
        if (!d.trigger.isEmpty()) content_->onTokenStarted(d.trigger.at(0), d.value);
    };
    tokens_.changed = [this](const ComposingTokenChangeDetails& d) {
        if (!d.trigger.isEmpty()) content_->onTokenChanged(d.trigger.at(0), d.value);
    };
    tokens_.cancelled = [this](const ComposingTokenEndDetails& d) {
        if (!d.trigger.isEmpty()) content_->onTokenCancelled(d.trigger.at(0));
    };
    controller_->setTokenListener(&tokens_);
    controller_->setSelection(kit::editor::TextSelection::collapsed(0));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, kBottomGap);
    column->setSpacing(0);
    entryRow_ = new EntryRow(*content_, this);
    auto* entry = new QHBoxLayout(entryRow_);
    // The left margin of 24 + 32 + 8 = 64 leaves room for the mark that EntryRow paints itself,
    // which is not a widget in this layout.
    entry->setContentsMargins(kInsetX + 32 + 8, 0, kInsetX, 0);
    entry->setSpacing(0);

    TokenizingZynTextField::Props props;
    props.controller = controller_.get();
    props.textStyle = zyn::QuillaneTheme::of(this).textTheme().h3;
    props.textStyle.color.reset();
    props.hintText = QStringLiteral("New task");
    props.caretWidth = 1.5;
    // The field offers its keys to onKey through this handler, and rowKeys_ below uses the same
    // function, so both places follow the same rules.
    props.hostHandlers.push_back([this](const QKeyEvent& event, TextFieldContext&) { return onKey(event); });
    props.textStyleBuilder = std::make_shared<const kit::editor::InlineTextStyler>(
        [this](const kit::editor::AttributionSet& attributions, QTextCharFormat& format) {
            // Text of a due date still being composed takes the field's token colour. The check of
            // field_ covers a styling pass that comes before the new field has been assigned.
            if (field_ && attributions.contains(*dueDateComposing())) format.setForeground(field_->tokenColor());
        });
    field_ = new TokenizingZynTextField(std::move(props), entryRow_);
    field_->setFixedHeight(32);
    field_->field().setObjectName(QStringLiteral("quickCommandField"));
    entry->addWidget(field_);
    entry->addSpacing(4);
    linkedApp_ = new LinkedAppButton(*content_, entryRow_);
    entry->addWidget(linkedApp_);
    dueChip_ = new ChosenDueChip(*content_, hourCycle_, entryRow_);
    entry->addWidget(dueChip_);
    labelsMark_ = new ChosenLabelsMark(*content_, entryRow_);
    entry->addWidget(labelsMark_);
    assignee_ = new ChosenAssignee(*content_, entryRow_);
    entry->addWidget(assignee_);
    column->addWidget(entryRow_);

    // This widget only keeps one pixel free in the column. The line itself is drawn by the view's
    // paintEvent at y = kEntryHeight, and sizeHint counts the pixel as its + 1.
    auto* divider = new QWidget(this);
    divider->setFixedHeight(1);
    divider->setObjectName(QStringLiteral("quickCommandDivider"));
    column->addWidget(divider);
    results_ = new QuickCommandResultArea(*content_, hourCycle_, this);
    column->addWidget(results_);
    setFocusProxy(field_);
    rowKeys_ = new RowKeys([this](const QKeyEvent& event) { return onKey(event) == TextFieldKeyboardHandlerResult::handled; }, this);
    // Pending coachmarks count here as well, unlike in tutorialOnRows, so the keyboard can move to
    // the rows before the coachmark is active. Until it is, onKey treats the keys as usual.
    new FocusRedirect(&field_->field(), rowKeys_, [this] {
        const std::optional<CoachmarkKey> coachmark = CoachmarkConductor::activeOrPendingCoachmark(this);
        return coachmark == CoachmarkKeys::selectNewList || coachmark == CoachmarkKeys::commitListSelection;
    });

    textListening_ = controller_->addListener([this] { content_->onTextChanged(controller_->text().text()); });
    dueListening_ = plugin_->composingDueDateNotifier().addListener([this] { content_->onDueDateRecognised(plugin_->composingDueDate()); });
    // contentChanged uses the result area and all the marks, so this listener must not be added
    // before they have been created.
    contentListening_ = content_->addListener([this] { contentChanged(); });
    setFixedWidth(kMaxWidth);
    // No change has been announced yet, so this first call fills the rows and gives the panel its
    // initial size.
    contentChanged();
}

QuickCommandContentView::~QuickCommandContentView() {
    // The listeners go first, so that nothing done during the teardown reaches the content
    // controller once it is disposed of. The token listener is a member of this object too and is
    // taken from the controller for the same reason.
    textListening_ = {};
    plugin_->composingDueDateNotifier().removeListener(dueListening_);
    content_->dispose();
    controller_->setTokenListener(nullptr);
    // The field uses the controller and the plugin, which go with this object's members before
    // QWidget would delete its children.
    delete field_;
    field_ = nullptr;
}

QStringList QuickCommandContentView::rowTitles() const {
    QStringList titles;
    for (const Row& row : results_->rows()) titles << row.title;
    return titles;
}

QWidget* QuickCommandContentView::resultArea() const { return results_; }

// The parts are stacked as in the column layout: with four action rows the height is 80 + 1 + 192
// + 16 = 289. A change to the layout's margins or the divider has to be made here too.
QSize QuickCommandContentView::sizeHint() const {
    return {kMaxWidth, kEntryHeight + 1 + results_->contentHeight() + kBottomGap};
}

bool QuickCommandContentView::tutorialOnRows() const {
    const std::optional<CoachmarkKey> coachmark = CoachmarkConductor::activeCoachmark(this);
    // With no active coachmark the optional is empty and equals neither key, so the answer is
    // false.
    return coachmark == CoachmarkKeys::selectNewList || coachmark == CoachmarkKeys::commitListSelection;
}

TextFieldKeyboardHandlerResult QuickCommandContentView::onKey(const QKeyEvent& event) {
    // While the tutorial points at the action rows, the field takes no text, Escape does nothing
    // and Enter first moves the highlight down to "Create list".
    const std::optional<CoachmarkKey> coachmark = CoachmarkConductor::activeCoachmark(this);
    // This comes before the modifier test, so shortcuts with Control or Alt are held back as well.
    // Up and Down go on to the switch, and so does Enter at commitListSelection, where it takes
    // the highlighted row.
    if (tutorialOnRows()) {
        const bool enter = event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
        if (enter && coachmark == CoachmarkKeys::selectNewList) {
            content_->moveDown();
            return TextFieldKeyboardHandlerResult::handled;
        }
        if (!enter && event.key() != Qt::Key_Up && event.key() != Qt::Key_Down) return TextFieldKeyboardHandlerResult::handled;
    }
    // Shortcuts are left to the handlers after this one. Shift is not in the mask, so Shift+Up
    // still moves the highlight, and neither is the keypad modifier, so the keypad's Enter works
    // like Return.
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return TextFieldKeyboardHandlerResult::notHandled;
    switch (event.key()) {
    case Qt::Key_Up:
        // The highlight moves; the caret never does.
        content_->moveUp();
        return TextFieldKeyboardHandlerResult::handled;
    case Qt::Key_Down:
        content_->moveDown();
        return TextFieldKeyboardHandlerResult::handled;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Shift+Enter does not take the row; it is passed on.
        if (event.modifiers() & Qt::ShiftModifier) return TextFieldKeyboardHandlerResult::notHandled;
        return content_->enter() ? TextFieldKeyboardHandlerResult::handled : TextFieldKeyboardHandlerResult::notHandled;
    case Qt::Key_Tab:
        // Shift+Tab does not come here, since Qt reports it as Key_Backtab, which ends in the
        // default case.
        return content_->tab() ? TextFieldKeyboardHandlerResult::handled : TextFieldKeyboardHandlerResult::notHandled;
    case Qt::Key_Escape:
        // Escape works in steps: the content may use it first, then a composing token or a
        // selected stretch of text sends it on to the later handlers, and only a plain caret with
        // no token closes the panel.
        if (content_->escape()) return TextFieldKeyboardHandlerResult::handled;
        // A composing token is the token handler's to cancel; with none, Escape dismisses.
        if (controller_->activeComposingToken() || !controller_->selection().isCollapsed()) return TextFieldKeyboardHandlerResult::notHandled;
        content_->dismiss();
        return TextFieldKeyboardHandlerResult::handled;
    default: return TextFieldKeyboardHandlerResult::notHandled;
    }
}

void QuickCommandContentView::contentChanged() {
    const int before = results_->contentHeight();
    results_->refresh();
    // A visible panel is resized only when the list's height changed. A hidden one is always
    // fitted, so that it has its proper size when it is shown.
    if (results_->contentHeight() != before || !isVisible()) {
        updateGeometry();
        adjustSize();
    }
    linkedApp_->refresh();
    dueChip_->refresh();
    labelsMark_->refresh();
    assignee_->refresh();
    entryRow_->update();
    update();
}

void QuickCommandContentView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) update();
}

void QuickCommandContentView::setFramed(bool framed) {
    framed_ = framed;
    update();
}

void QuickCommandContentView::paintEvent(QPaintEvent*) {
    const zyn::QuillaneThemeData theme = zyn::QuillaneTheme::of(this);
    const zyn::ColorScheme& colors = theme.colorScheme();
    QPainter painter(this);
    // Without the frame nothing is filled behind the content, and the translucent background stays
    // clear apart from the divider.
    if (!framed_) {
        painter.fillRect(QRect(0, kEntryHeight, width(), 1), colors.fill);
        return;
    }
    // A window shaped to the frame (no compositing manager blends its edges with what is behind)
    // shows each of its pixels as it is: those the frame's smooth edge leaves partly clear would
    // show dark. Under the frame the window is opaque in the border's colour (a see-through shade
    // over the background); the shape cuts off what lies outside it.
    if (window() != this && !window()->mask().isEmpty()) {
        painter.fillRect(rect(), colors.background);
        painter.fillRect(rect(), colors.fill);
    }
    painter.setRenderHint(QPainter::Antialiasing);
    // The rounded frame with its 1-pixel border drawn inside, and the divider under the entry row.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(frame, kRadius, kRadius);
    painter.fillPath(path, colors.background);
    painter.setPen(QPen(colors.fill, 1));
    painter.drawPath(path);
    // The divider comes last because the frame's fill would cover it.
    painter.fillRect(QRect(0, kEntryHeight, width(), 1), colors.fill);
}

}  // namespace quillane

#include "moc_quick_command_content_view.cpp"
