/*
 * Builds the popover that edits a due, its time, reminder and repetition, showing one of four
 * views at a time. The views share one view model, which outlives each of them and passes changes
 * on to the caller's callbacks. The date view writes to the model at once, while the other three
 * keep their choice to themselves and write it when they are left or "Done" is pressed. A model
 * change runs the view's refresh, which sets the properties of its rows anew. Moving between views
 * goes through showContent, which replaces the old view and hands over the keyboard.
 */
#include "ui/quillane/ui/popovers/due_date/view/due_date_selection_popover.h"

#include "kit/widgets/animated_value.h"
#include "kit/widgets/curves.h"
#include "ui/quillane/design_system/components/pickers/quillane_date_picker.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/quillane/utils/due_date_window.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/theme/quillane_theme_data.h"
#include "ui/zyn_design/src/widgets/button/basic_buttons.h"
#include "ui/zyn_design/src/widgets/form/form_input_dropdown.h"
#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"
#include "ui/zyn_design/src/widgets/input_fields/legacy_input_field.h"
#include "ui/zyn_design/src/widgets/popovers/popover.h"
#include "ui/zyn_design/src/widgets/popovers/popover_tile.h"
#include "ui/zyn_design/src/widgets/tooltip/zyn_tooltip.h"
#include "ui/zyn_utils/local_date.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGraphicsOpacityEffect>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace quillane {

