#include "ui/quillane/ui/task_list/view/task_list_view.h"

#include "ui/zyn_native_extensions/long_press_handler.h"

#include "ui/quillane/ui/app_layout/action_bar_overlay.h"

#include "ui/quillane/ui/common/context_menu/app_menu.h"

#include "kit/async/detached.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/zyn_design/src/widgets/light_switch/light_switch.h"
#include "ui/zyn_design/src/widgets/snackbar/zyn_snackbar.h"
#include "kit/widgets/touch_drag.h"
#include "kit/widgets/transform_effect.h"
#include "kit/widgets/window_context.h"
#include "ui/quillane/ui/auto_style_text/auto_style_text_parser.h"
#include "ui/zyn_native_regex/native_regex.h"
#include "kit/json/json.h"
#include "ui/quillane/business_logic/drag_and_drop/drop_data.h"
#include "ui/quillane/ui/popovers/documents/view/document_selection_popover.h"
#include "ui/quillane/ui/popovers/due_date/view/due_date_selection_popover.h"
#include "ui/quillane/ui/popovers/labels/view/labels_selection_popover.h"
#include "ui/quillane/ui/popovers/users/view/users_selection_popover.h"
#include "ui/zyn_utils/local_date.h"
#include "ui/quillane/ui/task_list/view/empty_task_list_state.h"
#include "ui/quillane/ui/common/animations/fade_collapse.h"
#include "ui/quillane/ui/task_list/view/new_task_row.h"
#include "ui/quillane/ui/due_date/view/due_date_zyn_text_field_popover.h"
#include "ui/quillane/ui/textfields/token_search_popover.h"
#include "ui/quillane/business_logic/users/user_use_cases.h"
#include "ui/quillane/ui/task_list/view/task_action_bar.h"
#include "ui/quillane/ui/task_list/view/task_row.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/theme/quillane_theme_data.h"

#include <QDrag>
#include <QWindow>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QPainter>
#include <algorithm>
#include <set>
#include <utility>
#include <QLayout>
#include <QResizeEvent>
#include <QScrollArea>
#include <QKeyEvent>
#include <QScrollBar>
#include <QVBoxLayout>

namespace quillane {

namespace {

// The favicon of a title's link, handed to the row that asked (which drops it when its link
// changed meanwhile or it has gone).
QCoro::Task<> fetchFavicon(std::function<QCoro::Task<std::optional<QString>>(QString)> get, QString link,
                           std::function<void(std::optional<QString>)> done) {
    auto fetching = get(std::move(link));
    std::optional<QString> url = co_await std::move(fetching);
    done(std::move(url));
}

// Round the section a dragged task would drop into as a whole.
class DropOutline final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor color = zyn::QuillaneTheme::of(this).colorScheme().blue;
        color.setAlphaF(0.9);
        painter.setPen(QPen(color, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(7, 1, -7, -1), 10, 10);
    }
};

// A flag up while it lives.
class FlagUp {
public:
    explicit FlagUp(bool& flag) : flag_(flag) { flag_ = true; }
    ~FlagUp() { flag_ = false; }
    FlagUp(const FlagUp&) = delete;
    FlagUp& operator=(const FlagUp&) = delete;

private:
    bool& flag_;
};

// A widget's fade, through its one transform effect (none while it is opaque).
void setOpacity(QWidget* widget, double opacity) { kit::setFadeOpacity(widget, opacity); }

}  // namespace

TaskListView::TaskListView(Props props, QWidget* parent) : QWidget(parent), props_(std::move(props)) {
    setObjectName(QStringLiteral("taskList"));
    // The list takes the keyboard from rows that go or give it up.
    setFocusPolicy(Qt::StrongFocus);
    scroll_ = new QScrollArea(this);
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    column_ = new QWidget;
    layout_ = new QVBoxLayout(column_);
    layout_->setContentsMargins(8, 4, 8, 24);
    layout_->setSpacing(0);
    scroll_->setWidget(column_);
    // The card's own background shows through (setWidget turns the column's filling on).
    scroll_->setAutoFillBackground(false);
    scroll_->viewport()->setAutoFillBackground(false);
    column_->setAutoFillBackground(false);
    if (props_.header) {
        props_.header->setParent(column_);
        layout_->addWidget(props_.header);
    }

    if (props_.controller->getPlaceholder()) {
        NewTaskRow::Props rowProps;
        rowProps.recognizers = props_.recognizers;
        rowProps.hourCycle = props_.hourCycle;
        std::weak_ptr<bool> alive = alive_;
        rowProps.onTitleChanged = [this](const QString& title) {
            if (auto placeholder = props_.controller->getPlaceholder()) props_.controller->setTitle(placeholder->taskId, title);
        };
        rowProps.onDueDate = [this](const DueDate& due) {
            if (auto placeholder = props_.controller->getPlaceholder()) props_.controller->changeTaskDueDate(placeholder->taskId, due);
        };
        rowProps.onSubmit = [this](const QString& title) { submitPlaceholder(title); };
        rowProps.onIntent = [this](TaskRowIntent intent) { return handlePlaceholderIntent(intent); };
        rowProps.tokens = props_.tokenSearch;
        rowProps.onUser = [this](const User& user) {
            if (auto placeholder = props_.controller->getPlaceholder()) props_.controller->changeTaskAssignee(placeholder->taskId, user);
        };
        rowProps.onLabel = [this](const QString& label) {
            if (auto placeholder = props_.controller->getPlaceholder()) props_.controller->addLabelToTask(placeholder->taskId, label);
        };
        rowProps.onFocusChanged = [this](bool focused) {
            if (focused) {
                // The keyboard left the task rows: none is selected, and no bar speaks for one.
                select(QString());
                props_.controller->requestEditing();
            } else {
                props_.controller->didUnfocus();
            }
            updateLightSwitch();
        };
        newTaskRow_ = new NewTaskRow(std::move(rowProps), column_);
        // A task typed earlier and left unsaved comes back.
        if (auto placeholder = props_.controller->getPlaceholder()) {
            const std::optional<TaskItemModel> task = props_.controller->getTask(placeholder->taskId);
            if (task) {
                newTaskRow_->setTitle(task->title);
                newTaskRow_->setDue(task->due);
                newTaskRow_->setLabels(task->labels);
            }
        }
        layout_->addWidget(newTaskRow_);
    }
    // The tasks' rows: as tall as all of them, holding widgets only for those near the view.
    rowsArea_ = new QWidget(column_);
    rowsArea_->setObjectName(QStringLiteral("taskListRows"));
    rowsArea_->installEventFilter(this);
    // A press on the list's empty room gives up the selection (and a title being edited).
    column_->installEventFilter(this);
    rowsArea_->setAcceptDrops(props_.controller->model().sectionDropMode() != TaskSectionDropMode::disabled);
    dropLine_ = new QWidget(rowsArea_);
    dropLine_->setObjectName(QStringLiteral("taskListDropLine"));
    dropLine_->setAttribute(Qt::WA_TransparentForMouseEvents);
    dropLine_->setAutoFillBackground(true);
    dropLine_->hide();
    dropOutline_ = new DropOutline(rowsArea_);
    dropOutline_->setObjectName(QStringLiteral("taskListDropOutline"));
    dropOutline_->setAttribute(Qt::WA_TransparentForMouseEvents);
    dropOutline_->hide();
    {
        QPointer<TaskListView> self(this);
        for (auto* fade : {&newTaskFade_, &sectionsFade_}) {
            *fade = std::make_unique<kit::AnimatedValue<double>>(this, kDragFadeMs, kit::curves::linear(), [self] {
                if (self) self->applyDragFade();
            });
            (*fade)->jumpTo(1);
        }
        dim_ = std::make_unique<kit::AnimatedValue<double>>(this, kDimMs, kit::Curve::cubic(0.74, 0.08, 0.25, 0.93), [self] {
            if (self) self->applyDimming();
        });
        dim_->jumpTo(1);
        zyn::LightSwitch::depend(this, [self] {
            if (self) self->followLightSwitch();
        });
    }
    layout_->addWidget(rowsArea_);
    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { placeRows(); });
    empty_ = new EmptyTaskListState(props_.emptyText, column_);
    empty_->hide();
    layout_->addWidget(empty_);
    layout_->addStretch(1);
    registration_ = props_.controller->addDelegate(this);
    rebuild();
}

TaskListView::~TaskListView() {
    // The rows in view go with the list: the tasks that stood there long enough are seen.
    if (!props_.controller->isDisposed())
        for (const auto& [id, since] : std::map<QString, std::int64_t>(inViewSince_)) leftView(id);
    registration_.reset();
    // The rows, the new-task row and the bar go while the list is whole: their last calls (a
    // title losing the keyboard) find it so, and do nothing more.
    tearingDown_ = true;
    // The page stays: its light switch goes off with the list that turned it on.
    if (switchWanted_)
        if (const zyn::LightSwitchData* data = zyn::LightSwitch::maybeOf(this); data && data->disable) data->disable();
    if (bar_)
        if (ActionBarOverlay* overlay = ActionBarOverlay::maybeOf(this); overlay && overlay->bar() == bar_) overlay->hide();
    delete bar_.data();
    delete scroll_->takeWidget();
    newTaskRow_ = nullptr;
    rows_.clear();
    leaving_.clear();
    arriving_.clear();
    sectionStates_.clear();
}

TaskRow* TaskListView::rowFor(const QString& taskId) const {
    auto it = rows_.find(taskId);
    return it == rows_.end() ? nullptr : it->second.data();
}

std::vector<TaskRow*> TaskListView::rows() const {
    std::vector<TaskRow*> result;
    for (const QString& id : order_)
        if (TaskRow* row = rowFor(id)) result.push_back(row);
    return result;
}

