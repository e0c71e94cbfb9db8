#include "ui/quillane/ui/updates/updates_page.h"

#include "kit/async/subscription.h"
#include "ui/quillane/design_system/components/avatar/user_avatar.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/quillane/ui/common/context_menu/zyn_context_menu.h"
#include "ui/quillane/ui/navigation/paths.h"
#include "ui/quillane/utils/quillane_date_format.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "ui/zyn_design/src/widgets/button/zyn_button_style.h"
#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"
#include "ui/zyn_design/src/widgets/loaders/ghost_town.h"
#include "ui/zyn_design/src/widgets/page_card/page_card.h"
#include "ui/zyn_design/src/widgets/snackbar/zyn_snackbar.h"
#include "ui/zyn_design/src/widgets/tab_bar/zyn_tab_bar.h"
#include "ui/zyn_design/src/widgets/tab_bar/zyn_tab_bar_controller.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QSvgRenderer>
#include <QVBoxLayout>

namespace quillane {

std::optional<OpenedEntity> OpenedEntity::fromPath(const QString& pagePath, const QString& currentPath) {
    const QString prefix = pagePath + QLatin1Char('/');
    if (!currentPath.startsWith(prefix)) return std::nullopt;
    const QStringList parts = currentPath.mid(prefix.size()).split(QLatin1Char('/'));
    if (parts.size() < 2 || parts[1].isEmpty()) return std::nullopt;
    if (parts[0] == QLatin1String("tasks")) return OpenedEntity{QStringLiteral("taskId"), parts[1]};
    if (parts[0] == QLatin1String("lists")) return OpenedEntity{QStringLiteral("listId"), parts[1]};
    if (parts[0] == QLatin1String("team")) return OpenedEntity{QStringLiteral("teamId"), parts[1]};
    return std::nullopt;
}

QString updateDetailsPath(const UpdateModel& update) {
    if (const std::optional<QString> task = update.type.taskId()) return Paths::task(*task);
    if (const std::optional<QString> list = update.type.listId()) return Paths::list(*list);
    if (const std::optional<QString> team = update.type.teamId()) return QStringLiteral("team/") + *team;
    return {};
}

namespace {

constexpr int kSide = 24;

// Colours by slot, counted from 1 as the palette lists them.
QColor slot(const zyn::ColorScheme& c, int index) {
    const QColor* all[] = {&c.red, &c.purple, &c.blue, &c.red2, &c.green, &c.background, &c.backgroundTranslucent, &c.fillSubtle,
                           &c.fill, &c.fillStrong, &c.backgroundSecondary, &c.textPrimary, &c.textSecondary, &c.textInverse};
    return index >= 1 && index <= int(std::size(all)) ? *all[index - 1] : c.textPrimary;
}

QLabel* label(const QString& text, const kit::TextStyle& style, const QColor& colour, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setFont(style.toFont());
    l->setTextFormat(Qt::PlainText);
    QPalette palette = l->palette();
    palette.setColor(QPalette::WindowText, colour);
    l->setPalette(palette);
    return l;
}

zyn::QuillaneIcon* icon(const zyn::QuillaneIconData& data, double size, const QColor& colour, QWidget* parent) {
    auto* i = new zyn::QuillaneIcon({data, size, colour}, parent);
    i->setFixedSize(int(size), int(size));
    return i;
}

// The empty feed's doodle, drawn from its SVG at the given height.
class Doodle final : public QWidget {
public:
    Doodle(const QString& file, int height, QWidget* parent) : QWidget(parent), renderer_(file) {
        const QSize natural = renderer_.defaultSize();
        const int width = natural.height() > 0 ? natural.width() * height / natural.height() : height;
        setFixedSize(width, height);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        renderer_.render(&painter, rect());
    }

private:
    QSvgRenderer renderer_;
};

}  // namespace

// One entry's row: the unread tint or the selection's fill, the opened entry's red bar, the
// unread dot, the title line, the detail line and the quick actions.
class UpdateRow final : public QWidget {
public:
    UpdateRow(UpdatesPage* page, const UpdateModel& update, QWidget* parent) : QWidget(parent), page_(page), id_(update.id) {
        setObjectName(QStringLiteral("updateRow:") + update.id);
        setCursor(Qt::PointingHandCursor);
        build(update);
    }
    const QString& id() const { return id_; }
    void setLook(bool selected, bool read, bool opened, bool last) {
        if (selected == selected_ && read == read_ && opened == opened_ && last == last_) return;
        selected_ = selected;
        read_ = read;
        opened_ = opened;
        last_ = last;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const zyn::ColorScheme colours = zyn::QuillaneTheme::of(this).colorScheme();
        if (opened_ || selected_) painter.fillRect(rect(), slot(colours, 9));
        else if (!read_) painter.fillRect(rect(), slot(colours, 8));
        if (opened_) painter.fillRect(QRect(width() - 2, 0, 2, height()), zyn::accentRed());
        if (!last_) painter.fillRect(QRect(0, height() - 1, width(), 1), slot(colours, 9));
        if (!read_) {
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(slot(colours, 2));
            painter.drawEllipse(QRectF(kSide - 14, 27, 6, 6));
        }
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) event->accept();
        else QWidget::mousePressEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
        page_->setFocus(Qt::MouseFocusReason);
        page_->openUpdateDetails(id_);
    }

private:
    void build(const UpdateModel& update);
    QWidget* action(const QString& text, std::optional<zyn::QuillaneIconData> iconData, bool primary, std::function<void()> onPressed) {
        zyn::ZynButton::Props props;
        props.label = text;
        props.icon = std::move(iconData);
        props.style = zyn::PlainZynButtonStyle::make(primary ? zyn::ZynButtonVariant::contained : zyn::ZynButtonVariant::outline);
        props.borderRadius = 20;
        props.onPressed = std::move(onPressed);
        auto* button = new zyn::ZynButton(std::move(props));
        button->setObjectName(QStringLiteral("updateAction:") + text);
        // The keyboard stays with the feed's rows.
        button->setFocusPolicy(Qt::NoFocus);
        return button;
    }