namespace {

using Model = DueDateSelectionViewModel;
using ModelPtr = std::shared_ptr<DueDateSelectionViewModel>;

// Looked up at each call, so a refresh uses the texts that are current then.
const AppLocalizations& texts() { return AppLocalizations::current(); }

// Installs the layout on the owner, so call it once per widget. The zero margins let rows reach
// the edges of the popover.
QVBoxLayout* column(QWidget* owner) {
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

// The row starts with empty properties; title, icon and handler come from the refresh of the view
// it belongs to.
zyn::PopoverTile* tile(QWidget* parent, const QString& name) {
    auto* row = new zyn::PopoverTile(zyn::PopoverTile::Props{}, parent);
    row->setObjectName(name);
    return row;
}

zyn::PopoverDivider* divider(QWidget* parent) { return new zyn::PopoverDivider(zyn::PopoverDividerProps{}, parent); }

// "Clear" (outlined) and "Done" (filled) side by side, equal widths.
QWidget* footer(QWidget* parent, std::function<void()> onClear, std::function<void()> onDone) {
    auto* bar = new QWidget(parent);
    bar->setObjectName(QStringLiteral("dueDate.footer"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(8);
    auto* clear = new zyn::PopoverFooterButton(texts().generalClear(), std::move(onClear), true, bar);
    // The repetition view looks this button up by its name in order to hide it, so the name must
    // stay in step with that lookup.
    clear->setObjectName(QStringLiteral("dueDate.clear"));
    auto* done = new zyn::PopoverFooterButton(texts().generalDone(), std::move(onDone), false, bar);
    done->setObjectName(QStringLiteral("dueDate.done"));
    row->addWidget(clear, 1);
    row->addWidget(done, 1);
    return bar;
}

// The small dismiss button at a row's right end: 24 × 24 with 8 more to hit either side.
zyn::ZynIconButton* clearButton(QWidget* parent, const QString& name, std::function<void()> onPressed) {
    zyn::ZynIconButton::Props props;
    props.icon = zyn::QuillaneIcons::dismiss;
    props.onPressed = std::move(onPressed);
    // The padding below leaves exactly the icon's size: 40 - 2 × 12 = 16 wide and 24 - 2 × 4 = 16
    // high.
    props.size = QSizeF(40, 24);
    props.iconSize = 16;
    props.padding = QMarginsF(12, 4, 12, 4);
    auto* button = new zyn::ZynIconButton(std::move(props), parent);
    button->setObjectName(name);
    return button;
}

// A row with a clear button at its right end while `clearable`.
struct ClearableRow {
    // Same widget as the tile; this is the one that goes into the layout.
    QWidget* box = nullptr;
    zyn::PopoverTile* tile = nullptr;
    zyn::ZynIconButton* clear = nullptr;
};

// Keeps a row's clear button at the row's right end, over the row's own background.
class TrailingPlacer final : public QObject {
public:
    TrailingPlacer(QWidget* row, QWidget* trailing) : QObject(row), row_(row), trailing_(trailing) { row->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The button is in no layout, so it has to be placed again whenever the row gets a new
        // size or is shown. In a row of 300 × 32, a button of 40 × 24 goes to x = 300 - 40 - 4 =
        // 256 and y = (32 - 24) / 2 = 4.
        if (watched == row_ && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) {
            const QSize size = trailing_->sizeHint();
            trailing_->setGeometry(row_->width() - size.width() - 4, (row_->height() - size.height()) / 2, size.width(), size.height());
        }
        // The event is only watched: the row still has to handle its own resize and show.
        return false;
    }

private:
    QWidget* row_;
    QWidget* trailing_;
};

ClearableRow clearableRow(QWidget* parent, const QString& name, std::function<void()> onClear) {
    ClearableRow row;
    row.tile = tile(parent, name);
    row.box = row.tile;
    row.clear = clearButton(row.tile, name + QStringLiteral(".clear"), std::move(onClear));
    // Not kept anywhere because the row is its parent and deletes it.
    new TrailingPlacer(row.tile, row.clear);
    return row;
}

QString timeText(const TimeOfDay& time, bool use24) { return TaskDueFormatter::timeOfDayString(time, use24); }

// The window name of a day ("Today", "Next week", "No due date").
QString windowName(const std::optional<zyn::LocalDate>& day) { return DueDateWindow::fromDate(day).localizedName(texts()); }

// A tinted box under an expanded custom row.
class TintedBox final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // The colour is read at each paint, so a repaint is enough to pick up another theme.
        painter.fillRect(rect(), zyn::QuillaneTheme::of(this).colorScheme().fillSubtle);
    }
};

// A base for the views: the popover, its model and the rebuild on each change. The listener
// goes with the view, and the view holds the model, so the order of their ends cannot matter.
class PopoverView : public QWidget {
public:
    PopoverView(DueDateSelectionPopover* popover, ModelPtr viewModel) : QWidget(popover), popover_(popover), model_(std::move(viewModel)) {
        // The guard turns a notification that finds the view gone into nothing instead of a call
        // on a dead object.
        QPointer<PopoverView> self(this);
        listener_ = model_->addListener([self] {
            if (self) self->refresh();
        });
    }
    ~PopoverView() override { model_->removeListener(listener_); }
    // Brings the rows in line with the model. The base constructor cannot call it, so each view
    // calls it at the end of its own constructor, once the widgets it touches exist. It can also
    // run on a view that has been replaced but not yet deleted, since the listener stays until the
    // destructor.
    virtual void refresh() = 0;

protected:
    // The arrows walk the view's rows and Enter or Space runs the one that holds the keyboard (the
    // time field takes its own keys first).
    void keyPressEvent(QKeyEvent* event) override {
        if (!zyn::handleRowColumnKey(this, event)) QWidget::keyPressEvent(event);
    }

    Model& model() const { return *model_; }
    bool use24() const { return popover_ && popover_->use24HourFormat(); }
    // Replaces this view. The object itself lives on until control returns to the event loop, so a
    // handler may still finish, but it should make this its last step.
    void back() const {
        if (popover_) popover_->showContent(DueDateSelectionPopover::Content::date);
    }
    void close() const {
        if (popover_) popover_->close();
    }
    // The local calendar day of the due, or nothing without a due, for dated and timed dues alike.
    std::optional<zyn::LocalDate> dueDay() const {
        if (!model().dueDate()) return std::nullopt;
        return model().dueDate()->asLocalDate();
    }

    QPointer<DueDateSelectionPopover> popover_;
    ModelPtr model_;
    zyn::ChangeNotifier::ListenerId listener_ = 0;
};

// ---- Date view

class DateView final : public PopoverView {
public:
    DateView(DueDateSelectionPopover* popover, ModelPtr viewModel) : PopoverView(popover, std::move(viewModel)) {
        setObjectName(QStringLiteral("dueDate.dateView"));
        auto* layout = column(this);
        today_ = tile(this, QStringLiteral("dueDate.today"));
        tomorrow_ = tile(this, QStringLiteral("dueDate.tomorrow"));
        nextWeek_ = tile(this, QStringLiteral("dueDate.nextWeek"));
        layout->addWidget(today_);
        layout->addWidget(tomorrow_);
        layout->addWidget(nextWeek_);
        layout->addWidget(divider(this));
        QuillaneDatePicker::Props calendar;
        calendar.initialDate = zyn::LocalDate::today();
        calendar.selectedDate = dueDay();
        // Picking a day leaves the popover open, unlike the three suggestion rows, so that a time
        // or a reminder can follow.
        calendar.onDateSelected = [this](zyn::LocalDate day) { model().onDateSelected(day); };
        calendar.onDateCleared = [this] { model().clearDueDate(); };
        calendar_ = new QuillaneDatePicker(std::move(calendar), this);
        calendar_->setObjectName(QStringLiteral("dueDate.calendar"));
        // The header, the weekday row and six weeks of 32-pixel rows, the days inset like the
        // rows' icons.
        calendar_->setContentsMargins(6, 0, 6, 0);
        // As wide as the popover lets it be: the table's own wish is wider than the popover.
        calendar_->setMinimumWidth(1);
        calendar_->setMinimumHeight(268);
        layout->addWidget(calendar_);
        layout->addWidget(divider(this));
        // The three small clear buttons change just their own part and keep the popover open; the
        // refresh that follows hides the button again.
        time_ = clearableRow(this, QStringLiteral("dueDate.time"), [this] { model().onTimeCleared(); });
        reminder_ = clearableRow(this, QStringLiteral("dueDate.reminder"), [this] { model().onReminderCleared(); });
        repeat_ = clearableRow(this, QStringLiteral("dueDate.repeat"), [this] { model().clearRepetition(); });
        layout->addWidget(time_.box);
        layout->addWidget(reminder_.box);
        layout->addWidget(repeat_.box);
        footerDivider_ = divider(this);
        layout->addWidget(footerDivider_);
        footer_ = footer(
            this,
            [this] {
                // Drops the whole due, not just one row. "Done" has nothing to write, because
                // every change in this view is already in the model.
                model().clearDueDate();
                close();
            },
            [this] { close(); });
        layout->addWidget(footer_);
        refresh();
    }

    void refresh() override {
        const AppLocalizations& l10n = texts();
        // This reference is read only during the call. The tap handlers below capture the view and
        // ask the model again, since the due may have changed by the time they run.
        const std::optional<DueDate>& dueDate = model().dueDate();
        // Which model method a row runs is handed in as a member pointer and copied into the
        // handler. Tapping a suggestion that is already active clears the due, and the popover
        // closes in either case.
        const auto suggestion = [this](zyn::PopoverTile* row, const QString& title, bool active, void (Model::*select)()) {
            zyn::PopoverTile::Props props;
            props.title = title;
            props.icon = zyn::QuillaneIcons::calendar;
            props.isActive = active;
            props.onTap = [this, select] {
                (model().*select)();
                close();
            };
            row->setProps(std::move(props));
        };
        suggestion(today_, l10n.generalToday(), model().todayIsSelected(), &Model::onTodaySelected);
        suggestion(tomorrow_, l10n.generalTomorrow(), model().tomorrowIsSelected(), &Model::onTomorrowSelected);
        suggestion(nextWeek_, l10n.generalNextWeek(), model().nextWeekIsSelected(), &Model::onNextWeekSelected);

        // A pick already shows in the calendar: it is not given its props again from inside its
        // own callback.
        if (calendar_->picked() != dueDay()) {
            // Starting from the calendar's present properties keeps its two callbacks; only the
            // selected day is replaced.
            QuillaneDatePicker::Props calendar = calendar_->props();
            calendar.selectedDate = dueDay();
            calendar_->setProps(std::move(calendar));
        }

        // Empty both without a due and for a due that has only a date; the row then shows its
        // plain name and no clear button.
        const std::optional<TimeOfDay> time = dueDate ? localTimeOf(dueDate->due) : std::nullopt;
        zyn::PopoverTile::Props timeRow;
        timeRow.title = time ? timeText(*time, use24()) : l10n.dueDateOptionTime();
        timeRow.icon = zyn::QuillaneIcons::clock;
        timeRow.isActive = time.has_value();
        timeRow.onTap = [this] {
            if (popover_) popover_->showContent(DueDateSelectionPopover::Content::time);
        };
        time_.tile->setProps(std::move(timeRow));
        time_.clear->setVisible(time.has_value());

        const std::optional<ReminderOffset>& offset = model().reminderOffset();
        zyn::PopoverTile::Props reminderRow;
        reminderRow.title = reminderOffsetLabel(offset, dueDate, l10n);
        reminderRow.subtitle = reminderOffsetHint(offset, dueDate, use24());
        reminderRow.icon = zyn::QuillaneIcons::notification;
        reminderRow.enabled = dueDate.has_value();
        reminderRow.isActive = offset.has_value();
        // A reminder is an offset from the due, so without one the row is disabled and gets no
        // handler.
        if (dueDate) {
            reminderRow.onTap = [this] {
                if (popover_) popover_->showContent(DueDateSelectionPopover::Content::reminder);
            };
        }
        reminder_.tile->setProps(std::move(reminderRow));
        reminder_.clear->setVisible(offset.has_value());

        // The repeat row stays open to taps without a due: choosing a rule then sets today as the
        // due.
        const bool repeats = dueDate && dueDate->repetition;
        zyn::PopoverTile::Props repeatRow;
        repeatRow.title = repeats ? localizedRepetitionText(*dueDate, l10n) : l10n.dueDateRepeatLabel();
        if (repeats) repeatRow.subtitle = localizedRepetitionHintText(*dueDate, l10n);
        repeatRow.icon = zyn::QuillaneIcons::repeat;
        repeatRow.isActive = repeats;
        repeatRow.onTap = [this] {
            if (popover_) popover_->showContent(DueDateSelectionPopover::Content::repetition);
        };
        repeat_.tile->setProps(std::move(repeatRow));
        repeat_.clear->setVisible(repeats);

        footerDivider_->setVisible(dueDate.has_value());
        footer_->setVisible(dueDate.has_value());
        // Subtitles and the footer come and go above, so the height may differ from before.
        if (popover_) popover_->contentChanged();
    }

private:
    zyn::PopoverTile* today_ = nullptr;
    zyn::PopoverTile* tomorrow_ = nullptr;
    zyn::PopoverTile* nextWeek_ = nullptr;
    QuillaneDatePicker* calendar_ = nullptr;
    ClearableRow time_, reminder_, repeat_;
    QWidget* footerDivider_ = nullptr;
    QWidget* footer_ = nullptr;
};

// The header row of the time, reminder and repetition views: the due's window, back on a tap.
void setHeader(zyn::PopoverTile* row, const std::optional<zyn::LocalDate>& day, bool active, std::function<void()> onTap) {
    zyn::PopoverTile::Props props;
    props.title = windowName(day);
    props.icon = zyn::QuillaneIcons::calendar;
    props.isActive = active;
    props.onTap = std::move(onTap);
    row->setProps(std::move(props));
}

// ---- Time view

class TimeView final : public PopoverView {
public:
    // Used both for the list's fixed height and for centring a row in it, so the two cannot drift
    // apart.
    static constexpr int kListHeight = 214;

    // The selection is read through the model accessor because the parameter has already been
    // moved into the base. It is taken from the due once, so later changes to the model do not
    // reach it.
    TimeView(DueDateSelectionPopover* popover, ModelPtr viewModel)
        : PopoverView(popover, std::move(viewModel)), selection_(this->model().dueDate()) {
        setObjectName(QStringLiteral("dueDate.timeView"));
        auto* layout = column(this);
        header_ = tile(this, QStringLiteral("dueDate.header"));
        layout->addWidget(header_);
        layout->addWidget(divider(this));

        zyn::LegacyInputField::Props fieldProps;
        fieldProps.controller = &text_;
        fieldProps.autofocus = true;
        fieldProps.icon = zyn::QuillaneIcons::clock;
        field_ = new zyn::LegacyInputField(std::move(fieldProps), this);
        field_->setObjectName(QStringLiteral("dueTime.field"));
        field_->setMinimumHeight(32);
        auto* fieldBox = new QWidget(this);
        fieldBox->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        auto* fieldRow = new QHBoxLayout(fieldBox);
        fieldRow->setContentsMargins(8, 4, 8, 4);
        fieldRow->addWidget(field_);
        layout->addWidget(fieldBox);
        // The filter sees Enter and the arrows before the line edit does, which lets them drive
        // the list while the user types.
        field_->lineEdit()->installEventFilter(this);
        // Fills the field before the listener below is attached, so the opening time does not
        // count as typed.
        showSelected();
        textListener_ = text_.addListener([this] { textChanged(); });
        layout->addWidget(divider(this));

        list_ = new QScrollArea(this);
        list_->setObjectName(QStringLiteral("dueTime.list"));
        list_->setFrameShape(QFrame::NoFrame);
        list_->setFixedHeight(kListHeight);
        list_->setWidgetResizable(true);
        list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Neither the list nor its rows take the keyboard; it stays in the field, from where the
        // arrows move the selection.
        list_->setFocusPolicy(Qt::NoFocus);
        list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto* rows = new QWidget(list_);
        rows->setAutoFillBackground(false);
        list_->setAutoFillBackground(false);
        list_->viewport()->setAutoFillBackground(false);
        // The first layout of the rows places the chosen time in the list's middle.
        rows->installEventFilter(this);
        rowsBox_ = rows;
        auto* rowsLayout = column(rows);
        rowsLayout->setContentsMargins(0, 4, 0, 4);
        // Rows are added in the order of the predefined times, and refresh and scrolling both rely
        // on row i showing time i. The object names use the 24-hour form whatever the user's
        // setting, so they stay stable.
        for (const TimeOfDay& time : selection_.predefinedTimes()) {
            auto* row = tile(rows, QStringLiteral("dueTime:") + timeText(time, true));
            row->setFocusPolicy(Qt::NoFocus);
            rows_.push_back(row);
            rowsLayout->addWidget(row);
        }
        // The scroll area takes over the rows and switches their background filling on, so it has
        // to be switched off again after this call and not just before.
        list_->setWidget(rows);
        // The rows lie on the panel's own background.
        rows->setAutoFillBackground(false);
        layout->addWidget(list_);
        layout->addWidget(divider(this));
        layout->addWidget(footer(
            this,
            [this] {
                // Removes the due altogether, not only its time.
                model().clearDueDate();
                close();
            },
            [this] {
                // The typed time if there is one, otherwise the selected one, even if the user
                // changed nothing.
                model().onTimeSelected(selection_.chosen());
                close();
            }));
        refresh();
    }
    // The subscription ends first, so a change of the text can no longer call into a view that is
    // being taken apart. The reminder and repetition views do the same with their count.
    ~TimeView() override { textListener_ = {}; }

    void refresh() override {
        setHeader(header_, dueDay(), model().dueDate().has_value(), [this] { onBack(); });
        const std::optional<TimeOfDay>& typed = selection_.typed();
        for (std::size_t i = 0; i < rows_.size(); ++i) {
            const TimeOfDay time = selection_.predefinedTimes()[i];
            zyn::PopoverTile::Props props;
            props.title = timeText(time, use24());
            // A typed time takes the highlight away from the selected one. If it is not in the
            // list, say 14:10, no row is highlighted.
            props.isActive = typed ? *typed == time : selection_.selected() == time;
            props.onTap = [this, time] {
                // The tap drops a typed time and selects this one before it is written to the
                // model.
                selection_.tapped(time);
                model().onTimeSelected(time);
                back();
            };
            rows_[i]->setProps(std::move(props));
        }
    }

    const DueTimeSelection& selection() const { return selection_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Row positions are known only after the first layout, so the jump waits for that resize.
        // The flag lets it happen once: later resizes must not undo the user's own scrolling.
        if (watched == rowsBox_ && event->type() == QEvent::Resize && jumpPending_) {
            jumpPending_ = false;
            jumpToFocus();
        }
        if (watched == field_->lineEdit() && event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            switch (key->key()) {
            case Qt::Key_Return:
            // Returning true keeps these keys from the line edit. The view still exists after
            // onBack, because it is deleted later.
            case Qt::Key_Enter: onBack(); return true;
            case Qt::Key_Up: move(false); return true;
            case Qt::Key_Down: move(true); return true;
            default: break;
            }
        }
        return PopoverView::eventFilter(watched, event);
    }

private:
    // Leaving through the header or with Enter also writes the time. For a due with only a date
    // this sets the suggested time, even if nothing was touched.
    void onBack() {
        model().onTimeSelected(selection_.chosen());
        back();
    }
    void move(bool forward) {
        // No step is possible from a time that is not in the list, and the text is then left as it
        // is.
        if (!(forward ? selection_.selectNext() : selection_.selectPrevious())) return;
        // The arrows replace the text and drop a typed time.
        selection_.setTyped(std::nullopt);
        // Forgets the last typed time, so typing the same one again after an arrow key is taken as
        // new. After 15:00, Down and 15:00 again, the second entry would otherwise be ignored.
        lastReported_.reset();
        showSelected();
        refresh();
        scrollToFocus(true);
    }
    void showSelected() {
        const QString text = timeText(selection_.selected(), use24());
        // Setting the text triggers the listener, and the flag tells it that this is no typing.
        // The whole text is selected so that the next key replaces it.
        syncing_ = true;
        text_.setValue(text, 0, int(text.size()));
        syncing_ = false;
    }
    void textChanged() {
        if (syncing_) return;
        const std::optional<TimeOfDay> read = TaskDueParser::tryParseTimeOfDay(text_.text());
        if (read == std::optional<TimeOfDay>(selection_.selected()) || read == lastReported_) return;
        lastReported_ = read;
        // An unreadable text after a readable one arrives here as nothing, which drops the typed
        // time and makes the selected one count again.
        selection_.setTyped(read);
        refresh();
        // The list stays where it is while the text is unreadable.
        if (read) jumpToFocus();
    }
    void jumpToFocus() { scrollToFocus(false); }
    void scrollToFocus(bool /*animated*/) {
        if (rows_.empty()) return;
        // The focus index is held to the last row, so it can never point past the end.
        const zyn::PopoverTile* focus = rows_[std::min(selection_.focusIndex(), rows_.size() - 1)];
        // Puts the row in the middle of the visible part: a row 32 high at y = 320 gives 320 -
        // (214 - 32) / 2 = 229. Near the ends of the list the result is clamped to what the bar
        // can reach.
        const int offset = focus->y() - (kListHeight - focus->height()) / 2;
        QScrollBar* bar = list_->verticalScrollBar();
        bar->setValue(std::clamp(offset, 0, bar->maximum()));
    }

    DueTimeSelection selection_;
    zyn::PlainTextEditingController text_;
    kit::Subscription textListener_;
    // The last typed time passed on, kept so that a text which still means the same time causes no
    // second refresh.
    std::optional<TimeOfDay> lastReported_;
    // True while the view itself writes the field.
    bool syncing_ = false;
    zyn::PopoverTile* header_ = nullptr;
    zyn::LegacyInputField* field_ = nullptr;
    QScrollArea* list_ = nullptr;
    QWidget* rowsBox_ = nullptr;
    // True until the list has been scrolled to the chosen time once.
    bool jumpPending_ = true;
    std::vector<zyn::PopoverTile*> rows_;
};

// A count field 70 wide and a unit dropdown, on a tinted box.
struct CountEditor {
    TintedBox* box = nullptr;
    zyn::LegacyInputField* field = nullptr;
    zyn::FormInputDropdown* dropdown = nullptr;
};

// Shared by the reminder and repetition views. The typed text goes to the caller's controller, and
// the dropdown stays empty until the caller's refresh gives it entries.
CountEditor countEditor(QWidget* parent, zyn::PlainTextEditingController* text, const QString& name) {
    CountEditor editor;
    editor.box = new TintedBox(parent);
    editor.box->setObjectName(name);
    auto* row = new QHBoxLayout(editor.box);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(8);
    zyn::LegacyInputField::Props fieldProps;
    fieldProps.controller = text;
    editor.field = new zyn::LegacyInputField(std::move(fieldProps), editor.box);
    editor.field->setObjectName(name + QStringLiteral(".count"));
    editor.field->setFixedWidth(70);
    // A count needs no leading icon.
    if (QWidget* icon = editor.field->findChild<QWidget*>(QStringLiteral("legacyInputFieldIcon"))) icon->hide();
    row->addWidget(editor.field);
    zyn::FormInputDropdown::Props dropdownProps;
    dropdownProps.height = 32;
    editor.dropdown = new zyn::FormInputDropdown(std::move(dropdownProps), editor.box);
    editor.dropdown->setObjectName(name + QStringLiteral(".unit"));
    // The dropdown takes all the width that the fixed count field leaves.
    row->addWidget(editor.dropdown, 1);
    return editor;
}

// ---- Reminder view

class ReminderView final : public PopoverView {
public:
    ReminderView(DueDateSelectionPopover* popover, ModelPtr viewModel) : PopoverView(popover, std::move(viewModel)) {
        setObjectName(QStringLiteral("dueDate.reminderView"));
        // Needs a due: showContent opens the date view instead when there is none. The copy is
        // enough, because rows and units are worked out only here.
        const DueDate dueDate = *this->model().dueDate();
        offset_ = this->model().reminderOffset();
        entries_ = predefinedReminders(dueDate, use24(), texts());
        units_ = customReminderUnits(dueDate);
        // A reminder that equals one of the rows marks that row; any other opens the custom
        // editor. For a due with only a date, 1 day before is a row, while 3 days before is
        // custom.
        if (offset_) {
            const auto match = std::find_if(entries_.begin(), entries_.end(), [this](const auto& e) { return e.offset == *offset_; });
            if (match != entries_.end()) selected_ = int(match - entries_.begin());
            else custom_ = offset_;
        }
        // Without a custom offset the editor starts at its default and stays hidden until the
        // custom row is tapped.
        editor_.emplace(units_, custom_);

        auto* layout = column(this);
        header_ = tile(this, QStringLiteral("dueDate.header"));
        remindMe_ = tile(this, QStringLiteral("dueReminder.remindMe"));
        layout->addWidget(header_);
        layout->addWidget(remindMe_);
        layout->addWidget(divider(this));
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            auto* row = tile(this, QStringLiteral("dueReminder:%1").arg(i));
            rows_.push_back(row);
            layout->addWidget(row);
        }
        layout->addWidget(divider(this));
        customRow_ = tile(this, QStringLiteral("dueReminder.custom"));
        layout->addWidget(customRow_);
        editorBox_ = countEditor(this, &count_, QStringLiteral("dueReminder.editor"));
        layout->addWidget(editorBox_.box);
        countListener_ = count_.addListener([this] {
            if (syncing_) return;
            // Text that gives no valid count returns nothing, so the last good offset stays while
            // the user is still typing.
            if (const auto offset = editor_->countTyped(count_.text())) customChanged(*offset);
        });
        layout->addWidget(divider(this));
        layout->addWidget(footer(
            this,
            [this] {
                // Here only the reminder goes and the due stays, unlike "Clear" in the other
                // views.
                model().onReminderCleared();
                close();
            },
            [this] {
                apply();
                close();
            }));
        // The listener is attached by now, so the flag set in showCount is what keeps this first
        // text from being taken as an edit, which would switch to a custom reminder.
        showCount();
        refresh();
    }
    ~ReminderView() override { countListener_ = {}; }

    void refresh() override {
        const AppLocalizations& l10n = texts();
        setHeader(header_, dueDay(), model().dueDate().has_value(), [this] { leave(); });
        zyn::PopoverTile::Props remind;
        remind.title = l10n.dueDateOptionReminder();
        remind.icon = zyn::QuillaneIcons::notification;
        // Shows what the model holds, not the choice still pending in this view.
        remind.isActive = model().reminderOffset().has_value();
        remind.onTap = [this] { leave(); };
        remindMe_->setProps(std::move(remind));
        for (std::size_t i = 0; i < rows_.size(); ++i) {
            zyn::PopoverTile::Props props;
            props.title = entries_[i].label;
            props.subtitle = entries_[i].hint;
            props.isActive = int(i) == selected_;
            // The index is captured by value; labels, rows and offsets share it because the rows
            // were made from the entries in order.
            props.onTap = [this, i] {
                custom_.reset();
                selected_ = int(i);
                offset_ = entries_[i].offset;
                leave();
            };
            rows_[i]->setProps(std::move(props));
        }
        const bool expanded = custom_.has_value();
        zyn::PopoverTile::Props customRow;
        customRow.title = l10n.remindersCustomTimeTitle();
        customRow.isActive = expanded;
        customRow.onTap = [this] {
            // A second tap closes the editor and drops the pending choice.
            if (custom_) return clearCustom();
            // A fresh editor starts at one of the first unit, such as 1 day before for a due with
            // only a date. The count is shown before customChanged, whose refresh makes the box
            // visible.
            editor_.emplace(units_, std::nullopt);
            showCount();
            customChanged(editor_->offset());
        };
        customRow_->setProps(std::move(customRow));
        editorBox_.box->setVisible(expanded);
        if (expanded) {
            zyn::FormInputDropdown::Props dropdown;
            // The new properties replace the old ones as a whole, so the height has to be given
            // again.
            dropdown.height = 32;
            for (const ReminderOffsetType unit : units_) {
                zyn::FormInputDropdownItem item;
                // The name depends on the count, as in "Weeks" for 2, so the entries are rebuilt
                // after each change.
                item.title = CustomReminderOffset::unitName(unit, editor_->count(), l10n);
                item.isSelected = unit == editor_->unit();
                // Changing the unit keeps the count: 2 days before becomes 2 weeks before.
                item.onSelected = [this, unit] { customChanged(editor_->unitChosen(unit)); };
                dropdown.entries.push_back(std::move(item));
            }
            dropdown.placeholder = editor_->unitLabel(l10n);
            // The closed dropdown names the unit "before" the due.
            for (auto& entry : dropdown.entries) {
                if (entry.isSelected) entry.title = editor_->unitLabel(l10n);
            }
            editorBox_.dropdown->setProps(std::move(dropdown));
        }
        if (popover_) popover_->contentChanged();
    }

private:
    // Without a pending offset nothing is written and the model keeps its reminder; taking it away
    // is left to "Clear".
    void apply() {
        if (offset_) model().maybeChangeReminder(offset_);
    }
    void leave() {
        apply();
        back();
    }
    // Changes only this view's state; the model hears of it when the view is left or "Done" is
    // pressed. A filled custom_ is also what keeps the editor open.
    void customChanged(const ReminderOffset& offset) {
        selected_ = -1;
        offset_ = offset;
        custom_ = offset;
        refresh();
    }
    void clearCustom() {
        selected_ = -1;
        offset_.reset();
        custom_.reset();
        refresh();
    }
    void showCount() {
        syncing_ = true;
        count_.setText(QString::number(editor_->count()));
        syncing_ = false;
    }

    // The choice that will be written on leaving. It comes either from the marked row or from the
    // editor: custom_ is empty while a row is selected, and selected_ is -1 while custom_ is set.
    std::optional<ReminderOffset> offset_;
    std::optional<ReminderOffset> custom_;
    int selected_ = -1;
    std::vector<PredefinedReminder> entries_;
    std::vector<ReminderOffsetType> units_;
    std::optional<CustomReminderOffset> editor_;
    zyn::PlainTextEditingController count_;
    kit::Subscription countListener_;
    bool syncing_ = false;
    zyn::PopoverTile* header_ = nullptr;
    zyn::PopoverTile* remindMe_ = nullptr;
    std::vector<zyn::PopoverTile*> rows_;
    zyn::PopoverTile* customRow_ = nullptr;
    CountEditor editorBox_;
};

// ---- Repetition view

class RepetitionView final : public PopoverView {
public:
    RepetitionView(DueDateSelectionPopover* popover, ModelPtr viewModel)
        : PopoverView(popover, std::move(viewModel)), editor_(std::nullopt) {
        setObjectName(QStringLiteral("dueDate.repetitionView"));
        // A working copy of the rule. Taps and typing change this copy, and apply hands it to the
        // model.
        if (this->model().dueDate()) pending_ = this->model().dueDate()->repetition;
        options_ = selectRepetition(this->model().createTaskRepetitionOptions(texts()), pending_);
        // A rule that none of the options stands for, such as every 3 months, opens the editor
        // filled with it. Without a rule, or with a listed one, the editor keeps its default of
        // every week.
        customMode_ = pending_ && std::none_of(options_.begin(), options_.end(), [](const auto& o) { return o.isSelected; });
        if (customMode_) editor_ = CustomTaskRepetition(pending_);

        auto* layout = column(this);
        header_ = tile(this, QStringLiteral("dueDate.header"));
        repeat_ = tile(this, QStringLiteral("dueRepeat.repeat"));
        layout->addWidget(header_);
        layout->addWidget(repeat_);
        layout->addWidget(divider(this));
        for (std::size_t i = 0; i < options_.size(); ++i) {
            auto* row = tile(this, QStringLiteral("dueRepeat:%1").arg(i));
            rows_.push_back(row);
            layout->addWidget(row);
        }
        layout->addWidget(divider(this));
        customRow_ = tile(this, QStringLiteral("dueRepeat.custom"));
        layout->addWidget(customRow_);
        editorBox_ = countEditor(this, &count_, QStringLiteral("dueRepeat.editor"));
        layout->addWidget(editorBox_.box);
        countListener_ = count_.addListener([this] {
            if (syncing_) return;
            // A count below one or no number returns nothing, and the rule stays as it was.
            if (const auto rule = editor_.countTyped(count_.text())) customChanged(*rule);
        });
        layout->addWidget(divider(this));
        footer_ = footer(
            this,
            [this] {
                model().clearDueDate();
                close();
            },
            [this] {
                apply();
                close();
            });
        layout->addWidget(footer_);
        showCount();
        refresh();
    }
    ~RepetitionView() override { countListener_ = {}; }

