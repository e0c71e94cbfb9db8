#include "ui/quillane/ui/task_details/view/task_details_page.h"
#include "ui/quillane/ui/common/error_views/error_views.h"

#include "kit/async/clock.h"
#include "kit/async/detached.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/quillane/ui/task_details/task_details_values.h"
#include "ui/quillane/ui/task_details/task_details_view_model.h"
#include "ui/quillane/ui/app_layout/action_bar_overlay.h"
#include "ui/quillane/ui/home/bottom_navigation_bar_scope.h"
#include "ui/quillane/ui/task_details/view/task_details_action_bar.h"
#include "ui/quillane/ui/task_details/view/task_details_bottom_bar.h"
#include "ui/quillane/ui/message/view/message_input_field.h"
#include "ui/quillane/ui/task_list/view/task_action_bar.h"
#include "ui/quillane/ui/task_details/view/task_details_more_options.h"
#include "ui/quillane/ui/task_details/view/task_details_sub_header.h"
#include "ui/quillane/ui/task_list/view/task_title_field.h"
#include "ui/quillane/ui/tasks/view/mark_all_incomplete_dialog.h"
#include "ui/quillane/ui/tasks/view/task_confirmation_dialogs.h"
#include "ui/zyn_design/src/widgets/button/basic_buttons.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/theme/quillane_theme_data.h"
#include "ui/zyn_design/src/widgets/page_card/page_card.h"
#include "ui/zyn_design/src/widgets/light_switch/light_switch.h"
#include "kit/editor/view/document_editor_view.h"
#include "kit/widgets/animated_value.h"
#include "kit/widgets/backdrop.h"
#include "kit/widgets/sliver/widget/sliver_view.h"
#include "kit/widgets/transform_effect.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPoint>
#include <QVBoxLayout>

#include <optional>

namespace quillane {

namespace {

// The room under the notes: a press there puts the caret at the notes' end.
class FillBelowNotes final : public QWidget {
public:
    FillBelowNotes(std::function<void()> onPress, QWidget* parent) : QWidget(parent), onPress_(std::move(onPress)) {
        setCursor(Qt::IBeamCursor);
    }
    QSize sizeHint() const override { return QSize(0, 0); }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
        event->accept();
        if (onPress_) onPress_();
    }

private:
    std::function<void()> onPress_;
};

// The message box's overlay: the page's translucent background behind it while it is shown.
class InputOverlay final : public QWidget {
public:
    using QWidget::QWidget;
    void setBackground(double opacity) {
        if (opacity == opacity_) return;
        opacity_ = opacity;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (opacity_ <= 0) return;
        QPainter painter(this);
        painter.setOpacity(opacity_);
        painter.fillRect(rect(), zyn::QuillaneTheme::of(this).colorScheme().backgroundTranslucent);
    }

private:
    double opacity_ = 0;
};

}  // namespace

// The notes' place among the page's segments: the notes' editor fills it, and once its view has
// joined the page the segment's extent and scroll are the view's.
class TaskDetailsPage::NotesSlot final : public QWidget, public kit::sliver::SelfScrollingContent {
public:
    NotesSlot() {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(kNotesTextInset - kNotesGutter, 0, kHeaderInset, 0);
    }
    void setView(kit::editor::DocumentEditorView* view, kit::sliver::SelfScrollingContent* content = nullptr) {
        view_ = view;
        content_ = content;
    }
    kit::editor::DocumentEditorView* view() const { return view_.data(); }
    double contentExtent() const override { return view_ && content_ ? content_->contentExtent() : 0; }
    void setContentScroll(double offset) override {
        if (view_ && content_) content_->setContentScroll(offset);
    }

private:
    QPointer<kit::editor::DocumentEditorView> view_;
    kit::sliver::SelfScrollingContent* content_ = nullptr;
};