QWidget* TaskListView::emptyState() const { return empty_->isVisible() ? empty_ : nullptr; }

namespace {
QCoro::Task<std::shared_ptr<const zyn::Menu>> touchMenuReady(std::shared_ptr<const zyn::Menu> menu) { co_return std::move(menu); }
}  // namespace

TaskRow* TaskListView::makeRow(const QString& key, const TaskItemModel& task) {
    // The row's place in the list is its key; what it changes is its task.
    const QString& id = task.id;
    TaskRow::Callbacks callbacks;
    callbacks.onCheckboxToggled = [this, id](bool completed) {
        // The controller first, so the row shows the change before the sound plays.
        props_.controller->setCompleted(id, completed);
        if (props_.onCheckboxSound) props_.onCheckboxSound(completed);
    };
    callbacks.onOpen = [this, id] { props_.controller->openTaskDetails(id); };
    callbacks.onContextMenu = [this, id](const QPoint& global) {
        std::shared_ptr<const zyn::Menu> menu = makeMenu(id);
        if (menu->children().empty()) return;
        openAppContextMenu(this, std::move(menu), global);
    };
    callbacks.onIntent = [this, key](TaskRowIntent intent) { return handleIntent(key, intent); };
    callbacks.onSelected = [this, key] { select(key); };
    callbacks.onDismiss = [this] {
        select(QString());
        setFocus(Qt::OtherFocusReason);
    };
    callbacks.onMoveSelection = [this, key](bool up) {
        if (TaskRow* next = neighbour(key, up)) next->setFocus(Qt::OtherFocusReason);
    };
    if (props_.controller->dragSource() && !props_.controller->isDraft(id))
        callbacks.onDragStart = [this, key](QPoint pressedAt) { startDrag(key, pressedAt); };
    callbacks.userById = [this](const QString& userId) { return props_.controller->getUserById(userId); };
    callbacks.onParentPressed = [this](const TaskParentModel& parent) { props_.controller->model().openParent(parent); };
    if (props_.linkPatterns) {
        callbacks.lastLinkIn = [patterns = props_.linkPatterns](const QString& title) { return lastLinkIn(*patterns, title); };
        callbacks.onOpenLink = [this](const QString& link) { openLink(link); };
    }
    if (props_.getFavicon)
        callbacks.fetchFavicon = [get = props_.getFavicon](const QString& link, std::function<void(std::optional<QString>)> done) {
            kit::startDetached(fetchFavicon(get, link, std::move(done)));
        };
    callbacks.recognizers = props_.recognizers;
    callbacks.hourCycle = props_.hourCycle;
    callbacks.onTitleChanged = [this, id](const QString& title) { props_.controller->setTitle(id, title.trimmed()); };
    callbacks.onTitleDueDate = [this, id](const DueDate& due) { props_.controller->changeTaskDueDate(id, due); };
    callbacks.onTitleSubmitted = [this, id, key] {
        // Sent at once; the task's model says whether editing ends (it does on every page).
        kit::startDetached(props_.controller->submitTask(id, sectionOf(key)));
    };
    callbacks.onEditingChanged = [this, key](bool editing) {
        // After the row has changed: the title field is there, or gone.
        QPointer<TaskListView> self(this);
        QMetaObject::invokeMethod(this, [self] {
            if (self) self->updateLightSwitch();
        }, Qt::QueuedConnection);
        if (editing) {
            select(key);
            props_.controller->requestEditing();
            return;
        }
        // What was typed goes out now; editing goes on where another title took the keyboard.
        const bool another = std::any_of(rows_.begin(), rows_.end(), [](const auto& entry) { return entry.second && entry.second->isEditing(); });
        if (another || !props_.controller->isEditing()) props_.controller->didUnfocus();
        else props_.controller->dismissEditing();
    };
    callbacks.onMoveEditing = [this, key](bool up) { editNeighbour(key, up); };
    callbacks.onHeightChanged = [this] { rowHeightChanged(); };
    callbacks.tokens = props_.tokenSearch;
    callbacks.onTitleUser = [this, id](const User& user) { props_.controller->changeTaskAssignee(id, user); };
    callbacks.onTitleLabel = [this, id](const QString& label) { props_.controller->addLabelToTask(id, label); };
    callbacks.onDeleteEmpty = [this, id, key] {
        // The title above takes the keyboard, then the task goes.
        editNeighbour(key, true);
        kit::startDetached(props_.controller->deleteTask(id));
    };
    auto* row = new TaskRow(task, std::move(callbacks), rowsArea_);
    if (props_.engine) {
        // A finger held on the row: its menu beside it, its tap on the preview opens the task.
        QPointer<TaskListView> self(this);
        auto* touch = new zyn::TouchMenuDetector(*props_.engine, row, [self, id](std::shared_ptr<zyn::MenuRequest> request) {
            std::shared_ptr<const zyn::Menu> menu;
            if (self) {
                menu = self->makeMenu(id);
                request->onPreviewAction.addListener([self, id] {
                    if (self) self->props_.controller->openTaskDetails(id);
                });
            }
            return touchMenuReady(std::move(menu));
        });
        touch->setDark([row = QPointer<TaskRow>(row)] { return row && appMenuLook(row).dark; });
        if (props_.controller->dragSource() && !props_.controller->isDraft(id))
            touch->setDragStarter([self, key](QPointF at, int pointer, std::optional<zyn::TargetedWidgetSnapshot> picture,
                                              std::function<void()> started) {
                return self && self->startTouchDrag(key, at, pointer, picture, std::move(started));
            });
    }
    row->setSelected(key == selectedId_);
    row->setDetailsOpen(props_.controller->isTaskDetailOpened(taskOf(key)));
    return row;
}

std::optional<QString> TaskListView::lastLinkIn(const AutoStyleTextPatterns& patterns, const QString& text) {
    return quillane::lastLinkIn(patterns, text);
}

void TaskListView::openLink(const QString& link) {
    if (!props_.openUrl) return;
    const std::optional<QUrl> url = linkUrl(link);
    if (!url) return;
    // The handler's refusal ("Could not open <url>") goes to the application's error hook.
    try {
        props_.openUrl(url->toString());
    } catch (...) {
        kit::reportError(std::current_exception());
    }
}

SectionId TaskListView::sectionOf(const QString& taskId) const {
    auto it = sections_.find(taskId);
    return it == sections_.end() ? SectionId{} : it->second;
}

TaskRow* TaskListView::neighbour(const QString& key, bool up) {
    auto it = index_.find(key);
    if (it == index_.end()) return nullptr;
    // The rows of folded sections are passed over.
    int next = it->second;
    do next += up ? -1 : 1;
    while (next >= 0 && next < int(ids_.size()) && folded(ids_[std::size_t(next)]));
    if (next < 0 || next >= int(ids_.size())) return nullptr;
    const QString& to = ids_[std::size_t(next)];
    // The neighbour is brought into view, where its row exists.
    const auto at = shownIndex_.find(to);
    const int top = at == shownIndex_.end() ? next * kRowHeight : offsetAt(at->second);
    scroll_->ensureVisible(0, rowsArea_->y() + top + kRowHeight / 2, 0, kRowHeight);
    placeRows();
    return rowFor(to);
}

void TaskListView::editNeighbour(const QString& key, bool up) {
    if (TaskRow* next = neighbour(key, up)) {
        next->startEditing();
        return;
    }
    // Above the first task is the new task's title.
    if (up && newTaskRow_ && index_.count(key) && index_[key] == 0) newTaskRow_->startEditing();
}

QString TaskListView::taskOf(const QString& key) {
    const qsizetype at = key.indexOf(QChar(2));
    return at < 0 ? key : key.left(at);
}

QString TaskListView::headerKey(const QString& sectionId) { return QChar(1) + sectionId; }

bool TaskListView::isHeaderKey(const QString& key) { return key.startsWith(QChar(1)); }

TaskListView::SectionState* TaskListView::stateOf(const QString& sectionId) {
    auto it = sectionStates_.find(sectionId);
    return it == sectionStates_.end() ? nullptr : &it->second;
}

SectionHeaderTile* TaskListView::headerFor(const SectionId& section) const {
    auto it = sectionStates_.find(section.id);
    return it == sectionStates_.end() ? nullptr : it->second.header.data();
}

bool TaskListView::isExpanded(const SectionId& section) const {
    return std::find(collapsed_.begin(), collapsed_.end(), section) == collapsed_.end();
}

double TaskListView::foldOf(const QString& sectionId) const {
    if (!headers_) return 1;
    auto it = sectionStates_.find(sectionId);
    return it == sectionStates_.end() || !it->second.fold ? 1 : it->second.fold->value();
}

bool TaskListView::folded(const QString& key) const {
    if (!headers_) return false;
    auto it = sections_.find(key);
    return it != sections_.end() && !isExpanded(it->second);
}

int TaskListView::foldedHeight(const QString& key) const {
    const int full = fullHeightOf(key);
    if (!headers_) return full;
    auto section = sections_.find(key);
    auto at = posInSection_.find(key);
    if (section == sections_.end() || at == posInSection_.end()) return full;
    const double fold = foldOf(section->second.id);
    if (fold >= 1) return full;
    auto state = sectionStates_.find(section->second.id);
    const int sectionHeight = state == sectionStates_.end() ? 0 : state->second.count;
    // The section shows the top part of its rows, as tall as the fold has got.
    const double shown = fold * sectionHeight - at->second;
    return std::clamp(int(std::lround(shown)), 0, full);
}