    UpdatesPage* page_;
    QString id_;
    bool selected_ = false;
    bool read_ = true;
    bool opened_ = false;
    bool last_ = false;
};

void UpdateRow::build(const UpdateModel& update) {
    const AppLocalizations& t = AppLocalizations::current();
    const zyn::QuillaneThemeData theme = zyn::QuillaneTheme::of(page_);
    const zyn::ColorScheme& colours = theme.colorScheme();
    const zyn::QuillaneTextTheme& text = theme.textTheme();
    UpdatesViewModel& model = page_->viewModel();
    read_ = update.read;
    const UpdateType::Kind kind = update.type.kind();
    const std::optional<QString> actorId = update.type.actorId();
    const UserStub actor = actorId ? model.getUserById(*actorId).value_or(UserStub{}) : UserStub{};
    const QString name = actor.firstName().value_or(QString());

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kSide, 14, kSide, 14);
    column->setSpacing(0);
    auto* titleLine = new QHBoxLayout;
    titleLine->setSpacing(10);
    column->addLayout(titleLine);
    QString titleText;
    bool struck = false;
    const std::optional<QString> taskId = update.type.taskId();
    std::optional<TaskItemModel> task;
    if (taskId) {
        task = model.getTaskById(*taskId);
        const bool completed = task && task->completedAt.has_value();
        struck = completed || kind == UpdateType::Kind::taskCompleted;
        titleLine->addWidget(icon(struck ? zyn::QuillaneIcons::task_filled : zyn::QuillaneIcons::task, 24, slot(colours, 13), this));
        titleText = task ? task->title : QString();
    } else if (const std::optional<QString> listId = update.type.listId()) {
        const std::optional<Document> list = model.getDocumentById(*listId);
        auto* emoji = label(list ? list->emoji : QString(), text.controlsSingle, colours.textPrimary, this);
        QFont font = emoji->font();
        font.setPixelSize(20);
        emoji->setFont(font);
        emoji->setFixedSize(24, 24);
        emoji->setAlignment(Qt::AlignCenter);
        titleLine->addWidget(emoji);
        titleText = list ? list->title : QString();
    } else if (const std::optional<QString> teamId = update.type.teamId()) {
        const std::optional<TeamModel> team = model.getTeamById(*teamId);
        UserAvatar::Props avatar;
        if (team) avatar.user.photoUrl = team->avatarImageUrl;
        avatar.user.displayName = team ? team->name : QString();
        avatar.size = 22;
        auto* picture = new UserAvatar(std::move(avatar), this);
        picture->setFixedSize(24, 24);
        titleLine->addWidget(picture);
        titleText = team ? team->name : QString();
    }
    auto* title = label(titleText, text.textSingle, struck ? slot(colours, 13) : colours.textPrimary, this);
    title->setObjectName(QStringLiteral("updateTitle"));
    if (struck) {
        QFont font = title->font();
        font.setStrikeOut(true);
        title->setFont(font);
    }
    titleLine->addWidget(title);
    if (kind == UpdateType::Kind::invitedToTeam) {
        const std::optional<TeamModel> team = model.getTeamById(*update.type.teamId());
        titleLine->addSpacing(-4);
        titleLine->addWidget(label(t.updatesInvitedToTeamMemberCount(team ? int(team->memberCount) : 0), text.textInfo, slot(colours, 13), this));
    }
    titleLine->addStretch(1);

    // The detail line: who did what, and when.
    QString description;
    switch (kind) {
    case UpdateType::Kind::invitedToTeam: description = t.updatesInvitedToTeamActionDescription(name); break;
    case UpdateType::Kind::joinedList: description = t.updatesJoinedListActionDescription(name); break;
    case UpdateType::Kind::newListInvite: description = t.updatesNewListInviteActionDescription(name); break;
    case UpdateType::Kind::taskReminderChanged: {
        QString due;
        if (task && task->due) due = QuillaneDateFormat::formattedDate(task->due->normalizedDueTime(), true, true, t);
        description = t.updatesTaskReminderActionDescription(due);
        break;
    }
    case UpdateType::Kind::taskCompleted: description = t.updatesTaskCompletedActionDescription(name); break;
    case UpdateType::Kind::newAssignment: description = t.updatesNewAssignmentActionDescription(name); break;
    case UpdateType::Kind::newMention: description = t.updatesNewMentionActionDescription(name); break;
    case UpdateType::Kind::newMessage: description = t.updatesNewMessageActionDescription(name); break;
    }
    auto* detailLine = new QHBoxLayout;
    detailLine->setContentsMargins(34, 6, 0, 0);
    detailLine->setSpacing(8);
    if (kind == UpdateType::Kind::taskReminderChanged) {
        detailLine->addWidget(icon(zyn::QuillaneIcons::notification, 20, slot(colours, 13), this), 0, Qt::AlignTop);
    } else {
        UserAvatar::Props avatar;
        avatar.user = actor;
        avatar.size = 20;
        auto* picture = new UserAvatar(std::move(avatar), this);
        picture->setFixedSize(20, 20);
        detailLine->addWidget(picture, 0, Qt::AlignTop);
    }
    const QString secondary = slot(colours, 13).name(QColor::HexArgb);
    auto* detail = new QLabel(this);
    detail->setObjectName(QStringLiteral("updateDetail"));
    detail->setTextFormat(Qt::RichText);
    detail->setWordWrap(true);
    detail->setFont(text.controlsMulti.toFont());
    QPalette palette = detail->palette();
    palette.setColor(QPalette::WindowText, colours.textPrimary);
    detail->setPalette(palette);
    detail->setText(description.toHtmlEscaped() + QStringLiteral("<span style=\"color:%1\"> • %2</span>").arg(secondary, updateTimeText(update.timestamp).toHtmlEscaped()));
    detailLine->addWidget(detail, 1);
    column->addLayout(detailLine);
    if (kind == UpdateType::Kind::newMention || kind == UpdateType::Kind::newMessage) {
        auto* quoted = label(shortUpdateText(update.type.text().value_or(QString())), text.controlsMulti, colours.textPrimary, this);
        quoted->setObjectName(QStringLiteral("updateText"));
        quoted->setWordWrap(true);
        quoted->setContentsMargins(62, 4, 0, 0);
        column->addWidget(quoted);
    }

    // The quick actions.
    std::vector<QWidget*> actions;
    QPointer<UpdatesPage> page = page_;
    const QString updateId = update.id;
    const auto pushMessage = [this, taskId] {
        return [page = QPointer<UpdatesPage>(page_), taskId] {
            if (page && taskId) page->pushTask(*taskId, QStringLiteral("message"));
        };
    };
    switch (kind) {
    case UpdateType::Kind::invitedToTeam: {
        const QString teamId = *update.type.teamId();
        actions.push_back(action(t.updatesInvitedToTeamGoToTeamAction(), zyn::QuillaneIcons::arrow_up_right, true, [page, teamId, updateId] {
            if (!page) return;
            page->viewModel().acceptTeamInvite(teamId);
            page->openUpdateDetails(updateId);
        }));
        break;
    }
    case UpdateType::Kind::newListInvite: {
        const QString listId = *update.type.listId();
        switch (model.addToSidebarSlot(updateId, listId)) {
        case UpdatesViewModel::AddToSidebarSlot::hidden: break;
        case UpdatesViewModel::AddToSidebarSlot::addAction:
            actions.push_back(action(t.updatesNewListInviteMessageAddToFavorites(), zyn::QuillaneIcons::star, false, [page, updateId, listId] {
                if (page) page->viewModel().addListToSidebarFromRow(updateId, listId);
            }));
            break;
        case UpdatesViewModel::AddToSidebarSlot::added: {
            // "Added!" with a filled star: the contained look, not a control.
            QWidget* added = action(t.updatesNewListInviteMessageAddedToFavorites(), zyn::QuillaneIcons::star_filled, true, {});
            auto* button = static_cast<zyn::ZynButton*>(added);
            zyn::ZynButton::Props props = button->props();
            props.disabledOpacity = 1.0;
            button->setProps(std::move(props));
            actions.push_back(added);
            break;
        }
        }
        break;
    }
    case UpdateType::Kind::taskReminderChanged:
        if (task && !task->completedAt)
            actions.push_back(action(t.updatesCompleteTaskButtonTitle(), zyn::QuillaneIcons::check, true, [page, taskId] {
                if (page) page->viewModel().completeTask(*taskId);
            }));
        break;
    case UpdateType::Kind::taskCompleted:
    case UpdateType::Kind::newAssignment: {
        actions.push_back(action(t.updatesMessageButtonTitle(), std::nullopt, true, pushMessage()));
        if (!actor.serviceAccount.value_or(true)) {
            const QString canned = kind == UpdateType::Kind::taskCompleted ? t.updatesCannedMessageGoodJob() : t.updatesCannedMessageOnIt();
            QWidget* button = action(canned, std::nullopt, false, [page, updateId, taskId, canned] {
                if (page && page->viewModel().sendCannedMessage(updateId, *taskId, canned)) page->cannedMessageSent(*taskId);
            });
            if (model.isQuickActionDone(update.id)) {
                // Sent: the button fades away but keeps its place, and a press on it does nothing.
                button->setObjectName(QStringLiteral("updateAction:done:") + canned);
                auto* fade = new QGraphicsOpacityEffect(button);
                fade->setOpacity(0);
                button->setGraphicsEffect(fade);
            }
            actions.push_back(button);
        }
        break;
    }
    case UpdateType::Kind::newMention:
    case UpdateType::Kind::newMessage: actions.push_back(action(t.updatesReplyButtonTitle(), std::nullopt, true, pushMessage())); break;
    case UpdateType::Kind::joinedList: break;
    }
    if (!actions.empty()) {
        auto* line = new QHBoxLayout;
        line->setContentsMargins(34, 8, 0, 0);
        line->setSpacing(4);
        for (QWidget* a : actions) line->addWidget(a);
        line->addStretch(1);
        column->addLayout(line);
    }
}