TaskDetailsPage::TaskDetailsPage(Services services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)),
      vm_(services_.viewModel ? services_.viewModel : std::make_shared<TaskDetailsViewModel>(TaskDetailsViewModel::Services{})) {
    setObjectName(QStringLiteral("taskDetailsPage"));
    const AppLocalizations& l10n = AppLocalizations::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The page scrolls as one: the toolbar with the header as its expanding content, the notes,
    // then the lines and the conversation at the end of the page; the message box below.
    body_ = new QWidget(this);
    auto* bodyColumn = new QVBoxLayout(body_);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(0);
    pageView_ = new kit::sliver::SliverScrollView(body_);
    pageView_->setObjectName(QStringLiteral("taskDetailsScroll"));
    bodyColumn->addWidget(pageView_, 1);
    if (services_.showClose) {
        zyn::ToolbarButton::Props closeProps;
        closeProps.icon = zyn::QuillaneIcons::dismiss;
        closeProps.onPressed = [this] {
            if (services_.close) services_.close();
        };
        close_ = new zyn::ToolbarButton(std::move(closeProps), body_);
        close_->setObjectName(QStringLiteral("taskDetailsClose"));
        close_->hide();
    }
    // The title's favicon and the source app, the AI writer, then more options: one row that
    // lives as long as the page (the toolbar takes it into each bar it builds).
    trailingRow_ = new QWidget(body_);
    trailingRow_->setObjectName(QStringLiteral("taskDetailsToolbarActions"));
    auto* trailing = new QHBoxLayout(trailingRow_);
    trailing->setContentsMargins(0, 0, 0, 0);
    trailing->setSpacing(8);
    moreOptions_ = new TaskDetailsMoreOptionsButton([this] { return options(); });
    TaskDetailsToolbarLinks::Props links = services_.links;
    if (!links.showError) links.showError = services_.showError;
    links_ = new TaskDetailsToolbarLinks(std::move(links));
    writerSlot_ = new QWidget;
    writerSlot_->setObjectName(QStringLiteral("taskDetailsWriterSlot"));
    auto* writerRow = new QHBoxLayout(writerSlot_);
    writerRow->setContentsMargins(0, 0, 0, 0);
    for (QWidget* action : {static_cast<QWidget*>(links_), writerSlot_, static_cast<QWidget*>(moreOptions_)}) trailing->addWidget(action);
    writerSlot_->hide();
    links_->hide();
    trailingRow_->hide();
    // A button that grows (the writer's "Stop") or comes and goes moves the bar's slots.
    trailingRow_->installEventFilter(this);
    // The page's light switch: the title and the notes turn it on while they are edited; the page
    // fades around the title. The toolbar is never covered: its writer and more-options buttons
    // work on the notes being edited.
    new zyn::LightSwitch(this);
    // The page itself is the root of its keyboard focus: Escape in the title comes back here.
    setFocusPolicy(Qt::StrongFocus);

    header_ = new QWidget(body_);
    header_->setObjectName(QStringLiteral("taskDetailsHeader"));
    // Its content at most 670 wide, from the left (see eventFilter).
    header_->installEventFilter(this);
    auto* headerColumn = new QVBoxLayout(header_);
    headerColumn->setContentsMargins(kHeaderInset, 0, kHeaderInset, 12);
    headerColumn->setSpacing(12);
    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    checkbox_ = new QCheckBox(header_);
    checkbox_->setObjectName(QStringLiteral("taskDetailsCheckbox"));
    TaskTitleField::Props titleProps;
    titleProps.recognizers = services_.recognizers;
    titleProps.hourCycle = services_.hourCycle;
    titleProps.textStyle = [](const zyn::QuillaneThemeData& theme) {
        kit::TextStyle style = theme.textTheme().h3;
        style.color.reset();
        return style;
    };
    // The saver, not this page, holds a pending title: it is saved even when the page closes first.
    titleProps.onChanged = [this](const QString& text) {
        if (services_.titleSaver) services_.titleSaver->saveLater(services_.taskId, text);
        links_->setTitle(text);
    };
    titleProps.onDueDate = [this](const DueDate& due) {
        if (services_.changeDueDate) kit::startDetached(services_.changeDueDate(services_.taskId, due));
    };
    titleProps.onSubmit = [this](const QString&) { setFocus(Qt::OtherFocusReason); };
    titleProps.onEscape = [this] { setFocus(Qt::OtherFocusReason); };
    // The title's last focus change can come while the page is being taken apart: it is dropped.
    titleProps.onFocusChanged = [this, alive = std::weak_ptr<int>(alive_)](bool focused) {
        if (!alive.expired()) titleFocusChanged(focused);
    };
    // The page's own keys (Ctrl+D) reach the page.
    titleProps.passesUp = [](const QKeyEvent& event) {
        return event.key() == Qt::Key_D && (event.modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
    };
    titleProps.tokens.searchUsers = [this](QString query) -> QCoro::Task<std::vector<User>> { co_return vm_->searchUsers(query); };
    titleProps.tokens.searchLabels = [this](QString query) -> QCoro::Task<std::vector<QString>> {
        const QStringList found = vm_->searchLabels(query);
        co_return std::vector<QString>(found.begin(), found.end());
    };
    titleProps.onUserChosen = [this](const User& user) {
        if (services_.changeAssignee) kit::startDetached(services_.changeAssignee(services_.taskId, user));
    };
    titleProps.onLabelChosen = [this](const QString& label) {
        if (services_.addLabel) kit::startDetached(services_.addLabel(services_.taskId, label));
    };
    title_ = new TaskTitleField(std::move(titleProps), header_);
    title_->setObjectName(QStringLiteral("taskDetailsTitle"));
    header->addWidget(checkbox_, 0, Qt::AlignVCenter);
    header->addWidget(title_, 1);
    headerColumn->addLayout(header);
    makeSubHeader(headerColumn);
    zyn::MutableSliverPageCardToolbar::Options bar;
    bar.initialAuxiliaryHeight = header_->sizeHint().height();
    QPointer<QWidget> closing(close_), actions(trailingRow_);
    bar.leadingActionsBuilder = [closing](bool) {
        return closing ? std::vector<QWidget*>{closing.data()} : std::vector<QWidget*>{};
    };
    bar.trailingActionsBuilder = [actions](bool) {
        return actions ? std::vector<QWidget*>{actions.data()} : std::vector<QWidget*>{};
    };
    toolbar_ = new zyn::MutableSliverPageCardToolbar(*pageView_, QString(), header_, std::move(bar));
    toolbar_->setObjectName(QStringLiteral("taskDetailsToolbar"));

    // The notes' place in the page, held before the notes' editor is made (it comes once the
    // signed-in user is known).
    notesSlot_ = new NotesSlot;
    notesSlot_->setObjectName(QStringLiteral("taskDetailsNotesSlot"));
    notesSegment_ = &pageView_->addSelfScrollingRow(notesSlot_, notesSlot_);
    makeNotes();

    // The rest of the page down to its bottom: the room under the notes (a press there puts the
    // caret at their end), then who made the task, who has access, and the conversation.
    footer_ = new QWidget;
    footer_->setObjectName(QStringLiteral("taskDetailsFooter"));
    auto* footerRows = new QVBoxLayout(footer_);
    footerRows->setContentsMargins(0, 0, 0, 16);
    footerRows->setSpacing(12);
    // The lines stand kFooterInset in; the conversation under them has its own inset.
    auto* footerColumn = new QVBoxLayout;
    footerColumn->setContentsMargins(kFooterInset, 0, kFooterInset, 0);
    footerColumn->setSpacing(12);
    footerRows->addLayout(footerColumn, 1);
    auto* below = new FillBelowNotes([this] {
        if (notes_ && services_.focusNotesEnd) services_.focusNotesEnd(notes_);
    }, footer_);
    below->setObjectName(QStringLiteral("taskDetailsBelowNotes"));
    footerColumn->addWidget(below, 1);
    // Over the lines while there is a conversation under them.
    messagesRule_ = new QWidget(footer_);
    messagesRule_->setObjectName(QStringLiteral("taskDetailsMessagesRule"));
    messagesRule_->setFixedHeight(1);
    messagesRule_->setAutoFillBackground(true);
    messagesRule_->hide();
    footerColumn->addWidget(messagesRule_);
    // "Created by <name> • <age>", centred in one row.
    authorRow_ = new QWidget(footer_);
    authorRow_->setObjectName(QStringLiteral("taskDetailsAuthorRow"));
    auto* authorParts = new QHBoxLayout(authorRow_);
    authorParts->setContentsMargins(0, 0, 0, 0);
    authorParts->setSpacing(6);
    author_ = new QLabel(authorRow_);
    author_->setObjectName(QStringLiteral("taskDetailsAuthor"));
    bullet_ = new QLabel(QStringLiteral("\u2022"), authorRow_);
    age_ = new QLabel(authorRow_);
    age_->setObjectName(QStringLiteral("taskDetailsAge"));
    authorParts->addStretch(1);
    for (QLabel* part : {author_, bullet_, age_}) authorParts->addWidget(part);
    authorParts->addStretch(1);
    footerColumn->addWidget(authorRow_);
    access_ = new QLabel(footer_);
    access_->setObjectName(QStringLiteral("taskDetailsAccess"));
    access_->setAlignment(Qt::AlignCenter);
    access_->setWordWrap(true);
    footerColumn->addWidget(access_);
    makeChat(footerRows);
    pageView_->addFillingBoxRow(footer_);
    pageView_->viewport().addLayoutListener([self = QPointer<TaskDetailsPage>(this)] {
        if (self) self->checkOverflow();
    });
    column->addWidget(body_, 1);
    // "Task not found" and why, as every page of a resource that cannot be reached tells it.
    notFound_ = new ErrorIndicator(l10n.resourceNotFoundTitle(l10n.resourceTypeTask()), l10n.resourceNotFoundDescription(l10n.resourceTypeTask()), this);
    notFound_->setObjectName(QStringLiteral("taskDetailsNotFound"));
    notFound_->hide();
    column->addWidget(notFound_, 1);
    zyn::QuillaneTheme::depend(this, [this] { style(); });
    style();
    {
        QPointer<TaskDetailsPage> self(this);
        dim_ = std::make_unique<kit::AnimatedValue<double>>(this, zyn::DimmingOverlay::kDurationMs, kit::Curve::cubic(0.74, 0.08, 0.25, 0.93),
                                                            [self] {
                                                                if (self) self->applyDimming();
                                                            });
        dim_->jumpTo(1);
        zyn::LightSwitch::depend(this, [self] {
            if (self) self->followLightSwitch();
        });
    }

    // The saver, not this page, holds a pending title: it is saved even when the page closes first.
    connect(checkbox_, &QCheckBox::clicked, this, [this](bool checked) { complete(checked); });

    registerBottomBar();
    body_->hide();
    vm_->addListener([this] { refresh(); });
    vm_->initialize(services_.taskId, [this](bool found) {
        found_ = found;
        refresh();
    });
}

void TaskDetailsPage::showTitleActionBar() {
    ActionBarOverlay* overlay = ActionBarOverlay::maybeOf(this);
    if (!overlay || !task_) return;
    const QString id = services_.taskId;
    TaskDetailsActionBarProps props;
    props.task = *task_;
    props.assignee = vm_->taskAssignee();
    props.hourCycle = services_.hourCycle;
    props.makeDueDateViewModel = services_.makeDueDateViewModel;
    props.makeUsersViewModel = services_.makeUsersViewModel;
    props.makeLabelsViewModel = services_.makeLabelsViewModel;
    props.onDueDate = [change = services_.changeDueDate, id](const std::optional<DueDate>& due) {
        if (change) kit::startDetached(change(id, due));
    };
    props.onReminder = [change = services_.changeReminder, id](const std::optional<ReminderOffset>& offset) {
        if (change) kit::startDetached(change(id, offset));
    };
    props.onAssignee = [change = services_.changeAssignee, id](const std::optional<User>& user) {
        if (change) kit::startDetached(change(id, user));
    };
    props.onLabelAdded = [add = services_.addLabel, id](const QString& label) {
        if (add) kit::startDetached(add(id, label));
    };
    props.onLabelRemoved = [remove = services_.removeLabel, id](const QString& label) {
        if (remove) kit::startDetached(remove(id, label));
    };
    QPointer<TaskDetailsPage> self(this);
    props.onPopoverOpened = [self] {
        if (self) self->titleBarPopoverOpen_ = true;
    };
    // The choice made, the title takes the keyboard back (and its bar shows the choice).
    props.onPopoverClosed = [self] {
        if (!self) return;
        self->titleBarPopoverOpen_ = false;
        self->title_->focusTitle();
        self->showTitleActionBar();
    };
    if (titleBar_) {
        titleBar_->hide();
        titleBar_->deleteLater();
    }
    titleBar_ = makeTaskDetailsActionBar(std::move(props), this);
    titleBar_->setObjectName(QStringLiteral("taskDetailsTitleActionBar"));
    titleBar_->hide();
    overlay->show(titleBar_, QString::fromLatin1(kTitleTapGroup));
}

TaskActionBar* TaskDetailsPage::titleActionBar() const { return static_cast<TaskActionBar*>(titleBar_.data()); }

void TaskDetailsPage::hideTitleActionBar() {
    if (titleBarPopoverOpen_) return;
    ActionBarOverlay* overlay = ActionBarOverlay::maybeOf(this);
    if (overlay && titleBar_ && overlay->bar() == titleBar_) overlay->hide();
}

void TaskDetailsPage::titleFocusChanged(bool focused) {
    if (focused) showTitleActionBar();
    else hideTitleActionBar();
    if (const zyn::LightSwitchData* data = zyn::LightSwitch::maybeOf(this)) {
        if (focused && data->enable) {
            QPointer<TaskDetailsPage> self(this);
            zyn::LightSwitchActionsBuilder done = [self](QWidget* context) -> QWidget* {
                return new zyn::LightSwitchDoneAction([self] {
                    if (self) self->setFocus(Qt::OtherFocusReason);
                }, std::nullopt, context);
            };
            data->enable(this, std::move(done));
        } else if (!focused && data->disable) {
            data->disable();
        }
    }
    followLightSwitch();
}

void TaskDetailsPage::followLightSwitch() {
    const zyn::LightSwitchData* data = zyn::LightSwitch::maybeOf(this);
    // Only the title dims the page around it: while the notes are typed into, the header above
    // them stays readable (the notes' own editor fades its lines for the title).
    const bool dimmed = data && data->isEnabled && title_->hasTitleFocus();
    if (dim_) dim_->setTarget(dimmed ? 1.0 - zyn::DimmingOverlay::kDimmedAlpha : 1.0);
}

void TaskDetailsPage::applyDimming() {
    if (!dim_) return;
    const double faded = dim_->value();
    const bool titleEdited = title_->hasTitleFocus();
    // What is being edited keeps its colours: the header for the title (the notes fade themselves).
    for (QWidget* part : std::initializer_list<QWidget*>{checkbox_, title_}) kit::setFadeOpacity(part, titleEdited ? 1.0 : faded);
    for (QWidget* part : std::initializer_list<QWidget*>{subHeader_, authorRow_, access_, messages_, input_}) kit::setFadeOpacity(part, faded);
}

double TaskDetailsPage::shownDimming() const { return dim_ && dim_->hasValue() ? dim_->value() : 1.0; }

TaskDetailsPage::~TaskDetailsPage() {
    // The page goes: the switch the title turned on goes off with it, while the page is whole.
    if (title_->hasTitleFocus())
        if (const zyn::LightSwitchData* data = zyn::LightSwitch::maybeOf(this); data && data->disable) data->disable();
    // The overlay lets go of the title's bar while the page is whole.
    if (titleBar_)
        if (ActionBarOverlay* overlay = ActionBarOverlay::maybeOf(this); overlay && overlay->bar() == titleBar_) overlay->hide();
    alive_.reset();
    divider_.reset();
    // An open more-options popover closes while the page is whole: closing gives the keyboard
    // back to the page, which must not be half taken apart by then.
    delete moreOptions_;
    moreOptions_ = nullptr;
    dim_.reset();
    // The notes' editor goes first: nothing of it may reach the view model once that is disposed.
    delete notes_;
    notes_ = nullptr;
    vm_->dispose();
}

void TaskDetailsPage::refresh() {
    // Nothing until the task and the people are known; "Task not found" while it is missing.
    const bool shown = found_ && vm_->loaded();
    const bool appears = shown && body_->isHidden();
    body_->setVisible(shown);
    notFound_->setVisible(!found_);
    if (!shown) return;
    if (appears) {
        // Placed now rather than in the next frame: what shows first is the page in place.
        layout()->activate();
        body_->layout()->activate();
    }
    if (!autofocused_) {
        autofocused_ = true;
        autofocus();
    }
    const TaskItemModel& task = *vm_->task();
    const std::optional<User> assignee = vm_->taskAssignee();
    const bool changed = !task_ || *task_ != task;
    if (changed || shownAssignee_ != assignee) subHeader_->setTask(task, assignee);
    shownAssignee_ = assignee;
    if (!shownParents_ || *shownParents_ != vm_->parents()) {
        shownParents_ = vm_->parents();
        subHeader_->setParents(*shownParents_);
    }
    if (changed) {
        task_ = task;
        // A title being typed here stays as typed; the stored one shows once the field is left.
        if (!title_->hasTitleFocus() && title_->text() != task.title) title_->setText(task.title);
        checkbox_->setChecked(task.completedAt.has_value());
        if (services_.onTitleShown) services_.onTitleShown(task.title);
        // A completed task's title in the bar is in the secondary colour.
        toolbar_->setTitle(task.title, task.completedAt.has_value());
        if (!title_->hasTitleFocus()) links_->setTitle(task.title);
    }
    links_->setSource(vm_->sourceApp(), task.externalSource ? task.externalSource->url : std::nullopt);
    refreshLines();
    // The lines may have another height: the page's end is measured again.
    pageView_->remeasureBoxRows();
    refreshMessages();
    pageView_->layoutNow();
}

void TaskDetailsPage::autofocus() {
    switch (services_.autofocus) {
    case TaskDetailsAutofocus::none: return;
    case TaskDetailsAutofocus::root: setFocus(Qt::OtherFocusReason); return;
    case TaskDetailsAutofocus::message: {
        // The conversation's end first, then the box under it.
        QPointer<TaskDetailsPage> self(this);
        animateToBottom([self] {
            if (self) self->input_->focusInput();
        });
        return;
    }
    }
}

void TaskDetailsPage::makeChat(QVBoxLayout* footer) {
    MessagesSection::Props conversation = services_.messages;
    conversation.taskId = services_.taskId;
    conversation.horizontalInset = kChatInset;
    QPointer<TaskDetailsPage> page(this);
    conversation.onDelete = [page](const QString& messageId) {
        if (page && page->vm_) page->vm_->deleteMessage(messageId);
    };
    messages_ = new MessagesSection(std::move(conversation), footer_);
    messages_->hide();
    footer->addWidget(messages_);
    // A conversation of another length (new messages, or made again for a theme) moves the
    // page's end.
    connect(messages_, &MessagesSection::rebuilt, this, [this] { remeasureFooter(); });

    // The message box lies over the bottom of the page: the page scrolls on under it, blurred
    // behind the box (with the overlay's background) while there is more below or the box holds
    // text.
    inputBlur_ = new kit::BackdropBlur({.sigma = 20, .blend = kit::BackdropBlend::source, .opacity = 0, .pictureScale = 0.5}, body_);
    inputBlur_->setObjectName(QStringLiteral("taskDetailsMessageBlur"));
    inputOverlay_ = new InputOverlay(body_);
    inputOverlay_->setObjectName(QStringLiteral("taskDetailsMessageOverlay"));
    auto* overlayColumn = new QVBoxLayout(inputOverlay_);
    overlayColumn->setContentsMargins(0, 0, 0, 0);
    overlayColumn->setSpacing(0);
    inputDivider_ = new QWidget(inputOverlay_);
    inputDivider_->setObjectName(QStringLiteral("taskDetailsMessageDivider"));
    inputDivider_->setFixedHeight(1);
    inputDivider_->setAutoFillBackground(true);
    overlayColumn->addWidget(inputDivider_);
    MessageInputField::Props props;
    if (services_.makeInputViewModel) props.viewModel = services_.makeInputViewModel();
    props.onSend = [this](const QString& text, const QStringList& mentioned) {
        if (!input_->hasInputFocus()) input_->focusInput();
        // The view model asks to scroll to the message sent (the page consumes it as it refreshes).
        vm_->sendChatMessage(text, mentioned);
        overflowsBelow_ = true;
        applyInputDivider();
    };
    props.onHasTextChanged = [this](bool) { applyInputDivider(); };
    props.onEscape = [this] { setFocus(Qt::OtherFocusReason); };
    props.pageKey = [this](const QKeyEvent& event) {
        if (event.key() != Qt::Key_D || (event.modifiers() & ~Qt::KeypadModifier) != Qt::ControlModifier) return false;
        toggleCompleted();
        return true;
    };
    input_ = new MessageInputField(std::move(props), inputOverlay_);
    overlayColumn->addSpacing(4);
    overlayColumn->addWidget(input_);
    // The box growing with its lines (or the page resized) places the overlay again.
    inputOverlay_->installEventFilter(this);
    body_->installEventFilter(this);

    QPointer<TaskDetailsPage> self(this);
    divider_ = std::make_unique<kit::AnimatedValue<double>>(this, 300, kit::Curve{}, [self] {
        if (self) self->paintInputDivider();
    });
    divider_->jumpTo(0);
    applyInputDivider();
}

void TaskDetailsPage::registerBottomBar() {
    if (!services_.bottomBarPath) return;
    QPointer<TaskDetailsPage> self(this);
    registerBottomNavigationBarContent(this, *services_.bottomBarPath, [self] {
        GlobalBottomNavigationBarContent content;
        content.type = BottomBarContentType::taskDetails;
        // Cross-fades with a list's bar, slides in over any other.
        content.animation = [](std::optional<BottomBarContentType> previous) {
            return previous == BottomBarContentType::document ? BottomBarContentAnimation::fade : BottomBarContentAnimation::slide;
        };
        content.child = [self](QWidget* parent) -> QWidget* {
            if (!self) return nullptr;
            TaskDetailsBottomNavigationBar::Props props;
            props.taskId = self->services_.taskId;
            props.onBlockTypeSelected = [self](BlockType type) {
                if (self && self->notes_ && self->services_.addNotesLine) self->services_.addNotesLine(self->notes_, type);
            };
            props.onTalk = [self](QRectF button) {
                if (self && self->services_.openTalk) self->services_.openTalk(self, button);
            };
            return new TaskDetailsBottomNavigationBar(std::move(props), parent);
        };
        return content;
    });
}

void TaskDetailsPage::refreshMessages() {
    // A page read down to its end keeps there as the conversation grows.
    const kit::sliver::Viewport& viewport = pageView_->viewport();
    const bool atEnd = viewport.maxScrollExtent() > 0 && viewport.pixels() >= viewport.maxScrollExtent() - 0.5;
    // Read up into the conversation, the row at the top of the view stays where it shows while
    // rows above it come or go (a late suggestion, a message deleted above).
    const auto shownAt = [this](int sectionY) { return pageView_->mapFromGlobal(messages_->mapToGlobal(QPoint(0, sectionY))).y(); };
    std::optional<MessagesSection::RowPoint> reading;
    if (!atEnd && messages_->isVisible()) reading = messages_->rowAt(messages_->mapFromGlobal(pageView_->mapToGlobal(QPoint(0, 0))).y());
    const std::optional<int> readTop = reading ? messages_->rowTop(reading->key) : std::nullopt;
    const std::optional<int> readAt = readTop ? std::optional<int>(shownAt(*readTop)) : std::nullopt;
    // The line over the box follows where the page ends up, not the layouts on the way: a
    // message arriving at the end would show it and fade it out again, each frame of the fade
    // taking a new picture of the page behind the box for its blur.
    holdOverflow_ = true;
    if (messages_->setMessages(vm_->messages())) {
        messages_->setVisible(!messages_->isEmpty());
        messagesRule_->setVisible(!messages_->isEmpty());
        remeasureFooter();
        if (atEnd) {
            pageView_->layoutNow();
            pageView_->animateTo(pageView_->viewport().maxScrollExtent(), 0, kit::Curve{});
        } else if (readAt) {
            if (const std::optional<int> top = messages_->rowTop(reading->key)) {
                if (const int moved = shownAt(*top) - *readAt) {
                    pageView_->animateTo(pageView_->viewport().pixels() + moved, 0, kit::Curve{});
                    pageView_->layoutNow();
                }
            }
        }
    }
    holdOverflow_ = false;
    checkOverflow();
    if (vm_->scrollRequest() == TaskDetailsViewModel::ScrollRequest::requested) {
        vm_->newMessageRead();
        animateToBottom();
    }
}

void TaskDetailsPage::remeasureFooter() {
    if (!pageView_) return;
    pageView_->remeasureBoxRows();
    pageView_->layoutNow();
}

void TaskDetailsPage::checkOverflow() {
    if (!pageView_ || holdOverflow_) return;
    const kit::sliver::Viewport& viewport = pageView_->viewport();
    const bool below = viewport.pixels() < viewport.maxScrollExtent() - 0.5;
    if (below == overflowsBelow_) return;
    overflowsBelow_ = below;
    applyInputDivider();
}

void TaskDetailsPage::applyInputDivider() {
    if (!divider_ || !input_) return;
    // Appears at once, fades out.
    if (overflowsBelow_ || input_->hasText()) divider_->jumpTo(1);
    else divider_->setTarget(0);
    paintInputDivider();
}

void TaskDetailsPage::paintInputDivider() {
    if (!divider_ || !inputDivider_) return;
    const double shown = std::clamp(divider_->value(), 0.0, 1.0);
    QColor colour = zyn::QuillaneTheme::of(this).colorScheme().fill;
    colour.setAlphaF(colour.alphaF() * shown);
    QPalette palette = inputDivider_->palette();
    palette.setColor(QPalette::Window, colour);
    inputDivider_->setPalette(palette);
    // The blur and the background behind the box come and go with the line.
    kit::BackdropBlur::Props blur = inputBlur_->props();
    blur.opacity = shown;
    inputBlur_->setProps(blur);
    inputBlur_->setVisible(shown > 0);
    static_cast<InputOverlay*>(inputOverlay_)->setBackground(shown);
}

void TaskDetailsPage::placeInputOverlay() {
    if (!inputOverlay_ || !body_) return;
    const int height = inputOverlay_->sizeHint().height();
    const QRect area(0, body_->height() - height, body_->width(), height);
    if (inputOverlay_->geometry() != area) inputOverlay_->setGeometry(area);
    inputBlur_->setGeometry(area);
    inputBlur_->raise();
    inputOverlay_->raise();
    // The page's end stays above the box.
    if (footer_ && footer_->layout()->contentsMargins().bottom() != 16 + height) {
        footer_->layout()->setContentsMargins(0, 0, 0, 16 + height);
        remeasureFooter();
    }
}

double TaskDetailsPage::inputBackdropOpacity() const { return inputBlur_ && inputBlur_->isVisible() ? inputBlur_->props().opacity : 0; }

double TaskDetailsPage::inputDividerOpacity() const { return divider_ && divider_->hasValue() ? divider_->value() : 0; }

void TaskDetailsPage::animateToBottom(std::function<void()> then) {
    QPointer<TaskDetailsPage> self(this);
    kit::currentTimers().startTimer(std::chrono::milliseconds(300), [self, then = std::move(then)] {
        if (!self || !self->pageView_) return;
        self->pageView_->layoutNow();
        self->pageView_->animateTo(self->pageView_->viewport().maxScrollExtent(), 240, kit::Curve::cubic(0.24, 0.22, 0.13, 1.0));
        kit::currentTimers().startTimer(std::chrono::milliseconds(240), [self, then] {
            if (self && then) then();
        });
    });
}

void TaskDetailsPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The layouts have placed the page's scrolling at its new size: laid out at once, so no
    // frame shows it stretched.
    if (pageView_ && body_->isVisible()) pageView_->layoutNow();
}

void TaskDetailsPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (pageView_ && body_->isVisible()) pageView_->layoutNow();
}

bool TaskDetailsPage::eventFilter(QObject* watched, QEvent* event) {
    // The toolbar's actions changed their size: the bar places its slots again.
    if (watched == trailingRow_ && event->type() == QEvent::LayoutRequest && pageView_) pageView_->viewport().markNeedsLayout();
    if ((watched == body_ && event->type() == QEvent::Resize) || (watched == inputOverlay_ && event->type() == QEvent::LayoutRequest))
        placeInputOverlay();
    if (watched == header_ && event->type() == QEvent::Resize) {
        const int right = std::max(kHeaderInset, header_->width() - kHeaderInset - kHeaderMaxWidth);
        if (header_->layout()->contentsMargins().right() != right) header_->layout()->setContentsMargins(kHeaderInset, 0, right, 12);
    }
    return QWidget::eventFilter(watched, event);
}

void TaskDetailsPage::refreshLines() {
    if (!task_) return;
    const std::optional<QString> author = vm_->taskAuthorFirstName();
    authorRow_->setVisible(author.has_value());
    if (author) {
        author_->setText(AppLocalizations::current().taskDetailsCreatedBy(*author));
        age_->setText(taskAgeText(task_->createdAt));
    }
    const QString access = taskAccessText(vm_->accessLines());
    access_->setVisible(!access.isEmpty());
    access_->setText(access);
}

