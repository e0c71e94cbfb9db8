/*
 * Builds the updates feed as one scroll view of stacked parts: header with unread pill, tab bar, a
 * fill area for the loading ghost or empty message, the list of rows and a tail of free space. The
 * view model holds the entries and the selected tab; its changes, like route and theme changes,
 * ask for a deferred rebuild, which copies the ids into `shownIds_` and binds each built slot to
 * the entry at its index. Clicks and keys go the other way, through the page to the model and to
 * the route callbacks. `focused_`, `remembered_` and the slots' indices all count positions in
 * `shownIds_`, so that list must be replaced before rows are bound. A row is refreshed in place
 * while its entry and theme stay the same, and built again otherwise.
 */
#include "ui/quillane/ui/updates/updates_page.h"

#include "kit/async/subscription.h"
#include "kit/widgets/animated_value.h"
#include "kit/widgets/curves.h"
#include "kit/widgets/sliver/list_controller.h"
#include "kit/widgets/sliver/widget/sliver_view.h"
#include "kit/widgets/pointer.h"
#include "kit/widgets/transform_effect.h"
#include "kit/widgets/window_context.h"
#include "ui/quillane/design_system/components/avatar/user_avatar.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/quillane/ui/auto_style_text/view/auto_style_text.h"
#include "ui/quillane/ui/common/context_menu/zyn_context_menu.h"
#include "ui/quillane/ui/navigation/paths.h"
#include "ui/quillane/ui/updates/updates_page_shortcuts.h"
#include "ui/quillane/utils/quillane_date_format.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/animated_strike_through/animated_strikethrough.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "ui/zyn_design/src/widgets/button/zyn_button_style.h"
#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"
#include "ui/zyn_design/src/widgets/loaders/ghost_town.h"
#include "ui/zyn_design/src/widgets/loaders/state_switcher.h"
#include "ui/zyn_design/src/widgets/page_card/page_card.h"
#include "ui/zyn_design/src/widgets/snackbar/zyn_snackbar.h"
#include "ui/zyn_design/src/widgets/tab_bar/zyn_tab_bar.h"
#include "ui/zyn_design/src/widgets/tab_bar/zyn_tab_bar_controller.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStackedWidget>
#include <QSvgRenderer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace quillane {

// Reads the opened entity from what follows the page's own path. With page path "updates",
// "updates/tasks/42" leaves "tasks/42", which splits into "tasks" and "42" and gives {"taskId",
// "42"}. "updates" itself, "updates/tasks" and "updates/tasks/" give nothing, since the id part is
// absent or empty. Segments after the id are ignored.
std::optional<OpenedEntity> OpenedEntity::fromPath(const QString& pagePath, const QString& currentPath) {
    // The slash is part of the prefix, so a sibling path that merely begins with the same letters,
    // such as "updates2/tasks/42", does not match.
    const QString prefix = pagePath + QLatin1Char('/');
    if (!currentPath.startsWith(prefix)) return std::nullopt;
    const QStringList parts = currentPath.mid(prefix.size()).split(QLatin1Char('/'));
    if (parts.size() < 2 || parts[1].isEmpty()) return std::nullopt;
    if (parts[0] == QLatin1String("tasks")) return OpenedEntity{QStringLiteral("taskId"), parts[1]};
    if (parts[0] == QLatin1String("lists")) return OpenedEntity{QStringLiteral("listId"), parts[1]};
    if (parts[0] == QLatin1String("team")) return OpenedEntity{QStringLiteral("teamId"), parts[1]};
    return std::nullopt;
}

// The first reference found decides: task, then list, then team. An entry with none of them gives
// an empty string, which `openUpdateDetails` would push as it is.
QString updateDetailsPath(const UpdateModel& update) {
    if (const std::optional<QString> task = update.type.taskId()) return Paths::task(*task);
    if (const std::optional<QString> list = update.type.listId()) return Paths::list(*list);
    if (const std::optional<QString> team = update.type.teamId()) return QStringLiteral("team/") + *team;
    return {};
}