    void refresh() override {
        const AppLocalizations& l10n = texts();
        std::optional<zyn::LocalDate> day = dueDay();
        // A rule chosen without a due will start today, so the header already shows today.
        if (!day && pending_) day = zyn::LocalDate::today();
        setHeader(header_, day, model().dueDate().has_value(), [this] { leave(); });
        zyn::PopoverTile::Props repeat;
        repeat.title = l10n.dueDateRepeatLabel();
        repeat.icon = zyn::QuillaneIcons::repeat;
        repeat.isActive = model().dueDate() && model().dueDate()->repetition;
        repeat.onTap = [this] { leave(); };
        repeat_->setProps(std::move(repeat));
        for (std::size_t i = 0; i < rows_.size(); ++i) {
            zyn::PopoverTile::Props props;
            // Row i shows option i. Marking changes the options' flags, so their order and number
            // have to stay as they were in the constructor.
            props.title = options_[i].label;
            props.subtitle = options_[i].hint;
            props.isSelected = options_[i].isSelected;
            props.isActive = options_[i].isSelected;
            props.onTap = [this, i] {
                if (pending_ && options_[i].repetition == *pending_) {
                    pending_.reset();
                } else {
                    pending_ = options_[i].repetition;
                }
                customMode_ = false;
                // The options are moved out and come back with new marks, so anything needed from
                // options_[i] has to be read before this line.
                options_ = selectRepetition(std::move(options_), pending_);
                leave();
            };
            rows_[i]->setProps(std::move(props));
        }
        zyn::PopoverTile::Props customRow;
        customRow.title = l10n.taskRepetitionCustom();
        customRow.isSelected = customMode_;
        customRow.isHighlighted = customMode_;
        customRow.onTap = [this] { toggleCustom(); };
        customRow_->setProps(std::move(customRow));
        editorBox_.box->setVisible(customMode_);
        if (customMode_) {
            zyn::FormInputDropdown::Props dropdown;
            dropdown.height = 32;
            // All four frequencies are offered whatever the due is, as a rule does not depend on a
            // time.
            for (const RepetitionFrequency frequency :
                 {RepetitionFrequency::daily, RepetitionFrequency::weekly, RepetitionFrequency::monthly, RepetitionFrequency::yearly}) {
                zyn::FormInputDropdownItem item;
                item.title = CustomTaskRepetition::frequencyName(frequency, editor_.every(), l10n);
                item.isSelected = frequency == editor_.frequency();
                // The count is kept when the frequency changes: every 5 years becomes every 5
                // days.
                item.onSelected = [this, frequency] { customChanged(editor_.frequencyChosen(frequency)); };
                dropdown.entries.push_back(std::move(item));
            }
            editorBox_.dropdown->setProps(std::move(dropdown));
        }
        // "Clear" only while a rule is pending.
        footer_->findChild<QWidget*>(QStringLiteral("dueDate.clear"))->setVisible(pending_.has_value());
        if (popover_) popover_->contentChanged();
    }

private:
    // Giving the model a rule without a due also sets today as the due, so nothing may be written
    // when no rule is pending.
    void apply() {
        if (pending_) model().onRepetitionSelected(*pending_);
    }
    void leave() {
        apply();
        back();
    }
    // Closing the editor drops its rule and unmarks the options; opening it starts over with every
    // week, whatever was chosen before.
    void toggleCustom() {
        if (customMode_) {
            customMode_ = false;
            pending_.reset();
            options_ = selectRepetition(std::move(options_), std::nullopt);
            return refresh();
        }
        customMode_ = true;
        // From here on custom mode is a flag of its own. The options stay unmarked and are not
        // compared with the rule built in the editor, so typing a count that matches one of them
        // does not close the editor.
        options_ = selectRepetition(std::move(options_), std::nullopt);
        editor_ = CustomTaskRepetition(std::nullopt);
        showCount();
        // Custom mode makes its rule pending at once.
        customChanged(editor_.build());
    }
    void customChanged(const TaskRepetition& rule) {
        // The refresh runs even for an equal rule, because the unit names and the marked frequency
        // come from the editor.
        if (pending_ != rule) pending_ = rule;
        refresh();
    }
    void showCount() {
        syncing_ = true;
        count_.setText(QString::number(editor_.every()));
        syncing_ = false;
    }