void TaskDetailsPage::makeSubHeader(QVBoxLayout* column) {
    const QString id = services_.taskId;
    TaskDetailsSubHeader::Props props;
    props.openParent = services_.openParent;
    DueDateMetadataButton::Props& due = props.dueDate;
    auto changeDue = services_.changeDueDate;
    due.onDueDateSelected = [changeDue, id](const std::optional<DueDate>& value) {
        if (changeDue) kit::startDetached(changeDue(id, value));
    };
    auto changeReminder = services_.changeReminder;
    due.onReminderSelected = [changeReminder, id](const std::optional<ReminderOffset>& value) {
        if (changeReminder) kit::startDetached(changeReminder(id, value));
    };
    due.makeViewModel = services_.makeDueDateViewModel;
    due.hourCycle = services_.hourCycle;
    auto changeAssignee = services_.changeAssignee;
    props.assignee.onAssigneeSelected = [changeAssignee, id](const std::optional<User>& user) {
        if (changeAssignee) kit::startDetached(changeAssignee(id, user));
    };
    props.assignee.makeViewModel = services_.makeUsersViewModel;
    LabelsMetadataButton::Props& labels = props.labels;
    auto add = services_.addLabel;
    labels.onLabelAdded = [add, id](const QString& label) {
        if (add) kit::startDetached(add(id, label));
    };
    auto remove = services_.removeLabel;
    labels.onLabelRemoved = [remove, id](const QString& label) {
        if (remove) kit::startDetached(remove(id, label));
    };
    auto clear = services_.clearLabels;
    labels.onLabelsCleared = [clear, id] {
        if (clear) kit::startDetached(clear(id));
    };
    labels.makeViewModel = services_.makeLabelsViewModel;
    subHeader_ = new TaskDetailsSubHeader(std::move(props), header_);
    // Under the title, lined up with it rather than with the checkbox.
    auto* indent = new QHBoxLayout;
    indent->setContentsMargins(26, 0, 0, 0);
    indent->addWidget(subHeader_);
    column->addLayout(indent);
}

