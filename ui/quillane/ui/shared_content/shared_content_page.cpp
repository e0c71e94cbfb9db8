/*
 * Builds the page once and then keeps it in step with the pending task held by the view model. An
 * edit in the title field, the assignee button, the sub-header or the action bar goes to the view
 * model, whose notification runs refresh(), and refresh() writes the task back into the widgets.
 * Title focus drives the action bar: gaining it hands the overlay a new bar, losing it hides that
 * bar unless a popover is open. Widget callbacks that capture the page test a weak_ptr to alive_
 * first; the coroutine behind the create button holds a QPointer instead.
 */
#include "ui/quillane/ui/shared_content/shared_content_page.h"

#include "kit/async/detached.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/quillane/ui/app_layout/action_bar_overlay.h"
#include "ui/quillane/ui/popovers/metadata/metadata_buttons.h"
#include "ui/quillane/ui/task_details/view/task_details_action_bar.h"
#include "ui/quillane/ui/task_details/view/task_details_sub_header.h"
#include "ui/quillane/ui/task_list/view/task_action_bar.h"
#include "ui/quillane/ui/task_list/view/task_title_field.h"
#include "ui/zyn_design/src/theme/quillane_theme_data.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "ui/zyn_design/src/widgets/button/zyn_button_style.h"
#include "ui/zyn_design/src/widgets/snackbar/zyn_snackbar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <tuple>

namespace quillane {

namespace {

constexpr std::int64_t kBackgroundMs = 200;

// The button is made without a parent. It becomes the page's child, and is deleted with it, once
// the layout it is put in joins the page's column.
zyn::ZynButton* pillButton(const QString& text, zyn::ZynButtonVariant variant, std::function<void()> onPressed) {
    zyn::ZynButton::Props props;
    props.label = text;
    props.style = zyn::PlainZynButtonStyle::make(variant);
    props.padding = QMarginsF(14, 0, 14, 0);
    props.fixedSize = std::nullopt;
    props.minSize = QSizeF(0, 36);
    props.hitTargetSize = QSizeF(0, 46);
    props.onPressed = std::move(onPressed);
    return new zyn::ZynButton(std::move(props));
}

// Works on a copy of the widget's own palette, so the roles other than the two text colours keep
// their values.
void paint(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    widget->setPalette(palette);
}

}  // namespace

// The order of steps matters: widgets first, then the listeners, then the model's initialize(),
// then a first refresh().
SharedContentPage::SharedContentPage(Services services, QWidget* parent)
    : QWidget(parent), s_(std::move(services)), background_(this, kBackgroundMs, kit::Curve(), [this] { update(); }) {
    setObjectName(QStringLiteral("sharedContentPage"));
    // The view model takes its services out of s_, so s_.viewModel must not be read after this.
    // The rest of s_ stays in use by the header, the action bar and create().
    model_ = std::make_shared<SharedContentViewModel>(std::move(s_.viewModel));
    const AppLocalizations& t = AppLocalizations::current();
    // alive_ is the last member declared, so it is released first: the weak_ptr has expired before
    // the other members go and before QWidget deletes the children whose callbacks capture the
    // page.
    std::weak_ptr<bool> alive = alive_;

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 24, 16);
    column->setSpacing(0);
    auto* bar = new QHBoxLayout;
    bar->setSpacing(12);
    // The button gets its own copy of push and does not capture the page. Pressing it only
    // navigates; the pending task is not touched here.
    auto push = s_.push;
    cancel_ = pillButton(t.sharedContentDismissButtonText(), zyn::ZynButtonVariant::contained, [push] {
        if (push) push(QStringLiteral("/inbox"));
    });
    cancel_->setObjectName(QStringLiteral("sharedContentCancel"));
    bar->addWidget(cancel_);
    heading_ = new QLabel(this);
    heading_->setObjectName(QStringLiteral("sharedContentHeading"));
    heading_->setTextFormat(Qt::PlainText);
    heading_->setAlignment(Qt::AlignCenter);
    // With no minimum width and an ignored size hint, a long title cannot widen the page. The
    // stretch of 1 gives the heading what the two buttons leave, and refresh() elides the text to
    // that.
    heading_->setMinimumWidth(0);
    heading_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    bar->addWidget(heading_, 1);
    create_ = pillButton(t.sharedContentCreateButtonText(), zyn::ZynButtonVariant::highContrast, [this, alive] {
        if (!alive.expired()) create();
    });
    create_->setObjectName(QStringLiteral("sharedContentCreate"));
    bar->addWidget(create_);
    column->addLayout(bar);
    column->addSpacing(28);