    // Empty means that no rule is chosen.
    std::optional<TaskRepetition> pending_;
    std::vector<TaskRepetitionOption> options_;
    bool customMode_ = false;
    CustomTaskRepetition editor_;
    zyn::PlainTextEditingController count_;
    kit::Subscription countListener_;
    bool syncing_ = false;
    zyn::PopoverTile* header_ = nullptr;
    zyn::PopoverTile* repeat_ = nullptr;
    std::vector<zyn::PopoverTile*> rows_;
    zyn::PopoverTile* customRow_ = nullptr;
    CountEditor editorBox_;
    QWidget* footer_ = nullptr;
};

}  // namespace

DueDateSelectionPopover::DueDateSelectionPopover(Props props, QWidget* parent) : QWidget(parent), props_(std::move(props)) {
    setObjectName(QStringLiteral("dueDateSelectionPopover"));
    model_ = props_.makeViewModel ? props_.makeViewModel() : nullptr;
    // Covers both a caller without a factory and a factory that returns null.
    if (!model_) model_ = std::make_shared<DueDateSelectionViewModel>();
    // A model refuses a second initialize, so a factory has to hand out one that has not been
    // initialized yet. It must also happen before the first view, which reads the due in its
    // constructor.
    model_->initialize(props_.dueDate, props_.onDueDateChanged, props_.onReminderChanged, props_.reminderOffset);
    layout_ = column(this);
    showContent(Content::date);
}