UpdatesPage::UpdatesPage(Services services, QWidget* parent) : QWidget(parent), s_(std::move(services)) {
    setObjectName(QStringLiteral("updatesPage"));
    setFocusPolicy(Qt::StrongFocus);
    model_ = std::make_shared<UpdatesViewModel>(std::move(s_.viewModel));
    const AppLocalizations& t = AppLocalizations::current();
    const zyn::QuillaneThemeData theme = zyn::QuillaneTheme::of(parent ? parent : this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new zyn::PageCardToolbar(t.updatesPageTitle()));

    auto* header = new QHBoxLayout;
    header->setContentsMargins(kSide, 0, kSide, 12);
    header->setSpacing(12);
    title_ = label(t.updatesPageTitle(), theme.textTheme().h1, theme.colorScheme().textPrimary, this);
    header->addWidget(title_);
    zyn::ZynButton::Props pill;
    pill.label = QStringLiteral("0");
    pill.style = zyn::PlainZynButtonStyle::make(zyn::ZynButtonVariant::contained);
    pill.tooltip = t.updatesMarkAllReadButtonTooltip();
    pill.padding = QMarginsF(6, 0, 6, 0);
    std::weak_ptr<UpdatesViewModel> weak = model_;
    pill.onPressed = [weak] {
        if (auto m = weak.lock()) m->markAllRead();
    };
    pill_ = new zyn::ZynButton(std::move(pill), this);
    pill_->setObjectName(QStringLiteral("updatesUnreadPill"));
    pill_->installEventFilter(this);
    header->addWidget(pill_, 0, Qt::AlignVCenter);
    header->addStretch(1);
    column->addLayout(header);

    tabs_ = std::make_unique<zyn::ZynTabBarController>(0);
    tabBar_ = new zyn::ZynTabBar({}, this);
    tabBar_->setObjectName(QStringLiteral("updatesTabBar"));
    zyn::ZynTabBar::Props props;
    for (const QString& name : {t.updatesTabAll(), t.updatesTabTasks(), t.updatesTabMessages(), t.updatesTabLists()})
        props.tabs.push_back(zyn::TabLabel{name, std::nullopt, false});
    props.controller = tabs_.get();
    props.padding = QMarginsF(kSide, 0, kSide, 0);
    tabBar_->setProps(std::move(props));
    column->addWidget(tabBar_);
    column->addSpacing(8);

    body_ = new QStackedWidget(this);
    auto* ghostContent = new QWidget;
    auto* ghostColumn = new QVBoxLayout(ghostContent);
    ghostColumn->setContentsMargins(kSide + 20, 12, kSide, 0);
    ghostColumn->setSpacing(20);
    const QString ghostRows[][2] = {{t.documentGhostTownTask1(), QString()},
                                    {t.updatesNewMentionActionDescription(QStringLiteral("User")), QStringLiteral("indent")},
                                    {t.documentGhostTownTask2(), QString()},
                                    {t.updatesNewListInviteActionDescription(QStringLiteral("User")), QStringLiteral("indent")},
                                    {t.documentGhostTownTask3(), QString()}};
    for (const auto& row : ghostRows) {
        auto* line = new QHBoxLayout;
        line->setContentsMargins(row[1].isEmpty() ? 0 : 36, 0, 0, 0);
        line->setSpacing(10);
        line->addWidget(zyn::ghostTownText(QStringLiteral("◯"), theme.textTheme().textSingle));
        line->addWidget(zyn::ghostTownText(row[0], theme.textTheme().textSingle));
        line->addStretch(1);
        ghostColumn->addLayout(line);
    }
    ghostColumn->addStretch(1);
    ghost_ = new zyn::GhostTown(ghostContent, 500);
    ghost_->setObjectName(QStringLiteral("updatesLoadingGhost"));
    body_->addWidget(ghost_);

    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setAutoFillBackground(false);
    scroll_->setFocusPolicy(Qt::NoFocus);
    rowsHost_ = new QWidget;
    rowsHost_->setObjectName(QStringLiteral("updatesRows"));
    rowsHost_->setAutoFillBackground(false);
    rows_ = new QVBoxLayout(rowsHost_);
    rows_->setContentsMargins(0, 0, 0, 54);
    rows_->setSpacing(0);
    rows_->addStretch(1);
    scroll_->setWidget(rowsHost_);
    // The card's colour shows through (the scroll area fills its widget by default).
    rowsHost_->setAutoFillBackground(false);
    body_->addWidget(scroll_);
    column->addWidget(body_, 1);

    tabsListening_ = tabs_->addListener([this] { tabsChanged(); });
    modelListener_ = model_->addListener([this] { scheduleRebuild(); });
    if (s_.listenToRoute)
        stopRouteListening_ = s_.listenToRoute([this] {
            // Details closed: the feed takes the keyboard back, its row still marked, and the
            // window its card's title again (the details' card had set its own).
            if (s_.currentPath && s_.currentPath() == s_.pagePath && isVisible()) {
                setFocus(Qt::OtherFocusReason);
                for (QWidget* up = parentWidget(); up; up = up->parentWidget())
                    if (auto* card = qobject_cast<zyn::PageCard*>(up)) {
                        card->setTitle(card->title());
                        break;
                    }
            }
            scheduleRebuild();
        });
    // A new theme recolours the header and draws the rows and the empty state again.
    zyn::QuillaneTheme::depend(this, [this] {
        QPalette palette = title_->palette();
        palette.setColor(QPalette::WindowText, zyn::QuillaneTheme::of(this).colorScheme().textPrimary);
        title_->setPalette(palette);
        scheduleRebuild();
    });
    model_->initialize();
    rebuild();
}