void TaskDetailsPage::makeNotes() {
    if (!notesSlot_ || !services_.makeNotes) return;
    notesDark_ = zyn::QuillaneTheme::of(this).isDark();
    notesSlot_->setView(nullptr);
    // Nothing of the notes shows until the new ones' view joins the page.
    if (notesSegment_) notesSegment_->markNeedsLayout();
    QPointer<TaskDetailsPage> self(this);
    notes_ = services_.makeNotes(notesSlot_, notesDark_, [self] {
        if (self && self->services_.showError) self->services_.showError(QString::fromLatin1(kNotesRefused));
    }, [self](kit::editor::DocumentEditorView* view) {
        // The notes' editor joins the page's scrolling in the place held for it (the view may
        // come before the notes are handed over; one of notes made before is not joined).
        if (!self || !view || !self->notesSlot_->isAncestorOf(view) || view->isPageSegment()) return;
        if (self->notes_ && !self->notes_->isAncestorOf(view)) return;
        self->notesSlot_->setView(view, &view->joinPageSegment(*self->pageView_, *self->notesSegment_));
        if (const std::optional<double> offset = std::exchange(self->restoreScroll_, std::nullopt)) {
            self->pageView_->layoutNow();
            self->pageView_->animateTo(*offset, 0, kit::Curve{});
        }
    });
    if (!notes_) return;
    notes_->setObjectName(QStringLiteral("taskDetailsNotes"));
    notesSlot_->layout()->addWidget(notes_);
    makeWriterButtons();
}