namespace {

// Horizontal margin shared by the header, the tab bar, the empty state and the rows, so their left
// edges line up. A row's unread dot is painted inside this margin.
constexpr int kSide = 24;

// Colours by slot, counted from 1 as the palette lists them.
QColor slot(const zyn::ColorScheme& c, int index) {
    // The order is the numbering: callers pass 2 for purple, 8 for the subtle fill, 9 for the fill
    // and 13 for secondary text. Inserting a colour in the middle would shift the later ones for
    // every caller.
    const QColor* all[] = {&c.red, &c.purple, &c.blue, &c.red2, &c.green, &c.background, &c.backgroundTranslucent, &c.fillSubtle,
                           &c.fill, &c.fillStrong, &c.backgroundSecondary, &c.textPrimary, &c.textSecondary, &c.textInverse};
    // Index 1 maps to element 0. Anything outside 1 to 14 falls back to the primary text colour
    // instead of reading past the array.
    return index >= 1 && index <= int(std::size(all)) ? *all[index - 1] : c.textPrimary;
}

// The label shows its text as plain text, so markup in a title or a message appears literally. The
// colour is set through the palette, which lets `refresh` and the theme callback recolour a label
// later by changing that one role.
QLabel* updatesLabel(const QString& text, const kit::TextStyle& style, const QColor& colour, QWidget* parent) {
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
    // The width follows from the SVG's own proportions, in integer arithmetic: a 300 by 200
    // drawing at height 175 becomes 300 * 175 / 200 = 262 wide. When the renderer reports no
    // height, for example because the file did not load, the widget becomes a square and the
    // division by zero is avoided.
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
// unread dot, the title line, the detail line and the quick actions. Built once for its entry;
// `refresh` brings what it shows up to date in place, so that its changes animate: the title's
// strike, the canned reply fading out once sent, the add-to-favorites slot's cross-fade.
class UpdateRow final : public QWidget {
public:
    // The kind and list id are copied once and do not change for the row's life, so a row cannot
    // be handed another entry. `build` must run before `refresh`: it creates the widgets, mostly
    // without text, and `refresh` fills them through the pointers it left behind.
    UpdateRow(UpdatesPage* page, const UpdateModel& update, int theme, QWidget* parent)
        : QWidget(parent), page_(page), id_(update.id), kind_(update.type.kind()), listId_(update.type.listId()), theme_(theme) {
        setObjectName(QStringLiteral("updateRow:") + update.id);
        setCursor(Qt::PointingHandCursor);
        build(update);
        refresh(update);
    }
    const QString& id() const { return id_; }
    // The page's theme the row was built in (a new theme builds rows again).
    int theme() const { return theme_; }
    void refresh(const UpdateModel& update);
    void setLook(bool selected, bool read, bool opened, bool last) {
        if (selected == selected_ && read == read_ && opened == opened_ && last == last_) return;
        selected_ = selected;
        read_ = read;
        opened_ = opened;
        last_ = last;
        update();
    }
    // A list invitation's add-to-favorites slot as shown: "add", "added", or none.
    std::optional<QString> sidebarSlot() const {
        // `isHidden` asks about the switcher's own flag, not whether it is on screen, so the
        // answer also holds for a row that is scrolled away or not shown yet.
        if (!sidebar_ || sidebar_->isHidden() || !sidebarShown_) return std::nullopt;
        return *sidebarShown_ == UpdatesViewModel::AddToSidebarSlot::added ? QStringLiteral("added") : QStringLiteral("add");
    }
    // The title as drawn, and whether it is struck through (only task titles can be).
    QString titleText() const { return title_ ? title_->text() : QString(); }
    bool titleStruck() const { return strike_ && strike_->props().struck; }
    // The quick actions a hand can reach now (a canned reply once sent is not one).
    std::vector<const zyn::ZynButton*> actions() const {
        std::vector<const zyn::ZynButton*> shown;
        // Sent canned replies stay visible while faded out, so visibility alone cannot exclude
        // them. The "updateAction:done:" prefix that `refresh` puts in their object name does.
        for (const zyn::ZynButton* button : findChildren<zyn::ZynButton*>())
            if (button->isVisible() && button->isEnabled() && !button->objectName().startsWith(QStringLiteral("updateAction:done:"))) shown.push_back(button);
        return shown;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const zyn::ColorScheme colours = zyn::QuillaneTheme::of(this).colorScheme();
        // Opened and selected share one fill, and it takes precedence over the unread tint: an
        // unread row that is selected keeps its dot but loses the lighter background.
        if (opened_ || selected_) painter.fillRect(rect(), slot(colours, 9));
        else if (!read_) painter.fillRect(rect(), slot(colours, 8));
        // Painted after the background fill so that the bar stays on top of it, in the two
        // rightmost pixels of the row.
        if (opened_) painter.fillRect(QRect(width() - 2, 0, 2, height()), zyn::accentRed());
        // The divider belongs to the row above it, so the last row leaves it out.
        if (!last_) painter.fillRect(QRect(0, height() - 1, width(), 1), slot(colours, 9));
        if (!read_) {
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(slot(colours, 2));
            // The dot spans x from 10 to 16, inside the 24 pixel left margin, so it cannot overlap
            // the icon, which starts at 24.
            painter.drawEllipse(QRectF(kSide - 14, 27, 6, 6));
        }
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) {
            QWidget::mousePressEvent(event);
            return;
        }
        // Accepting the press keeps the mouse with this widget, which is what brings the matching
        // release here.
        event->accept();
        // The press is the row's tap until a long press (its touch menu) or a drag takes it.
        pressed_ = true;
        // The arena may call back after the row has been replaced by a rebuild, hence the guarded
        // pointer. Clearing `pressed_` is the whole cancellation: the later release then finds no
        // tap to finish.
        if (kit::WindowContext* context = kit::WindowContext::find(this))
            context->pointerArena().joinTap(this, [self = QPointer<UpdateRow>(this)] {
                if (self) self->pressed_ = false;
            });
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // `std::exchange` clears the flag before the position is tested, so a left release outside
        // the row ends the tap too and leaves nothing behind for the next press. Other buttons
        // stop at the first test and do not touch the flag.
        if (event->button() != Qt::LeftButton || !std::exchange(pressed_, false) || !rect().contains(event->position().toPoint())) return;
        // Focus moves to the page first, so that arrow keys carry on from the row just clicked.
        page_->setFocus(Qt::MouseFocusReason);
        page_->openUpdateDetails(id_);
    }

private:
    void build(const UpdateModel& update);
    void refreshSidebarSlot(UpdatesViewModel::AddToSidebarSlot slot);
    // Creates a quick action without a parent; the caller's layout or switcher adopts it. The
    // object name carries the visible label, so it changes with the language, and `actions` and
    // `refresh` both depend on its prefix.
    zyn::ZynButton* action(const QString& text, std::optional<zyn::QuillaneIconData> iconData, bool primary, std::function<void()> onPressed) {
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

    // Not owned. Functions of the row use it directly because the page holds its rows; the button
    // callbacks take a guarded copy instead.
    UpdatesPage* page_;
    QString id_;
    UpdateType::Kind kind_;
    std::optional<QString> listId_;
    int theme_;
    bool selected_ = false;
    // Starts as read, but the constructor's `refresh` replaces it with the entry's state before
    // the row can be painted.
    bool read_ = true;
    bool opened_ = false;
    bool pressed_ = false;  // a left press of the row that is still its tap
    bool last_ = false;
    // Which of these pointers are set depends on the entry's kind and references, decided once in
    // `build`. Task rows have the icon and the strike, list rows the emoji, team rows the avatar;
    // the others stay null, so null is how later code recognises what the row has.
    zyn::QuillaneIcon* taskIcon_ = nullptr;
    QLabel* emoji_ = nullptr;
    UserAvatar* teamAvatar_ = nullptr;
    QLabel* title_ = nullptr;
    zyn::AnimatedStrikethrough* strike_ = nullptr;
    QLabel* trailing_ = nullptr;
    UserAvatar* actorAvatar_ = nullptr;
    QLabel* detail_ = nullptr;
    // A message's or mention's text: its links and mentions styled, where the page can.
    QLabel* quoted_ = nullptr;
    AutoStyleText* styledQuote_ = nullptr;
    // The last quoted text handed to whichever quote widget exists, kept so that a refresh can
    // tell whether it changed.
    QString quotedText_;
    QWidget* actions_ = nullptr;
    zyn::ZynButton* complete_ = nullptr;
    zyn::ZynButton* canned_ = nullptr;
    std::unique_ptr<kit::AnimatedValue<double>> cannedOpacity_;
    zyn::StateSwitcher* sidebar_ = nullptr;
    // The state whose button is in the switcher now. It survives the switcher being hidden, and is
    // empty until a first button has been set.
    std::optional<UpdatesViewModel::AddToSidebarSlot> sidebarShown_;
};

// Creates the widgets and connects the actions for the entry's kind. Titles, names and times are
// left to `refresh`. The exception is the strike, which gets its real state here so that a
// finished task does not play the stroke when its row first appears.
void UpdateRow::build(const UpdateModel& update) {
    const AppLocalizations& t = AppLocalizations::current();
    // `bind` builds the row without a parent, so the theme is looked up from the page, which
    // already stands in the widget tree.
    const zyn::QuillaneThemeData theme = zyn::QuillaneTheme::of(page_);
    const zyn::ColorScheme& colours = theme.colorScheme();
    const zyn::QuillaneTextTheme& text = theme.textTheme();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kSide, 14, kSide, 14);
    column->setSpacing(0);
    auto* titleLine = new QHBoxLayout;
    titleLine->setSpacing(10);
    column->addLayout(titleLine);
    // Task is tested before list and list before team, the same order `refresh` uses. The two must
    // agree, because `refresh` dereferences the widget made in the matching branch without a
    // check.
    if (update.type.taskId()) {
        taskIcon_ = icon(zyn::QuillaneIcons::task, 24, slot(colours, 13), this);
        titleLine->addWidget(taskIcon_);
    } else if (update.type.listId()) {
        emoji_ = updatesLabel(QString(), text.controlsSingle, colours.textPrimary, this);
        QFont font = emoji_->font();
        font.setPixelSize(20);
        emoji_->setFont(font);
        emoji_->setFixedSize(24, 24);
        emoji_->setAlignment(Qt::AlignCenter);
        titleLine->addWidget(emoji_);
    } else if (update.type.teamId()) {
        UserAvatar::Props avatar;
        avatar.size = 22;
        teamAvatar_ = new UserAvatar(std::move(avatar), this);
        teamAvatar_->setFixedSize(24, 24);
        titleLine->addWidget(teamAvatar_);
    }
    title_ = updatesLabel(QString(), text.textSingle, colours.textPrimary, this);
    title_->setObjectName(QStringLiteral("updateTitle"));
    if (taskIcon_) {
        // Task titles are struck through, with a pen's stroke, once the task is done.
        // A row shown for a task done already shows it struck at once.
        const std::optional<TaskItemModel> task = page_->viewModel().getTaskById(*update.type.taskId());
        // A "task completed" entry is struck whatever the model knows, so it looks right even when
        // the task cannot be found. For other kinds the task's completion time decides. `refresh`
        // applies the same rule.
        const bool struck = (task && task->completedAt.has_value()) || kind_ == UpdateType::Kind::taskCompleted;
        // The strike wraps the title label, so the label goes into the layout through it and not
        // on its own. It needs the text and style too, and `refresh` keeps its copy of the text
        // equal to the label's.
        strike_ = new zyn::AnimatedStrikethrough({.struck = struck, .text = {.text = task ? task->title : QString(), .style = text.textSingle, .maxLines = 1}},
                                                 title_, this);
        strike_->setObjectName(QStringLiteral("updateTitleStrike"));
        titleLine->addWidget(strike_);
    } else {
        titleLine->addWidget(title_);
    }
    if (kind_ == UpdateType::Kind::invitedToTeam) {
        titleLine->addSpacing(-4);
        trailing_ = updatesLabel(QString(), text.textInfo, slot(colours, 13), this);
        titleLine->addWidget(trailing_);
    }
    titleLine->addStretch(1);

    // The detail line: who did what, and when.
    auto* detailLine = new QHBoxLayout;
    // The indent of 34 is the 24 pixel title icon plus the 10 pixel spacing, which puts the second
    // line under the title text. The actions use the same indent.
    detailLine->setContentsMargins(34, 6, 0, 0);
    detailLine->setSpacing(8);
    // A reminder shows a bell in place of a person, so `actorAvatar_` stays null and `refresh`
    // skips it.
    if (kind_ == UpdateType::Kind::taskReminderChanged) {
        detailLine->addWidget(icon(zyn::QuillaneIcons::notification, 20, slot(colours, 13), this), 0, Qt::AlignTop);
    } else {
        UserAvatar::Props avatar;
        avatar.size = 20;
        actorAvatar_ = new UserAvatar(std::move(avatar), this);
        actorAvatar_->setFixedSize(20, 20);
        detailLine->addWidget(actorAvatar_, 0, Qt::AlignTop);
    }
    detail_ = new QLabel(this);
    detail_->setObjectName(QStringLiteral("updateDetail"));
    // Rich text is needed to give the time its own colour inside one wrapping paragraph. In
    // return, everything put into this label has to be escaped, which `refresh` does.
    detail_->setTextFormat(Qt::RichText);
    detail_->setWordWrap(true);
    detail_->setFont(text.controlsMulti.toFont());
    QPalette palette = detail_->palette();
    palette.setColor(QPalette::WindowText, colours.textPrimary);
    detail_->setPalette(palette);
    detailLine->addWidget(detail_, 1);
    column->addLayout(detailLine);
    if (kind_ == UpdateType::Kind::newMention || kind_ == UpdateType::Kind::newMessage) {
        auto* indent = new QHBoxLayout;
        // 62 is the detail line's indent of 34 plus the 20 pixel avatar and 8 pixel spacing, so
        // the quote lines up under the description.
        indent->setContentsMargins(62, 4, 0, 0);
        // The styled quote needs a text view model from the services. Without that factory the
        // text goes into a plain wrapping label, so exactly one of `styledQuote_` and `quoted_` is
        // set for these two kinds.
        if (page_->services().makeTextViewModel) {
            AutoStyleText::Props styled;
            styled.style = text.controlsMulti;
            styled.style.color = colours.textPrimary;
            // Its links open on a click (a press elsewhere on it selects text).
            styled.selectable = true;
            styled.viewModel = page_->services().makeTextViewModel();
            styled.urlHandler = page_->services().urlHandler;
            styledQuote_ = new AutoStyleText(std::move(styled), this);
            styledQuote_->setObjectName(QStringLiteral("updateText"));
            indent->addWidget(styledQuote_, 1);
        } else {
            quoted_ = updatesLabel(QString(), text.controlsMulti, colours.textPrimary, this);
            quoted_->setObjectName(QStringLiteral("updateText"));
            quoted_->setWordWrap(true);
            indent->addWidget(quoted_, 1);
        }
        column->addLayout(indent);
    }

    // The quick actions.
    actions_ = new QWidget(this);
    auto* line = new QHBoxLayout(actions_);
    line->setContentsMargins(34, 8, 0, 0);
    line->setSpacing(4);
    const QPointer<UpdatesPage> page = page_;
    // The callbacks outlive this call while `update` is only a reference, so they capture copies
    // of the ids and a guarded page pointer.
    const QString updateId = update.id;
    const std::optional<QString> taskId = update.type.taskId();
    const auto pushMessage = [page, taskId] {
        if (page && taskId) page->pushTask(*taskId, QStringLiteral("message"));
    };
    switch (kind_) {
    case UpdateType::Kind::invitedToTeam: {
        // An entry of this kind must carry a team id; it is read here without a check.
        const QString teamId = *update.type.teamId();
        // The invitation is accepted first, and then the entry is opened like a click on the row,
        // which also marks it read and selects it.
        line->addWidget(action(t.updatesInvitedToTeamGoToTeamAction(), zyn::QuillaneIcons::arrow_up_right, true, [page, teamId, updateId] {
            if (!page) return;
            page->viewModel().acceptTeamInvite(teamId);
            page->openUpdateDetails(updateId);
        }));
        break;
    }
    case UpdateType::Kind::newListInvite:
        // The switcher starts empty. The constructor's `refresh` asks the model for the slot's
        // state and puts the first button in.
        sidebar_ = new zyn::StateSwitcher(actions_, 300);
        sidebar_->setObjectName(QStringLiteral("updateAddToSidebar"));
        line->addWidget(sidebar_);
        break;
    case UpdateType::Kind::taskReminderChanged:
        // The task id is dereferenced when the button is pressed, so a reminder entry must refer
        // to a task. `refresh` hides the button once the task is completed or cannot be found.
        complete_ = action(t.updatesCompleteTaskButtonTitle(), zyn::QuillaneIcons::check, true, [page, taskId] {
            if (page) page->viewModel().completeTask(*taskId);
        });
        line->addWidget(complete_);
        break;
    case UpdateType::Kind::taskCompleted:
    case UpdateType::Kind::newAssignment: {
        line->addWidget(action(t.updatesMessageButtonTitle(), std::nullopt, true, pushMessage));
        const QString canned = kind_ == UpdateType::Kind::taskCompleted ? t.updatesCannedMessageGoodJob() : t.updatesCannedMessageOnIt();
        // The label doubles as the message that is sent. Only when the model reports success does
        // the page offer the snackbar leading to the task.
        canned_ = action(canned, std::nullopt, false, [page, updateId, taskId, canned] {
            if (page && page->viewModel().sendCannedMessage(updateId, *taskId, canned)) page->cannedMessageSent(*taskId);
        });
        // Sent, the reply fades away but keeps its place, and a press on it does nothing.
        cannedOpacity_ = std::make_unique<kit::AnimatedValue<double>>(canned_, 250, kit::Curve::cubic(0.24, 0.22, 0.37, 0.99), [this] {
            // Runs as the animation moves and writes its present value to the button. Opacity
            // rather than hiding keeps the button's space, so the line does not shift.
            kit::setFadeOpacity(canned_, cannedOpacity_->value());
        });
        line->addWidget(canned_);
        break;
    }
    case UpdateType::Kind::newMention:
    case UpdateType::Kind::newMessage: line->addWidget(action(t.updatesReplyButtonTitle(), std::nullopt, true, pushMessage)); break;
    // This kind adds no widget to the action line, so `refresh` finds nothing shown there and
    // hides the whole line.
    case UpdateType::Kind::joinedList: break;
    }
    line->addStretch(1);
    column->addWidget(actions_);
}

// Brings texts, icons, avatars and actions in line with the entry and the model as they are now.
// It runs on every rebuild for each built row, so setters that would disturb a widget are guarded
// by a comparison. Anything the model cannot find falls back to an empty text or an empty user.
void UpdateRow::refresh(const UpdateModel& update) {
    const AppLocalizations& t = AppLocalizations::current();
    const zyn::ColorScheme colours = zyn::QuillaneTheme::of(page_).colorScheme();
    UpdatesViewModel& model = page_->viewModel();
    read_ = update.read;
    const std::optional<QString> actorId = update.type.actorId();
    const std::optional<UserStub> actor = actorId ? model.getUserById(*actorId) : std::nullopt;
    // An unknown actor, or one without a first name, leaves an empty name in the sentence; the row
    // itself is still shown.
    const QString name = actor ? actor->firstName().value_or(QString()) : QString();

    std::optional<TaskItemModel> task;
    QString titleText;
    if (const std::optional<QString> taskId = update.type.taskId()) {
        task = model.getTaskById(*taskId);
        const bool struck = (task && task->completedAt.has_value()) || kind_ == UpdateType::Kind::taskCompleted;
        // The same flag drives three signs of completion: the filled icon here, the secondary
        // title colour and the strike.
        taskIcon_->setProps({struck ? zyn::QuillaneIcons::task_filled : zyn::QuillaneIcons::task, 24, slot(colours, 13)});
        titleText = task ? task->title : QString();
        QPalette palette = title_->palette();
        palette.setColor(QPalette::WindowText, struck ? slot(colours, 13) : colours.textPrimary);
        title_->setPalette(palette);
        // Starts from the current props so that the style and line limit given in `build` are
        // kept; just the state and the text are replaced.
        zyn::AnimatedStrikethrough::Props props = strike_->props();
        props.struck = struck;
        props.text.text = titleText;
        strike_->setProps(std::move(props));
    } else if (const std::optional<QString> listId = update.type.listId()) {
        const std::optional<Document> list = model.getDocumentById(*listId);
        emoji_->setText(list ? list->emoji : QString());
        titleText = list ? list->title : QString();
    } else if (const std::optional<QString> teamId = update.type.teamId()) {
        const std::optional<TeamModel> team = model.getTeamById(*teamId);
        UserAvatar::Props avatar = teamAvatar_->props();
        // The avatar widget draws people, so the team is dressed up as a user. Resetting the stub
        // first drops a photo from the previous refresh, since the photo is set again only when
        // the team is known.
        avatar.user = UserStub{};
        if (team) avatar.user.photoUrl = team->avatarImageUrl;
        avatar.user.displayName = team ? team->name : QString();
        // Compares complete props and leaves the avatar alone when nothing changed, as the
        // person's avatar below does.
        if (!(avatar == teamAvatar_->props())) teamAvatar_->setProps(std::move(avatar));
        titleText = team ? team->name : QString();
        trailing_->setText(t.updatesInvitedToTeamMemberCount(team ? int(team->memberCount) : 0));
    }
    if (title_->text() != titleText) {
        title_->setText(titleText);
        // The strike around a task's title takes the title's size.
        if (strike_) strike_->updateGeometry();
    }

    QString description;
    switch (kind_) {
    case UpdateType::Kind::invitedToTeam: description = t.updatesInvitedToTeamActionDescription(name); break;
    case UpdateType::Kind::joinedList: description = t.updatesJoinedListActionDescription(name); break;
    case UpdateType::Kind::newListInvite: description = t.updatesNewListInviteActionDescription(name); break;
    case UpdateType::Kind::taskReminderChanged: {
        QString due;
        // Without a task or a due date the description is formatted with an empty date.
        if (task && task->due) due = QuillaneDateFormat::formattedDate(task->due->normalizedDueTime(), true, true, t);
        description = t.updatesTaskReminderActionDescription(due);
        break;
    }
    case UpdateType::Kind::taskCompleted: description = t.updatesTaskCompletedActionDescription(name); break;
    case UpdateType::Kind::newAssignment: description = t.updatesNewAssignmentActionDescription(name); break;
    case UpdateType::Kind::newMention: description = t.updatesNewMentionActionDescription(name); break;
    case UpdateType::Kind::newMessage: description = t.updatesNewMessageActionDescription(name); break;
    }
    if (actorAvatar_) {
        UserAvatar::Props avatar = actorAvatar_->props();
        avatar.user = actor.value_or(UserStub{});
        if (!(avatar == actorAvatar_->props())) actorAvatar_->setProps(std::move(avatar));
    }
    const QString secondary = slot(colours, 13).name(QColor::HexArgb);
    // The label parses HTML, so both the sentence, which contains a person's name, and the time
    // are escaped: a name such as "<b>" shows as typed. The two-argument `arg` fills both places
    // in one pass, so a percent sign and digit in one value cannot be taken for the other's
    // placeholder.
    const QString detail = description.toHtmlEscaped() +
                           QStringLiteral("<span style=\"color:%1\"> • %2</span>").arg(secondary, updateTimeText(update.timestamp).toHtmlEscaped());
    if (detail_->text() != detail) detail_->setText(detail);
    if (quoted_ || styledQuote_) {
        const QString quoted = shortUpdateText(update.type.text().value_or(QString()));
        // Both quote widgets start empty and so does `quotedText_`, so an entry without text needs
        // no call at all. Later refreshes with the same text leave the widget untouched.
        if (quoted != quotedText_) {
            quotedText_ = quoted;
            if (quoted_) quoted_->setText(quoted);
            else styledQuote_->setText(quoted);
        }
    }

    bool anyAction = false;
    if (complete_) complete_->setVisible(task && !task->completedAt);
    if (canned_) {
        // Offered only when the actor is known to be a person, not a service.
        canned_->setVisible(actor && !actor->serviceAccount.value_or(true));
        // The model remembers sent replies by entry id, so a row built again later still knows its
        // reply is done. That state goes into the object name, where `actions` looks for it, and
        // into the opacity target.
        const bool done = model.isQuickActionDone(update.id);
        canned_->setObjectName((done ? QStringLiteral("updateAction:done:") : QStringLiteral("updateAction:")) + canned_->props().label);
        cannedOpacity_->setTarget(done ? 0.0 : 1.0);
        // Applies the present value at once, without waiting for the animation's next step.
        kit::setFadeOpacity(canned_, cannedOpacity_->value());
    }
    if (sidebar_) refreshSidebarSlot(model.addToSidebarSlot(update.id, listId_.value_or(QString())));
    // Only direct children count, so the button nested in the sidebar switcher does not make a
    // hidden switcher look shown. `isHidden` is used because a row that is not on screen yet would
    // report all of its children as not visible.
    for (const QWidget* child : actions_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!child->isHidden()) anyAction = true;
    // Hiding the container also removes its 8 pixel top margin, so rows without actions are not
    // taller than their content.
    actions_->setVisible(anyAction);
}

// Shows, hides or swaps the add-to-favorites button. The child is replaced only when the state
// differs from `sidebarShown_`. Going from "add" to "added" makes one new button and one
// cross-fade, and another refresh with "added" returns early, so that fade is not restarted.
void UpdateRow::refreshSidebarSlot(UpdatesViewModel::AddToSidebarSlot slot) {
    using Slot = UpdatesViewModel::AddToSidebarSlot;
    sidebar_->setVisible(slot != Slot::hidden);
    if (slot == Slot::hidden || sidebarShown_ == slot) return;
    sidebarShown_ = slot;
    const AppLocalizations& t = AppLocalizations::current();
    const QPointer<UpdatesPage> page = page_;
    const QString updateId = id_;
    zyn::ZynButton* button = nullptr;
    if (slot == Slot::addAction) {
        const QString listId = listId_.value_or(QString());
        button = action(t.updatesNewListInviteMessageAddToFavorites(), zyn::QuillaneIcons::star, false, [page, updateId, listId] {
            if (page) page->viewModel().addListToSidebarFromRow(updateId, listId);
        });
    } else {
        // "Added!" with a filled star: the contained look, not a control.
        button = action(t.updatesNewListInviteMessageAddedToFavorites(), zyn::QuillaneIcons::star_filled, true, {});
        // A button without a callback would otherwise be open to the disabled look; full opacity
        // keeps the filled star as strong as an active button.
        zyn::ZynButton::Props props = button->props();
        props.disabledOpacity = 1.0;
        button->setProps(std::move(props));
    }
    // The two cross-fade into each other.
    sidebar_->setChild(button, slot == Slot::addAction ? QStringLiteral("add") : QStringLiteral("added"));
}

// The list's row at one index: the row of the entry standing there (in its context menu), or
// nothing at all when the entry has gone.
class FeedRowSlot final : public QWidget {
public:
    // The list keeps this widget for an index while its content comes and goes. The margins are
    // zero so that an emptied slot adds no height of its own.
    FeedRowSlot() {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
    }
    UpdateRow* row() const { return row_; }
    // `holder` is what goes into the layout: the context menu widget around the row, or the row
    // itself when there is no engine. The slot takes ownership through the parent, and whatever it
    // held before is removed first.
    void show(UpdateRow* row, QWidget* holder) {
        clear();
        row_ = row;
        holder_ = holder;
        holder->setParent(this);
        layout()->addWidget(holder);
        holder->show();
        updateGeometry();
    }
    // Deletion is deferred because one of the row's own handlers may still be running. Hiding at
    // once takes the old row out of the layout's measure until then, and both pointers are dropped
    // so that nobody reaches a row waiting to be deleted.
    void clear() {
        if (!holder_) return;
        holder_->hide();
        holder_->deleteLater();
        holder_ = nullptr;
        row_ = nullptr;
        updateGeometry();
    }

private:
    UpdateRow* row_ = nullptr;
    QWidget* holder_ = nullptr;
};

// A box of the page's scroll view whose height is asked each time it is measured.
class SizedBox final : public QWidget {
public:
    explicit SizedBox(std::function<int()> height) : height_(std::move(height)) {}
    // Calls the function on each measure, so the view has to be told to measure again when its
    // inputs change; `rebuild` does that through `remeasureBoxRows`. Negative results become 0.
    QSize sizeHint() const override { return {0, std::max(0, height_())}; }
    // Overrides what a layout inside the box would report. Otherwise the wrapping text of the
    // empty state could make the height depend on the width and bypass the function.
    bool hasHeightForWidth() const override { return false; }

private:
    std::function<int()> height_;
};

// Builds the parts from top to bottom, then attaches the listeners, and only then initializes the
// model, so that changes reported during initialization are heard. The last call draws the first
// state directly instead of waiting for a deferred rebuild.
UpdatesPage::UpdatesPage(Services services, QWidget* parent) : QWidget(parent), s_(std::move(services)) {
    setObjectName(QStringLiteral("updatesPage"));
    setFocusPolicy(Qt::StrongFocus);
    // The view model's part of the services is moved out here and must not be read from the
    // services afterwards.
    model_ = std::make_shared<UpdatesViewModel>(std::move(s_.viewModel));
    const AppLocalizations& t = AppLocalizations::current();
    // The page is not fully set up yet, so the theme comes from the parent when there is one.
    const zyn::QuillaneThemeData theme = zyn::QuillaneTheme::of(parent ? parent : this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new zyn::PageCardToolbar(t.updatesPageTitle()));

    view_ = new kit::sliver::SliverScrollView(this);
    view_->setObjectName(QStringLiteral("updatesScroll"));
    view_->setFocusPolicy(Qt::NoFocus);
    column->addWidget(view_, 1);

    header_ = new QWidget;
    header_->setObjectName(QStringLiteral("updatesHeader"));
    auto* header = new QHBoxLayout(header_);
    header->setContentsMargins(kSide, 0, kSide, 12);
    header->setSpacing(12);
    title_ = updatesLabel(t.updatesPageTitle(), theme.textTheme().h1, theme.colorScheme().textPrimary, header_);
    header->addWidget(title_);
    zyn::ZynButton::Props pill;
    pill.label = QStringLiteral("0");
    pill.style = zyn::PlainZynButtonStyle::make(zyn::ZynButtonVariant::contained);
    pill.tooltip = t.updatesMarkAllReadButtonTooltip();
    pill.padding = QMarginsF(6, 0, 6, 0);
    // The page holds the model; the button's callback takes only a weak reference, so it neither
    // extends the model's life nor reaches it after it is gone.
    std::weak_ptr<UpdatesViewModel> weak = model_;
    pill.onPressed = [weak] {
        if (auto m = weak.lock()) m->markAllRead();
    };
    pill_ = new zyn::ZynButton(std::move(pill), header_);
    pill_->setObjectName(QStringLiteral("updatesUnreadPill"));
    // The pill's own enter and leave events arrive in `eventFilter`, which swaps the count for the
    // icon.
    pill_->installEventFilter(this);
    header->addWidget(pill_, 0, Qt::AlignVCenter);
    header->addStretch(1);
    view_->addBoxRow(header_);

    tabs_ = std::make_unique<zyn::ZynTabBarController>(0);
    tabsRow_ = new QWidget;
    auto* tabsColumn = new QVBoxLayout(tabsRow_);
    tabsColumn->setContentsMargins(0, 0, 0, 8);
    tabBar_ = new zyn::ZynTabBar({}, tabsRow_);
    tabBar_->setObjectName(QStringLiteral("updatesTabBar"));
    zyn::ZynTabBar::Props props;
    // The order of the labels must match the `order` array in `tabsChanged`, which turns the
    // selected index back into a tab type.
    for (const QString& name : {t.updatesTabAll(), t.updatesTabTasks(), t.updatesTabMessages(), t.updatesTabLists()})
        props.tabs.push_back(zyn::TabLabel{name, std::nullopt, false});
    props.controller = tabs_.get();
    props.padding = QMarginsF(kSide, 0, kSide, 0);
    tabBar_->setProps(std::move(props));
    tabsColumn->addWidget(tabBar_);
    view_->addBoxRow(tabsRow_);

    // While loading or when the tab has nothing: the ghost or the tab's message in the height
    // left below the tabs; nothing while there are rows.
    fillRow_ = new SizedBox([this] {
        // `fill_` is created after this box, so it can still be null here. While rows are shown it
        // is hidden and the box collapses to 0.
        if (!fill_ || fill_->isHidden()) return 0;
        // With a view 800 high, a header of 60 and tabs of 50, the box gets 690. In a view 300
        // high only 190 would remain, so it takes 240 and the page scrolls.
        return std::max(240, view_->height() - header_->sizeHint().height() - tabsRow_->sizeHint().height());
    });
    fillRow_->setObjectName(QStringLiteral("updatesFill"));
    auto* fillColumn = new QVBoxLayout(fillRow_);
    fillColumn->setContentsMargins(0, 0, 0, 0);
    fill_ = new QStackedWidget(fillRow_);
    fillColumn->addWidget(fill_);
    auto* ghostContent = new QWidget;
    auto* ghostColumn = new QVBoxLayout(ghostContent);
    ghostColumn->setContentsMargins(kSide + 20, 12, kSide, 0);
    ghostColumn->setSpacing(20);
    // The second string is a mark, not text: any non-empty value indents that ghost line by 36
    // pixels. Localized phrases give the blocks plausible lengths.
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
    fill_->addWidget(ghost_);
    view_->addBoxRow(fillRow_);

    controller_ = std::make_unique<kit::sliver::ListController>();
    // The list starts with no items, and `rebuild` sets the real count. The builder creates a slot
    // and binds it straight away, so a row coming into view shows current data.
    list_ = &view_->addList(
        [this](int index) -> QWidget* {
            auto* slot = new FeedRowSlot;
            bind(slot, index);
            return slot;
        },
        0);
    // The cast holds because the builder above creates nothing but `FeedRowSlot` widgets.
    // `rebuild` and `builtRows` depend on the same fact.
    list_->setRebind([this](QWidget* row, int index) { bind(static_cast<FeedRowSlot*>(row), index); });
    list_->setController(controller_.get());
    // Free space below the last row.
    auto* tail = new SizedBox([this] { return shownIds_.isEmpty() ? 0 : 54; });
    view_->addBoxRow(tail);

    tabsListening_ = tabs_->addListener([this] { tabsChanged(); });
    // Model changes do not rebuild directly. A press inside a row can trigger one, and the rebuild
    // might replace that very row.
    modelListener_ = model_->addListener([this] { scheduleRebuild(); });
    if (s_.listenToRoute)
        stopRouteListening_ = s_.listenToRoute([this] {
            // Details closed: the feed takes the keyboard back, its row still marked, and the
            // window its card's title again (the details' card had set its own).
            if (s_.currentPath && s_.currentPath() == s_.pagePath && isVisible()) {
                setFocus(Qt::OtherFocusReason);
                for (QWidget* up = parentWidget(); up; up = up->parentWidget())
                    if (auto* card = qobject_cast<zyn::PageCard*>(up)) {
                        // Setting the card's title to its present value looks redundant, but it
                        // makes the nearest enclosing card announce its title again.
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
        // Each row remembers the number it was built with, so raising it makes `bind` replace
        // every row it visits instead of refreshing it. Clearing `emptyTab_` has the same effect
        // on the cached empty state, which then no longer matches the selected tab.
        ++theme_;
        emptyTab_.reset();
        scheduleRebuild();
    });
    model_->initialize();
    rebuild();
}

// The route, tab and model callbacks capture the page, so they are detached before the model is
// disposed. Anything the model reports while shutting down then no longer reaches a page that is
// being destroyed.
UpdatesPage::~UpdatesPage() {
    if (stopRouteListening_) stopRouteListening_();
    tabsListening_ = {};
    model_->removeListener(modelListener_);
    model_->dispose();
}

void UpdatesPage::tabsChanged() {
    static const UpdatesTabType order[] = {UpdatesTabType::all, UpdatesTabType::tasks, UpdatesTabType::messages, UpdatesTabType::lists};
    const int index = tabs_->selectedIndex();
    // An index outside the four tabs is ignored and the model keeps its tab.
    if (index >= 0 && index < 4) model_->setSelectedTab(order[index]);
    // Clicking a tab may take the keyboard; handing it back to the page keeps the arrow keys
    // working on the rows.
    setFocus(Qt::OtherFocusReason);
}

void UpdatesPage::scheduleRebuild() {
    // After the event that changed the feed: a row's own button may be what asked.
    rebuild_.request();
}

// Judged from the path alone: any task, list or team open below the page counts, whether or not it
// was opened from an entry in the feed.
bool UpdatesPage::detailsOpen() const { return s_.currentPath && OpenedEntity::fromPath(s_.pagePath, s_.currentPath()).has_value(); }

// Needs both the model's opened id and the path to agree. If entries A and B concern the same task
// 42 and A was opened, only A is marked, though the path fits both. After the path moves elsewhere
// neither is marked, even while the model still holds A's id.
bool UpdatesPage::isOpened(const UpdateModel& update) const {
    if (!s_.currentPath || model_->openedUpdateId() != update.id) return false;
    const std::optional<OpenedEntity> opened = OpenedEntity::fromPath(s_.pagePath, s_.currentPath());
    if (!opened) return false;
    if (const std::optional<QString> task = update.type.taskId()) return opened->parameter == QLatin1String("taskId") && opened->id == *task;
    if (const std::optional<QString> list = update.type.listId()) return opened->parameter == QLatin1String("listId") && opened->id == *list;
    if (const std::optional<QString> team = update.type.teamId()) return opened->parameter == QLatin1String("teamId") && opened->id == *team;
    return false;
}

// Returns a widget without a parent; `rebuild` puts it into the stack, which takes ownership. The
// text is fixed for one tab and theme, so a change of either requires a new widget.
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
    auto* text = updatesLabel(message, theme.textTheme().controlsMulti, slot(theme.colorScheme(), 13), box);
    text->setObjectName(QStringLiteral("updatesEmptyMessage"));
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignHCenter);
    text->setFixedWidth(228);
    // Reserves the height the message needs when wrapped at 228 pixels, so that the surrounding
    // stretches cannot squeeze lines out of it.
    text->setMinimumHeight(text->heightForWidth(228));
    column->addWidget(text, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return box;
}

// Puts the pill into one of three states: hidden while loading or with nothing unread, the count,
// or the icon while hovered. Both `rebuild` and the hover events call it, so each call sets the
// pill from scratch.
void UpdatesPage::refreshHeader() {
    const int unread = model_->getUnreadCount();
    const bool shown = !model_->isLoading() && unread > 0;
    pill_->setVisible(shown);
    if (!shown) {
        // Forgets the hover along with the pill. When it comes back it starts with the count,
        // until a new enter event arrives.
        pillHovered_ = false;
        return;
    }
    zyn::ZynButton::Props props = pill_->props();
    props.label = unreadCountLabel(unread);
    // Undoes what the hovered form set. Without dropping the icon and fixed size, the count would
    // keep them after the pointer leaves.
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
        // Acts on real changes only. The event itself is passed on unconsumed, so the pill keeps
        // its own hover handling.
        if (hovered != pillHovered_) {
            pillHovered_ = hovered;
            refreshHeader();
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Brings the whole page in line with the model. The order matters: `shownIds_` first, since `bind`
// and the tail read it, then the fill area, the list's count, the built rows and finally the
// measurements.
void UpdatesPage::rebuild() {
    refreshHeader();
    const bool loading = model_->isLoading();
    // While loading, the feed counts as empty, so the rows disappear and the ghost takes their
    // place.
    const QStringList ids = loading ? QStringList() : model_->updateIds();
    if (ids.size() != shownIds_.size()) {
        // Positions changed in number: the arrows start over from the top.
        remembered_ = -1;
        // The selection is a position, not an entry. If five rows become four, a selection at
        // index 4 is dropped, while one at index 2 stays and now marks whatever stands there.
        if (focused_ >= ids.size()) focused_ = -1;
    }
    shownIds_ = ids;
    if (loading) {
        fill_->setCurrentWidget(ghost_);
        fill_->show();
    } else if (ids.isEmpty()) {
        // The empty state is kept between rebuilds and made again only for another tab, or after a
        // theme change cleared `emptyTab_`.
        if (!empty_ || emptyTab_ != model_->selectedTab()) {
            if (empty_) empty_->deleteLater();
            empty_ = makeEmptyState(model_->selectedTab());
            emptyTab_ = model_->selectedTab();
            fill_->addWidget(empty_);
        }
        fill_->setCurrentWidget(empty_);
        fill_->show();
    } else {
        fill_->hide();
    }
    list_->setCount(int(ids.size()));
    // The rows built now show what stands at their index now; the rest are built when they come
    // into view.
    for (const auto& child : list_->render().children())
        if (child.handle && child.index < ids.size()) bind(static_cast<FeedRowSlot*>(child.handle), child.index);
    // Refreshed rows can have a new height, for instance when an action line appeared, so the list
    // must measure its items again.
    list_->render().markItemsChanged();
    // The fill and tail heights come from functions that read the state just changed; the view
    // asks them again only when told to.
    view_->remeasureBoxRows();
}

// Makes a slot show the entry at an index. The list calls it for new and recycled slots, and
// `rebuild` calls it for those already built.
void UpdatesPage::bind(FeedRowSlot* slot, int index) {
    if (index < 0 || index >= shownIds_.size()) {
        slot->clear();
        return;
    }
    const QString& id = shownIds_[index];
    const std::optional<UpdateModel> update = model_->getUpdateById(id);
    if (!update) {
        // The entry went before the list caught up: nothing, not a gap.
        slot->clear();
        return;
    }
    UpdateRow* row = slot->row();
    // Reuse needs the same entry and the same theme. If a new entry arrives in front of a, b and
    // c, slot 0 held a and now stands for n, so it gets a new row; refreshing the old one would
    // leave a's widgets and callbacks in place.
    if (row && row->id() == id && row->theme() == theme_) {
        row->refresh(*update);
        slot->updateGeometry();
    } else {
        row = new UpdateRow(this, *update, theme_, nullptr);
        QWidget* holder = row;
        // The menu exists only when the services provide an engine. Without one the row goes into
        // the slot directly.
        if (s_.engine) holder = new ZynContextMenuWidget(*s_.engine, row, rowMenu(id), nullptr, {});
        slot->show(row, holder);
    }
    // Selection, the opened mark and being last depend on the page and the position, so they are
    // set on both paths, for new and for refreshed rows.
    row->setLook(index == focused_, update->read, isOpened(*update), index == shownIds_.size() - 1);
}

std::vector<UpdateRow*> UpdatesPage::builtRows() const {
    std::vector<std::pair<int, UpdateRow*>> built;
    for (const auto& child : list_->render().children())
        if (auto* slot = static_cast<FeedRowSlot*>(child.handle); slot && slot->row()) built.emplace_back(child.index, slot->row());
    // Sorted by index so that the result runs from top to bottom, independent of the order in
    // which the list keeps its children. Slots whose entry has gone are left out.
    std::sort(built.begin(), built.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<UpdateRow*> rows;
    for (const auto& [index, row] : built) rows.push_back(row);
    return rows;
}

// Returns a provider and not a menu: the items are made when the menu is asked for, so the read or
// unread wording fits the entry at that moment. It holds the model weakly and the entry by id, as
// both may be gone by then.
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
                // Acts on the `read` value captured when the menu was made, so the action does
                // what its label said even if the entry changed while the menu was open.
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
                // The entry may have been removed while the menu was open, so it is looked up once
                // more before deleting.
                if (m && m->getUpdateById(updateId)) m->deleteUpdate(updateId);
            },
            t.updatesContextMenuDelete(), ZynNativeIcons::trash(), zyn::MenuActivator{QStringLiteral("Backspace")},
            zyn::MenuActionAttributes{false, true}));
        co_return std::make_shared<const zyn::Menu>(ids, std::move(items));
    };
}