void TaskListView::setExpanded(const SectionId& section, bool expanded) {
    if (expanded == isExpanded(section)) return;
    if (expanded) collapsed_.erase(std::find(collapsed_.begin(), collapsed_.end(), section));
    else collapsed_.push_back(section);
    SectionState* state = stateOf(section.id);
    if (!state) return;
    if (!expanded) {
        // The keyboard and the selection leave the rows that fold away, for the header.
        bool focusInside = false;
        for (const auto& [key, row] : rows_) {
            if (!row || sectionOf(key) != section) continue;
            if (row->isEditing()) row->stopEditing(false);
            if (row->holdsFocus()) focusInside = true;
        }
        if (!selectedId_.isEmpty() && sectionOf(selectedId_) == section) select(QString());
        if (focusInside && state->header) state->header->setFocus(Qt::OtherFocusReason);
    }
    if (state->expander) state->expander->setExpanded(expanded);
    if (state->fold) state->fold->setTarget(expanded ? 1.0 : 0.0);
    headerChanged(section.id);
    offsetsValid_ = false;
    placeRows();
}

void TaskListView::headerChanged(const QString& sectionId) {
    SectionState* state = stateOf(sectionId);
    if (!state || !state->header) return;
    TaskListSectionHeaderConfiguration configuration;
    configuration.isExpanded = isExpanded(state->id);
    configuration.isDropTarget = state->expander && state->expander->highlighted();
    state->header->setConfiguration(configuration);
}

void TaskListView::rebuildSections(const std::vector<Section>& sections) {
    sectionOrder_.clear();
    std::set<QString> present;
    kit::TimerFactory* timers = &kit::WindowContext::of(this).timers();
    QPointer<TaskListView> self(this);
    for (const Section& section : sections) {
        const QString id = section.id.id;
        present.insert(id);
        sectionOrder_.push_back(id);
        SectionState& state = sectionStates_[id];
        state.id = section.id;
        const bool expanded = isExpanded(section.id);
        if (!state.fold) {
            state.fold = std::make_unique<kit::AnimatedValue<double>>(this, kFoldMs, kit::Curve::cubic(0.24, 0.22, 0.37, 0.99), [self] {
                if (!self) return;
                self->offsetsValid_ = false;
                self->placeRows();
            });
            state.fold->jumpTo(expanded ? 1.0 : 0.0);
            state.scope = std::make_unique<DropExpanderScopeModel>([self, sectionId = section.id] {
                if (self) self->setExpanded(sectionId, false);
            }, timers);
            state.expander = std::make_unique<DelayedDropExpanderModel>(
                expanded, kExpandDelay,
                [self, sectionId = section.id] {
                    if (self) self->setExpanded(sectionId, true);
                },
                state.scope.get(),
                [self, id] {
                    if (self) self->headerChanged(id);
                },
                timers);
        }
        if (!state.header) {
            state.header = new SectionHeaderTile(section.name, {}, [self, sectionId = section.id] {
                if (self) self->setExpanded(sectionId, !self->isExpanded(sectionId));
            }, rowsArea_);
            state.header->show();
        }
        state.header->setName(section.name);
        headerChanged(id);
    }
    for (auto it = sectionStates_.begin(); it != sectionStates_.end();) {
        if (present.count(it->first)) {
            ++it;
            continue;
        }
        if (it->second.header) {
            if (it->second.header->hasFocus()) setFocus(Qt::OtherFocusReason);
            it->second.header->hide();
            it->second.header->deleteLater();
        }
        it = sectionStates_.erase(it);
    }
}

void TaskListView::dropRow(const QString& key, TaskRow* row) {
    // A row that goes was last seen now.
    if (!props_.controller->isDisposed()) leftView(key);
    // A row that goes with the keyboard hands it to the list, never to another task's row, so
    // the window's keys keep working.
    if (row->holdsFocus()) setFocus(Qt::OtherFocusReason);
    row->hide();
    row->deleteLater();
}

void TaskListView::rebuild() {
    const FlagUp rebuilding(rebuilding_);
    std::vector<QString> ids;
    std::vector<QString> entries;
    sections_.clear();
    posInSection_.clear();
    const std::vector<Section> sections = props_.controller->getSections();
    shownSections_ = sections;
    headers_ = props_.controller->sectionHeadersEnabled();
    if (headers_) {
        rebuildSections(sections);
    } else {
        for (auto& [id, state] : sectionStates_)
            if (state.header) {
                state.header->hide();
                state.header->deleteLater();
            }
        sectionStates_.clear();
        sectionOrder_.clear();
    }
    offsetsValid_ = false;
    std::set<QString> keys;
    // The rows still leaving keep their heights.
    std::set<QString> tall;
    for (const auto& [key, motion] : leaving_)
        if (tall_.count(key)) tall.insert(key);
    for (const Section& section : sections) {
        if (headers_) entries.push_back(headerKey(section.id.id));
        int at = 0;
        for (const QString& id : props_.controller->getTasksForSection(section.id)) {
            const std::optional<TaskItemModel> task = props_.controller->getTask(id);
            if (!task) continue;
            // A task shown again in a later section has a row of its own there.
            QString key = keys.count(id) ? id + QChar(2) + section.id.id : id;
            if (!keys.insert(key).second) continue;
            // The selected row opens its second line for the empty chips.
            if (TaskRow::showsSubHeader(*task) || key == selectedId_) tall.insert(key);
            ids.push_back(key);
            entries.push_back(key);
            sections_.emplace(key, section.id);
            posInSection_[key] = at;
            at += tall.count(key) ? TaskRow::kTallHeight : kRowHeight;
        }
        if (SectionState* state = headers_ ? stateOf(section.id.id) : nullptr) state->count = at;
    }
    tall_ = std::move(tall);
    if (newTaskRow_) newTaskRow_->setSectionHeaders(headers_);
    std::vector<QString> before = std::move(ids_);
    ids_ = std::move(ids);
    index_.clear();
    for (std::size_t i = 0; i < ids_.size(); ++i) index_[ids_[i]] = int(i);
    const std::vector<QString> shownBefore = shown_;
    const bool animate = animates_;
    if (animates_) startMotions(before, shownBefore);
    // Rows are animated once the page's tasks have arrived and the list shows.
    animates_ = props_.controller->model().hasLoaded();
    // Rows of tasks no longer shown go (or fade out); the others take the task as it is now.
    for (auto it = rows_.begin(); it != rows_.end();) {
        if (!it->second || !index_.count(it->first)) {
            if (it->second) dropRow(it->first, it->second);
            it = rows_.erase(it);
            continue;
        }
        if (auto task = props_.controller->getTask(taskOf(it->first))) it->second->setTask(*task);
        it->second->setDetailsOpen(props_.controller->isTaskDetailOpened(taskOf(it->first)));
        ++it;
    }
    // The rows leaving stay where they were among the others.
    shown_ = std::move(entries);
    if (!leaving_.empty()) {
        std::map<QString, std::size_t> previous;
        for (std::size_t i = 0; i < shownBefore.size(); ++i) previous[shownBefore[i]] = i;
        std::vector<std::pair<std::size_t, QString>> places;
        for (const auto& [id, motion] : leaving_) places.emplace_back(previous.count(id) ? previous[id] : shown_.size(), id);
        std::sort(places.begin(), places.end());
        for (const auto& [at, id] : places) shown_.insert(shown_.begin() + std::ptrdiff_t(std::min(at, shown_.size())), id);
    }
    shownIndex_.clear();
    for (std::size_t i = 0; i < shown_.size(); ++i) shownIndex_[shown_[i]] = i;
    if (!selectedId_.isEmpty() && !index_.count(selectedId_)) select(QString());

    setEmptyShown(ids_.empty(), animate);
    placeRows();
}

void TaskListView::setEmptyShown(bool shown, bool animate) {
    if (!emptyOpen_) {
        QPointer<TaskListView> self(this);
        emptyOpen_ = std::make_unique<kit::AnimatedValue<double>>(this, kEmptyMs, kit::Curve::cubic(0.4, 0.0, 0.2, 1.0), [self] {
            if (self) self->placeEmpty();
        });
        emptyOpen_->jumpTo(empty_->isVisible() ? 1.0 : 0.0);
        emptyWanted_ = empty_->isVisible();
    }
    if (!animate) {
        emptyWanted_ = shown;
        emptyOpen_->jumpTo(shown ? 1.0 : 0.0);
        empty_->setVisible(shown);
        placeEmpty();
        return;
    }
    if (shown == emptyWanted_) return;
    emptyWanted_ = shown;
    // Shown when it starts opening, hidden once it has closed; the page may hide it meanwhile.
    if (shown) empty_->show();
    emptyOpen_->setTarget(shown ? 1.0 : 0.0);
    placeEmpty();
}

void TaskListView::placeEmpty() {
    auto* empty = static_cast<EmptyTaskListState*>(empty_);
    const double open = emptyOpen_ ? emptyOpen_->value() : 1.0;
    empty->setOpenness(open);
    if (!emptyWanted_ && open <= 0.0) empty->hide();
}

std::unique_ptr<kit::AnimatedValue<double>> TaskListView::motion(double from, double to) {
    QPointer<TaskListView> self(this);
    auto value = std::make_unique<kit::AnimatedValue<double>>(this, kMotionMs, kit::curves::easeInOut(), [self] {
        if (!self) return;
        self->placeRows();
        QMetaObject::invokeMethod(self, [self] {
            if (self) self->settleMotions();
        }, Qt::QueuedConnection);
    });
    value->jumpTo(from);
    value->setTarget(to);
    return value;
}

