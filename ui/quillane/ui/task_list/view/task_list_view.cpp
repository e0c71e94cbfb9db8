#include "ui/quillane/ui/task_list/view/task_list_view.h"

#include "ui/zyn_native_extensions/long_press_handler.h"

#include "ui/quillane/ui/app_layout/action_bar_overlay.h"

#include "ui/quillane/ui/common/context_menu/app_menu.h"
#include "ui/quillane/ui/common/context_menu/zyn_context_menu.h"

#include "kit/widgets/curves.h"
#include "kit/widgets/drag_picture_shape.h"
#include "kit/async/detached.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/zyn_design/src/widgets/light_switch/light_switch.h"
#include "ui/zyn_design/src/widgets/snackbar/zyn_snackbar.h"
#include "kit/widgets/scroll_view.h"
#include "kit/widgets/sliver/widget/sliver_view.h"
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
#include "ui/quillane/ui/task_list/view/new_task_row.h"
#include "ui/quillane/ui/due_date/view/due_date_zyn_text_field_popover.h"
#include "ui/quillane/ui/textfields/token_search_popover.h"
#include "ui/quillane/business_logic/users/user_use_cases.h"
#include "ui/quillane/ui/task_list/view/task_action_bar.h"
#include "ui/quillane/ui/task_list/view/task_row.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/theme/quillane_theme_data.h"

#include <QDrag>
#include <QRegion>
#include <QPointer>
#include <QWindow>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <utility>
#include <unordered_set>
#include <QResizeEvent>
#include <QKeyEvent>
#include <QScrollBar>

#include <chrono>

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
namespace {

// Fixed room above or below the rows.
class Room final : public QWidget {
public:
    Room(int height, QWidget* parent = nullptr) : QWidget(parent), height_(height) { setAttribute(Qt::WA_TransparentForMouseEvents); }
    QSize sizeHint() const override { return {0, height_}; }

private:
    int height_;
};

// The task row an animated list's row shows, or none.
TaskRow* contentRow(QWidget* row) { return row ? row->findChild<TaskRow*>(QString(), Qt::FindDirectChildrenOnly) : nullptr; }

const char* const kKeyProperty = "taskListKey";

}  // namespace

TaskListView::TaskListView(Props props, QWidget* parent) : QWidget(parent), props_(std::move(props)) {
    setObjectName(QStringLiteral("taskList"));
    // The list takes the keyboard from rows that go or give it up.
    setFocusPolicy(Qt::StrongFocus);
    scroll_ = new kit::sliver::SliverScrollView(this);
    // Drags over the rows reach the view (the rows take none).
    scroll_->setObjectName(QStringLiteral("taskListRows"));
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The page's thin bar in the theme's colours, again at each theme change.
    const auto styleBar = [this] { kit::styleThinScrollBar(*scroll_->verticalScrollBar(), kit::thinScrollBarThumb(zyn::QuillaneTheme::of(this).isDark())); };
    styleBar();
    zyn::QuillaneTheme::depend(this, styleBar);
    scroll_->setHorizontalMargins(8, 8);
    // The rows stand on the page's plain background: a scroll moves their pixels.
    scroll_->setPlainBackground(true);
    scroll_->installEventFilter(this);
    scroll_->setAcceptDrops(props_.controller->model().sectionDropMode() != TaskSectionDropMode::disabled);
    topRoom_ = new Room(4);
    scroll_->addBoxRow(topRoom_);
    if (props_.header) scroll_->addBoxRow(props_.header);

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
        rowProps.onEscape = [this] { props_.controller->dismissEditing(true); };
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
        newTaskRow_ = new NewTaskRow(std::move(rowProps));
        // A task typed earlier and left unsaved comes back.
        if (auto placeholder = props_.controller->getPlaceholder()) {
            const std::optional<TaskItemModel> task = props_.controller->getTask(placeholder->taskId);
            if (task) {
                newTaskRow_->setTitle(task->title);
                newTaskRow_->setDue(task->due);
                newTaskRow_->setLabels(task->labels);
            }
        }
        scroll_->addBoxRow(newTaskRow_);
    }
    dropLine_ = new QWidget(scroll_);
    dropLine_->setObjectName(QStringLiteral("taskListDropLine"));
    dropLine_->setAttribute(Qt::WA_TransparentForMouseEvents);
    dropLine_->setAutoFillBackground(true);
    dropLine_->hide();
    dropOutline_ = new DropOutline(scroll_);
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
        // Seen rows: after every layout (a scroll lays the rows out).
        scroll_->viewport().addLayoutListener([self] {
            if (self) self->trackSeen();
        });
    }
    empty_ = new EmptyTaskListState(props_.emptyText);
    empty_->hide();
    scroll_->addBoxRow(empty_);
    bottomRoom_ = new Room(24);
    scroll_->addBoxRow(bottomRoom_);
    // The box rows (the new-task row, the header, the empty state) asking for another height are
    // measured again; so is a row of the lists, which the view follows itself.
    if (QWidget* content = empty_->parentWidget()) content->installEventFilter(this);
    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { layoutNow(); });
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
    dragScroller_.reset();
    // The page stays: its light switch goes off with the list that turned it on.
    if (switchWanted_)
        if (const zyn::LightSwitchData* data = zyn::LightSwitch::maybeOf(this); data && data->disable) data->disable();
    if (bar_)
        if (ActionBarOverlay* overlay = ActionBarOverlay::maybeOf(this); overlay && overlay->bar() == bar_) overlay->hide();
    delete bar_.data();
    for (auto& [id, state] : sectionStates_) {
        state.rows.reset();
        state.fold.reset();
    }
    delete scroll_;
    scroll_ = nullptr;
    newTaskRow_ = nullptr;
    sectionStates_.clear();
}

QString TaskListView::keyOf(const QWidget* row) { return row ? row->property(kKeyProperty).toString() : QString(); }

std::vector<TaskListView::BuiltRow> TaskListView::builtRows(const std::function<bool(const TaskRow& row)>& wanted) const {
    std::vector<BuiltRow> found;
    for (const QString& id : sectionOrder_) {
        auto it = sectionStates_.find(id);
        if (it == sectionStates_.end() || !it->second.rows) continue;
        const SectionState& state = it->second;
        const ZynSliverAnimatedList& animated = state.rows->animatedList();
        const auto visit = [&](int itemIndex) {
            auto* row = qobject_cast<TaskRow*>(animated.contentAt(itemIndex));
            if (!row || itemIndex >= animated.state().itemsCount() || (wanted && !wanted(*row))) return;
            found.push_back({row, keyOf(row), &state, itemIndex, animated.state().rowAt(itemIndex).outgoing});
        };
        for (const auto& child : state.rows->list().render().children()) visit(child.index);
        for (const auto& [itemIndex, child] : state.rows->list().render().keptAlive()) visit(itemIndex);
    }
    return found;
}

const TaskListView::SectionState* TaskListView::sectionStateOf(const QString& key) const {
    auto section = sections_.find(key);
    if (section == sections_.end()) return nullptr;
    auto state = sectionStates_.find(section->second.id);
    return state == sectionStates_.end() || !state->second.rows ? nullptr : &state->second;
}

std::optional<int> TaskListView::itemIndexOf(const QString& key) const {
    const SectionState* state = sectionStateOf(key);
    return state ? state->rows->animatedList().findChildIndex(key) : std::nullopt;
}

TaskRow* TaskListView::rowFor(const QString& key) const {
    const SectionState* state = sectionStateOf(key);
    if (!state) return nullptr;
    const std::optional<int> at = state->rows->animatedList().findChildIndex(key);
    auto* row = at ? qobject_cast<TaskRow*>(state->rows->animatedList().contentAt(*at)) : nullptr;
    return row && keyOf(row) == key ? row : nullptr;
}