UpdatesPage::~UpdatesPage() {
    *alive_ = false;
    if (stopRouteListening_) stopRouteListening_();
    tabsListening_ = {};
    model_->removeListener(modelListener_);
    model_->dispose();
}

void UpdatesPage::tabsChanged() {
    static const UpdatesTabType order[] = {UpdatesTabType::all, UpdatesTabType::tasks, UpdatesTabType::messages, UpdatesTabType::lists};
    const int index = tabs_->selectedIndex();
    if (index >= 0 && index < 4) model_->setSelectedTab(order[index]);
    setFocus(Qt::OtherFocusReason);
}

void UpdatesPage::scheduleRebuild() {
    if (rebuildPending_) return;
    rebuildPending_ = true;
    // After the event that changed the feed: a row's own button may be what asked.
    std::weak_ptr<bool> alive = alive_;
    QMetaObject::invokeMethod(
        this,
        [this, alive] {
            if (alive.expired()) return;
            rebuildPending_ = false;
            rebuild();
        },
        Qt::QueuedConnection);
}

bool UpdatesPage::detailsOpen() const { return s_.currentPath && OpenedEntity::fromPath(s_.pagePath, s_.currentPath()).has_value(); }

bool UpdatesPage::isOpened(const UpdateModel& update) const {
    if (!s_.currentPath || model_->openedUpdateId() != update.id) return false;
    const std::optional<OpenedEntity> opened = OpenedEntity::fromPath(s_.pagePath, s_.currentPath());
    if (!opened) return false;
    if (const std::optional<QString> task = update.type.taskId()) return opened->parameter == QLatin1String("taskId") && opened->id == *task;
    if (const std::optional<QString> list = update.type.listId()) return opened->parameter == QLatin1String("listId") && opened->id == *list;
    if (const std::optional<QString> team = update.type.teamId()) return opened->parameter == QLatin1String("teamId") && opened->id == *team;
    return false;
}