DueDateSelectionPopover::~DueDateSelectionPopover() {
    // The views listen to the view model: they go first, then the model is disposed.
    delete view_.data();
    model_->dispose();
}

void DueDateSelectionPopover::showContent(Content content) {
    // The keyboard goes with the switch: a view that held it gives it to the next one.
    const QWidget* focus = QApplication::focusWidget();
    // Has to be asked before the old view is hidden, because hiding it moves the keyboard
    // elsewhere.
    const bool hadKeyboard = focus && (focus == this || isAncestorOf(focus));
    // A view may switch from inside its own tap: the old view is deleted once that returns.
    if (view_) {
        view_->hide();
        // Taken out at once, since deletion waits for the event loop and the old view must not
        // share the column with the new one.
        layout_->removeWidget(view_);
        view_->deleteLater();
    }
    content_ = content;
    switch (content) {
    case Content::date: view_ = new DateView(this, model_); break;
    case Content::time: view_ = new TimeView(this, model_); break;
    case Content::reminder:
        // The reminder view reads the due without checking it. Falling back to the date view also
        // corrects content_, so it names what is really shown.
        if (!model_->dueDate()) {
            view_ = new DateView(this, model_);
            content_ = Content::date;
        } else {
            view_ = new ReminderView(this, model_);
        }
        break;
    case Content::repetition: view_ = new RepetitionView(this, model_); break;
    }
    layout_->addWidget(view_);
    // Shown before the search below, which accepts only rows that are visible within the view.
    view_->show();
    const QWidget* now = QApplication::focusWidget();
    if (hadKeyboard && !(now && view_->isAncestorOf(now))) {
        // Its first row (a view that takes it itself, the time field, has it by now).
        QWidget* first = view_;
        // The focus chain is a ring through the whole window, so the walk ends when it is back at
        // the view. Disabled and hidden rows are passed over, such as the reminder row without a
        // due.
        for (QWidget* w = view_->nextInFocusChain(); w && w != view_; w = w->nextInFocusChain())
            if (view_->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(view_)) {
                first = w;
                break;
            }
        // If no row can take the keyboard, the view takes it itself, so that its key handling
        // still works.
        if (first == view_ && view_->focusPolicy() == Qt::NoFocus) view_->setFocusPolicy(Qt::ClickFocus);
        first->setFocus(Qt::OtherFocusReason);
    }
    // A switch fades the new view in: 150 ms along (0.74, 0.08, 0.25, 0.93); the first view
    // shows at once.
    if (!fade_) {
        QPointer<DueDateSelectionPopover> self(this);
        fade_ = std::make_unique<kit::AnimatedValue<double>>(this, 150, kit::Curve::cubic(0.74, 0.08, 0.25, 0.93), [self] {
            // A step of the animation may arrive when the popover or its view is gone, or when the
            // view has no effect, as is the case for the first one.
            if (!self || !self->view_) return;
            auto* effect = qobject_cast<QGraphicsOpacityEffect*>(self->view_->graphicsEffect());
            if (!effect) return;
            const double opacity = self->fade_->value();
            // The effect is removed at the end, which also deletes it, so the finished view is
            // painted directly again.
            if (opacity >= 1.0) self->view_->setGraphicsEffect(nullptr);
            else effect->setOpacity(opacity);
        });
        // Starts out finished, so the first view needs no effect.
        fade_->jumpTo(1.0);
    } else {
        // The effect is in place at zero before the animation restarts, so the new view never
        // flashes at full strength. A switch in the middle of a fade starts again from zero for
        // the new view, and the old effect goes with the old view.
        auto* effect = new QGraphicsOpacityEffect(view_);
        effect->setOpacity(0.0);
        view_->setGraphicsEffect(effect);
        fade_->jumpTo(0.0);
        fade_->setTarget(1.0);
    }
    contentChanged();
}