void TaskDetailsPage::makeWriterButtons() {
    // The buttons write into the notes they were made for: new notes get new ones. The old ones
    // go once the theme's change that remade the notes has reached everything.
    if (writerButtons_) {
        writerButtons_->hide();
        writerButtons_->deleteLater();
        writerButtons_ = nullptr;
    }
    if (notes_ && services_.makeWriterButtons) writerButtons_ = services_.makeWriterButtons(notes_);
    if (writerButtons_) writerSlot_->layout()->addWidget(writerButtons_);
    writerSlot_->setVisible(bool(writerButtons_));
}

void TaskDetailsPage::complete(bool completed) {
    if (services_.setCompleted) kit::startDetached(services_.setCompleted(services_.taskId, completed));
    if (services_.onCheckboxSound) services_.onCheckboxSound(completed);
}

void TaskDetailsPage::toggleCompleted() {
    if (!task_ || !body_->isVisible()) return;
    const bool completed = !checkbox_->isChecked();
    checkbox_->setChecked(completed);
    complete(completed);
}

void TaskDetailsPage::keyPressEvent(QKeyEvent* event) {
    const auto mods = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_Escape && mods == Qt::NoModifier) {
        event->accept();
        // From inside the page (the notes pass their Escape on): the page takes the keyboard
        // first; the next Escape closes it.
        if (QWidget* focused = QApplication::focusWidget(); focused && focused != this && isAncestorOf(focused)) {
            setFocus(Qt::OtherFocusReason);
            return;
        }
        if (services_.close) services_.close();
        return;
    }
    if (event->key() == Qt::Key_D && mods == Qt::ControlModifier) {
        event->accept();
        toggleCompleted();
        return;
    }
    QWidget::keyPressEvent(event);
}