std::vector<TaskRow*> TaskListView::rows() const {
    std::vector<BuiltRow> built = builtRows();
    std::map<std::pair<int, int>, TaskRow*> ordered;
    for (const BuiltRow& row : built) {
        // The rows of a section folded away show nothing: none of them is the list's.
        if (row.going || (row.section->fold && row.section->fold->collapsed() && !row.section->fold->running())) continue;
        const auto at = std::find(sectionOrder_.begin(), sectionOrder_.end(), row.section->id.id) - sectionOrder_.begin();
        ordered[{int(at), row.itemIndex}] = row.row;
    }
    std::vector<TaskRow*> result;
    for (const auto& [at, row] : ordered) result.push_back(row);
    return result;
}

void TaskListView::rowPainted() {
    if (rowsFirstPaintedAtMs_) return;
    rowsFirstPaintedAtMs_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool TaskListView::isArriving(const QString& key) const {
    const SectionState* state = sectionStateOf(key);
    if (!state) return false;
    const std::optional<int> at = state->rows->animatedList().findChildIndex(key);
    if (!at) return false;
    const AnimatedListState& list = state->rows->state();
    const RowAnimation* animation = list.rowAt(*at).animation;
    return animation && list.isIncoming(animation);
}

bool TaskListView::isRevealing() const {
    const std::vector<BuiltRow> built = builtRows();
    return std::any_of(built.begin(), built.end(), [](const BuiltRow& row) { return row.row->isRevealing(); });
}

TaskRow* TaskListView::leavingRow(const QString& key) const {
    for (const BuiltRow& row : builtRows())
        if (row.going && row.key == key) return row.row;
    return nullptr;
}

QWidget* TaskListView::emptyState() const {
    // Shown from the moment it starts opening until it has closed.
    const bool shown = emptyWanted_ || (emptyOpen_ && emptyOpen_->value() > 0);
    return props_.showsEmptyState && shown ? empty_ : nullptr;
}

QRectF TaskListView::itemRect(const SectionState& state, int itemIndex) const { return state.rows->list().itemRect(itemIndex); }

namespace {
QCoro::Task<std::shared_ptr<const zyn::Menu>> touchMenuReady(std::shared_ptr<const zyn::Menu> menu) { co_return std::move(menu); }
}  // namespace

TaskRow* TaskListView::makeRow(const QString& key, const TaskItemModel& task) {
    // The row's place in the list is its key; what it changes is its task. Both are read from the
    // row when it acts: a row scrolled away is handed to another task (rebindRow).
    const auto bound = std::make_shared<QPointer<TaskRow>>();
    const auto keyNow = [bound] { return keyOf(bound->data()); };
    const auto idNow = [bound] { return taskOf(keyOf(bound->data())); };
    TaskRow::Callbacks callbacks;
    callbacks.onCheckboxToggled = [this, idNow](bool completed) {
        const QString id = idNow();
        if (id.isEmpty()) return;
        // The controller first, so the row shows the change before the sound plays.
        props_.controller->setCompleted(id, completed);
        if (props_.onCheckboxSound) props_.onCheckboxSound(completed);
    };
    callbacks.onOpen = [this, idNow] {
        if (const QString id = idNow(); !id.isEmpty()) props_.controller->openTaskDetails(id);
    };
    callbacks.onContextMenu = [this, idNow](const QPoint& global) {
        const QString id = idNow();
        if (id.isEmpty()) return;
        std::shared_ptr<const zyn::Menu> menu = makeMenu(id);
        if (menu->children().empty()) return;
        openAppContextMenu(this, std::move(menu), global);
    };
    callbacks.onIntent = [this, keyNow](TaskRowIntent intent) { return handleIntent(keyNow(), intent); };
    callbacks.onSelected = [this, keyNow] { select(keyNow()); };
    callbacks.onDismiss = [this] {
        select(QString());
        setFocus(Qt::OtherFocusReason);
    };
    // A key on the row (or in its title) brings it back into view; Page Up and Page Down scroll on.
    callbacks.onKeyPressed = [this, keyNow] { revealRow(keyNow()); };
    callbacks.onHeightChanged = [this] { followDragSoon(); };
    callbacks.onMoveSelection = [this, keyNow](bool up) {
        if (TaskRow* next = neighbour(keyNow(), up)) next->setFocus(Qt::OtherFocusReason);
    };
    // A draft's row is never dragged: a row is handed only to a task of its kind (rebindRow).
    if (props_.controller->dragSource() && !props_.controller->isDraft(task.id))
        callbacks.onDragStart = [this, keyNow](QPoint pressedAt) { startDrag(keyNow(), pressedAt); };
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
    callbacks.onTitleChanged = [this, idNow](const QString& title) {
        if (const QString id = idNow(); !id.isEmpty()) props_.controller->setTitle(id, title.trimmed());
    };
    callbacks.onTitleDueDate = [this, idNow](const DueDate& due) {
        if (const QString id = idNow(); !id.isEmpty()) props_.controller->changeTaskDueDate(id, due);
    };
    callbacks.onTitleSubmitted = [this, keyNow] {
        const QString key = keyNow();
        if (key.isEmpty()) return;
        // Sent at once; the task's model says whether editing ends (it does on every page).
        kit::startDetached(props_.controller->submitTask(taskOf(key), sectionOf(key)));
    };
    callbacks.onEditingChanged = [this, keyNow](bool editing) {
        // After the row has changed: the title field is there, or gone.
        QPointer<TaskListView> self(this);
        QMetaObject::invokeMethod(this, [self] {
            if (self) self->updateLightSwitch();
        }, Qt::QueuedConnection);
        if (editing) {
            select(keyNow());
            props_.controller->requestEditing();
            return;
        }
        // What was typed goes out now; editing goes on where another title took the keyboard.
        const std::vector<BuiltRow> built = builtRows();
        const bool another = std::any_of(built.begin(), built.end(), [](const BuiltRow& row) { return !row.going && row.row->isEditing(); });
        if (another || !props_.controller->isEditing()) props_.controller->didUnfocus();
        else props_.controller->dismissEditing();
    };
    callbacks.onMoveEditing = [this, keyNow](bool up) { editNeighbour(keyNow(), up); };
    callbacks.tokens = props_.tokenSearch;
    callbacks.onTitleUser = [this, idNow](const User& user) {
        if (const QString id = idNow(); !id.isEmpty()) props_.controller->changeTaskAssignee(id, user);
    };
    callbacks.onTitleLabel = [this, idNow](const QString& label) {
        if (const QString id = idNow(); !id.isEmpty()) props_.controller->addLabelToTask(id, label);
    };
    callbacks.onDeleteEmpty = [this, keyNow] {
        const QString key = keyNow();
        if (key.isEmpty()) return;
        // The title above takes the keyboard, then the task goes.
        editNeighbour(key, true);
        kit::startDetached(props_.controller->deleteTask(taskOf(key)));
    };
    auto* row = new TaskRow(task, std::move(callbacks));
    *bound = row;
    row->setProperty(kKeyProperty, key);
    if (props_.engine) {
        // A finger held on the row: its menu beside it, its tap on the preview opens the task.
        QPointer<TaskListView> self(this);
        auto* touch = new zyn::TouchMenuDetector(*props_.engine, row, [self, idNow](std::shared_ptr<zyn::MenuRequest> request) {
            std::shared_ptr<const zyn::Menu> menu;
            const QString id = idNow();
            if (self && !id.isEmpty()) {
                menu = self->makeMenu(id);
                request->onPreviewAction.addListener([self, id] {
                    if (self) self->props_.controller->openTaskDetails(id);
                });
            }
            return touchMenuReady(std::move(menu));
        });
        touch->setDark([row = QPointer<TaskRow>(row)] { return row && appMenuLook(row).dark; });
        touch->setPreviewBuilder([](QWidget& host) -> std::optional<zyn::TargetedWidgetSnapshot> {
            auto* row = qobject_cast<TaskRow*>(&host);
            return row ? menuPreviewOf(*row) : std::nullopt;
        });
        touch->setMenuImages(appMenuLook(row).paintImage);
        touch->setTouchCancelled([row = QPointer<TaskRow>(row)] {
            if (row) row->fingerTakenBack();
        });
        if (props_.controller->dragSource() && !props_.controller->isDraft(task.id)) {
            // Pulled away, the lifted row turns into the card a mouse drags.
            touch->setDragPictureBuilder([self](QWidget& host) -> std::optional<zyn::TargetedWidgetSnapshot> {
                auto* row = qobject_cast<TaskRow*>(&host);
                if (!self || !row || !row->window()) return std::nullopt;
                const QPixmap card = self->dragCard(*row, kit::DragPictureShape::needed());
                return zyn::TargetedWidgetSnapshot{std::make_shared<zyn::WidgetSnapshot>(card.toImage()),
                                                   QRectF(QPointF(row->mapTo(row->window(), QPoint(0, 0))), card.deviceIndependentSize())};
            });
            touch->setDragStarter([self, keyNow](QPointF at, int pointer, std::optional<zyn::TargetedWidgetSnapshot> picture,
                                                 std::function<void()> started) {
                const QString key = keyNow();
                return self && !key.isEmpty() && self->startTouchDrag(key, at, pointer, picture, std::move(started));
            });
        }
    }
    row->setSelected(key == selectedId_);
    row->setDetailsOpen(props_.controller->isTaskDetailOpened(taskOf(key)));
    return row;
}

bool TaskListView::rebindRow(QWidget* content, const QString& key) {
    auto* row = qobject_cast<TaskRow*>(content);
    // The row with the keyboard or an open title keeps its task: the keyboard stays with it.
    if (!row || row->holdsFocus() || row->isEditing()) return false;
    std::optional<TaskItemModel> task = props_.controller->getTask(taskOf(key));
    if (!task) {
        task.emplace();
        task->id = taskOf(key);
    }
    // A draft's row and a task's differ in what they offer (a drag): made anew between them.
    if (props_.controller->dragSource() && props_.controller->isDraft(row->task().id) != props_.controller->isDraft(task->id)) return false;
    row->setProperty(kKeyProperty, key);
    row->rebind(std::move(*task));
    row->setSelected(key == selectedId_);
    row->setDetailsOpen(props_.controller->isTaskDetailOpened(taskOf(key)));
    return true;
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
    ensureIndex();
    auto it = index_.find(key);
    if (it == index_.end()) return nullptr;
    // The rows of folded sections are passed over.
    int next = it->second;
    const auto folded = [this](const QString& at) {
        auto section = sections_.find(at);
        return headers_ && section != sections_.end() && !isExpanded(section->second);
    };
    do next += up ? -1 : 1;
    while (next >= 0 && next < int(ids_.size()) && folded(ids_[std::size_t(next)]));
    if (next < 0 || next >= int(ids_.size())) return nullptr;
    const QString& to = ids_[std::size_t(next)];
    revealRow(to);
    return rowFor(to);
}

void TaskListView::revealRow(const QString& key) {
    const SectionState* state = sectionStateOf(key);
    const std::optional<int> at = itemIndexOf(key);
    if (!state || !at) return;
    const QRectF rect = itemRect(*state, *at);
    const double top = scroll_->pinnedObstruction();
    if (rect.top() < top) scroll_->scrollBy(rect.top() - top);
    else if (rect.bottom() > scroll_->height()) scroll_->scrollBy(rect.bottom() - scroll_->height());
    layoutNow();
}

void TaskListView::editNeighbour(const QString& key, bool up) {
    if (TaskRow* next = neighbour(key, up)) {
        next->startEditing();
        return;
    }
    // Above the first task is the new task's title.
    ensureIndex();
    if (up && newTaskRow_ && index_.count(key) && index_[key] == 0) newTaskRow_->startEditing();
}

QString TaskListView::taskOf(const QString& key) {
    const qsizetype at = key.indexOf(QChar(2));
    return at < 0 ? key : key.left(at);
}

QString TaskListView::headerKey(const QString& sectionId) { return QChar(1) + sectionId; }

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


void TaskListView::setExpanded(const SectionId& section, bool expanded) {
    if (expanded == isExpanded(section)) return;
    if (expanded) collapsed_.erase(std::find(collapsed_.begin(), collapsed_.end(), section));
    else collapsed_.push_back(section);
    SectionState* state = stateOf(section.id);
    if (!state) return;
    if (!expanded) {
        // The keyboard and the selection leave the rows that fold away, for the header.
        bool focusInside = false;
        for (const BuiltRow& row : builtRows()) {
            if (row.section != state) continue;
            if (row.row->isEditing()) row.row->stopEditing(false);
            if (row.row->holdsFocus()) focusInside = true;
        }
        if (!selectedId_.isEmpty() && sectionOf(selectedId_) == section) select(QString());
        if (focusInside && state->header) state->header->setFocus(Qt::OtherFocusReason);
    }
    if (state->expander) state->expander->setExpanded(expanded);
    if (state->fold) state->fold->setCollapsed(!expanded);
    headerChanged(section.id);
    layoutNow();
}

void TaskListView::headerChanged(const QString& sectionId) {
    SectionState* state = stateOf(sectionId);
    if (!state || !state->header) return;
    TaskListSectionHeaderConfiguration configuration;
    configuration.isExpanded = isExpanded(state->id);
    configuration.isDropTarget = state->expander && state->expander->highlighted();
    state->header->setConfiguration(configuration);
}


void TaskListView::dropRows(SectionState& state) {
    if (!state.rows) return;
    // The rows that go were last seen now; one going with the keyboard hands it to the list,
    // never to another task's row, so the window's keys keep working.
    for (const BuiltRow& row : builtRows()) {
        if (row.section != &state) continue;
        if (!props_.controller->isDisposed()) leftView(row.key);
        if (row.row->holdsFocus()) setFocus(Qt::OtherFocusReason);
    }
    kit::sliver::Sliver& segment = scroll_->segmentOf(state.rows->list());
    state.rows.reset();
    state.fold.reset();
    scroll_->removeSegment(segment);
}

void TaskListView::dropSection(SectionState& state) {
    dropRows(state);
    if (!state.header) return;
    if (state.header->hasFocus()) setFocus(Qt::OtherFocusReason);
    if (kit::sliver::Sliver* segment = scroll_->segmentOf(state.header)) scroll_->removeSegment(*segment);
    state.header = nullptr;
}

QWidget* TaskListView::buildRow(const QString& key) {
    std::optional<TaskItemModel> task = props_.controller->getTask(taskOf(key));
    if (!task) {
        task.emplace();
        task->id = taskOf(key);
    }
    return makeRow(key, *task);
}

void TaskListView::makeRows(SectionState& state, std::vector<QString> keys) {
    dropRows(state);
    const bool collapsed = headers_ && !isExpanded(state.id);
    SectionState* section = &state;
    state.rows = std::make_unique<DiffUtilZynSliverList>(
        *scroll_, std::move(keys), [this](const QString& key) { return buildRow(key); },
        [this](QWidget* content, const QString& key) { return rebindRow(content, key); },
        [this, section, collapsed](std::function<QWidget*(int)> builder, int count) -> kit::sliver::WidgetSliverList& {
            section->fold = std::make_unique<CollapsibleSliver>(*scroll_, std::move(builder), count, collapsed,
                                                                kit::Curve::cubic(0.24, 0.22, 0.37, 0.99));
            return section->fold->list();
        });
    // A row scrolled away waits aside, shown, for one scrolled in: no row is made or shown at a
    // notch. It names no task meanwhile.
    state.rows->setParking([](QWidget* content) {
        if (auto* row = qobject_cast<TaskRow*>(content)) {
            row->setProperty(kKeyProperty, QVariant());
            row->park();
        }
    });
    // The row holding the keyboard or an open title stays built while scrolled away.
    state.rows->list().setKeepAlive([](QWidget* row) {
        const TaskRow* content = contentRow(row);
        return content && (content->holdsFocus() || content->isEditing());
    });
    state.rows->animatedList().setOpacity([this](QWidget* content) { return dimFor(keyOf(content), dimmedEdited_) * sectionsDragOpacity(); });
    state.rows->animatedList().setAnimationEnded([this] { emit rowsChanged(); });
}

void TaskListView::keepAliveChanged() {
    for (auto& [id, state] : sectionStates_)
        if (state.rows) state.rows->list().keepAliveChanged();
}

void TaskListView::orderSegments() {
    std::vector<kit::sliver::Sliver*> order;
    const auto add = [&](QWidget* row) {
        if (kit::sliver::Sliver* segment = row ? scroll_->segmentOf(row) : nullptr) order.push_back(segment);
    };
    add(topRoom_);
    add(props_.header);
    add(newTaskRow_);
    for (const QString& id : sectionOrder_) {
        SectionState& state = sectionStates_.at(id);
        add(state.header);
        if (state.rows) order.push_back(&scroll_->segmentOf(state.rows->list()));
    }
    add(empty_);
    add(bottomRoom_);
    scroll_->setSegmentOrder(std::move(order));
}

bool TaskListView::placeAroundAChange(const std::vector<std::vector<QString>>& listed, std::vector<std::vector<QString>>& keysOf) {
    // One headerless section, as before, whose tasks were their own keys (none listed twice).
    if (headers_ || listed.size() != 1 || listedTasks_.size() != 1 || shownSections_.size() != 1 || ids_ != listedTasks_[0]) return false;
    const std::vector<QString>& tasks = listed[0];
    const std::size_t before = ids_.size(), after = tasks.size();
    std::size_t prefix = 0;
    while (prefix < before && prefix < after && ids_[prefix] == tasks[prefix]) ++prefix;
    std::size_t suffix = 0;
    while (suffix < before - prefix && suffix < after - prefix && ids_[before - 1 - suffix] == tasks[after - 1 - suffix]) ++suffix;
    // A few tasks added, removed or moved in one stretch; more than that is placed anew.
    constexpr std::size_t kStretch = 64;
    const std::size_t goneEnd = before - suffix, cameEnd = after - suffix;
    if (goneEnd - prefix > kStretch || cameEnd - prefix > kStretch) return false;
    std::set<QString> stretch;
    for (std::size_t i = prefix; i < cameEnd; ++i) {
        // A task twice in the list, or standing outside the stretch as well: placed anew.
        if (!stretch.insert(tasks[i]).second) return false;
        const auto was = index_.find(tasks[i]);
        if (was != index_.end() && (std::size_t(was->second) < prefix || std::size_t(was->second) >= goneEnd)) return false;
    }
    for (std::size_t i = prefix; i < goneEnd; ++i) {
        if (stretch.count(ids_[i])) continue;
        index_.erase(ids_[i]);
        sections_.erase(ids_[i]);
    }
    ids_ = tasks;
    keysAreTasks_ = true;
    for (std::size_t i = prefix; i < after; ++i) index_[ids_[i]] = int(i);
    for (const QString& key : stretch) sections_.emplace(key, shownSections_[0].id);
    keysOf[0] = tasks;
    return true;
}

void TaskListView::rebuild() {
    const FlagUp rebuilding(rebuilding_);
    if (followToldChanges()) return;
    ensureIndex();
    const std::uint64_t revision = props_.controller->model().sectionsRevision();
    const std::vector<Section> sections = props_.controller->getSections();
    const bool headers = props_.controller->sectionHeadersEnabled();
    // The tasks each section lists that the controller still holds.
    std::vector<std::vector<QString>> listed;
    listed.reserve(sections.size());
    for (const Section& section : sections) {
        std::vector<QString> tasks = props_.controller->getTasksForSection(section.id);
        std::erase_if(tasks, [this](const QString& id) { return !props_.controller->hasTask(id); });
        listed.push_back(std::move(tasks));
    }
    keysLookedAt_ = 0;
    for (const std::vector<QString>& tasks : listed) keysLookedAt_ += tasks.size();
    // The same sections listing the same tasks (a notice that changed no row's place: a task
    // saved, a title typed) keep their keys and rows as they are; only the rows' contents below
    // are taken anew. The keys of 10,000 tasks are not hashed again for that.
    const bool sameSections = builtOnce_ && headers == headers_ && sections == shownSections_;
    bool samePlaces = sameSections && listed == listedTasks_;
    for (const Section& section : sections) {
        const auto state = sectionStates_.find(section.id.id);
        samePlaces = samePlaces && state != sectionStates_.end() && state->second.rows;
    }
    builtOnce_ = true;
    shownSections_ = sections;
    if (headers != headers_) {
        // Sections of the other kind: made anew.
        for (auto& [id, state] : sectionStates_) dropSection(state);
        sectionStates_.clear();
    }
    headers_ = headers;
    if (newTaskRow_) newTaskRow_->setSectionHeaders(headers_);
    std::vector<std::vector<QString>> keysOf(sections.size());
    const bool placedAroundTheChange = !samePlaces && sameSections && placeAroundAChange(listed, keysOf);
    if (!samePlaces && !placedAroundTheChange) {
        std::vector<QString> ids;
        sections_.clear();
        keysAreTasks_ = true;
        // Hashed: a page holds 10,000 keys, each looked up several times here.
        std::unordered_set<QString> keys;
        for (std::size_t i = 0; i < sections.size(); ++i) {
            const Section& section = sections[i];
            std::vector<QString>& shown = keysOf[i];
            const std::vector<QString>& tasks = listed[i];
            keys.reserve(keys.size() + tasks.size());
            sections_.reserve(sections_.size() + tasks.size());
            for (const QString& id : tasks) {
                // A task shown again in a later section has a row of its own there.
                QString key = keys.count(id) ? id + QChar(2) + section.id.id : id;
                keysAreTasks_ = keysAreTasks_ && key == id;
                if (!keys.insert(key).second) continue;
                ids.push_back(key);
                shown.push_back(key);
                sections_.emplace(key, section.id);
            }
        }
        ids_ = std::move(ids);
        index_.clear();
        index_.reserve(ids_.size());
        for (std::size_t i = 0; i < ids_.size(); ++i) index_.emplace(ids_[i], int(i));
    }
    // The rows of tasks no longer shown go.
    if (!samePlaces) letGoOfUnlistedRows();
    listedTasks_ = std::move(listed);
    const bool animate = animates_;
    // Rows are animated once the page's tasks have arrived and the list shows.
    animates_ = props_.controller->model().hasLoaded();
    sectionOrder_.clear();
    std::set<QString> present;
    kit::TimerFactory* timers = &kit::WindowContext::of(this).timers();
    QPointer<TaskListView> self(this);
    int start = 0;
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const Section& section = sections[i];
        const QString id = section.id.id;
        present.insert(id);
        sectionOrder_.push_back(id);
        SectionState& state = sectionStates_[id];
        state.id = section.id;
        if (!samePlaces) {
            state.start = start;
            start += int(keysOf[i].size());
        }
        if (headers_) {
            const bool expanded = isExpanded(section.id);
            if (!state.scope) {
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
                });
                scroll_->addBoxRow(state.header);
            }
            state.header->setName(section.name);
        }
        // The rows of the tasks still shown stay; the others come and go. Sections whose tasks
        // stand where they stood keep their rows as they are.
        if (!samePlaces && !animate) {
            makeRows(state, std::move(keysOf[i]));
        } else if (!samePlaces) {
            std::vector<QString>& keys = keysOf[i];
            if (!state.rows && keys.size() > kArrivingAtOnce) {
                // A new section of many tasks at once comes whole, as a page's rest of tasks
                // arriving after its first rows does.
                makeRows(state, std::move(keys));
            } else if (state.rows && keys.size() > state.rows->items().size() + kArrivingAtOnce &&
                       std::equal(state.rows->items().begin(), state.rows->items().end(), keys.begin())) {
                // Many tasks after the section's own (the rest of a page's tasks after its first
                // rows): shown at once, none of them animated.
                const std::size_t shown = state.rows->items().size();
                state.rows->insertItemsAtRest(shown, std::vector<QString>(keys.begin() + std::ptrdiff_t(shown), keys.end()));
            } else {
                // A new section's rows come in like any others.
                if (!state.rows) makeRows(state, {});
                state.rows->setItems(std::move(keys));
            }
        }
        if (headers_) headerChanged(id);
    }
    for (auto it = sectionStates_.begin(); it != sectionStates_.end();) {
        if (present.count(it->first)) {
            ++it;
            continue;
        }
        dropSection(it->second);
        it = sectionStates_.erase(it);
    }
    orderSegments();
    finishPlacement(animate);
    // Changes the model tells from now on are taken in as they come, while the list is one
    // headerless section whose keys are its tasks, after the held rows it was told of.
    placedRevision_ = revision;
    followable_ = false;
    if (revision != 0 && animates_ && !headers_ && sections.size() == 1 && listedTasks_.size() == 1 && keysAreTasks_ &&
        props_.controller->holdsNoLingeringRows()) {
        heldShown_ = props_.controller->heldFirst(sections[0].id);
        const std::vector<QString>& listedFirst = listedTasks_[0];
        followable_ = heldShown_.size() <= listedFirst.size() && std::equal(heldShown_.begin(), heldShown_.end(), listedFirst.begin());
    }
    layoutNow();
}