// Called by the views after each change that can alter their height, and after each switch.
void DueDateSelectionPopover::contentChanged() {
    // Tells the layout around the popover that its size hint is out of date. The event below is
    // posted, not sent, so it is handled only after the running tap or refresh has returned, and
    // the event queue deletes it.
    updateGeometry();
    // The panel around the popover takes the new height on the popover's own layout request.
    QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
}

void DueDateSelectionPopover::close() { zyn::closePopover(this); }

// The arguments are taken by value, so they live in the coroutine and the caller's own copies may
// go while the popover is open.
QCoro::Task<> openDueDateSelectionPopover(QWidget* opener, DueDateSelectionPopover::Props props, std::optional<QRectF> anchor) {
    zyn::PopoverOptions options;
    options.width = DueDateSelectionPopover::popoverWidth;
    options.anchorRect = anchor;
    // Shared, so that the builder can be copied along with the options. Each call of it copies the
    // properties and leaves the shared ones as they were.
    auto shared = std::make_shared<DueDateSelectionPopover::Props>(std::move(props));
    options.builder = [shared]() -> QWidget* { return new DueDateSelectionPopover(*shared); };
    co_await zyn::openPopoverAny(opener, std::move(options));
}

}  // namespace quillane

#include "moc_due_date_selection_popover.cpp"