// The common way to open an entry, used by a click, by Return, by the team invitation's action and
// by arrow keys while details are open. An entry that no longer exists is ignored.
void UpdatesPage::openUpdateDetails(const QString& updateId) {
    const std::optional<UpdateModel> update = model_->getUpdateById(updateId);
    if (!update) return;
    const int index = int(shownIds_.indexOf(updateId));
    // The index is -1 when the entry is not in the list shown; the selection then stays where it
    // was.
    if (index >= 0) remembered_ = focused_ = index;
    // Set before the route changes, so that `isOpened` finds the new id when the route listener
    // asks for a rebuild.
    model_->setOpenedUpdateId(updateId);
    model_->markUpdateRead(updateId);
    // Passes "none" as the autofocus value, where the message and reply actions pass "message"
    // through `pushTask`.
    if (s_.push) s_.push(updateDetailsPath(*update), {{QStringLiteral("autofocus"), QStringLiteral("none")}});
    scheduleRebuild();
}

// Goes to the task without touching the feed: unlike `openUpdateDetails`, it neither marks an
// entry read nor changes the selection or the opened id.
void UpdatesPage::pushTask(const QString& taskId, const QString& autofocus) {
    if (s_.push) s_.push(Paths::task(taskId), {{QStringLiteral("autofocus"), autofocus}});
}