void TaskListView::startMotions(const std::vector<QString>& before, const std::vector<QString>& shownBefore) {
    (void)shownBefore;
    // The motions' first values may arrive while they are made: nothing is placed until the
    // rebuild has done (placing iterates and replaces the rows these loops walk).
    const bool placing = placing_;
    placing_ = true;
    const std::set<QString> was(before.begin(), before.end());
    int growing = 0;
    for (const QString& id : ids_) {
        if (was.count(id) || arriving_.count(id)) continue;
        // A row coming back while it left goes on from where its fade had got to.
        double from = 1;
        if (auto it = leaving_.find(id); it != leaving_.end()) {
            from = it->second.progress->value();
            if (it->second.row) {
                it->second.row->setAttribute(Qt::WA_TransparentForMouseEvents, false);
                rows_[id] = it->second.row;
            }
            leaving_.erase(it);
        }
        Motion arrival;
        arrival.sizes = ++growing <= kGrowingArrivals;
        arrival.progress = motion(from, 0);
        arriving_.emplace(id, std::move(arrival));
    }
    for (const QString& id : before) {
        if (index_.count(id)) continue;
        arriving_.erase(id);
        auto it = rows_.find(id);
        // A row never built shows nothing while it goes.
        if (it == rows_.end() || !it->second) continue;
        TaskRow* row = it->second;
        if (row->holdsFocus()) setFocus(Qt::OtherFocusReason);
        if (row->isEditing()) row->stopEditing(false);
        row->setAttribute(Qt::WA_TransparentForMouseEvents);
        rows_.erase(it);
        Motion leaving;
        leaving.row = row;
        leaving.progress = motion(0, 1);
        leaving_.emplace(id, std::move(leaving));
    }
    placing_ = placing;
}

void TaskListView::settleMotions() {
    bool changed = false;
    for (auto it = arriving_.begin(); it != arriving_.end();) {
        if (it->second.progress->isAnimating()) {
            ++it;
            continue;
        }
        it = arriving_.erase(it);
        changed = true;
    }
    for (auto it = leaving_.begin(); it != leaving_.end();) {
        if (it->second.progress->isAnimating()) {
            ++it;
            continue;
        }
        if (it->second.row) dropRow(it->first, it->second.row);
        it = leaving_.erase(it);
        changed = true;
    }
    if (!changed) return;
    shown_.erase(std::remove_if(shown_.begin(), shown_.end(),
                                [this](const QString& id) { return !isHeaderKey(id) && !index_.count(id) && !leaving_.count(id); }),
                 shown_.end());
    offsetsValid_ = false;
    shownIndex_.clear();
    for (std::size_t i = 0; i < shown_.size(); ++i) shownIndex_[shown_[i]] = i;
    setEmptyShown(ids_.empty(), animates_);
    placeRows();
}

int TaskListView::heightOf(const QString& id) const {
    if (isHeaderKey(id)) return SectionHeaderTile::kHeight;
    // A built row asks for its height (on the way to a new one while its selection changes).
    const TaskRow* row = leavingRow(id);
    if (!row) row = rowFor(id);
    return shownHeight(id, row ? row->rowHeight() : fullHeightOf(id));
}

int TaskListView::shownHeight(const QString& id, int full) const {
    int height = full;
    if (auto it = leaving_.find(id); it != leaving_.end()) height = int(std::lround(full * FadeCollapse::sizeFactor(it->second.progress->value())));
    else if (auto it = arriving_.find(id); it != arriving_.end())
        height = int(std::lround(full * FadeCollapse::sizeFactor(it->second.progress->value(), it->second.sizes)));
    return headers_ ? std::min(height, foldedHeight(id)) : height;
}

double TaskListView::opacityOf(const QString& id) const {
    if (auto it = leaving_.find(id); it != leaving_.end()) return FadeCollapse::opacity(it->second.progress->value());
    if (auto it = arriving_.find(id); it != arriving_.end()) return FadeCollapse::opacity(it->second.progress->value());
    return 1;
}

int TaskListView::offsetAt(std::size_t shownIndex) const {
    if (offsets_.empty()) return int(shownIndex) * kRowHeight;
    return offsets_[std::min(shownIndex, offsets_.size() - 1)];
}

void TaskListView::placeRows() {
    if (placing_ || tearingDown_) return;
    placing_ = true;
    // While rows move, or headers and folds break the rows' even spacing, each entry's top is
    // the sum of the heights above it (kept while nothing moves).
    bool folding = false;
    for (const auto& [id, state] : sectionStates_) folding = folding || (state.fold && state.fold->isAnimating());
    const bool revealing = isRevealing();
    if (!arriving_.empty() || !leaving_.empty() || revealing || folding) offsetsValid_ = false;
    if (!headers_ && tall_.empty() && arriving_.empty() && leaving_.empty() && !revealing) {
        offsets_.clear();
    } else if (!offsetsValid_ || offsets_.size() != shown_.size() + 1) {
        offsets_.clear();
        offsets_.reserve(shown_.size() + 1);
        offsets_.push_back(0);
        for (const QString& id : shown_) offsets_.push_back(offsets_.back() + heightOf(id));
        offsetsValid_ = true;
    }
    const int total = offsetAt(shown_.size());
    if (rowsArea_->height() != total) rowsArea_->setFixedHeight(total);
    // Only the rows in view and a screenful either side exist as widgets; the selected row stays.
    column_->layout()->activate();
    const int top = scroll_->verticalScrollBar()->value() - rowsArea_->y();
    const int screen = std::max(scroll_->viewport()->height(), kRowHeight);
    std::size_t first = 0;
    std::size_t last = shown_.size();
    if (offsets_.empty()) {
        first = std::size_t(std::max(0, (top - screen) / kRowHeight));
        last = std::min(shown_.size(), std::size_t(std::max(0, (top + 2 * screen) / kRowHeight + 1)));
    } else {
        first = std::size_t(std::max<std::ptrdiff_t>(0, std::upper_bound(offsets_.begin(), offsets_.end(), top - screen) - offsets_.begin() - 1));
        last = std::min(shown_.size(), std::size_t(std::lower_bound(offsets_.begin(), offsets_.end(), top + 2 * screen) - offsets_.begin()));
    }
    // The edited row, found before the rows are taken out of their map to be placed.
    const QString edited = dim_ && dim_->hasValue() && dim_->value() < 1 ? editedKey() : QString();
    const auto place = [this, &edited](TaskRow* row, const QString& id, std::size_t at) {
        // A row of a section being folded keeps its size, clipped to what the fold shows.
        const int full = row->rowHeight();
        const int clip = headers_ ? foldedHeight(id) : full;
        if (clip < full && !leaving_.count(id) && !arriving_.count(id)) {
            row->setGeometry(0, offsetAt(at), rowsArea_->width(), full);
            row->setMask(QRegion(0, 0, rowsArea_->width(), std::max(1, clip)));
        } else {
            row->setGeometry(0, offsetAt(at), rowsArea_->width(), std::max(1, shownHeight(id, full)));
            if (!row->mask().isEmpty()) row->clearMask();
        }
        setOpacity(row, opacityOf(id) * dimFor(id, edited) * sectionsDragOpacity());
    };
    // Every header has its widget (a page has a few sections).
    for (auto& [sectionId, state] : sectionStates_) {
        if (!state.header) continue;
        auto at = shownIndex_.find(headerKey(sectionId));
        if (at == shownIndex_.end()) continue;
        state.header->setGeometry(0, offsetAt(at->second), rowsArea_->width(), SectionHeaderTile::kHeight);
        state.header->raise();
    }
    std::map<QString, QPointer<TaskRow>> kept;
    for (std::size_t i = first; i < last; ++i) {
        const QString& id = shown_[i];
        // Headers are placed above; the rows of a folded section have no widgets.
        if (isHeaderKey(id) || (headers_ && foldedHeight(id) <= 0 && !leaving_.count(id))) continue;
        if (auto it = leaving_.find(id); it != leaving_.end()) {
            if (it->second.row) {
                place(it->second.row, id, i);
                it->second.row->show();
            }
            continue;
        }
        QPointer<TaskRow> row;
        if (auto it = rows_.find(id); it != rows_.end()) {
            row = it->second;
            rows_.erase(it);
        }
        if (!row) {
            const std::optional<TaskItemModel> task = props_.controller->getTask(taskOf(id));
            if (!task) continue;
            row = makeRow(id, *task);
        }
        place(row, id, i);
        row->show();
        kept[id] = row;
    }
    for (auto& [id, row] : rows_) {
        if (!row) continue;
        if (row->holdsFocus() || row->isEditing()) {
            if (auto at = shownIndex_.find(id); at != shownIndex_.end()) place(row, id, at->second);
            kept[id] = row;
            continue;
        }
        dropRow(id, row);
    }
    rows_ = std::move(kept);
    // The rows that exist, in the list's order (a few dozen: ordered by their index, not by
    // walking every task).
    std::vector<std::pair<int, QString>> placed;
    placed.reserve(rows_.size());
    for (const auto& [id, row] : rows_)
        if (auto at = index_.find(id); at != index_.end()) placed.emplace_back(at->second, id);
    std::sort(placed.begin(), placed.end());
    order_.clear();
    for (auto& [at, id] : placed) order_.push_back(std::move(id));
    trackSeen();
    placing_ = false;
}

void TaskListView::trackSeen() {
    const std::int64_t now = kit::WindowContext::of(this).nowMicros();
    const QRect view = scroll_->viewport()->rect();
    std::set<QString> inView;
    for (const auto& [id, row] : rows_) {
        if (!row || !row->isVisible() || row->task().isSeen || leaving_.count(id) || arriving_.count(id)) continue;
        const QRect at(row->mapTo(scroll_->viewport(), QPoint(0, 0)), row->size());
        if (view.contains(at)) inView.insert(id);
    }
    for (auto it = inViewSince_.begin(); it != inViewSince_.end();) {
        if (inView.count(it->first)) {
            ++it;
            continue;
        }
        const QString id = it->first;
        const bool longEnough = now - it->second >= 1'000'000;
        it = inViewSince_.erase(it);
        if (longEnough && index_.count(id)) props_.controller->markTaskAsSeen(taskOf(id));
    }
    for (const QString& id : inView) inViewSince_.emplace(id, now);
}