std::vector<TaskDetailsOption> TaskDetailsPage::options() {
    const AppLocalizations& l10n = AppLocalizations::current();
    std::vector<TaskDetailsOption> rows;
    if (!task_) return rows;
    const QString id = services_.taskId;
    QPointer<TaskDetailsPage> self(this);
    const bool subscribed = task_->subscribed;
    rows.push_back({QStringLiteral("subscription"), subscribed ? l10n.taskDetailsOptionMute() : l10n.taskDetailsOptionSubscribe(),
                    zyn::QuillaneIcons::notification, false, false, [self, id, subscribed] {
                        if (!self) return;
                        const auto& change = subscribed ? self->services_.unsubscribe : self->services_.subscribe;
                        if (change) kit::startDetached(change(id));
                    }});
    rows.push_back({QStringLiteral("print"), l10n.taskDetailsOptionPrint(), zyn::QuillaneIcons::content, false, true, [self, id] {
                        if (!self || !self->services_.print) return;
                        kit::startDetached(self->services_.print(id, self->services_.showError));
                    }});
    rows.push_back({QStringLiteral("copyLink"), l10n.taskDetailsOptionCopyLink(), zyn::QuillaneIcons::link, false, false, [self, id] {
                        if (self && self->services_.taskLink) QGuiApplication::clipboard()->setText(self->services_.taskLink(id));
                    }});
    rows.push_back({QStringLiteral("markAllIncomplete"), l10n.markAllIncomplete(), zyn::QuillaneIcons::check_reset, false, true, [self] {
                        if (self) self->markAllIncomplete();
                    }});
    rows.push_back({QStringLiteral("delete"), l10n.taskDetailsOptionDelete(), zyn::QuillaneIcons::delete_, true, true, [self] {
                        if (self) self->deleteTask();
                    }});
    return rows;
}