void UpdatesPage::cannedMessageSent(const QString& taskId) {
    const AppLocalizations& t = AppLocalizations::current();
    // The action can be pressed after the page has been closed, so it holds a guarded pointer.
    QPointer<UpdatesPage> page = this;
    zyn::ZynSnackbarAction see;
    see.text = t.updatesCannedMessageSnackbarAction();
    see.onPressed = [page, taskId] {
        if (page) page->pushTask(taskId, QStringLiteral("message"));
    };
    zyn::showSnackbar(this, t.updatesCannedMessageSnackbarTitle(), zyn::SnackbarType::success, {std::move(see)});
}

// Works in two steps. With details open it just closes them and keeps the selection; the next call
// clears the selection. `remembered_` is kept, so the next arrow key continues from the old place.
void UpdatesPage::dismiss() {
    if (detailsOpen()) {
        if (s_.pop) s_.pop();
        return;
    }
    focused_ = -1;
    setFocus(Qt::OtherFocusReason);
    scheduleRebuild();
}

// Selects a row, scrolls it into view and, while details are open, opens it too. `down` tells the
// reveal rule which way the selection moved.
void UpdatesPage::selectRow(int index, bool down) {
    const int n = int(shownIds_.size());
    // Also covers an empty feed, where no index is valid.
    if (index < 0 || index >= n) return;
    remembered_ = focused_ = index;
    // Stays empty until the list controller is attached, which tells `updatesMakeVisible` that the
    // rows in view are not known.
    std::optional<std::pair<int, int>> visible;
    if (controller_->attachedManager()) visible = controller_->visibleRange();
    const UpdatesReveal reveal = updatesMakeVisible(visible, index, n, down);
    switch (reveal.kind) {
    case UpdatesReveal::Kind::none: break;
    case UpdatesReveal::Kind::jumpToItem:
        // A row not built yet is reached by the list's estimate first; a built row is placed
        // exactly (its measured height, not the estimate, meets the edge).
        if (!list_->rowFor(reveal.index)) {
            controller_->jumpToItem(reveal.index, view_->viewport(), reveal.alignment);
            view_->layoutNow();
        }
        // Looked up again after the jump, because the layout may only now have built the row. If
        // it is still missing, the estimated position stands.
        if (QWidget* row = list_->rowFor(reveal.index)) view_->reveal(row, QRectF(row->rect()), 0);
        break;
    case UpdatesReveal::Kind::scrollToTop: view_->animateTo(0, 0, {}); break;
    }
    // Laid out at once, so that the next key (a held arrow repeats faster than frames come)
    // reads the rows in view after this move.
    if (reveal.kind != UpdatesReveal::Kind::none) view_->layoutNow();
    // With details open, the arrows leaf through the entries: each move opens the next one and
    // marks it read. `openUpdateDetails` schedules the rebuild itself, so the other branch is
    // needed only when nothing is opened.
    if (detailsOpen()) openUpdateDetails(shownIds_[index]);
    else scheduleRebuild();
}