void TaskListView::ensureIndex() {
    if (!indexStale_) return;
    indexStale_ = false;
    index_.clear();
    index_.reserve(ids_.size());
    for (std::size_t i = 0; i < ids_.size(); ++i) index_.emplace(ids_[i], int(i));
}

void TaskListView::letGoOfUnlistedRows() {
    // One with the keyboard hands it to the list, never to another task's row, so the window's
    // keys keep working; a title open there is left.
    for (const BuiltRow& row : builtRows()) {
        if (row.going || sections_.count(row.key)) continue;
        if (!props_.controller->isDisposed()) leftView(row.key);
        // Read before the title closes: a title that closes with the keyboard hands it on to
        // whatever control comes next in the window (a snackbar's button, the sidebar's).
        if (row.row->holdsFocus()) setFocus(Qt::OtherFocusReason);
        if (row.row->isEditing()) row.row->stopEditing(false);
        row.row->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
}

bool TaskListView::followToldChanges() {
    if (!followable_ || !animates_ || headers_ || sectionOrder_.size() != 1 || listedTasks_.size() != 1) return false;
    if (!props_.controller->holdsNoLingeringRows() || props_.controller->sectionHeadersEnabled() != headers_) return false;
    const std::vector<Section> sections = props_.controller->getSections();
    if (sections != shownSections_) return false;
    const TaskListModel& model = props_.controller->model();
    const std::optional<std::vector<SectionTasksChange>> told = model.sectionTasksChangesSince(placedRevision_, sections[0].id);
    if (!told) return false;
    const auto state = sectionStates_.find(sections[0].id.id);
    if (state == sectionStates_.end() || !state->second.rows) return false;
    // The list's own stretches: the model's, behind the held rows first, then the held rows'.
    std::vector<SectionTasksChange> stretches;
    stretches.reserve(told->size() + 1);
    for (const SectionTasksChange& change : *told) stretches.push_back({change.at + heldShown_.size(), change.removed, change.put});
    std::vector<QString> held = props_.controller->heldFirst(sections[0].id);
    if (!heldShown_.empty() || !held.empty()) stretches.push_back({0, heldShown_.size(), held});
    if (stretches.empty()) keysLookedAt_ = 0;
    // Taken in as one stretch that covers them all, so that a task the held rows showed and the
    // model lists now keeps its row: the tasks before and after it stand as they were.
    const std::size_t before = ids_.size();
    std::size_t size = before, front = before, back = before;
    for (const SectionTasksChange& change : stretches) {
        if (change.at + change.removed > size) return false;
        front = std::min(front, change.at);
        back = std::min(back, size - change.at - change.removed);
        size = size - change.removed + change.put.size();
    }
    front = std::min(front, std::min(before, size));
    back = std::min(back, std::min(before, size) - front);
    constexpr std::size_t kStretch = 256;
    if (before - front - back > kStretch || size - front - back > kStretch) return false;
    std::vector<QString> region(ids_.begin() + std::ptrdiff_t(front), ids_.end() - std::ptrdiff_t(back));
    for (const SectionTasksChange& change : stretches) {
        const auto at = region.begin() + std::ptrdiff_t(change.at - front);
        region.insert(region.erase(at, at + std::ptrdiff_t(change.removed)), change.put.begin(), change.put.end());
    }
    keysLookedAt_ = 0;
    followable_ = false;
    if (!replaceStretch(state->second, front, before - front - back, std::move(region))) return false;
    heldShown_ = std::move(held);
    placedRevision_ = model.sectionsRevision();
    followable_ = true;
    finishPlacement(true);
    layoutNow();
    return true;
}

void TaskListView::finishPlacement(bool animate) {
    // The rows shown take their tasks as they are now.
    for (const BuiltRow& row : builtRows()) {
        if (row.going) continue;
        if (auto task = props_.controller->getTask(taskOf(row.key))) row.row->setTask(*task);
        row.row->setDetailsOpen(props_.controller->isTaskDetailOpened(taskOf(row.key)));
    }
    if (!selectedId_.isEmpty() && !sections_.count(selectedId_)) select(QString());
    setEmptyShown(ids_.empty(), animate);
    applyDimming();
}

bool TaskListView::replaceStretch(SectionState& state, std::size_t at, std::size_t removed, std::vector<QString> put) {
    // The tasks at either end of the stretch that stay where they were keep their rows.
    std::size_t same = 0;
    while (same < removed && same < put.size() && ids_[at + same] == put[same]) ++same;
    std::size_t behind = 0;
    while (behind < removed - same && behind < put.size() - same && ids_[at + removed - 1 - behind] == put[put.size() - 1 - behind]) ++behind;
    keysLookedAt_ += removed + put.size();
    at += same;
    removed -= same + behind;
    put.erase(put.end() - std::ptrdiff_t(behind), put.end());
    put.erase(put.begin(), put.begin() + std::ptrdiff_t(same));
    if (removed == 0 && put.empty()) return true;
    // Each task coming is new to the list: one shown elsewhere, twice, or moved within the
    // stretch is placed whole (that shows a moved task at its new place at once).
    const std::set<QString> going(ids_.begin() + std::ptrdiff_t(at), ids_.begin() + std::ptrdiff_t(at + removed));
    std::set<QString> coming;
    for (const QString& key : put)
        if (!coming.insert(key).second || sections_.count(key) || !props_.controller->hasTask(key)) return false;
    for (const QString& key : going) sections_.erase(key);
    letGoOfUnlistedRows();
    const auto edit = [&](std::vector<QString>& list) {
        const auto from = list.begin() + std::ptrdiff_t(at);
        list.insert(list.erase(from, from + std::ptrdiff_t(removed)), put.begin(), put.end());
    };
    edit(ids_);
    edit(listedTasks_[0]);
    for (const QString& key : put) sections_.emplace(key, state.id);
    indexStale_ = true;
    state.rows->replaceItems(at, removed, put);
    return true;
}

void TaskListView::setEmptyShown(bool shown, bool animate) {
    shown = shown && props_.showsEmptyState;
    if (!emptyOpen_) {
        QPointer<TaskListView> self(this);
        emptyOpen_ = std::make_unique<kit::AnimatedValue<double>>(this, kEmptyMs, kit::Curve::cubic(0.4, 0.0, 0.2, 1.0), [self] {
            if (self) self->placeEmpty();
        });
        emptyOpen_->jumpTo(0.0);
        emptyWanted_ = false;
    }
    if (!animate) {
        emptyWanted_ = shown;
        emptyOpen_->jumpTo(shown ? 1.0 : 0.0);
        placeEmpty();
        return;
    }
    if (shown == emptyWanted_) return;
    emptyWanted_ = shown;
    // It opens from nothing and closes to nothing, its box row as tall as it is open.
    emptyOpen_->setTarget(shown ? 1.0 : 0.0);
    placeEmpty();
}

void TaskListView::placeEmpty() {
    auto* empty = static_cast<EmptyTaskListState*>(empty_);
    const double open = emptyOpen_ ? emptyOpen_->value() : 1.0;
    empty->setOpenness(open);
    // Its box row measured again at once.
    scroll_->remeasureBoxRows();
    if (!rebuilding_) layoutNow();
}

void TaskListView::trackSeen() {
    if (tearingDown_ || props_.controller->isDisposed()) return;
    const std::int64_t now = kit::WindowContext::of(this).nowMicros();
    const QRect view = scroll_->rect();
    std::set<QString> inView;
    // Only the shown rows of tasks not yet seen count: the others are passed over unread.
    for (const BuiltRow& row : builtRows([](const TaskRow& row) { return row.isVisible() && !row.task().isSeen; })) {
        if (row.going) continue;
        const AnimatedListState& list = row.section->rows->state();
        if (const RowAnimation* animation = list.rowAt(row.itemIndex).animation; animation && list.isIncoming(animation)) continue;
        const QRect at(row.row->mapTo(scroll_, QPoint(0, 0)), row.row->size());
        if (view.contains(at)) inView.insert(row.key);
    }
    for (auto it = inViewSince_.begin(); it != inViewSince_.end();) {
        if (inView.count(it->first)) {
            ++it;
            continue;
        }
        const QString id = it->first;
        const bool longEnough = now - it->second >= 1'000'000;
        it = inViewSince_.erase(it);
        if (longEnough && sections_.count(id)) props_.controller->markTaskAsSeen(taskOf(id));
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
            scrollWithDrag(static_cast<QDropEvent*>(event)->position());
            break;
        case QEvent::DragLeave:
        case QEvent::Drop:
            windowDrag_.reset();
            updateDragFade();
            if (dragScroller_) dragScroller_->stop();
            break;
        default: break;
        }
        return false;
    }
    if (tearingDown_ || !scroll_) return QWidget::eventFilter(watched, event);
    // A box row asked for another height (the new-task row, the header, the empty state): measured
    // again, and laid out once the view has measured its lists' rows too.
    if (empty_ && watched == empty_->parentWidget() && event->type() == QEvent::LayoutRequest) {
        scroll_->remeasureBoxRows();
        QPointer<TaskListView> self(this);
        QMetaObject::invokeMethod(this, [self] {
            if (self && !self->tearingDown_) self->layoutNow();
        }, Qt::QueuedConnection);
    }
    if (watched == scroll_) {
        switch (event->type()) {
        case QEvent::DragEnter: {
            auto* enter = static_cast<QDragEnterEvent*>(event);
            dragOver(enter);
            // A task entering off the rows (over the new-task row, below them) or over a folded
            // section may still go where a drop is taken: the moves that follow decide.
            if (draggedTaskIn(enter->mimeData())) enter->accept();
            return true;
        }
        case QEvent::DragMove: dragOver(static_cast<QDragMoveEvent*>(event)); return true;
        case QEvent::DragLeave:
            dragAt_.reset();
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

void TaskListView::mousePressEvent(QMouseEvent* event) {
    // Only a press on the room itself, not one a row or the new-task row passed on: it gives up
    // the selection (and a title being edited).
    QWidget* hit = childAt(event->position().toPoint());
    if (hit && hit != scroll_ && hit != empty_->parentWidget()) return QWidget::mousePressEvent(event);
    if (TaskRow* row = rowFor(selectedId_))
        if (row->isEditing()) row->stopEditing(false);
    if (!selectedId_.isEmpty()) {
        select(QString());
        setFocus(Qt::MouseFocusReason);
    }
    event->accept();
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
    // Upper half of a row: the gap above it; lower half: the gap below. Going rows count as the
    // next task's gap; folded sections hold none.
    for (const QString& id : sectionOrder_) {
        const SectionState& state = sectionStates_.at(id);
        if (!state.rows || (headers_ && !isExpanded(state.id))) continue;
        const AnimatedListState& list = state.rows->state();
        const int count = list.itemsCount();
        if (count == 0) continue;
        kit::sliver::WidgetSliverList& rows = state.rows->list();
        if (y < rows.itemRect(0).top()) return state.start;
        if (y >= rows.itemRect(count).top()) continue;
        const std::optional<int> at = rows.indexAt(y);
        if (!at) continue;
        for (int i = *at; i < count; ++i) {
            const AnimatedListState::Row row = list.rowAt(i);
            if (row.outgoing) continue;
            const bool lower = i == *at && y > rows.itemRect(i).center().y();
            return state.start + row.index + (lower ? 1 : 0);
        }
        return state.start + int(state.rows->items().size());
    }
    return int(ids_.size());
}

QRectF TaskListView::rowsBounds() const {
    std::optional<double> top;
    double bottom = 0;
    for (const QString& id : sectionOrder_) {
        const SectionState& state = sectionStates_.at(id);
        if (state.header) {
            const double at = state.header->mapTo(scroll_, QPoint()).y();
            if (!top) top = at;
            bottom = std::max(bottom, at + state.header->height());
        }
        if (!state.rows || state.rows->state().itemsCount() == 0 || (headers_ && !isExpanded(state.id))) continue;
        const QRectF first = itemRect(state, 0);
        if (!top) top = first.top();
        bottom = std::max(bottom, itemRect(state, state.rows->state().itemsCount()).top());
    }
    if (!top) return {};
    return QRectF(scroll_->marginLeft(), *top, scroll_->rowWidth(), std::max(0.0, bottom - *top));
}

double TaskListView::gapTop(int gap) const {
    if (gap < int(ids_.size())) {
        const QString& key = ids_[std::size_t(gap)];
        const SectionState* state = sectionStateOf(key);
        if (const std::optional<int> at = itemIndexOf(key); state && at) return itemRect(*state, *at).top();
    }
    return rowsBounds().bottom();
}

std::optional<SectionId> TaskListView::sectionAt(double y) const {
    std::optional<SectionId> found;
    for (const QString& id : sectionOrder_) {
        const SectionState& state = sectionStates_.at(id);
        if (!state.header) continue;
        // Above the first header is the first section.
        if (found && state.header->mapTo(scroll_, QPoint()).y() > y) break;
        found = state.id;
    }
    return found;
}

QRect TaskListView::sectionBounds(const SectionId& section) const {
    std::optional<double> top;
    double bottom = rowsBounds().bottom();
    for (const QString& id : sectionOrder_) {
        const SectionState& state = sectionStates_.at(id);
        if (!state.header) continue;
        const double at = state.header->mapTo(scroll_, QPoint()).y();
        if (top) {
            bottom = at;
            break;
        }
        if (id == section.id) top = at;
    }
    if (!top) return {};
    return QRect(scroll_->marginLeft(), int(std::lround(*top)), scroll_->rowWidth(), std::max(0, int(std::lround(bottom - *top))));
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
        const bool over = takesDrops && state.header && !isExpanded(state.id) &&
                          QRect(state.header->mapTo(scroll_, QPoint()), state.header->size()).contains(at);
        if (over != state.headerHovered) {
            state.headerHovered = over;
            if (over) state.expander->enter();
            else state.expander->leave();
        }
        if (state.scope) state.scope->setDropSectionIsInside(section && *section == state.id);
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

bool TaskListView::besideItself(int gap, const QString& taskId) const {
    return (gap > 0 && taskOf(ids_[std::size_t(gap - 1)]) == taskId) || (gap < int(ids_.size()) && taskOf(ids_[std::size_t(gap)]) == taskId);
}


void TaskListView::endDragOverSections(bool dropped) {
    for (auto& [id, state] : sectionStates_) {
        if (state.headerHovered) {
            state.headerHovered = false;
            state.expander->leave();
        }
        if (!state.expander) continue;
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

void TaskListView::scrollWithDrag(QPointF inWindow) {
    if (tearingDown_ || !scroll_) return;
    // A hidden list (a page kept behind another) does not scroll under a drag it cannot show.
    if (!scroll_->isVisible()) {
        if (dragScroller_) dragScroller_->stop();
        return;
    }
    if (!dragScroller_) {
        QPointer<kit::sliver::SliverScrollView> view(scroll_);
        QPointer<TaskListView> self(this);
        DragScrollerModel::Position position;
        position.attached = [view] { return !view.isNull(); };
        position.pixels = [view] { return view ? view->viewport().pixels() : 0.0; };
        position.maxScrollExtent = [view] { return view ? view->viewport().maxScrollExtent() : 0.0; };
        position.jumpTo = [view, self](double pixels) {
            if (!view || !self || self->tearingDown_) return;
            view->scrollBy(pixels - view->viewport().pixels());
            // The rows moved under a resting pointer: its drop line follows them.
            self->followDragSoon();
        };
        dragScroller_ = std::make_unique<DragScrollerModel>(std::move(position), kDragScrollZone, kDragScrollZone,
                                                            &kit::WindowContext::of(this).timers());
    }
    // Every drag over the window counts, also one above or below the list (within its width).
    const QPoint at = scroll_->mapFrom(window(), inWindow.toPoint());
    dragScroller_->dragOver(QPointF(at), QSizeF(scroll_->size()));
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
    layoutNow();
}

namespace {
const QString kNewTaskKey = QStringLiteral("\x03new");
}  // namespace

QString TaskListView::editedKey() const {
    // The new task's title counts as edited also while its popups hold the pointer or keys.
    if (newTaskRow_ && (newTaskRow_->isEditing() || (newTaskRow_->tokenPopover() && newTaskRow_->tokenPopover()->isSearching()) ||
                        newTaskRow_->dueDatePopover()->isShown()))
        return kNewTaskKey;
    for (const BuiltRow& row : builtRows())
        if (!row.going && row.row->isEditing()) return row.key;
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
    dimmedEdited_ = editedKey();
    const double fade = sectionsDragOpacity();
    for (auto& [id, state] : sectionStates_) {
        if (state.rows) state.rows->animatedList().opacityChanged();
        if (state.header) setOpacity(state.header, dimFor(headerKey(id), dimmedEdited_) * fade);
    }
    // The new-task row takes no drops: it fades while any drag runs.
    if (newTaskRow_) setOpacity(newTaskRow_, std::min(newTaskDragOpacity(), dimFor(kNewTaskKey, dimmedEdited_)));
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


bool TaskListView::overRows(double y) const {
    const QRectF rows = rowsBounds();
    return !rows.isNull() && y >= rows.top() && y <= rows.bottom();
}

void TaskListView::dragOver(QDragMoveEvent* event) {
    QString taskId;
    // Where the list last saw a dragged task is where its line shows and where it drops: the
    // release may come from a point the window server never sent as a move (it holds back the
    // last of quick moves until the window has answered the one before).
    if (draggedTaskIn(event->mimeData())) {
        dragAt_ = event->position();
        dragMime_ = const_cast<QMimeData*>(event->mimeData());
    } else {
        dragAt_.reset();
    }
    // Only the rows take drops (not the new-task row, nor the room below them).
    const std::optional<int> gap = overRows(event->position().y()) ? dropGapAt(event->mimeData(), event->position().y(), &taskId) : std::nullopt;
    if (!gap) {
        dropLine_->hide();
        // A task beside the rows (over the new-task row, in the room below them) drops nowhere,
        // but its drag is followed: rows growing or shrinking under it can bring a gap under the
        // resting pointer, and the drop then lands there (a drop beside the rows does nothing).
        if (!headers_ && dragAt_) {
            event->setDropAction(Qt::MoveAction);
            event->accept();
            return;
        }
        event->ignore();
        return;
    }
    if (!rowsDrag_) {
        rowsDrag_ = true;
        updateDragFade();
    }
    layoutNow();
    if (headers_) {
        dragOverSections(event, taskId);
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
    placeDropLine(*gap, taskId);
}

std::optional<QPoint> TaskListView::dragPosition() const {
    if (!dragAt_ || !scroll_) return std::nullopt;
    return scroll_->mapToGlobal(dragAt_->toPoint());
}

void TaskListView::placeDropLine(int gap, const QString& taskId) {
    // Just before or after the dragged row itself there is nothing to show.
    if (besideItself(gap, taskId)) {
        dropLine_->hide();
        return;
    }
    QPalette palette = dropLine_->palette();
    palette.setColor(QPalette::Window, zyn::QuillaneTheme::of(this).colorScheme().blue);
    dropLine_->setPalette(palette);
    const QRectF rows = rowsBounds();
    const int top = int(std::lround(std::clamp(gapTop(gap) - 1, rows.top(), std::max(rows.top(), rows.bottom() - 2))));
    dropLine_->setGeometry(int(rows.left()) + 8, top, std::max(0, int(rows.width()) - 16), 2);
    dropLine_->show();
    dropLine_->raise();
}

void TaskListView::followDragSoon() {
    if (!dragAt_ || followDragPending_) return;
    followDragPending_ = true;
    QPointer<TaskListView> self(this);
    QMetaObject::invokeMethod(this, [self] {
        if (!self) return;
        self->followDragPending_ = false;
        if (self->tearingDown_ || !self->dragAt_ || !self->dragMime_ || self->headers_) return;
        self->layoutNow();
        QString taskId;
        const double y = self->dragAt_->y();
        const std::optional<int> gap = self->overRows(y) ? self->dropGapAt(self->dragMime_, y, &taskId) : std::nullopt;
        if (!gap) {
            self->dropLine_->hide();
            return;
        }
        if (!self->rowsDrag_) {
            self->rowsDrag_ = true;
            self->updateDragFade();
        }
        self->placeDropLine(*gap, taskId);
    }, Qt::QueuedConnection);
}

void TaskListView::drop(QDropEvent* event) {
    // The drop lands where the line stands: at the place the drag was last seen, among the rows
    // as they are laid out now (rows that grew since have moved the line with them).
    const double y = std::exchange(dragAt_, std::nullopt).value_or(event->position()).y();
    dropLine_->hide();
    rowsDrag_ = false;
    updateDragFade();
    layoutNow();
    QString taskId;
    const std::optional<int> gap = overRows(y) ? dropGapAt(event->mimeData(), y, &taskId) : std::nullopt;
    const std::optional<LocalDragData::Task> task = draggedTask(event->mimeData());
    if (!gap || !task) {
        endDragOverSections(false);
        event->ignore();
        return;
    }
    if (headers_) {
        // Into an unfolded section as a whole, after the last of its rows above the pointer.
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
        if (const SectionState* state = stateOf(section->id); state && state->rows) {
            const std::vector<QString>& keys = state->rows->items();
            for (std::size_t i = 0; i < keys.size(); ++i) {
                const QRectF rect = itemRect(*state, state->rows->state().indexToItemIndex(int(i)));
                if (rect.top() + rect.height() / 2.0 > y) break;
                after = taskOf(keys[i]);
            }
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
    // The card hangs just below the pointer so the insertion line under it stays in sight.
    const bool shaped = kit::DragPictureShape::needed();
    const QPixmap picture = dragCard(*row, shaped);
    const QSize size = picture.deviceIndependentSize().toSize();
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    drag->setPixmap(picture);
    drag->setHotSpot(QPoint(std::clamp(pressedAt.x() - 74, 0, size.width() - 1), -6));
    QPointer<TaskListView> self(this);
    ownDrag_ = true;
    updateDragFade();
    {
        // Without a compositing manager the card's window is cut to its rounded outline, so its
        // corners show the list under it.
        std::optional<kit::DragPictureShape> shape;
        if (shaped) shape.emplace(dragCardShape(size));
        drag->exec(Qt::MoveAction);
    }
    if (self) ownDragEnded();
    drag->deleteLater();
}

QRegion TaskListView::dragCardShape(QSize size) { return kit::DragPictureShape::roundedOutline(size, kDragCardRadius); }

QPixmap TaskListView::dragCard(const TaskRow& row, bool shaped) const {
    const zyn::QuillaneThemeData theme = zyn::QuillaneTheme::of(this);
    const zyn::ColorScheme& colours = theme.colorScheme();
    QFont font = theme.textTheme().textContent.toFont();
    font.setPixelSize(17);
    const QFontMetrics metrics(font);
    const int width = std::clamp(metrics.horizontalAdvance(row.task().title) + 32, 80, std::max(80, row.width() - 104));
    const qreal ratio = devicePixelRatioF();
    QPixmap picture(QSize(width, kDragCardHeight) * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    if (shaped) {
        // A window cut to the outline shows every pixel inside it as it is: the smooth edge's
        // partly clear pixels would show light. Under the outline the card is opaque in the
        // border's colour (a see-through shade over the list's background), and not see-through
        // (nothing blends it with what is behind).
        painter.setClipRegion(dragCardShape(QSize(width, kDragCardHeight)));
        QColor base = colours.background;
        base.setAlpha(255);
        painter.fillRect(QRect(0, 0, width, kDragCardHeight), base);
        painter.fillRect(QRect(0, 0, width, kDragCardHeight), colours.fill);
        painter.setClipping(false);
    } else {
        painter.setOpacity(0.92);
    }
    painter.setPen(QPen(colours.fill, 1));
    painter.setBrush(colours.backgroundSecondary);
    painter.drawRoundedRect(QRectF(0.5, 0.5, width - 1, kDragCardHeight - 1), kDragCardRadius, kDragCardRadius);
    painter.setFont(font);
    painter.setPen(theme.colorScheme().textPrimary);
    painter.drawText(QRect(16, 0, width - 32, kDragCardHeight), Qt::AlignVCenter | Qt::AlignLeft, metrics.elidedText(row.task().title, Qt::ElideRight, width - 32));
    return picture;
}

std::optional<zyn::TargetedWidgetSnapshot> TaskListView::menuPreviewOf(TaskRow& row) {
    QWidget* window = row.window();
    if (!window || row.width() <= 0 || row.height() <= 0) return std::nullopt;
    const QPoint at = row.mapTo(window, QPoint(0, 0));
    // The list's background: what the window shows at the row's corner (a row paints nothing
    // there, its selection standing inside it).
    QImage corner(1, 1, QImage::Format_ARGB32_Premultiplied);
    corner.fill(window->palette().color(QPalette::Window));
    {
        QPainter painter(&corner);
        window->render(&painter, QPoint(), QRegion(QRect(at, QSize(1, 1))), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    }
    const int width = std::max(80, row.width() - 40);
    const int height = row.heightForWidth(width);
    const qreal ratio = row.devicePixelRatioF();
    QImage image(QSize(int(std::ceil(width * ratio)), int(std::ceil((height + 20) * ratio))), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(corner.pixelColor(0, 0));
    // Laid out at that width for the picture, then back (no pass of the event loop between).
    const QSize was = row.size();
    row.resize(width, height);
    {
        QPainter painter(&image);
        row.render(&painter, QPoint(0, 10), QRegion(), QWidget::DrawChildren);
    }
    row.resize(was);
    return zyn::TargetedWidgetSnapshot{std::make_shared<zyn::WidgetSnapshot>(std::move(image)), QRectF(QPointF(at), QSizeF(width, height + 20))};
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
    layoutNow();
    placeActionBar();
}

QScrollBar* TaskListView::verticalScrollBar() const { return scroll_->verticalScrollBar(); }

void TaskListView::layoutNow() {
    if (scroll_ && !tearingDown_) scroll_->layoutNow();
}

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
    if (TaskRow* row = rowFor(previous)) row->setSelected(false, reveal);
    if (TaskRow* row = rowFor(selectedId_)) row->setSelected(true, reveal);
    keepAliveChanged();
    showActionBar();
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
    emit rowsChanged();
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
    // Its rows show the change (a second line coming or going: the rows below follow).
    if (const std::optional<TaskItemModel> task = props_.controller->getTask(taskId)) {
        const bool open = props_.controller->isTaskDetailOpened(taskId);
        for (const BuiltRow& row : builtRows())
            if (!row.going && taskOf(row.key) == taskId) {
                row.row->setTask(*task);
                row.row->setDetailsOpen(open);
            }
    }
    if (!selectedId_.isEmpty() && taskOf(selectedId_) == taskId) showActionBar();
    emit rowsChanged();
}

namespace {

std::optional<zyn::MenuImage> menuImageOf(TaskMenuIcon icon) {
    switch (icon) {
    case TaskMenuIcon::none: return std::nullopt;
    case TaskMenuIcon::user: return ZynNativeIcons::user();
    case TaskMenuIcon::minus: return ZynNativeIcons::minus();
    case TaskMenuIcon::calendar: return ZynNativeIcons::calendar();
    case TaskMenuIcon::label: return ZynNativeIcons::label();
    case TaskMenuIcon::plus: return ZynNativeIcons::plus();
    case TaskMenuIcon::arrowRight: return ZynNativeIcons::arrowRight();
    case TaskMenuIcon::link: return ZynNativeIcons::link();
    case TaskMenuIcon::trash: return ZynNativeIcons::trash();
    }
    return std::nullopt;
}

}  // namespace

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
        elements.push_back(std::make_shared<zyn::MenuAction>(menuIds_, std::move(run), entry.title, menuImageOf(entry.icon),
                                                             menuActivatorFromText(entry.shortcut),
                                                             zyn::MenuActionAttributes{false, entry.destructive}));
    }
    return std::make_shared<zyn::Menu>(menuIds_, std::move(elements));
}

void TaskListView::placeholderSelectionRequested() {
    if (!newTaskRow_) return;
    // The new task's title takes the keyboard at once (what is typed right after the window's
    // new-task key lands there) while the list glides to its top over 200 ms, easing out.
    props_.controller->requestEditing();
    newTaskRow_->startEditing();
    scroll_->animateTo(0, kPlaceholderScrollMs, kit::curves::easeOut());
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

QCoro::Task<> TaskListView::moveToListAndSay(std::weak_ptr<TaskListController> moving, QPointer<TaskListView> view, QString taskId,
                                             DocumentStub list) {
    if (std::shared_ptr<TaskListController> controller = moving.lock()) {
        auto move = controller->model().moveTaskToList(std::move(taskId), list.id);
        co_await std::move(move);
    }
    // Once the move is done, where the task went, with the way there in place of the page.
    if (!view) co_return;
    const AppLocalizations& texts = AppLocalizations::current();
    zyn::ZynSnackbarAction open;
    open.text = texts.moveToListOpenList();
    const QString listId = list.id;
    open.onPressed = [moving, listId] {
        std::shared_ptr<TaskListController> controller = moving.lock();
        if (controller && !controller->isDisposed()) controller->model().openMovedToList(listId);
    };
    zyn::showSnackbar(view, texts.moveToListSuccessMessage(list.emoji + QLatin1Char(' ') + list.title), zyn::SnackbarType::success, {open});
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
        QPointer<TaskListView> self(this);
        DocumentSelectionPopover::Props popover =
            DocumentSelectionPopover::moveToList(taskId, [moving, self, taskId](const DocumentStub& list) {
                std::shared_ptr<TaskListController> controller = moving.lock();
                if (!controller || controller->isDisposed()) return;
                kit::startDetached(moveToListAndSay(moving, self, taskId, list));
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

#include "moc_task_list_view.cpp"