void TaskDetailsPage::markAllIncomplete() {
    auto mark = services_.markSubtasksIncomplete;
    const QString id = services_.taskId;
    std::function<void()> confirm = [mark, id] {
        if (mark) kit::startDetached(mark(id));
    };
    std::function<void()> cancel = [] {};
    kit::startDetached(MarkAllIncompleteDialog::show(QPointer<QWidget>(this), std::move(cancel), std::move(confirm)));
}

void TaskDetailsPage::deleteTask() {
    if (!task_) return;
    kit::startDetached([](QPointer<TaskDetailsPage> self, bool ask, ConfirmationDialog::Services confirmations,
                          std::function<QCoro::Task<>(QStringList, QString)> deleteTasks, QString id) -> QCoro::Task<> {
        if (ask) {
            QCoro::Task<bool> asking = TaskConfirmationDialogs::confirmDeleteTask(QPointer<QWidget>(self.data()), std::move(confirmations));
            const bool confirmed = co_await std::move(asking);
            if (!confirmed || !self) co_return;
        }
        if (!deleteTasks) co_return;
        // Started first, so that nothing of it waits on the page that closes below.
        QCoro::Task<> deleting = deleteTasks(QStringList{id}, QString::fromLatin1(kDeleteOrigin));
        if (self && self->services_.close) self->services_.close();
        co_await std::move(deleting);
    }(QPointer<TaskDetailsPage>(this), task_->hasDescription, services_.confirmations, services_.deleteTasks, services_.taskId));
}

void TaskDetailsPage::style() {
    const zyn::QuillaneThemeData theme = zyn::QuillaneTheme::of(this);
    // The header is part of the page: on the page's own background, not a band of its own.
    toolbar_->setAuxiliaryBackground(theme.colorScheme().background);
    // The notes' editor draws in the brightness it was made for: a flip turns it where it stands,
    // or else makes it again (the notes live in the engine, nothing typed is lost).
    if (notes_ && theme.isDark() != notesDark_) {
        // The page comes back to where it was once the notes' new view has joined it.
        if (pageView_->viewport().pixels() > 0) restoreScroll_ = pageView_->viewport().pixels();
        if (services_.restyleNotes && services_.restyleNotes(notes_, theme.isDark())) {
            notesDark_ = theme.isDark();
        } else {
            // Gone once the theme's change has reached everything.
            notes_->hide();
            notes_->deleteLater();
            notes_ = nullptr;
            makeNotes();
        }
    }
    // The round checkbox of the task rows: an outline while open, filled with the accent when done.
    checkbox_->setStyleSheet(QStringLiteral("QCheckBox::indicator { width: 16px; height: 16px; border-radius: 9px; border: 1.5px solid %1; }"
                                            "QCheckBox::indicator:checked { background: %2; border-color: %2; }")
                                 .arg(theme.colorScheme().textSecondary.name(), zyn::accentRed().name()));
    if (divider_) applyInputDivider();
    QPalette rule = messagesRule_->palette();
    rule.setColor(QPalette::Window, theme.colorScheme().fill);
    messagesRule_->setPalette(rule);
    for (QLabel* line : {author_, bullet_, age_, access_}) {
        line->setFont(theme.textTheme().textInfo.toFont());
        QPalette palette = line->palette();
        QColor colour = theme.colorScheme().textSecondary;
        // The bullet between the author and the age is fainter than both.
        if (line == bullet_) colour.setAlphaF(colour.alphaF() * 0.5);
        palette.setColor(QPalette::WindowText, colour);
        line->setPalette(palette);
    }
}

}  // namespace quillane

#include "moc_task_details_page.cpp"