void UpdatesPage::keyPressEvent(QKeyEvent* event) {
    // Keys on the numeric pad carry an extra modifier. Removing it lets the pad's Enter and arrows
    // pass the test for unmodified keys below.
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
    // Empty when nothing is selected. The id is copied, so it stays usable after `dismiss` has
    // cleared the selection.
    const QString focusedId = focused_ >= 0 && focused_ < n ? shownIds_[focused_] : QString();
    switch (key) {
    // The arrows start from `remembered_` and not from `focused_`, so they resume at the last
    // position after Escape.
    case Qt::Key_Down: selectRow(updatesArrowTarget(remembered_, n, true), true); return;
    case Qt::Key_Up: selectRow(updatesArrowTarget(remembered_, n, false), false); return;
    // Consumed without effect, so they do not travel on to a parent widget.
    case Qt::Key_Left:
    case Qt::Key_Right: return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!focusedId.isEmpty()) openUpdateDetails(focusedId);
        return;
    case Qt::Key_Escape: dismiss(); return;
    case Qt::Key_Backspace:
        if (focusedId.isEmpty()) return;
        // Comes before the deletion: open details are closed first, or else the selection is
        // cleared, so that it does not slide onto the entry that moves into the freed position.
        dismiss();
        model_->deleteUpdate(focusedId);
        return;
    case Qt::Key_U:
        // Toggles according to the entry's current state; without a selection, or when the entry
        // is gone, nothing happens.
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

// Gives the page's visible state as JSON, taken from the live widgets and the model. Rectangles
// are in global coordinates and change with every scroll or move, so the result is valid only for
// the moment of the call.
kit::Json UpdatesPage::describe() const {
    // Indexed by the numeric value of the selected tab type, so the order must follow that
    // enumeration.
    static const char* tabNames[] = {"all", "tasks", "messages", "lists"};
    kit::Json ids = kit::Json::array();
    for (const QString& id : shownIds_) ids.push_back(id.toStdString());
    const int unread = model_->getUnreadCount();
    // Stays null unless the model's opened entry still exists and the path confirms that it is
    // open.
    kit::Json opened;
    if (const std::optional<QString> id = model_->openedUpdateId())
        if (const std::optional<UpdateModel> update = model_->getUpdateById(*id); update && isOpened(*update)) opened = id->toStdString();
    // Where a hand reaches each row and its quick actions, in screen coordinates.
    const auto at = [](const QWidget* w) {
        const QPoint origin = w->mapToGlobal(QPoint(0, 0));
        return kit::Json{{"x", origin.x()}, {"y", origin.y()}, {"width", w->width()}, {"height", w->height()}};
    };
    kit::Json rows = kit::Json::array();
    for (const UpdateRow* row : builtRows()) {
        if (!row->isVisible()) continue;
        kit::Json actions = kit::Json::object();
        // Keyed by the visible label, which depends on the language; two actions with the same
        // label in one row would share one key.
        for (const zyn::ZynButton* button : row->actions()) actions[button->props().label.toStdString()] = at(button);
        kit::Json entry{{"id", row->id().toStdString()},
                        {"rect", at(row)},
                        {"actions", actions},
                        {"title", row->titleText().toStdString()},
                        {"struck", row->titleStruck()}};
        if (const std::optional<QString> slot = row->sidebarSlot()) entry["favoritesSlot"] = slot->toStdString();
        rows.push_back(std::move(entry));
    }
    kit::Json tabs = kit::Json::array();
    for (const zyn::TabTileContainer* tile : tabBar_->tiles()) tabs.push_back(at(tile));
    // Absent things are reported as null: the pill when hidden, the focused id without a
    // selection. The pill counts as hovered only once its icon is in place, not merely when the
    // pointer is over it.
    return kit::Json{{"page", "updates"},
                     {"rows", rows},
                     {"tabs", tabs},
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

#include "moc_updates_page.cpp"