void TaskListView::leftView(const QString& taskId) {
    auto it = inViewSince_.find(taskId);
    if (it == inViewSince_.end()) return;
    const bool longEnough = kit::WindowContext::of(this).nowMicros() - it->second >= 1'000'000;
    inViewSince_.erase(it);
    if (longEnough) props_.controller->markTaskAsSeen(TaskListView::taskOf(taskId));
}

TaskRow* TaskListView::leavingRow(const QString& taskId) const {
    auto it = leaving_.find(taskId);
    return it == leaving_.end() ? nullptr : it->second.row.data();
}

namespace {

std::optional<LocalDragData::Task> draggedTask(const QMimeData* mime);
bool draggedTaskIn(const QMimeData* mime) { return draggedTask(mime).has_value(); }

}  // namespace

bool TaskListView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == watchedWindow_ && watchedWindow_) {
        // Every drag over the window, whichever widget takes it; the window's events are only
        // watched, never taken.
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
            if (!windowDrag_) {
                windowDrag_ = draggedTaskIn(static_cast<QDropEvent*>(event)->mimeData());
                updateDragFade();
            }
            break;
        case QEvent::DragLeave:
        case QEvent::Drop:
            windowDrag_.reset();
            updateDragFade();
            break;
        default: break;
        }
        return false;
    }
    // Only a press on the room itself, not one a row or the new-task row passed on.
    if ((watched == column_ || watched == rowsArea_) && event->type() == QEvent::MouseButtonPress &&
        !static_cast<QWidget*>(watched)->childAt(static_cast<QMouseEvent*>(event)->position().toPoint())) {
        if (TaskRow* row = rowFor(selectedId_)) {
            if (row->isEditing()) row->stopEditing(false);
        }
        if (!selectedId_.isEmpty()) {
            select(QString());
            setFocus(Qt::MouseFocusReason);
        }
    }
    if (watched == rowsArea_) {
        switch (event->type()) {
        case QEvent::Resize: placeRows(); break;
        case QEvent::DragEnter: {
            auto* enter = static_cast<QDragEnterEvent*>(event);
            dragOver(enter);
            // A task entering over a folded section may still go where a drop is taken: the
            // moves that follow decide.
            if (headers_ && draggedTaskIn(enter->mimeData())) enter->accept();
            return true;
        }
        case QEvent::DragMove: dragOver(static_cast<QDragMoveEvent*>(event)); return true;
        case QEvent::DragLeave:
            dropLine_->hide();
            endDragOverSections(false);
            rowsDrag_ = false;
            updateDragFade();
            return true;
        case QEvent::Drop: drop(static_cast<QDropEvent*>(event)); return true;
        default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

namespace {

// The task a drag of this application carries, or none.
std::optional<LocalDragData::Task> draggedTask(const QMimeData* mime) {
    if (!mime || !mime->hasFormat(kLocalDragMimeType)) return std::nullopt;
    try {
        const LocalDragData data = LocalDragData::fromJson(kit::parseJson(mime->data(kLocalDragMimeType).toStdString()));
        if (const auto* task = data.as<LocalDragData::Task>()) return *task;
    } catch (const std::exception&) {
        // Not a payload of ours: nothing to drop.
    }
    return std::nullopt;
}

}  // namespace

std::optional<int> TaskListView::dropGapAt(const QMimeData* mime, double y, QString* taskId) const {
    const std::optional<LocalDragData::Task> task = draggedTask(mime);
    if (!task) return std::nullopt;
    if (taskId) *taskId = task->taskId;
    // Upper half of a row: the gap above it; lower half: the gap below.
    if (offsets_.empty()) return std::clamp(int(std::lround(y / kRowHeight)), 0, int(ids_.size()));
    const std::size_t at = std::size_t(std::max<std::ptrdiff_t>(0, std::upper_bound(offsets_.begin(), offsets_.end(), int(y)) - offsets_.begin() - 1));
    for (std::size_t i = at; i < shown_.size(); ++i) {
        auto task = index_.find(shown_[i]);
        if (task == index_.end()) continue;  // a header or a row leaving: the next task's gap
        const bool lower = i == at && y > offsetAt(i) + heightOf(shown_[i]) / 2.0;
        return task->second + (lower ? 1 : 0);
    }
    return int(ids_.size());
}

bool TaskListView::besideItself(int gap, const QString& taskId) const {
    return (gap > 0 && taskOf(ids_[std::size_t(gap - 1)]) == taskId) || (gap < int(ids_.size()) && taskOf(ids_[std::size_t(gap)]) == taskId);
}

int TaskListView::gapTop(int gap) const {
    if (offsets_.empty()) return gap * kRowHeight;
    if (gap < int(ids_.size()))
        if (auto at = shownIndex_.find(ids_[std::size_t(gap)]); at != shownIndex_.end()) return offsetAt(at->second);
    return rowsArea_->height();
}

std::optional<SectionId> TaskListView::sectionAt(double y) const {
    std::optional<SectionId> found;
    for (const QString& id : sectionOrder_) {
        auto state = sectionStates_.find(id);
        auto at = shownIndex_.find(headerKey(id));
        if (state == sectionStates_.end() || at == shownIndex_.end()) continue;
        // Above the first header is the first section.
        if (found && offsetAt(at->second) > y) break;
        found = state->second.id;
    }
    return found;
}

QRect TaskListView::sectionBounds(const SectionId& section) const {
    int top = -1;
    int bottom = rowsArea_->height();
    for (const QString& id : sectionOrder_) {
        auto at = shownIndex_.find(headerKey(id));
        if (at == shownIndex_.end()) continue;
        const int offset = offsetAt(at->second);
        if (top >= 0) {
            bottom = offset;
            break;
        }
        if (id == section.id) top = offset;
    }
    return top < 0 ? QRect() : QRect(0, top, rowsArea_->width(), std::max(0, bottom - top));
}

void TaskListView::dragOverSections(QDragMoveEvent* event, const QString& taskId) {
    (void)taskId;
    dropLine_->hide();
    const QPoint at = event->position().toPoint();
    const std::optional<SectionId> section = sectionAt(at.y());
    const bool takesDrops = props_.controller->model().sectionDropMode() != TaskSectionDropMode::disabled;
    // A folded header under the dragged task unfolds its section after a while; a section the
    // drag unfolded folds again once the drag has been away from it.
    for (auto& [id, state] : sectionStates_) {
        const bool over = takesDrops && state.header && !isExpanded(state.id) && state.header->geometry().contains(at);
        if (over != state.headerHovered) {
            state.headerHovered = over;
            if (over) state.expander->enter();
            else state.expander->leave();
        }
        state.scope->setDropSectionIsInside(section && *section == state.id);
    }
    dragSection_ = section;
    // A folded section takes no drop until it has unfolded.
    if (!takesDrops || !section || !isExpanded(*section)) {
        dropOutline_->hide();
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
    dropOutline_->setGeometry(sectionBounds(*section));
    dropOutline_->show();
    dropOutline_->raise();
}

void TaskListView::endDragOverSections(bool dropped) {
    for (auto& [id, state] : sectionStates_) {
        if (state.headerHovered) {
            state.headerHovered = false;
            state.expander->leave();
        }
        if (dropped) state.expander->dropped();
        else state.scope->setDropSectionIsInside(false);
    }
    dragSection_.reset();
    dropOutline_->hide();
}

void TaskListView::updateDragFade() {
    const bool dragging = ownDrag_ || rowsDrag_ || windowDrag_.has_value();
    const bool takesDrops = props_.controller->model().sectionDropMode() != TaskSectionDropMode::disabled;
    const bool refused = dragging && (!takesDrops || (windowDrag_ && !*windowDrag_));
    newTaskFade_->setTarget(dragging ? kDragFaded : 1.0);
    sectionsFade_->setTarget(refused ? kDragFaded : 1.0);
}

void TaskListView::watchWindow() {
    QWindow* handle = window()->windowHandle();
    if (handle == watchedWindow_) return;
    if (watchedWindow_) watchedWindow_->removeEventFilter(this);
    watchedWindow_ = handle;
    if (handle) handle->installEventFilter(this);
    windowDrag_.reset();
    updateDragFade();
}

void TaskListView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    watchWindow();
}

namespace {
const QString kNewTaskKey = QStringLiteral("\x03new");
}  // namespace

QString TaskListView::editedKey() const {
    // The new task's title counts as edited also while its popups hold the pointer or keys.
    if (newTaskRow_ && (newTaskRow_->isEditing() || (newTaskRow_->tokenPopover() && newTaskRow_->tokenPopover()->isSearching()) ||
                        newTaskRow_->dueDatePopover()->isShown()))
        return kNewTaskKey;
    for (const auto& [key, row] : rows_)
        if (row && row->isEditing()) return key;
    return {};
}

void TaskListView::updateLightSwitch() {
    if (tearingDown_) return;
    // The edited row may have changed: it stands out, the others dim.
    applyDimming();
    const zyn::LightSwitchData* data = zyn::LightSwitch::maybeOf(this);
    if (!data) return;
    const bool want = !editedKey().isEmpty() && !barPopoverOpen_;
    if (want == switchWanted_) return;
    switchWanted_ = want;
    if (!want) {
        if (data->disable) data->disable();
        return;
    }
    QPointer<TaskListView> self(this);
    zyn::LightSwitchActionsBuilder done = [self](QWidget* context) -> QWidget* {
        return new zyn::LightSwitchDoneAction([self] {
            if (self) self->lightSwitchDone();
        }, std::nullopt, context);
    };
    if (data->enable) data->enable(this, std::move(done));
}

void TaskListView::followLightSwitch() {
    const zyn::LightSwitchData* data = zyn::LightSwitch::maybeOf(this);
    const bool on = data && data->isEnabled;
    // Turned on after the frame, just after editing ended: it goes off again.
    if (on && !switchWanted_ && data->disable) {
        data->disable();
        return;
    }
    dim_->setTarget(on ? kDimmed : 1.0);
    applyDimming();
}

double TaskListView::dimFor(const QString& key, const QString& edited) const {
    if (!dim_ || !dim_->hasValue()) return 1;
    const double dim = dim_->value();
    if (dim >= 1) return 1;
    return key == edited ? 1 : dim;
}

void TaskListView::applyDimming() {
    if (tearingDown_) return;
    // Each row and header carries its whole opacity (its motion, the dimming, the sections'
    // drag fade): nothing is drawn through a second effect around them.
    const QString edited = editedKey();
    const double fade = sectionsDragOpacity();
    for (const auto& [key, row] : rows_)
        if (row) setOpacity(row, opacityOf(key) * dimFor(key, edited) * fade);
    for (const auto& [key, motion] : leaving_)
        if (motion.row) setOpacity(motion.row, opacityOf(key) * dimFor(key, edited) * fade);
    for (const auto& [id, state] : sectionStates_)
        if (state.header) setOpacity(state.header, dimFor(headerKey(id), edited) * fade);
    // The new-task row takes no drops: it fades while any drag runs.
    if (newTaskRow_) setOpacity(newTaskRow_, std::min(newTaskDragOpacity(), dimFor(kNewTaskKey, edited)));
}

void TaskListView::lightSwitchDone() {
    // Done leaves the title: what was typed goes out, the new task's is created.
    if (newTaskRow_ && newTaskRow_->isEditing()) {
        const QString title = newTaskRow_->title().trimmed();
        if (!title.isEmpty()) submitPlaceholder(title);
        if (newTaskRow_) newTaskRow_->stopEditing();
        props_.controller->dismissEditing();
        return;
    }
    const QString key = editedKey();
    if (TaskRow* row = key.isEmpty() ? nullptr : rowFor(key)) row->stopEditing(true);
}

void TaskListView::applyDragFade() {
    if (!newTaskFade_ || !sectionsFade_) return;
    applyDimming();
}

void TaskListView::dragOver(QDragMoveEvent* event) {
    QString taskId;
    const std::optional<int> gap = dropGapAt(event->mimeData(), event->position().y(), &taskId);
    if (!gap) {
        dropLine_->hide();
        event->ignore();
        return;
    }
    if (!rowsDrag_) {
        rowsDrag_ = true;
        updateDragFade();
    }
    // Near the view's edges the list scrolls on with the drag.
    QScrollBar* bar = scroll_->verticalScrollBar();
    const int inView = rowsArea_->mapTo(scroll_->viewport(), event->position().toPoint()).y();
    if (inView < kRowHeight) bar->setValue(bar->value() - kRowHeight / 2);
    else if (inView > scroll_->viewport()->height() - kRowHeight) bar->setValue(bar->value() + kRowHeight / 2);
    if (headers_) {
        dragOverSections(event, taskId);
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
    // Just before or after the dragged row itself there is nothing to show.
    if (besideItself(*gap, taskId)) {
        dropLine_->hide();
        return;
    }
    QPalette palette = dropLine_->palette();
    palette.setColor(QPalette::Window, zyn::QuillaneTheme::of(this).colorScheme().blue);
    dropLine_->setPalette(palette);
    dropLine_->setGeometry(8, std::clamp(gapTop(*gap) - 1, 0, std::max(0, rowsArea_->height() - 2)), rowsArea_->width() - 16, 2);
    dropLine_->show();
    dropLine_->raise();
}

void TaskListView::drop(QDropEvent* event) {
    dropLine_->hide();
    rowsDrag_ = false;
    updateDragFade();
    QString taskId;
    const std::optional<int> gap = dropGapAt(event->mimeData(), event->position().y(), &taskId);
    const std::optional<LocalDragData::Task> task = draggedTask(event->mimeData());
    if (!gap || !task) {
        endDragOverSections(false);
        event->ignore();
        return;
    }
    if (headers_) {
        // Into an unfolded section as a whole, after the last of its rows above the pointer.
        const double y = event->position().y();
        const std::optional<SectionId> section = sectionAt(y);
        if (!section || !isExpanded(*section) || props_.controller->model().sectionDropMode() == TaskSectionDropMode::disabled) {
            endDragOverSections(false);
            event->ignore();
            return;
        }
        endDragOverSections(true);
        event->setDropAction(Qt::MoveAction);
        event->accept();
        std::optional<QString> after;
        for (const QString& key : ids_) {
            if (sectionOf(key) != *section) continue;
            auto at = shownIndex_.find(key);
            if (at == shownIndex_.end() || offsetAt(at->second) + heightOf(key) / 2.0 > y) break;
            after = taskOf(key);
        }
        props_.controller->taskDidDrop(after, *section, task->source, taskId);
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
    if (besideItself(*gap, taskId)) return;
    const std::optional<QString> after = *gap == 0 ? std::nullopt : std::optional<QString>(taskOf(ids_[std::size_t(*gap - 1)]));
    SectionId section;
    if (*gap > 0) section = sectionOf(ids_[std::size_t(*gap - 1)]);
    else if (!ids_.empty()) section = sectionOf(ids_.front());
    else if (const std::vector<Section> sections = props_.controller->getSections(); !sections.empty()) section = sections.front().id;
    props_.controller->taskDidDrop(after, section, task->source, taskId);
}

void TaskListView::startDrag(const QString& key, QPoint pressedAt) {
    const std::optional<TaskLocation> source = props_.controller->dragSource();
    TaskRow* row = rowFor(key);
    if (!source || !row) return;
    QMimeData* mime = dragMimeData(key, *source);
    // The picture: the title alone on a small card, hanging just below the pointer so the
    // insertion line under it stays in sight.
    const zyn::QuillaneThemeData theme = zyn::QuillaneTheme::of(this);
    QFont font = theme.textTheme().textContent.toFont();
    font.setPixelSize(17);
    const QFontMetrics metrics(font);
    const int width = std::clamp(metrics.horizontalAdvance(row->task().title) + 32, 80, std::max(80, row->width() - 104));
    const qreal ratio = devicePixelRatioF();
    QPixmap picture(QSize(width, 36) * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(0.92);
        painter.setPen(QPen(theme.colorScheme().fill, 1));
        painter.setBrush(theme.colorScheme().backgroundSecondary);
        painter.drawRoundedRect(QRectF(0.5, 0.5, width - 1, 35), 8, 8);
        painter.setFont(font);
        painter.setPen(theme.colorScheme().textPrimary);
        painter.drawText(QRect(16, 0, width - 32, 36), Qt::AlignVCenter | Qt::AlignLeft,
                         metrics.elidedText(row->task().title, Qt::ElideRight, width - 32));
    }
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    drag->setPixmap(picture);
    drag->setHotSpot(QPoint(std::clamp(pressedAt.x() - 74, 0, width - 1), -6));
    QPointer<TaskListView> self(this);
    ownDrag_ = true;
    updateDragFade();
    drag->exec(Qt::MoveAction);
    if (self) ownDragEnded();
    drag->deleteLater();
}

QMimeData* TaskListView::dragMimeData(const QString& key, const TaskLocation& source) const {
    auto* mime = new QMimeData;
    mime->setData(kLocalDragMimeType, QByteArray::fromStdString(kit::dumpJson(LocalDragData::task(source, taskOf(key)).toJson())));
    return mime;
}

void TaskListView::ownDragEnded() {
    // No drag runs any more in this process, whatever the window last heard.
    ownDrag_ = false;
    rowsDrag_ = false;
    windowDrag_.reset();
    updateDragFade();
    endDragOverSections(false);
    dropLine_->hide();
}

bool TaskListView::startTouchDrag(const QString& key, QPointF globalPosition, int pointer, const std::optional<zyn::TargetedWidgetSnapshot>& picture,
                                  std::function<void()> started) {
    const std::optional<TaskLocation> source = props_.controller->dragSource();
    if (!source || !rowFor(key) || !picture || !picture->snapshot) return false;
    // The lifted picture, as the finger holds it (its rectangle is centred on the finger).
    kit::TouchDrag::Options options;
    options.picture = QPixmap::fromImage(picture->snapshot->image());
    options.hotSpot = (window()->mapFromGlobal(globalPosition) - picture->rect.topLeft()).toPoint();
    QPointer<TaskListView> self(this);
    ownDrag_ = true;
    updateDragFade();
    auto once = std::make_shared<std::function<void()>>(std::move(started));
    kit::TouchDrag* drag = kit::TouchDrag::start(
        window(), pointer, globalPosition, dragMimeData(key, *source), std::move(options),
        [once](QPointF) {
            if (auto started = std::exchange(*once, {})) started();
        },
        [self](Qt::DropAction) {
            if (self) self->ownDragEnded();
        });
    if (!drag && self) ownDragEnded();
    return drag != nullptr;
}

void TaskListView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    scroll_->setGeometry(rect());
    placeRows();
    placeActionBar();
}

QScrollBar* TaskListView::verticalScrollBar() const { return scroll_->verticalScrollBar(); }

void TaskListView::layoutNow() { placeRows(); }

void TaskListView::keyPressEvent(QKeyEvent* event) {
    // While the list itself holds the keyboard, the keys that scroll a view scroll the rows.
    QScrollBar* bar = scroll_->verticalScrollBar();
    if (event->matches(QKeySequence::MoveToPreviousPage)) bar->triggerAction(QAbstractSlider::SliderPageStepSub);
    else if (event->matches(QKeySequence::MoveToNextPage)) bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    else if (event->matches(QKeySequence::MoveToPreviousLine)) bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    else if (event->matches(QKeySequence::MoveToNextLine)) bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    else QWidget::keyPressEvent(event);
}

void TaskListView::select(const QString& taskId) {
    if (taskId == selectedId_) return;
    const QString previous = selectedId_;
    selectedId_ = taskId;
    // The selected row's second line opens (and the one left closes): shown rows grow or shrink
    // into their new height, the rows below following.
    const bool reveal = animates_ && !rebuilding_;
    {
        const FlagUp walking(walkingRows_);
        if (TaskRow* row = rowFor(previous)) row->setSelected(false, reveal);
        if (TaskRow* row = rowFor(selectedId_)) row->setSelected(true, reveal);
    }
    placePendingHeights();
    if (!rebuilding_) {
        const bool changed = retakeHeight(previous);
        if (retakeHeight(selectedId_) || changed) placeNewHeights();
    }
    showActionBar();
}

bool TaskListView::retakeHeight(const QString& key) {
    if (!heightChanged(key)) return false;
    if (tall_.count(key)) tall_.erase(key);
    else tall_.insert(key);
    return true;
}

bool TaskListView::isRevealing() const {
    return std::any_of(rows_.begin(), rows_.end(), [](const auto& row) { return row.second && row.second->isRevealing(); });
}

void TaskListView::rowHeightChanged() {
    offsetsValid_ = false;
    // Placing replaces the map of rows a walk goes through: the rows are placed after it.
    if (rebuilding_ || walkingRows_) {
        heightsPending_ = true;
        return;
    }
    placeRows();
}

void TaskListView::placePendingHeights() {
    if (!std::exchange(heightsPending_, false) || rebuilding_) return;
    placeRows();
}

void TaskListView::placeNewHeights() {
    // The rows' tops within their sections and the sections' heights, from the heights now.
    std::optional<QString> section;
    int at = 0;
    for (const QString& key : ids_) {
        auto it = sections_.find(key);
        if (it == sections_.end()) continue;
        if (section != it->second.id) {
            if (section)
                if (SectionState* state = headers_ ? stateOf(*section) : nullptr) state->count = at;
            section = it->second.id;
            at = 0;
        }
        posInSection_[key] = at;
        at += fullHeightOf(key);
    }
    if (section)
        if (SectionState* state = headers_ ? stateOf(*section) : nullptr) state->count = at;
    offsetsValid_ = false;
    placeRows();
}

bool TaskListView::heightChanged(const QString& key) const {
    if (key.isEmpty() || !index_.count(key)) return false;
    const std::optional<TaskItemModel> task = props_.controller->getTask(taskOf(key));
    if (!task) return false;
    return (TaskRow::showsSubHeader(*task) || key == selectedId_) != (tall_.count(key) != 0);
}

void TaskListView::showActionBar() {
    if (barPopoverOpen_) {
        barStale_ = true;
        return;
    }
    barStale_ = false;
    if (bar_) {
        bar_->hide();
        bar_->deleteLater();
        bar_ = nullptr;
    }
    const std::optional<TaskItemModel> task = selectedId_.isEmpty() ? std::nullopt : props_.controller->getTask(taskOf(selectedId_));
    if (!task) {
        handBarToOverlay(nullptr);
        return;
    }
    TaskActionBar::Props bar;
    bar.task = *task;
    if (task->assigneeId)
        if (const std::optional<User> user = props_.controller->getUserById(*task->assigneeId)) bar.assigneeName = displayName(*user);
    const QString id = task->id;
    bar.onOpen = [this, id] { props_.controller->openTaskDetails(id); };
    const DueDateSelectionPopover::Props due = dueDatePopover(*task);
    const LabelsSelectionPopover::Props labels = labelsPopover(*task);
    const UsersSelectionPopover::Props users = usersPopover(*task);
    bar.dueDatePopover = [due]() -> QWidget* { return new DueDateSelectionPopover(due); };
    bar.labelsPopover = [labels]() -> QWidget* { return new LabelsSelectionPopover(labels); };
    bar.assigneePopover = [users]() -> QWidget* { return new UsersSelectionPopover(users); };
    bar.dueDatePopoverWidth = DueDateSelectionPopover::popoverWidth;
    bar.labelsPopoverWidth = LabelsSelectionPopover::popoverWidth;
    bar.assigneePopoverWidth = UsersSelectionPopover::popoverWidth;
    QPointer<TaskListView> self(this);
    bar.onPopoverOpened = [self] {
        if (!self) return;
        // A popover of the bar turns the light switch off while it is open.
        self->barPopoverOpen_ = true;
        self->updateLightSwitch();
    };
    bar.onPopoverClosed = [self] {
        if (!self) return;
        self->barPopoverOpen_ = false;
        self->updateLightSwitch();
        // The choices made in the popover show once it has gone.
        if (self->barStale_) QMetaObject::invokeMethod(self, [self] {
            if (self) self->showActionBar();
        }, Qt::QueuedConnection);
    };
    bar_ = new TaskActionBar(std::move(bar), this);
    // A page's action-bar overlay holds the bar (and shows none); a list without one shows it at
    // its foot.
    if (ActionBarOverlay::maybeOf(this)) {
        bar_->hide();
        handBarToOverlay(bar_);
        return;
    }
    placeActionBar();
    bar_->show();
    bar_->raise();
}

void TaskListView::handBarToOverlay(QWidget* bar) {
    // After the current event-loop task, as the rows' changes settle: the overlay is told of
    // the bar shown, or that none is.
    QPointer<TaskListView> self(this);
    QPointer<QWidget> shown(bar);
    const bool showing = bar != nullptr;
    QMetaObject::invokeMethod(this, [self, shown, showing] {
        if (!self) return;
        ActionBarOverlay* overlay = ActionBarOverlay::maybeOf(self);
        if (!overlay) return;
        if (showing) {
            // A later bar (or none) replaced this one meanwhile.
            if (shown && shown == self->bar_) overlay->show(shown, QStringLiteral("QuillaneTextField"));
        } else if (!self->bar_ && (!overlay->bar() || overlay->bar()->parentWidget() == self.data())) {
            // Empty, or still holding a bar of this list's: emptied (another view's bar stays).
            overlay->hide();
        }
    }, Qt::QueuedConnection);
}

void TaskListView::placeActionBar() {
    if (!bar_) return;
    const int width = std::min(560, std::max(0, this->width() - 32));
    bar_->setGeometry((this->width() - width) / 2, height() - 48 - 16, width, 48);
}

void TaskListView::sectionsDidChange() {
    rebuild();
    if (newTaskRow_) {
        // A new placeholder (after a creation) starts empty; the row keeps what its task holds.
        if (auto placeholder = props_.controller->getPlaceholder()) {
            const std::optional<TaskItemModel> task = props_.controller->getTask(placeholder->taskId);
            if (task && task->title != newTaskRow_->title() && task->title.isEmpty()) newTaskRow_->clear();
            if (task) {
                newTaskRow_->setDue(task->due);
                newTaskRow_->setLabels(task->labels);
            }
        }
    }
}

void TaskListView::taskDidChange(const QString& taskId) {
    if (newTaskRow_ && props_.controller->isDraft(taskId)) {
        const std::optional<TaskItemModel> task = props_.controller->getTask(taskId);
        if (task && task->title.isEmpty() && !newTaskRow_->title().isEmpty()) newTaskRow_->clear();
        if (task) {
            newTaskRow_->setDue(task->due);
            newTaskRow_->setLabels(task->labels);
        }
        return;
    }
    const std::optional<TaskItemModel> task = props_.controller->getTask(taskId);
    if (task) {
        const bool open = props_.controller->isTaskDetailOpened(taskId);
        {
            const FlagUp walking(walkingRows_);
            for (auto& [key, row] : rows_)
                if (row && taskOf(key) == taskId) {
                    row->setTask(*task);
                    row->setDetailsOpen(open);
                }
        }
        placePendingHeights();
        // A second line coming or going changes the row's height: the rows below move.
        if (index_.count(taskId) && heightChanged(taskId)) rebuild();
    }
    if (!selectedId_.isEmpty() && taskOf(selectedId_) == taskId) showActionBar();
}

std::shared_ptr<const zyn::Menu> TaskListView::makeMenu(const QString& taskId) {
    std::vector<zyn::MenuElementPtr> elements;
    QPointer<TaskListView> self(this);
    for (TaskMenuEntry& entry : props_.controller->getMenuItems(taskId)) {
        if (entry.separator) {
            elements.push_back(std::make_shared<zyn::MenuSeparator>(menuIds_));
            continue;
        }
        std::function<void()> run;
        if (entry.intent) {
            const TaskRowIntent intent = *entry.intent;
            run = [self, taskId, intent] {
                if (self) self->handleIntent(taskId, intent);
            };
        } else {
            run = std::move(entry.action);
        }
        elements.push_back(std::make_shared<zyn::MenuAction>(menuIds_, std::move(run), entry.title, std::nullopt,
                                                             menuActivatorFromText(entry.shortcut),
                                                             zyn::MenuActionAttributes{false, entry.destructive}));
    }
    return std::make_shared<zyn::Menu>(menuIds_, std::move(elements));
}

void TaskListView::placeholderSelectionRequested() {
    if (newTaskRow_) {
        scroll_->ensureWidgetVisible(newTaskRow_);
        newTaskRow_->startEditing();
    }
}

namespace {

// Waits for a popover opened from the new-task row, then lets the row close.
QCoro::Task<> whileOpen(QPointer<NewTaskRow> row, QCoro::Task<> popover) {
    co_await std::move(popover);
    if (row) row->setPopoverOpen(false);
}

}  // namespace

bool TaskListView::handlePlaceholderIntent(TaskRowIntent intent) {
    const std::optional<Placeholder> placeholder = props_.controller->getPlaceholder();
    if (!placeholder || !newTaskRow_) return false;
    TaskListController& c = *props_.controller;
    const QString id = placeholder->taskId;
    switch (intent) {
    case TaskRowIntent::open: {
        // A blank title only leaves editing; a title creates the task, then its details open.
        const QString title = newTaskRow_->title().trimmed();
        if (title.isEmpty()) {
            newTaskRow_->stopEditing();
            c.dismissEditing();
            return true;
        }
        std::weak_ptr<bool> alive = alive_;
        submitPlaceholder(title);
        if (alive.expired() || !newTaskRow_) return true;
        newTaskRow_->stopEditing();
        c.dismissEditing();
        c.openTaskDetails(id);
        break;
    }
    // The keys that change the draft.
    case TaskRowIntent::dueToday: {
        const DueDate today{TaskDue::date(zyn::LocalDate::today()), std::nullopt};
        c.changeTaskDueDate(id, today);
        newTaskRow_->setDue(today.due);
        break;
    }
    case TaskRowIntent::clearDueDate:
        c.changeTaskDueDate(id, std::nullopt);
        newTaskRow_->setDue(std::nullopt);
        break;
    case TaskRowIntent::clearAssignee: c.changeTaskAssignee(id, std::nullopt); break;
    case TaskRowIntent::clearLabels: c.clearTasksLabels(id); break;
    // The draft's popovers open under its row; their choices change the draft.
    case TaskRowIntent::dueDate:
    case TaskRowIntent::labels:
    case TaskRowIntent::assignee: {
        const std::optional<TaskItemModel> draft = c.getTask(id);
        if (!draft) return false;
        const QRect local = newTaskRow_->anchorFor(intent);
        const QRectF anchor(QRectF(newTaskRow_->mapTo(newTaskRow_->window(), local.topLeft()), QSizeF(local.size())));
        // The row stays open with its chips while the popover is.
        newTaskRow_->setPopoverOpen(true);
        const QPointer<NewTaskRow> row(newTaskRow_);
        if (intent == TaskRowIntent::dueDate) kit::startDetached(whileOpen(row, openDueDateSelectionPopover(newTaskRow_, dueDatePopover(*draft), anchor)));
        else if (intent == TaskRowIntent::labels) kit::startDetached(whileOpen(row, openLabelsSelectionPopover(newTaskRow_, labelsPopover(*draft), anchor)));
        else kit::startDetached(whileOpen(row, openUsersSelectionPopover(newTaskRow_, usersPopover(*draft), anchor)));
        break;
    }
    // Completing, the inbox and lists are not the draft's.
    default: return false;
    }
    if (const std::optional<QString> action = shortcutActionOf(intent)) c.model().trackShortcutUsed(*action);
    return true;
}

void TaskListView::submitPlaceholder(const QString& typed) {
    auto placeholder = props_.controller->getPlaceholder();
    if (!placeholder) return;
    // The words a due date was recognised in leave a blank behind; a title never keeps one.
    const QString title = typed.trimmed();
    props_.controller->setTitle(placeholder->taskId, title);
    std::weak_ptr<bool> alive = alive_;
    std::shared_ptr<TaskListController> controller = props_.controller;
    kit::startDetached([](std::shared_ptr<TaskListController> c, QString id) -> QCoro::Task<> {
        auto submitting = c->submitTask(std::move(id), SectionId{section_ids::placeholder});
        co_await std::move(submitting);
    }(controller, placeholder->taskId));
    if (alive.expired() || !newTaskRow_) return;
    if (title.isEmpty()) {
        newTaskRow_->clear();
        newTaskRow_->stopEditing();
    } else {
        // Editing goes on in the new, empty top row for the next task.
        newTaskRow_->clear();
        if (props_.onTaskCreatedSound && props_.controller->isEditing()) props_.onTaskCreatedSound();
    }
}

namespace {

// The popovers may outlive the list: their choices reach the controller only while it lives.
std::function<std::shared_ptr<TaskListController>()> liveController(const std::shared_ptr<TaskListController>& controller) {
    std::weak_ptr<TaskListController> weak = controller;
    return [weak]() -> std::shared_ptr<TaskListController> {
        std::shared_ptr<TaskListController> live = weak.lock();
        if (!live || live->isDisposed()) return nullptr;
        return live;
    };
}

}  // namespace

DueDateSelectionPopover::Props TaskListView::dueDatePopover(const TaskItemModel& task) const {
    const auto live = liveController(props_.controller);
    const QString taskId = task.id;
    DueDateSelectionPopover::Props popover;
    popover.dueDate = DueDate::fromTaskItemModel(task);
    popover.reminderOffset = task.reminderOffset;
    popover.hourCycle = props_.hourCycle;
    popover.makeViewModel = props_.makeDueDateViewModel;
    popover.onDueDateChanged = [live, taskId](const std::optional<DueDate>& dueDate) {
        if (auto controller = live()) controller->changeTaskDueDate(taskId, dueDate);
    };
    popover.onReminderChanged = [live, taskId](const std::optional<ReminderOffset>& offset) {
        if (auto controller = live()) controller->changeTaskReminder(taskId, offset);
    };
    return popover;
}

LabelsSelectionPopover::Props TaskListView::labelsPopover(const TaskItemModel& task) const {
    const auto live = liveController(props_.controller);
    const QString taskId = task.id;
    LabelsSelectionPopover::Props popover;
    popover.selectedLabels = task.labels;
    popover.makeViewModel = props_.makeLabelsViewModel;
    popover.onLabelSelected = [live, taskId](const QString& label) {
        if (auto controller = live()) controller->addLabelToTask(taskId, label);
    };
    popover.onLabelDeselected = [live, taskId](const QString& label) {
        if (auto controller = live()) controller->removeLabelFromTask(taskId, label);
    };
    return popover;
}

UsersSelectionPopover::Props TaskListView::usersPopover(const TaskItemModel& task) const {
    const auto live = liveController(props_.controller);
    const QString taskId = task.id;
    UsersSelectionPopover::Props popover;
    popover.selectedUserId = task.assigneeId;
    popover.makeViewModel = props_.makeUsersViewModel;
    popover.onSelectionChanged = [live, taskId](const std::optional<User>& user) {
        if (auto controller = live()) controller->changeTaskAssignee(taskId, user);
    };
    return popover;
}

bool TaskListView::handleIntent(const QString& key, TaskRowIntent intent) {
    const QString taskId = taskOf(key);
    const std::optional<TaskItemModel> task = props_.controller->getTask(taskId);
    TaskRow* row = rowFor(key);
    if (!task || !row) return false;
    TaskListController& c = *props_.controller;
    const QRect local = row->anchorFor(intent);
    const QRectF anchor(QRectF(row->mapTo(row->window(), local.topLeft()), QSizeF(local.size())));
    const bool completed = !task->completedAt.has_value();
    switch (intent) {
    case TaskRowIntent::open: c.openTaskDetails(taskId); break;
    case TaskRowIntent::toggle: c.setCompleted(taskId, completed); break;
    case TaskRowIntent::dueToday: c.changeTaskDueDate(taskId, DueDate{TaskDue::date(zyn::LocalDate::today()), std::nullopt}); break;
    case TaskRowIntent::clearDueDate: c.changeTaskDueDate(taskId, std::nullopt); break;
    case TaskRowIntent::clearAssignee: c.changeTaskAssignee(taskId, std::nullopt); break;
    case TaskRowIntent::clearLabels: c.clearTasksLabels(taskId); break;
    case TaskRowIntent::addToInbox:
        // The Inbox's own tasks are there already; a draft is not a task yet.
        if (c.isDraft(taskId) || c.model().isInbox() || !c.model().supportsAddingToInbox()) return false;
        kit::startDetached(c.model().addTaskToInbox(taskId));
        zyn::showSnackbar(this, AppLocalizations::current().snackbarTaskAddedToInbox(), zyn::SnackbarType::success);
        break;
    case TaskRowIntent::removeFromList:
        if (!c.supportsTaskRemoval()) return false;
        c.removeTaskFromList(taskId);
        // Only the Inbox tells where the task went.
        if (c.model().isInbox())
            zyn::showSnackbar(this, AppLocalizations::current().snackbarTaskRemovedFromInbox(), zyn::SnackbarType::neutral);
        break;
    case TaskRowIntent::moveToList: {
        if (c.isDraft(taskId) || !c.model().supportsMovingToList()) return false;
        std::weak_ptr<TaskListController> moving = props_.controller;
        DocumentSelectionPopover::Props popover =
            DocumentSelectionPopover::moveToList(taskId, [moving, taskId](const DocumentStub& list) {
                std::shared_ptr<TaskListController> controller = moving.lock();
                if (!controller || controller->isDisposed()) return;
                kit::startDetached(controller->model().moveTaskToList(taskId, list.id));
            });
        popover.makeViewModel = props_.makeDocumentsViewModel;
        // Under the row's title, as the menu would open.
        const QRectF under(QRectF(row->mapTo(row->window(), QPoint(94, row->height() - 6)), QSizeF(1, 1)));
        kit::startDetached(openDocumentSelectionPopover(row, std::move(popover), under));
        break;
    }
    case TaskRowIntent::dueDate: kit::startDetached(openDueDateSelectionPopover(row, dueDatePopover(*task), anchor)); break;
    case TaskRowIntent::labels: kit::startDetached(openLabelsSelectionPopover(row, labelsPopover(*task), anchor)); break;
    case TaskRowIntent::assignee: kit::startDetached(openUsersSelectionPopover(row, usersPopover(*task), anchor)); break;
    }
    if (const std::optional<QString> action = shortcutActionOf(intent, completed)) c.model().trackShortcutUsed(*action);
    return true;
}

}  // namespace quillane