    makeHeader(column);
    link_ = new QLabel(this);
    link_->setObjectName(QStringLiteral("sharedContentLink"));
    link_->setTextFormat(Qt::PlainText);
    link_->setWordWrap(true);
    // One spacing unit of the theme around it.
    link_->setContentsMargins(16 + 8, 8, 8, 8);
    column->addWidget(link_);
    column->addStretch(1);

    // Added only now because refresh() touches the heading, title, assignee, sub-header, link and
    // create button, and added before initialize() because that call already notifies through
    // changeTitle().
    listener_ = model_->addListener([this] { refresh(); });
    zyn::QuillaneTheme::depend(this, [this] { refresh(); });
    model_->initialize();
    refresh();
}

SharedContentPage::~SharedContentPage() {
    *alive_ = false;
    // The overlay lets go of the title's bar while the page is whole.
    if (bar_)
        if (ActionBarOverlay* overlay = ActionBarOverlay::maybeOf(this); overlay && overlay->bar() == bar_) overlay->hide();
    // The listener goes before dispose(), so no notification can reach refresh() on a page being
    // destroyed. A create() still waiting holds its own shared_ptr, so the model object may
    // outlive the page in a disposed state.
    model_->removeListener(listener_);
    model_->dispose();
}

// Runs on each notification of the model and on a change of theme, so it must be cheap to repeat
// and must not disturb what the user is typing.
void SharedContentPage::refresh() {
    const zyn::QuillaneThemeData theme = zyn::QuillaneTheme::of(this);
    const zyn::ColorScheme& colours = theme.colorScheme();
    // Until the page is first shown its colour is taken at once (it may be built before it
    // reaches its window's theme); after that a new theme's is reached over 200 ms.
    if (shownOnce_) background_.setTarget(colours.background);
    else background_.jumpTo(colours.background);
    heading_->setFont(theme.textTheme().h4.toFont());
    paint(heading_, colours.textPrimary);
    QFont underlined = theme.textTheme().textSingle.toFont();
    underlined.setUnderline(true);
    link_->setFont(underlined);
    paint(link_, zyn::accentRed());
    const std::optional<TaskItemModel>& task = model_->pendingTask();
    const QString title = task ? task->title : QString();
    heading_->setText(heading_->fontMetrics().elidedText(title, Qt::ElideRight, std::max(0, heading_->width())));
    // Only a change from elsewhere is written back: the caret stays where the user types.
    if (title_->text() != title) title_->setText(title);
    // None when nobody is assigned, and also while the assigned id is not in the user list; the
    // list's arrival notifies and brings another refresh().
    const std::optional<User> assignee = model_->taskAssignee();
    assignee_->setValue(assignee);
    if (task) subHeader_->setTask(*task, assignee);
    link_->setVisible(model_->mediaType() == SharedContentKind::url);
    // The page's title once it has been read; the link itself until then (or without one).
    link_->setText(model_->linkTitle().isEmpty() ? title : model_->linkTitle());
    // Without a dimmed function the inner test is false and the button shows.
    create_->setVisible(!(s_.dimmed && s_.dimmed()));
    // A bar in the overlay follows the task's due date, assignee and labels (not while its
    // popover is open: it is made again when that closes).
    const auto shows = [](const TaskItemModel& t) { return std::tie(t.due, t.repetition, t.reminderOffset, t.assigneeId, t.labels); };
    // Title and creation time are left out of the comparison, so typing a letter gives equal
    // tuples and keeps the bar, while adding a label gives different ones and makes a new bar.
    // showActionBar() then stores the new task in barTask_, so the next refresh() finds them equal
    // again.
    if (bar_ && !barPopoverOpen_ && task && barTask_ && shows(*task) != shows(*barTask_))
        if (ActionBarOverlay* overlay = ActionBarOverlay::maybeOf(this); overlay && overlay->bar() == bar_) showActionBar();
}

void SharedContentPage::titleFocusChanged(bool focused) {
    if (focused) showActionBar();
    else hideActionBar();
}