QWidget* UpdatesPage::makeEmptyState(UpdatesTabType tab) {
    const AppLocalizations& t = AppLocalizations::current();
    const zyn::QuillaneThemeData theme = zyn::QuillaneTheme::of(this);
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("updatesEmpty"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(kSide, 0, kSide, 54);
    column->setSpacing(16);
    column->addStretch(1);
    auto* doodle = new Doodle(QStringLiteral(":/zyn_design/assets/images/empty_updates_list_doodles.svg"), 175, box);
    column->addWidget(doodle, 0, Qt::AlignHCenter);
    QString message;
    switch (tab) {
    case UpdatesTabType::all: message = t.updatesEmptyListTabAll(); break;
    case UpdatesTabType::tasks: message = t.updatesEmptyListTabTasks(); break;
    case UpdatesTabType::messages: message = t.updatesEmptyListTabMessages(); break;
    case UpdatesTabType::lists: message = t.updatesEmptyListTabLists(); break;
    }
    auto* text = label(message, theme.textTheme().controlsMulti, slot(theme.colorScheme(), 13), box);
    text->setObjectName(QStringLiteral("updatesEmptyMessage"));
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignHCenter);
    text->setFixedWidth(228);
    text->setMinimumHeight(text->heightForWidth(228));
    column->addWidget(text, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return box;
}

void UpdatesPage::refreshHeader() {
    const int unread = model_->getUnreadCount();
    const bool shown = !model_->isLoading() && unread > 0;
    pill_->setVisible(shown);
    if (!shown) {
        pillHovered_ = false;
        return;
    }
    zyn::ZynButton::Props props = pill_->props();
    props.label = unreadCountLabel(unread);
    props.icon.reset();
    props.fixedSize.reset();
    props.padding = QMarginsF(props.label == QLatin1String("99+") ? 7 : 6, 0, props.label == QLatin1String("99+") ? 7 : 6, 0);
    pill_->setProps(props);
    if (!pillHovered_) return;
    // Hovered: the icon button, stacked in exactly the count's footprint (which keeps its size).
    const QSize footprint = pill_->sizeHint();
    props.label.clear();
    props.icon = zyn::QuillaneIcons::inbox_read;
    props.fixedSize = QSizeF(footprint);
    props.padding = QMarginsF(0, 0, 0, 0);
    pill_->setProps(std::move(props));
}

bool UpdatesPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == pill_ && (event->type() == QEvent::Enter || event->type() == QEvent::Leave)) {
        const bool hovered = event->type() == QEvent::Enter;
        if (hovered != pillHovered_) {
            pillHovered_ = hovered;
            refreshHeader();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void UpdatesPage::rebuild() {
    refreshHeader();
    if (model_->isLoading()) {
        body_->setCurrentWidget(ghost_);
        return;
    }
    const QStringList ids = model_->updateIds();
    if (ids.size() != shownIds_.size()) {
        // Positions changed in number: the arrows start over from the top.
        remembered_ = -1;
        if (focused_ >= ids.size()) focused_ = -1;
    }
    shownIds_ = ids;
    if (ids.isEmpty()) {
        if (empty_) empty_->deleteLater();
        empty_ = makeEmptyState(model_->selectedTab());
        body_->addWidget(empty_);
        body_->setCurrentWidget(empty_);
    } else {
        body_->setCurrentWidget(scroll_);
    }
    for (QWidget* holder : rowHolders_) {
        holder->hide();
        holder->deleteLater();
    }
    rowWidgets_.clear();
    rowHolders_.clear();
    for (int i = 0; i < ids.size(); ++i) {
        const std::optional<UpdateModel> update = model_->getUpdateById(ids[i]);
        if (!update) continue;
        auto* row = new UpdateRow(this, *update, rowsHost_);
        row->setLook(i == focused_, update->read, isOpened(*update), i == ids.size() - 1);
        QWidget* holder = row;
        if (s_.engine) holder = new ZynContextMenuWidget(*s_.engine, row, rowMenu(ids[i]), nullptr, {}, rowsHost_);
        rows_->insertWidget(int(rowHolders_.size()), holder);
        // Shown now, not once the layout gets round to it: the probe reads the rows at once.
        holder->show();
        row->show();
        rowWidgets_.push_back(row);
        rowHolders_.push_back(holder);
    }
}

zyn::ContextMenuWidget::MenuProvider UpdatesPage::rowMenu(const QString& updateId) {
    kit::EngineInstance* engine = s_.engine;
    std::weak_ptr<UpdatesViewModel> weak = model_;
    return [engine, weak, updateId](std::shared_ptr<zyn::MenuRequest>) -> QCoro::Task<std::shared_ptr<const zyn::Menu>> {
        zyn::MenuIds& ids = zyn::MenuIds::of(*engine);
        const AppLocalizations& t = AppLocalizations::current();
        auto model = weak.lock();
        const std::optional<UpdateModel> update = model ? model->getUpdateById(updateId) : std::nullopt;
        const bool read = update && update->read;
        std::vector<zyn::MenuElementPtr> items;
        items.push_back(std::make_shared<zyn::MenuAction>(
            ids,
            [weak, updateId, read] {
                auto m = weak.lock();
                if (!m) return;
                if (read) m->markUpdateUnread(updateId);
                else m->markUpdateRead(updateId);
            },
            read ? t.updatesContextMenuMarkUnread() : t.updatesContextMenuMarkRead(), ZynNativeIcons::notifications(),
            zyn::MenuActivator{QStringLiteral("U")}));
        items.push_back(std::make_shared<zyn::MenuSeparator>(ids));
        items.push_back(std::make_shared<zyn::MenuAction>(
            ids,
            [weak, updateId] {
                auto m = weak.lock();
                if (m && m->getUpdateById(updateId)) m->deleteUpdate(updateId);
            },
            t.updatesContextMenuDelete(), ZynNativeIcons::trash(), zyn::MenuActivator{QStringLiteral("Backspace")},
            zyn::MenuActionAttributes{false, true}));
        co_return std::make_shared<const zyn::Menu>(ids, std::move(items));
    };
}

void UpdatesPage::openUpdateDetails(const QString& updateId) {
    const std::optional<UpdateModel> update = model_->getUpdateById(updateId);
    if (!update) return;
    const int index = int(shownIds_.indexOf(updateId));
    if (index >= 0) remembered_ = focused_ = index;
    model_->setOpenedUpdateId(updateId);
    model_->markUpdateRead(updateId);
    if (s_.push) s_.push(updateDetailsPath(*update), {{QStringLiteral("autofocus"), QStringLiteral("none")}});
    scheduleRebuild();
}

void UpdatesPage::pushTask(const QString& taskId, const QString& autofocus) {
    if (s_.push) s_.push(Paths::task(taskId), {{QStringLiteral("autofocus"), autofocus}});
}

void UpdatesPage::cannedMessageSent(const QString& taskId) {
    const AppLocalizations& t = AppLocalizations::current();
    QPointer<UpdatesPage> page = this;
    zyn::ZynSnackbarAction see;
    see.text = t.updatesCannedMessageSnackbarAction();
    see.onPressed = [page, taskId] {
        if (page) page->pushTask(taskId, QStringLiteral("message"));
    };
    zyn::showSnackbar(this, t.updatesCannedMessageSnackbarTitle(), zyn::SnackbarType::success, {std::move(see)});
}

void UpdatesPage::dismiss() {
    if (detailsOpen()) {
        if (s_.pop) s_.pop();
        return;
    }
    focused_ = -1;
    setFocus(Qt::OtherFocusReason);
    scheduleRebuild();
}

void UpdatesPage::selectRow(int index, bool down) {
    if (index < 0 || index >= int(rowWidgets_.size())) return;
    remembered_ = focused_ = index;
    UpdateRow* row = rowWidgets_[std::size_t(index)];
    if (!down && index == 0) scroll_->verticalScrollBar()->setValue(0);
    else scroll_->ensureWidgetVisible(row, 0, 0);
    if (detailsOpen()) openUpdateDetails(row->id());
    else scheduleRebuild();
}

void UpdatesPage::keyPressEvent(QKeyEvent* event) {
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    if (key == Qt::Key_U && mods == Qt::ControlModifier) {
        model_->markAllRead();
        return;
    }
    if (mods != Qt::NoModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    const int n = int(shownIds_.size());
    const QString focusedId = focused_ >= 0 && focused_ < n ? shownIds_[focused_] : QString();
    switch (key) {
    case Qt::Key_Down:
        if (n > 0) selectRow(remembered_ < n - 1 ? remembered_ + 1 : n - 1, true);
        return;
    case Qt::Key_Up:
        if (n > 0) selectRow(remembered_ >= 1 ? remembered_ - 1 : 0, false);
        return;
    case Qt::Key_Left:
    case Qt::Key_Right: return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!focusedId.isEmpty()) openUpdateDetails(focusedId);
        return;
    case Qt::Key_Escape: dismiss(); return;
    case Qt::Key_Backspace:
        if (focusedId.isEmpty()) return;
        dismiss();
        model_->deleteUpdate(focusedId);
        return;
    case Qt::Key_U:
        if (const std::optional<UpdateModel> update = focusedId.isEmpty() ? std::nullopt : model_->getUpdateById(focusedId)) {
            if (update->read) model_->markUpdateUnread(focusedId);
            else model_->markUpdateRead(focusedId);
        }
        return;
    default: QWidget::keyPressEvent(event);
    }
}

void UpdatesPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The page takes the keyboard when it opens.
    setFocus(Qt::OtherFocusReason);
}

kit::Json UpdatesPage::describe() const {
    static const char* tabNames[] = {"all", "tasks", "messages", "lists"};
    kit::Json ids = kit::Json::array();
    for (const QString& id : shownIds_) ids.push_back(id.toStdString());
    const int unread = model_->getUnreadCount();
    kit::Json opened;
    if (const std::optional<QString> id = model_->openedUpdateId())
        if (const std::optional<UpdateModel> update = model_->getUpdateById(*id); update && isOpened(*update)) opened = id->toStdString();
    // Where a hand reaches each row and its quick actions, in screen coordinates.
    const auto at = [](const QWidget* w) {
        const QPoint origin = w->mapToGlobal(QPoint(0, 0));
        return kit::Json{{"x", origin.x()}, {"y", origin.y()}, {"width", w->width()}, {"height", w->height()}};
    };
    kit::Json rows = kit::Json::array();
    for (const UpdateRow* row : rowWidgets_) {
        if (!row->isVisible()) continue;
        kit::Json actions = kit::Json::object();
        for (const zyn::ZynButton* button : row->findChildren<zyn::ZynButton*>())
            if (button->isVisible() && !button->objectName().startsWith(QStringLiteral("updateAction:done:")))
                actions[button->props().label.toStdString()] = at(button);
        rows.push_back(kit::Json{{"id", row->id().toStdString()}, {"rect", at(row)}, {"actions", actions}});
    }
    return kit::Json{{"page", "updates"},
                     {"rows", rows},
                     {"tab", tabNames[int(model_->selectedTab())]},
                     {"updateIds", ids},
                     {"unread", unread},
                     {"pill", pill_->isVisible() ? kit::Json(unreadCountLabel(unread).toStdString()) : kit::Json()},
                     {"pillHovered", pill_->isVisible() && pillHovered_ && pill_->props().icon.has_value()},
                     {"focused", focused_ >= 0 && focused_ < int(shownIds_.size()) ? kit::Json(shownIds_[focused_].toStdString()) : kit::Json()},
                     {"opened", opened},
                     {"loading", model_->isLoading()}};
}

}  // namespace quillane