// Makes a new bar each time instead of updating the old one. Without an overlay above the page or
// without a pending task it does nothing, and an earlier bar stays as it was.
void SharedContentPage::showActionBar() {
    ActionBarOverlay* overlay = ActionBarOverlay::maybeOf(this);
    const std::optional<TaskItemModel>& task = model_->pendingTask();
    if (!overlay || !task) return;
    std::weak_ptr<bool> alive = alive_;
    const auto live = [alive] { return !alive.expired(); };
    // A plain pointer is enough: model_ is released after alive_, so whenever live() is true the
    // model still exists.
    SharedContentViewModel* model = model_.get();
    TaskDetailsActionBarProps props;
    props.task = *task;
    props.assignee = model_->taskAssignee();
    props.hourCycle = s_.hourCycle;
    props.makeDueDateViewModel = s_.makeDueDateViewModel;
    props.makeUsersViewModel = s_.makeUsersViewModel;
    props.makeLabelsViewModel = s_.makeLabelsViewModel;
    props.onDueDate = [live, model](const std::optional<DueDate>& due) {
        if (live()) model->changeDueDate(due);
    };
    props.onReminder = [live, model](const std::optional<ReminderOffset>& offset) {
        if (live()) model->changeReminder(offset);
    };
    props.onAssignee = [live, model](const std::optional<User>& user) {
        if (live()) model->changeAssignee(user);
    };
    props.onLabelAdded = [live, model](const QString& label) {
        if (live()) model->addLabel(label);
    };
    props.onLabelRemoved = [live, model](const QString& label) {
        if (live()) model->removeLabel(label);
    };
    props.onLabelsCleared = [live, model] {
        if (live()) model->clearLabels();
    };
    // While this flag is set, refresh() does not replace the bar under its open popover, and
    // hideActionBar() ignores the focus the title loses to it.
    props.onPopoverOpened = [this, live] {
        if (live()) barPopoverOpen_ = true;
    };
    // The choice made, the title takes the keyboard back and the bar shows the choice.
    props.onPopoverClosed = [this, live] {
        if (!live()) return;
        // Cleared before the focus moves, so that focus changes from here on are handled as usual.
        // The explicit showActionBar() below covers the case where the title had the focus all
        // along and reports no change.
        barPopoverOpen_ = false;
        focusTitle();
        showActionBar();
    };
    // This may be running inside the old bar's own onPopoverClosed, so the bar is hidden now but
    // deleted only when control is back in the event loop.
    if (bar_) {
        bar_->hide();
        bar_->deleteLater();
    }
    // A copy, not a reference: refresh() compares it with the pending task, which goes on changing
    // in place.
    barTask_ = *task;
    bar_ = makeTaskDetailsActionBar(std::move(props), this);
    bar_->setObjectName(QStringLiteral("sharedContentActionBar"));
    bar_->hide();
    overlay->show(bar_, QString::fromLatin1(kTitleTapGroup));
}

// An open popover keeps the bar, since the title loses the focus to it. Otherwise the overlay is
// cleared only if it still holds this page's bar, so a bar put there by someone else stays.
void SharedContentPage::hideActionBar() {
    if (barPopoverOpen_) return;
    ActionBarOverlay* overlay = ActionBarOverlay::maybeOf(this);
    if (overlay && bar_ && overlay->bar() == bar_) overlay->hide();
}

void SharedContentPage::create() {
    // A second press while the first is still waiting for the task to be made is dropped, so it
    // cannot make a second task.
    if (creating_) return;
    creating_ = true;
    // Read before the wait, because the pending task may have changed by the time createTask()
    // returns.
    const bool hasTitle = model_->pendingTask() && !model_->pendingTask()->title.isEmpty();
    QPointer<SharedContentPage> page = this;
    auto push = s_.push;
    std::shared_ptr<SharedContentViewModel> model = model_;
    // The lambda captures nothing and takes all it needs as parameters. Parameters are copied into
    // the coroutine's frame, while captures would die with the temporary lambda at the first
    // suspension. The QPointer turns null if the page goes meanwhile; the shared_ptr keeps the
    // model for the whole wait.
    kit::startDetached([](QPointer<SharedContentPage> page, std::shared_ptr<SharedContentViewModel> model, bool hasTitle,
                          std::function<void(const QString&)> push) -> QCoro::Task<> {
        const bool made = co_await model->createTask();
        if (made && hasTitle && page)
            zyn::showSnackbar(page, AppLocalizations::current().sharedContentTaskCreatedMessage(), zyn::SnackbarType::neutral);
        if (page) page->creating_ = false;
        // Not tied to made or to the page: with an empty title createTask() returns false, no
        // message is shown, and the Inbox still opens.
        if (push) push(QStringLiteral("/inbox"));
    }(page, model, hasTitle, push));
}

void SharedContentPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the first showing moves the focus to the title. The flag also tells refresh() to move
    // to a new background colour from now on instead of jumping to it.
    if (shownOnce_) return;
    shownOnce_ = true;
    // The title takes the typing once the page has been drawn.
    std::weak_ptr<bool> alive = alive_;
    // Zero milliseconds puts this off to the next turn of the event loop. By then the page may
    // have been hidden again, hence the check for visibility.
    QTimer::singleShot(0, this, [this, alive] {
        if (!alive.expired() && isVisible()) focusTitle();
    });
}

// Reads the value the animation has at this moment; the callback given to background_ in the
// constructor asks for the repaint.
void SharedContentPage::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), background_.value()); }

void SharedContentPage::focusTitle() { title_->focusTitle(); }

// Creates title_, assignee_ and subHeader_, so it has to run before the first refresh(), which
// uses all three without a check.
void SharedContentPage::makeHeader(QVBoxLayout* column) {
    auto* header = new QVBoxLayout;
    header->setContentsMargins(0, 4, 0, 4);
    header->setSpacing(0);
    std::weak_ptr<bool> alive = alive_;
    // Each popover, once closed, gives the keyboard back to the title.
    const auto backToTitle = [this, alive] {
        if (!alive.expired()) focusTitle();
    };
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    TaskTitleField::Props title;
    title.recognizers = s_.recognizers;
    title.hourCycle = s_.hourCycle;
    title.textStyle = [](const zyn::QuillaneThemeData& theme) {
        kit::TextStyle style = theme.textTheme().h3;
        style.color.reset();
        return style;
    };
    // The change comes back through refresh(), which finds the field already showing this text and
    // leaves it alone.
    title.onChanged = [this, alive](const QString& text) {
        if (!alive.expired()) model_->changeTitle(text);
    };
    title.onDueDate = [this, alive](const DueDate& due) {
        if (alive.expired()) return;
        model_->changeDueDate(due);
        // The due's words leave the title; the space typed before them goes with them, once the
        // field has taken them out.
        QTimer::singleShot(0, this, [this, alive] {
            if (alive.expired()) return;
            // Read again here rather than captured, since the field changes its text in between.
            // From "Call Bob tomorrow" the field leaves "Call Bob ", and the loop makes it "Call
            // Bob". A title of nothing but spaces ends up empty.
            QString text = title_->text();
            // With no space at the end the field is not written to, so the caret does not move.
            if (!text.endsWith(QLatin1Char(' '))) return;
            while (text.endsWith(QLatin1Char(' '))) text.chop(1);
            // The field is set before the model, so the refresh() that changeTitle() sets off
            // finds both texts equal and does not write a second time.
            title_->setText(text);
            model_->changeTitle(text);
        });
    };
    title.onFocusChanged = [this, alive](bool focused) {
        if (!alive.expired()) titleFocusChanged(focused);
    };
    // Giving the focus to the page itself takes it from the title, and the field's focus report
    // then leads to hideActionBar().
    title.onEscape = [this, alive] {
        if (!alive.expired()) setFocus(Qt::OtherFocusReason);
    };
    // "@" and "#" find nobody and no label for a task that does not exist yet.
    title.tokens.searchUsers = [](QString) -> QCoro::Task<std::vector<User>> { co_return std::vector<User>{}; };
    title.tokens.searchLabels = [](QString) -> QCoro::Task<std::vector<QString>> { co_return std::vector<QString>{}; };
    title_ = new TaskTitleField(std::move(title), this);
    title_->setObjectName(QStringLiteral("sharedContentTitle"));
    row->addWidget(title_, 1);
    AssigneeMetadataButton::Props assignee;
    assignee.onAssigneeSelected = [this, alive](const std::optional<User>& user) {
        if (!alive.expired()) model_->changeAssignee(user);
    };
    assignee.onPopoverClosed = backToTitle;
    assignee.makeViewModel = s_.makeUsersViewModel;
    assignee_ = new AssigneeMetadataButton(std::move(assignee), this);
    assignee_->setObjectName(QStringLiteral("sharedContentAssignee"));
    row->addWidget(assignee_, 0, Qt::AlignVCenter);
    header->addLayout(row);
    header->addSpacing(4);

    TaskDetailsSubHeader::Props sub;
    // A reference into sub, like labels further down: both must be filled in before sub is moved
    // into the sub-header.
    DueDateMetadataButton::Props& due = sub.dueDate;
    due.onDueDateSelected = [this, alive](const std::optional<DueDate>& value) {
        if (!alive.expired()) model_->changeDueDate(value);
    };
    due.onReminderSelected = [this, alive](const std::optional<ReminderOffset>& value) {
        if (!alive.expired()) model_->changeReminder(value);
    };
    due.onPopoverClosed = backToTitle;
    due.makeViewModel = s_.makeDueDateViewModel;
    due.hourCycle = s_.hourCycle;
    LabelsMetadataButton::Props& labels = sub.labels;
    labels.onLabelAdded = [this, alive](const QString& label) {
        if (!alive.expired()) model_->addLabel(label);
    };
    labels.onLabelRemoved = [this, alive](const QString& label) {
        if (!alive.expired()) model_->removeLabel(label);
    };
    labels.onLabelsCleared = [this, alive] {
        if (!alive.expired()) model_->clearLabels();
    };
    labels.onPopoverClosed = backToTitle;
    labels.makeViewModel = s_.makeLabelsViewModel;
    subHeader_ = new TaskDetailsSubHeader(std::move(sub), this);
    subHeader_->setObjectName(QStringLiteral("sharedContentSubHeader"));
    // The assignee sits beside the title; the list the task goes to is the inbox.
    subHeader_->assigneeButton()->hide();
    subHeader_->setParents({TaskParentModel{DocumentIdentifier::document(QString()), QStringLiteral("inbox"), std::nullopt}});
    auto* indent = new QHBoxLayout;
    indent->setContentsMargins(16, 0, 0, 0);
    indent->addWidget(subHeader_);
    header->addLayout(indent);
    header->addSpacing(8);
    column->addLayout(header);
}

// Mixes two sources: title, assignee id and labels come from the model, while the due text, link,
// focus and bar are read from the widgets.
kit::Json SharedContentPage::describe() const {
    const auto at = [](const QWidget* w) {
        // Global coordinates, so the button positions are relative to the screen and not to the
        // page.
        const QPoint origin = w->mapToGlobal(QPoint(0, 0));
        return kit::Json{{"x", origin.x()}, {"y", origin.y()}, {"width", w->width()}, {"height", w->height()}};
    };
    const std::optional<TaskItemModel>& task = model_->pendingTask();
    kit::Json labels = kit::Json::array();
    if (task)
        for (const QString& label : task->labels) labels.push_back(label.toStdString());
    const std::optional<User> assignee = model_->taskAssignee();
    // The bar the overlay holds for the title, and whether it is drawn.
    kit::Json bar;
    // Stays an empty value unless the overlay holds this page's own bar at this moment.
    if (const ActionBarOverlay* overlay = ActionBarOverlay::maybeOf(this); overlay && bar_ && overlay->bar() == bar_)
        bar = kit::Json{{"due", bar_->dueText().toStdString()},
                        {"assignee", bar_->assigneeText().toStdString()},
                        {"labels", bar_->labelsText().toStdString()},
                        {"shown", bar_->isVisible()}};
    // isVisible() is false for a child while the page itself is not on screen, so before the first
    // showing the link is empty and createShown is false whatever refresh() has set.
    return kit::Json{{"page", "sharedContent"},
                     {"title", task ? task->title.toStdString() : std::string()},
                     {"link", link_->isVisible() ? kit::Json(link_->text().toStdString()) : kit::Json()},
                     {"due", subHeader_->dueDateButton()->button()->shownLabel().toStdString()},
                     {"dueSet", task && task->due.has_value()},
                     {"assigneeId", assignee ? kit::Json(assignee->id.toStdString()) : kit::Json()},
                     {"labels", labels},
                     {"focused", title_->hasTitleFocus()},
                     {"actionBar", bar},
                     {"createShown", create_->isVisible()},
                     {"create", at(create_)},
                     {"cancel", at(cancel_)}};
}

}  // namespace quillane

#include "moc_shared_content_page.cpp"
