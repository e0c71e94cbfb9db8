/*
 * Runs a team's page from its view model. A notification leads to rebuild(), which reduces the
 * model to one state (draft, loading, an error or ok), swaps the view when that state changed and
 * otherwise just refreshes titles, avatar and buttons. Reaching ok brings up the members and lists
 * view models, the settings panel and the cover delegate; leaving it takes them down. The tab
 * controller outlives the content built around it, so a rebuilt page keeps its tab. Work that
 * finishes later reaches the page through a weak alive flag or a QPointer, or holds the view model
 * itself.
 */
#include "ui/quillane/ui/teams/team_page.h"

#include "kit/async/detached.h"
#include "kit/widgets/transform_effect.h"
#include "kit/widgets/window_context.h"
#include "kit/widgets/frame_scheduler.h"
#include "ui/quillane/design_system/components/avatar/user_avatar.h"
#include "ui/quillane/design_system/components/images/cached_image.h"
#include "ui/quillane/design_system/components/images/image_cache_scope.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/quillane/ui/common/error_views/error_views.h"
#include "ui/quillane/ui/common/scaffolds/scaffolds.h"
#include "ui/quillane/ui/focus/global_shortcuts.h"
#include "ui/quillane/ui/teams/team_cover_image_delegates.h"
#include "ui/quillane/ui/teams/team_members_list.h"
#include "ui/quillane/ui/teams/team_members_view_model.h"
#include "ui/quillane/ui/teams/team_name_field.h"
#include "ui/quillane/ui/teams/team_page_dialogs.h"
#include "ui/quillane/ui/teams/team_shared_lists_view_model.h"
#include "ui/quillane/ui/teams/team_view_model.h"
#include "ui/quillane/ui/teams/invite_team_members_popover.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/button/basic_buttons.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "ui/zyn_design/src/widgets/button/zyn_button_style.h"
#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"
#include "ui/zyn_design/src/widgets/modal/modal_dialog.h"
#include "ui/zyn_design/src/widgets/page_card/page_card.h"
#include "ui/zyn_design/src/widgets/popovers/popover.h"
#include "ui/zyn_design/src/widgets/snackbar/zyn_snackbar.h"
#include "ui/zyn_design/src/widgets/tab_bar/zyn_tab_bar.h"
#include "ui/zyn_design/src/widgets/tab_bar/zyn_tab_bar_controller.h"
#include "ui/zyn_design/src/widgets/text_field/quillane_text_field_tap_region.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace quillane {
namespace {

constexpr int kTeamPageSide = 32;
constexpr int kTeamAvatarSize = 40;
constexpr int kTeamCreateListMinWidth = 350;
constexpr int kTeamAvatarFadeMs = 200;

// The avatar of a team without a picture: a circle in the theme's subtle fill with the image mark.
class TeamAvatarPlaceholder final : public QWidget {
public:
    explicit TeamAvatarPlaceholder(int size, QWidget* parent = nullptr) : QWidget(parent) {
        setObjectName(QStringLiteral("teamAvatarPlaceholder"));
        setFixedSize(size, size);
        // Presses and hover go to whatever lies behind the circle, as if it weren't there.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const auto theme = zyn::QuillaneTheme::of(this);
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme.colorScheme().fillSubtle);
        painter.drawEllipse(QRectF(rect()));
        zyn::QuillaneIconProps icon;
        icon.icon = zyn::QuillaneIcons::image;
        icon.size = 20;
        icon.color = theme.colorScheme().textSecondary;
        zyn::paintQuillaneIcon(painter, QRectF(rect()), icon, zyn::iconDefaultsAt(this));
    }
};

// The team's avatar at a size: its picture, else the placeholder.
QWidget* makeTeamAvatar(const std::optional<QString>& url, int size, QWidget* parent) {
    if (!url) return new TeamAvatarPlaceholder(size, parent);
    UserAvatar::Props props;
    props.user.photoUrl = *url;
    props.size = size;
    props.placeholder = [size] { return new TeamAvatarPlaceholder(size); };
    auto* avatar = new UserAvatar(std::move(props), parent);
    avatar->setObjectName(QStringLiteral("teamAvatarPicture"));
    avatar->setFixedSize(size, size);
    return avatar;
}

// A part of the welcome modal that follows the team: it shows what `make` builds for the value
// `pick` takes from the view model, built again whenever that value changes.
template <class Value>
class TeamWelcomePart final : public QWidget {
public:
    using Pick = std::function<Value(const TeamViewModel&)>;
    using Make = std::function<QWidget*(const Value&, QWidget* parent)>;
    TeamWelcomePart(std::shared_ptr<TeamViewModel> model, Pick pick, Make make, QWidget* parent = nullptr)
        : QWidget(parent), model_(std::move(model)), pick_(std::move(pick)), make_(std::move(make)) {
        // The first child is built here, before any notification, so the part has a size hint as
        // soon as it is constructed.
        follow();
        std::weak_ptr<bool> alive = alive_;
        listener_ = model_->addListener([this, alive] {
            if (!alive.expired()) follow();
        });
    }
    ~TeamWelcomePart() override {
        *alive_ = false;
        // The page's destructor disposes the view model, and the modal can still be open then; a
        // disposed model is not asked to remove the listener.
        if (!model_->isDisposed()) model_->removeListener(listener_);
    }
    QWidget* shown() const { return child_; }
    QSize sizeHint() const override { return child_ ? child_->sizeHint() : QSize(); }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        if (child_) child_->setGeometry(rect());
    }
    bool event(QEvent* event) override {
        // The child's size changed (a picture arrived): the modal lays itself out again.
        if (event->type() == QEvent::LayoutRequest) updateGeometry();
        return QWidget::event(event);
    }

private:
    void follow() {
        // Once the model is disposed the child built last stays as it is.
        if (model_->isDisposed()) return;
        Value value = pick_(*model_);
        // An equal value keeps the child, so a rename, for example, doesn't load the picture
        // again. The child is tested first because value_ starts out as the type's default: for a
        // team without a picture the first pick is nullopt, which equals that default, and
        // comparing alone would leave the part empty.
        if (child_ && value == value_) return;
        value_ = std::move(value);
        delete child_.data();
        child_ = make_(value_, this);
        if (child_) {
            child_->setGeometry(rect());
            child_->show();
        }
        updateGeometry();
    }

    std::shared_ptr<TeamViewModel> model_;
    Pick pick_;
    Make make_;
    Value value_{};
    QPointer<QWidget> child_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    zyn::ChangeNotifier::ListenerId listener_ = 0;
};

// The modal's blank band, as high as its placeholder.
class TeamWelcomeBlank final : public QWidget {
public:
    TeamWelcomeBlank() { setObjectName(QStringLiteral("teamWelcomeCoverBlank")); }
    QSize sizeHint() const override { return {0, IntroductoryModal::kPlaceholderHeight}; }
};

// The welcome modal's picture: the team's cover (else the draft's) filling its box, with the
// blank band of the modal while there is none or it loads.
QWidget* makeWelcomeCover(const std::optional<QString>& url, QWidget* parent) {
    const auto blank = []() -> QWidget* { return new TeamWelcomeBlank; };
    if (!url) {
        QWidget* band = blank();
        // blank() makes its widget without a parent because it also serves as the image's
        // placeholder factory, so the band used on its own is attached here.
        band->setParent(parent);
        return band;
    }
    RemoteImage::Props image;
    image.url = *url;
    image.fit = ImageFit::cover;
    image.placeholder = blank;
    image.errorPlaceholder = blank;
    auto* cover = new CachedImage(std::move(image), parent);
    cover->setObjectName(QStringLiteral("teamWelcomeCover"));
    return cover;
}

// The page's avatar: while the pointer is over it and no change runs, the picture at 80 % and a
// pencil over it (fading over 200 ms) that changes the picture.
class TeamPageAvatar final : public QWidget {
public:
    TeamPageAvatar(std::shared_ptr<TeamViewModel> model, QWidget* parent)
        : QWidget(parent), model_(std::move(model)), hover_(this, kTeamAvatarFadeMs, kit::Curve::cubic(0.25, 0.1, 0.25, 1.0), [this] { apply(); }) {
        setObjectName(QStringLiteral("teamPageAvatar"));
        setFixedSize(kTeamAvatarSize, kTeamAvatarSize);
        // Starts invisible without a fade. The pencil and the picture are not built yet at this
        // point, which is why apply() checks both before using them.
        hover_.jumpTo(0);
        zyn::ZynButton::Props pencil;
        pencil.icon = zyn::QuillaneIcons::pencil;
        pencil.fixedSize = QSizeF(kTeamAvatarSize, kTeamAvatarSize);
        pencil.padding = QMarginsF();
        // Both overrides ignore the interaction state, so the pencil stays white on a transparent
        // ground while hovered or pressed too.
        pencil.style = zyn::ZynButtonStyle::withOverrides(zyn::PlainZynButtonStyle::make(zyn::ZynButtonVariant::text),
                                                          {.foregroundOverride = [](const zyn::InteractionState&, QColor) { return QColor(Qt::white); },
                                                           .backgroundOverride = [](const zyn::InteractionState&, QColor) { return QColor(Qt::transparent); }});
        // The press holds the view model rather than this widget, so it depends on nothing but the
        // model, which it checks for disposal before starting the change.
        std::shared_ptr<TeamViewModel> shown = model_;
        pencil.onPressed = [shown] {
            if (!shown->isDisposed()) kit::startDetached(shown->changeAvatar());
        };
        pencil_ = new zyn::ZynButton(std::move(pencil), this);
        pencil_->setObjectName(QStringLiteral("teamAvatarPencil"));
        refresh();
    }
    void refresh() {
        // The same URL keeps the picture widget, so unrelated team changes don't rebuild it. The
        // null check serves the constructor's first call, where url_ is still nullopt and would
        // equal the URL of a team without a picture.
        if (!picture_ || url_ != model_->avatarImageUrl()) {
            delete picture_.data();
            url_ = model_->avatarImageUrl();
            picture_ = makeTeamAvatar(url_, kTeamAvatarSize, this);
            picture_->show();
            // A new child is stacked above its older siblings, so without this the new picture
            // would cover the pencil.
            pencil_->raise();
        }
        // A running change takes the pencil away even under a resting pointer. Such a pointer
        // causes no new Enter event when the change ends, so underMouse() is asked here to bring
        // the pencil back. If the pointer is elsewhere, the target is left as it was.
        if (model_->isChangingAvatar()) hover_.setTarget(0.0);
        else if (underMouse()) hover_.setTarget(1.0);
        apply();
    }
    QWidget* pencil() const { return pencil_; }

protected:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::Enter && !model_->isChangingAvatar()) hover_.setTarget(1.0);
        else if (event->type() == QEvent::Leave) hover_.setTarget(0.0);
        return QWidget::event(event);
    }

private:
    void apply() {
        const double shown = hover_.value();
        // The picture's opacity goes from 1.0 at rest through 0.9 half way (1.0 - 0.2 * 0.5) to
        // 0.8 at full hover, while the pencil's opacity is the hover value itself.
        if (picture_) kit::setFadeOpacity(picture_, 1.0 - 0.2 * shown);
        if (!pencil_) return;
        kit::setFadeOpacity(pencil_, shown);
        // A fully faded pencil lets the mouse through to the avatar; from the first visible step
        // of the fade it can be pressed. Qt sends a widget no Leave when the pointer moves onto
        // its child, so the pencil taking the mouse doesn't end the hover.
        pencil_->setAttribute(Qt::WA_TransparentForMouseEvents, shown <= 0.0);
    }
    std::shared_ptr<TeamViewModel> model_;
    QPointer<QWidget> picture_;
    std::optional<QString> url_;
    zyn::ZynButton* pencil_ = nullptr;
    kit::AnimatedValue<double> hover_;
};

// The search begins with the widget itself and goes up through its parents, so the nearest host
// wins; null when there is none.
zyn::ZynSnackbarHost* snackbarHostOf(QWidget* widget) {
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (auto* host = qobject_cast<zyn::ZynSnackbarHost*>(w)) return host;
    return nullptr;
}

}  // namespace

// Keys are matched exactly, case included. A key that isn't listed gives nullopt, just like no
// key: `promoted`, which the page itself puts on the route of a newly created team, selects no
// parameter here.
std::optional<TeamPageParameter> teamPageParameterOf(const std::optional<QString>& key) {
    if (!key) return std::nullopt;
    if (*key == QStringLiteral("isDraft")) return TeamPageParameter::isDraft;
    if (*key == QStringLiteral("isNewTeam")) return TeamPageParameter::isNewTeam;
    if (*key == QStringLiteral("isNewMember")) return TeamPageParameter::isNewMember;
    if (*key == QStringLiteral("isShowMembers")) return TeamPageParameter::isShowMembers;
    return std::nullopt;
}

// The page's snackbars; once the page has gone (a leave or deletion took the user to the Inbox),
// the window's snackbars the page stood in.
TeamViewModel::ShowSnackbar TeamPage::pageSnackbar() {
    const QPointer<TeamPage> self(this);
    // The holder is shared between the page and this closure, so the host recorded last can still
    // be read after the page is destroyed.
    auto host = snackbarHost_;
    return [self, host](zyn::SnackbarType type, const QString& message, std::chrono::milliseconds duration, zyn::SnackbarPlacement placement) {
        // Looked up again for each message while the page exists, since the page may have been
        // moved under another host in the meantime.
        if (self) *host = snackbarHostOf(self);
        QWidget* context = self ? static_cast<QWidget*>(self.data()) : host->data();
        // With neither the page nor a host left, the message is dropped.
        if (context) zyn::showSnackbar(context, message, type, {}, duration.count(), false, std::nullopt, placement);
    };
}

// Records the host as soon as the page is on show, so a page that goes before its first message
// still leaves the closures from pageSnackbar() a place to show theirs.
void TeamPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    *snackbarHost_ = snackbarHostOf(this);
}

TeamPage::TeamPage(QString teamId, std::optional<TeamPageParameter> parameter, Services services, QWidget* parent)
    : QWidget(parent), teamId_(std::move(teamId)), parameter_(parameter), s_(std::move(services)) {
    setObjectName(QStringLiteral("teamPage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Listeners capture this weak pointer and stop once it has expired, which happens when the
    // page's alive_ is destroyed. Capturing alive_ itself would keep the flag in existence and the
    // test would not trip.
    std::weak_ptr<bool> alive = alive_;
    const QPointer<TeamPage> self(this);
    auto snackbar = pageSnackbar();
    if (isDraftPage()) {
        // The creation can finish after the page has gone; the QPointer is null then and no
        // navigation takes place.
        std::function<void(const QString&)> onCreated = [self](const QString& id) {
            if (self && self->s_.replace) self->s_.replace(QStringLiteral("/team/") + id + QStringLiteral("?promoted"));
        };
        s_.viewModel->initializeDraft(teamId_, std::move(onCreated), snackbar);
    } else {
        s_.viewModel->initialize(snackbar, teamId_);
        // Remembered until the team first reaches ok, since the model may still be loading.
        // rebuild() clears it when it schedules the welcome.
        welcomePending_ = parameter_ == TeamPageParameter::isNewMember;
    }
    // Added after the model was initialized; whatever changed during that call is picked up by the
    // rebuild() that ends this constructor.
    listener_ = s_.viewModel->addListener([this, alive] {
        if (!alive.expired()) rebuild();
    });
    zyn::QuillaneTheme::depend(this, [this, alive] {
        if (alive.expired()) return;
        // Forgetting the state forces a full rebuild, where an unchanged state would just be
        // refreshed. It also makes `wasOk` false in rebuild(), so the members and lists view
        // models survive a theme change and only the widgets are made anew. A draft gets its cover
        // delegate again, now with the new brightness.
        shownState_.reset();
        rebuild();
    });
    rebuild();
}

TeamPage::~TeamPage() {
    *alive_ = false;
    tabsListening_.cancel();
    // The view has to go before the objects it uses: the tab bar holds a plain pointer to the tab
    // controller, and the lists work on the view models disposed next. Left to QWidget's
    // destructor, the children would be deleted after this page's members were already gone.
    delete stateView_.data();
    leaveAccessGranted();
    removeDelegate();
    // The page ends the life of the team view model it was given. Other holders, such as an open
    // welcome modal, keep the object in memory but find it disposed. The listener is removed
    // first, so nothing that happens during dispose() comes back to this page.
    if (!s_.viewModel->isDisposed()) {
        s_.viewModel->removeListener(listener_);
        s_.viewModel->dispose();
    }
}

void TeamPage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), zyn::QuillaneTheme::of(this).colorScheme().background);
}

void TeamPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Whether the New list button fits depends on the toolbar's width.
    refreshToolbar();
}

std::optional<TeamTabType> TeamPage::selectedTab() const {
    // The controller stays when the team leaves ok, so its existence doesn't prove that tabs are
    // on screen; the state view's object name does. The cast below needs the values of TeamTabType
    // to be the tab positions used in refreshTabs().
    if (!tabs_ || !stateView_ || stateView_->objectName() != QStringLiteral("teamContent")) return std::nullopt;
    return static_cast<TeamTabType>(tabs_->selectedIndex());
}

QWidget* TeamPage::makeMessage(const QString& name, const QString& title, const QString& description) {
    auto* page = new QWidget(this);
    page->setObjectName(name);
    auto* column = new QVBoxLayout(page);
    // With 80 below, nothing above and equal stretches around it, the indicator sits 40 above the
    // middle of the page.
    column->setContentsMargins(kTeamPageSide, 0, kTeamPageSide, 80);
    column->addStretch(1);
    auto* indicator = new ErrorIndicator(title, description, page);
    indicator->setObjectName(name + QStringLiteral("Indicator"));
    column->addWidget(indicator, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return page;
}

void TeamPage::rebuild() {
    const TeamViewModel& model = *s_.viewModel;
    if (model.isDisposed()) return;
    // The draft became the team (the route keeps its page): it opens on its members.
    if (parameter_ == TeamPageParameter::isDraft && !model.isDraft()) parameter_ = TeamPageParameter::isNewTeam;
    // -1 stands for the draft, which the TeamState switch below doesn't cover. It differs from the
    // loaded team's state, so a draft that becomes a team gets a new view.
    const int state = isDraftPage() && model.isDraft() ? -1 : static_cast<int>(model.teamState());
    // An unchanged state keeps its widgets, so the name being edited, the scroll position and the
    // selected tab survive ordinary notifications such as a rename.
    if (shownState_ == state) {
        refresh();
        return;
    }
    const bool wasOk = shownState_ == static_cast<int>(TeamState::ok);
    shownState_ = state;
    tabsListening_.cancel();
    delete stateView_.data();
    // For example ok to userNotMember, when the user loses the team while the page is open. The
    // view was deleted just before, so no list is left that still shows the view models disposed
    // here.
    if (wasOk && state != static_cast<int>(TeamState::ok)) leaveAccessGranted();
    const AppLocalizations& t = AppLocalizations::current();
    QWidget* view = nullptr;
    if (state == -1) {
        view = makeDraftContent();
        // The draft's cover: one built-in cover of the theme's brightness, drawn once they arrived.
        const zyn::Brightness brightness = zyn::QuillaneTheme::of(this).brightness();
        std::shared_ptr<TeamViewModel> team = s_.viewModel;
        // The brightness is captured by value; a theme change comes back through a full rebuild
        // and installs a delegate with the new one.
        installDelegate([brightness, team](const std::shared_ptr<CoverImageViewModel>& covers) -> std::shared_ptr<CoverImageDelegate> {
            return std::make_shared<DraftTeamCoverImageDelegate>(brightness, covers, team);
        });
    } else {
        switch (model.teamState()) {
            case TeamState::loading:
                view = new QWidget(this);
                view->setObjectName(QStringLiteral("teamLoading"));
                break;
            case TeamState::teamNotFound:
                view = makeMessage(QStringLiteral("teamNotFound"), t.teamErrorPageNotFoundTitle(), t.teamErrorPageNotFoundDescription());
                break;
            case TeamState::userNotMember:
                view = makeMessage(QStringLiteral("teamNoAccess"), t.teamErrorPageNoAccessTitle(), t.teamErrorPageNoAccessDescription());
                break;
            case TeamState::spaceDisabled:
                view = makeMessage(QStringLiteral("teamSpaceDisabled"), t.teamErrorPageSpaceDisabledTitle(),
                                   t.teamErrorPageSpaceDisabledDescription(model.name()));
                break;
            case TeamState::ok:
                // Must come before makeContent(), which builds the members and the lists just for
                // the view models that exist by then.
                enterAccessGranted();
                view = makeContent();
                break;
        }
    }
    stateView_ = view;
    layout()->addWidget(view);
    view->show();
    refresh();
    // Cleared before scheduling, so later rebuilds don't schedule it again. The modal takes its
    // height from the window and its image cache from the page's surroundings, so it waits until a
    // frame has been drawn with the page in place.
    if (state == static_cast<int>(TeamState::ok) && welcomePending_) {
        welcomePending_ = false;
        const QPointer<TeamPage> self(this);
        kit::WindowContext::of(this).scheduler().addPostFrameCallback([self] {
            if (self) self->showWelcome();
        });
    }
}

void TeamPage::enterAccessGranted() {
    std::weak_ptr<bool> alive = alive_;
    const QPointer<TeamPage> self(this);
    // This method also runs when a theme change rebuilds an ok page; the null checks keep the
    // existing view models, with their loaded data and listeners, instead of making a second set.
    // The same holds for the lists and the settings below.
    if (!members_ && s_.makeMembersViewModel) {
        members_ = s_.makeMembersViewModel();
        members_->initialize(pageSnackbar(), teamId_);
        membersListener_ = members_->addListener([this, alive] {
            if (!alive.expired()) refreshTabs();
        });
    }
    if (!lists_ && s_.makeSharedListsViewModel) {
        lists_ = s_.makeSharedListsViewModel();
        lists_->initialize(teamId_);
        listsListener_ = lists_->addListener([this, alive] {
            if (!alive.expired()) refreshTabs();
        });
    }
    if (s_.makeCoverDelegate) {
        auto make = s_.makeCoverDelegate;
        const QString id = teamId_;
        // The maker is run on a later pass of the event loop, so it holds copies of the factory
        // and the id. The cover view model it is offered isn't needed here.
        installDelegate([make, id](const std::shared_ptr<CoverImageViewModel>&) { return make(id); });
    }
    if (!settings_ && s_.showPageSettings) {
        auto makeSearch = s_.makeImageSearch;
        const QString id = teamId_;
        // Without a search factory an empty function is passed, which tests as empty. A lambda
        // wrapped around the missing factory would look callable and throw std::bad_function_call
        // when used.
        auto* settings = new TeamPageSettings(id, makeSearch ? std::function<std::unique_ptr<ImageSearchViewModel>()>([makeSearch, id] { return makeSearch(id); })
                                                             : std::function<std::unique_ptr<ImageSearchViewModel>()>(),
                                              this);
        // Without an explicit hide, a child made before the page is first shown would appear
        // together with the page.
        settings->hide();
        settings_ = settings;
        if (s_.isOnline) {
            const QPointer<TeamPageSettings> shown(settings);
            auto online = s_.isOnline;
            const QPointer<TeamPage> self(this);
            auto follow = [shown, online, self] {
                if (shown && self) shown->setOnline(online(self));
            };
            // Called once by hand, so the settings know the current connection state without
            // waiting for the first change.
            follow();
            if (s_.listenOnline) unlistenOnline_ = s_.listenOnline(this, follow);
        }
        removeSettings_ = s_.showPageSettings(this, settings);
    }
}

void TeamPage::leaveAccessGranted() {
    removeDelegate();
    // The member is emptied before the function it held is called, so neither a second call of
    // this method nor one made from inside that function runs it twice. The settings' removal
    // works the same way, and both come before the settings widget is deleted.
    if (unlistenOnline_) std::exchange(unlistenOnline_, nullptr)();
    if (removeSettings_) std::exchange(removeSettings_, nullptr)();
    delete settings_.data();
    // The two lists are normally gone already with the state view; their pointers are null then,
    // and deleting null does nothing.
    delete membersList_.data();
    delete sharedLists_.data();
    if (members_) {
        if (!members_->isDisposed()) {
            // Removed before dispose(), so that call can't lead back into refreshTabs() while the
            // page is being taken down.
            members_->removeListener(membersListener_);
            members_->dispose();
        }
        members_.reset();
    }
    if (lists_) {
        if (!lists_->isDisposed()) {
            lists_->removeListener(listsListener_);
            lists_->dispose();
        }
        lists_.reset();
    }
}

void TeamPage::installDelegate(std::function<std::shared_ptr<CoverImageDelegate>(const std::shared_ptr<CoverImageViewModel>&)> make) {
    removeDelegate();
    if (!s_.coverImageViewModel) return;
    // On the next pass of the loop, once the page stands in the home content that holds the
    // cover view model.
    ++delegateGeneration_;
    // The number tells a timer whether it is still wanted. Starting at 4, removeDelegate() makes
    // it 5 and the step above 6, which the timer keeps. If the page leaves the state before the
    // timer fires, removeDelegate() makes it 7, and the timer sees 6 against 7 and does nothing.
    const int generation = delegateGeneration_;
    std::weak_ptr<bool> alive = alive_;
    QTimer::singleShot(0, this, [this, alive, generation, make = std::move(make)] {
        if (alive.expired() || generation != delegateGeneration_ || delegate_) return;
        std::shared_ptr<CoverImageViewModel> model = s_.coverImageViewModel(this);
        // Without a live cover view model the page goes on with no delegate; nothing tries again
        // until the next installDelegate().
        if (!model || model->isDisposed()) return;
        delegate_ = make(model);
        if (!delegate_) return;
        coverModel_ = model;
        model->setDelegate(delegate_);
    });
}

void TeamPage::removeDelegate() {
    // Counted up even when no delegate is set, because one may still be waiting in a timer from
    // installDelegate().
    ++delegateGeneration_;
    if (!delegate_) return;
    // The page forgets the delegate at once, while the view model is told on the next pass of the
    // loop. That timer belongs to the application and not to the page, so it also fires when this
    // runs from the page's destructor. The closure keeps the delegate alive until then but doesn't
    // prolong the life of the cover view model.
    std::shared_ptr<CoverImageDelegate> delegate = std::exchange(delegate_, nullptr);
    std::weak_ptr<CoverImageViewModel> weakModel = std::exchange(coverModel_, {});
    // A newer page's delegate is left in place.
    QTimer::singleShot(0, QCoreApplication::instance(), [weakModel, delegate] {
        if (auto m = weakModel.lock(); m && !m->isDisposed()) m->removeDelegate(delegate);
    });
}

QWidget* TeamPage::makeTitle(QWidget* parent, bool draft) {
    auto* title = new QWidget(parent);
    title->setObjectName(QStringLiteral("teamPageTitle"));
    auto* row = new QHBoxLayout(title);
    row->setContentsMargins(kTeamPageSide, 0, kTeamPageSide, 0);
    row->setSpacing(14);
    auto* avatarColumn = new QVBoxLayout;
    avatarColumn->setContentsMargins(0, 4, 0, 0);
    // A draft shows the plain circle, with no pencil to change it. refresh() tells the two apart
    // by their type.
    if (draft) avatar_ = new TeamAvatarPlaceholder(kTeamAvatarSize, title);
    else avatar_ = new TeamPageAvatar(s_.viewModel, title);
    avatarColumn->addWidget(avatar_);
    avatarColumn->addStretch(1);
    row->addLayout(avatarColumn);
    std::weak_ptr<bool> alive = alive_;
    TeamNameField::Props props;
    // editing_ belongs to the page, so a title rebuilt after a theme change comes back with its
    // field still open.
    props.isEditing = draft || editing_;
    if (draft) {
        // A draft's name stays in editing, so a request to stop, such as Escape, is ignored.
        props.onEditingChanged = [](bool) {};
        std::shared_ptr<TeamViewModel> model = s_.viewModel;
        props.onSubmit = [model] {
            // The model is passed as an argument and not captured: a coroutine copies its
            // parameters into its own frame, whereas captures live in the lambda object, which is
            // gone after this statement while the creation still runs. The other detached
            // coroutines here follow the same rule.
            if (!model->isDisposed() && model->canCreateTeam()) kit::startDetached([](std::shared_ptr<TeamViewModel> m) -> QCoro::Task<> {
                auto creating = m->createTeam();
                co_await std::move(creating);
            }(model));
        };
    } else {
        props.onEditingChanged = [this, alive](bool editing) {
            if (alive.expired()) return;
            // Abandoned: the name from before editing comes back (saved like any rename).
            if (!editing && editing_) s_.viewModel->changeName(initialTeamName_);
            // Comes after the name is put back, because the condition above relies on editing_
            // still holding the old value.
            setEditing(editing);
        };
        props.onSubmit = [this, alive] {
            if (!alive.expired()) submitName();
        };
    }
    nameField_ = new TeamNameField(s_.viewModel, std::move(props), title);
    row->addWidget(nameField_, 1);
    initialTeamName_ = s_.viewModel->name();
    return title;
}

void TeamPage::setEditing(bool editing) {
    // Taken just on the step into editing, so a repeated call with true doesn't replace it with a
    // half-typed name. If "Atlas" is edited to "Atlas 2" and then abandoned, "Atlas" comes back.
    if (editing && !editing_) initialTeamName_ = s_.viewModel->name();
    // Set before the field is told. Should the field answer with onEditingChanged(false), editing_
    // is already false and a submitted name isn't reverted.
    editing_ = editing;
    if (nameField_) nameField_->setEditing(editing);
}

// Nothing is sent from here, since each change went to the view model as it was typed. Submitting
// makes the current name the one a later Escape returns to, then closes the field.
void TeamPage::submitName() {
    initialTeamName_ = s_.viewModel->name();
    setEditing(false);
}

QWidget* TeamPage::makeContent() {
    const AppLocalizations& t = AppLocalizations::current();
    std::weak_ptr<bool> alive = alive_;
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("teamContent"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    std::vector<QWidget*> leading;
    dismiss_ = nullptr;
    if (s_.showDismiss) {
        zyn::ToolbarButton::Props dismiss;
        dismiss.icon = zyn::QuillaneIcons::dismiss;
        dismiss.onPressed = [this, alive] {
            if (!alive.expired() && s_.dismiss) s_.dismiss();
        };
        auto* button = new zyn::ToolbarButton(std::move(dismiss));
        button->setObjectName(QStringLiteral("teamDismissButton"));
        dismiss_ = button;
        leading.push_back(button);
    }
    toolbar_ = new zyn::PageCardToolbar(s_.viewModel->name(), leading, 0, page);
    toolbar_->setObjectName(QStringLiteral("teamPageToolbar"));
    // The height is fixed from the size hint before the trailing actions are added, so showing or
    // hiding New list later doesn't move the content below.
    toolbar_->setFixedHeight(toolbar_->sizeHint().height());
    zyn::ZynButton::Props newList;
    newList.label = t.teamNewListButtonText();
    newList.icon = zyn::QuillaneIcons::add;
    newList.style = zyn::PlainZynButtonStyle::make(zyn::ZynButtonVariant::text);
    newList.onPressed = [this, alive] {
        // The lists are built further down in this method, so they are looked up at the press;
        // without them the press does nothing.
        if (!alive.expired() && sharedLists_) sharedLists_->createList();
    };
    auto* create = new zyn::ZynButton(std::move(newList));
    create->setObjectName(QStringLiteral("teamCreateListButton"));
    createList_ = create;
    zyn::ToolbarButton::Props more;
    more.icon = zyn::QuillaneIcons::more;
    more.onPressed = [this, alive] {
        if (!alive.expired()) openMoreMenu();
    };
    auto* moreButton = new zyn::ToolbarButton(std::move(more));
    moreButton->setObjectName(QStringLiteral("teamMoreButton"));
    more_ = moreButton;
    toolbar_->setTrailingActions({create, moreButton});
    column->addWidget(toolbar_);

    auto* scroll = new QScrollArea(page);
    scroll->setFrameShape(QFrame::NoFrame);
    // The body follows the viewport's width, which goes with the horizontal scroll bar being off.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* body = new QWidget;
    body->setAutoFillBackground(false);
    auto* stack = new QVBoxLayout(body);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(makeTitle(body, false));
    stack->addSpacing(24);

    // The tab bar: search, "Lists", "Members"; the initial tab by the route.
    const bool showMembers = parameter_ == TeamPageParameter::isNewTeam || parameter_ == TeamPageParameter::isShowMembers;
    const int initial = static_cast<int>(showMembers ? TeamTabType::members : TeamTabType::sharedLists);
    // Created just once, so the initial tab counts for the first content alone. After a theme
    // change, or when the team returns to ok, the tab the user had chosen is still selected.
    if (!tabs_) tabs_ = std::make_unique<zyn::ZynTabBarController>(initial);
    shownSelected_ = -1;
    // The constraints are kept because refreshTabs() writes the bar's whole props each time and
    // needs their padding again. Until its first run the bar has empty props.
    auto* bar = new ZynTabBarScaffold(
        [this](const ZynTabBarConstraints& constraints) {
            tabBarConstraints_ = constraints;
            tabBar_ = new zyn::ZynTabBar({});
            tabBar_->setObjectName(QStringLiteral("teamTabBar"));
            return tabBar_;
        },
        body);
    blockNewTaskShortcut(bar);
    stack->addWidget(bar);
    stack->addSpacing(24);

    auto* contentHost = new QWidget(body);
    contentHost->setObjectName(QStringLiteral("teamTabContent"));
    auto* contentColumn = new QVBoxLayout(contentHost);
    // 32 - 8 = 24 on each side, so the lists reach 8 further out than the title.
    contentColumn->setContentsMargins(kTeamPageSide - 8, 0, kTeamPageSide - 8, 0);
    contentColumn->setSpacing(0);
    if (members_) {
        TeamMembersList::Services members;
        members.viewModel = members_;
        members.onInvite = [this, alive] {
            if (!alive.expired()) openInvitePopover();
        };
        membersList_ = new TeamMembersList(std::move(members), contentHost);
        contentColumn->addWidget(membersList_);
    }
    if (lists_) {
        // A copy of the services the page was given, so what is filled in here doesn't change them
        // for a later rebuild. The view model and the document creation come from this page; the
        // rest stays as supplied.
        TeamSharedLists::Services lists = s_.lists;
        lists.viewModel = lists_;
        std::shared_ptr<TeamViewModel> model = s_.viewModel;
        lists.createNewDocument = [model]() -> QCoro::Task<QString> {
            auto creating = model->createNewDocument();
            QString id = co_await std::move(creating);
            co_return id;
        };
        sharedLists_ = new TeamSharedLists(std::move(lists), contentHost);
        contentColumn->addWidget(sharedLists_);
    }
    stack->addWidget(contentHost);
    stack->addStretch(1);
    scroll->setWidget(body);
    // The card's colour shows through (the scroll area fills its widget by default).
    body->setAutoFillBackground(false);
    column->addWidget(scroll, 1);

    tabsListening_ = tabs_->addListener([this, alive] {
        if (!alive.expired()) tabsChanged();
    });
    // Gives the bar its tabs and hides one of the two lists. Both stand in the same column, and
    // until this call neither has been hidden.
    refreshTabs();
    return page;
}

void TeamPage::tabsChanged() {
    const int selected = tabs_->selectedIndex();
    const int previous = tabs_->previousSelectedIndex();
    const auto search = static_cast<int>(TeamTabType::search);
    // Typing in the search filters the list the user came from; elsewhere nothing is filtered.
    const std::optional<QString> term = selected == search ? std::optional<QString>(tabs_->searchTerm()) : std::nullopt;
    // Coming from Members and typing "an", `selected` is search and `previous` is members, so the
    // members get "an" and the lists nullopt. Choosing a tab afterwards hands nullopt to both,
    // which ends the filtering.
    if (members_ && !members_->isDisposed()) members_->setFilterTerm(selected == search && previous == static_cast<int>(TeamTabType::members) ? term : std::nullopt);
    if (lists_ && !lists_->isDisposed()) lists_->setFilterTerm(selected == search && previous == static_cast<int>(TeamTabType::sharedLists) ? term : std::nullopt);
    refreshTabs();
}

void TeamPage::refreshTabs() {
    // The members and lists are listened to from enterAccessGranted(), before makeContent() has
    // made the bar. Changes arriving that early stop here, and makeContent() catches up with its
    // own call.
    if (!tabs_ || !tabBar_) return;
    const AppLocalizations& t = AppLocalizations::current();
    const int selected = tabs_->selectedIndex();
    const int previous = tabs_->previousSelectedIndex();
    const auto labelOf = [&](TeamTabType tab, const QString& text, int count) {
        // The selected tab shows its count after its label, in the smaller secondary style.
        return zyn::TabLabel{text, std::nullopt, false, selected == static_cast<int>(tab) ? QString::number(count) : QString()};
    };
    zyn::ZynTabBar::Props props;
    // The order is search, lists, members and has to agree with TeamTabType, because the
    // controller's index is cast to that type and back.
    props.tabs.push_back(zyn::TabLabel::search());
    props.tabs.push_back(labelOf(TeamTabType::sharedLists, t.teamTabBarSharedListsTabShort(), lists_ ? lists_->documentCount() : 0));
    props.tabs.push_back(labelOf(TeamTabType::members, t.teamTabBarMembersTab(), members_ ? members_->memberCount() : 0));
    props.controller = tabs_.get();
    props.padding = tabBarConstraints_.padding;
    props.tabsPadding = tabBarConstraints_.tabsPadding;
    props.searchHint = previous == static_cast<int>(TeamTabType::members)       ? t.teamSearchMembersHint()
                       : previous == static_cast<int>(TeamTabType::sharedLists) ? t.teamSearchListsHint()
                                                                                : t.lookup(QStringLiteral("zynTabBarSearchHint"));
    tabBar_->setProps(std::move(props));
    // The content: the selected tab's, or in the search the tab's the user came from.
    const int shown = selected == static_cast<int>(TeamTabType::search) ? previous : selected;
    if (membersList_) membersList_->setVisible(shown == static_cast<int>(TeamTabType::members));
    if (sharedLists_) sharedLists_->setVisible(shown == static_cast<int>(TeamTabType::sharedLists));
}

void TeamPage::refreshToolbar() {
    if (!toolbar_) return;
    toolbar_->setTitle(s_.viewModel->name());
    // New list while the team owns lists and the bar has room for it.
    if (createList_) {
        // A toolbar 350 wide has room for the button, one 349 wide hides it.
        const bool show = s_.viewModel->hasDocuments() && toolbar_->width() >= kTeamCreateListMinWidth;
        // This runs on every resize, so a visible button that already matches is left alone and
        // the toolbar isn't laid out again for nothing.
        if (createList_->isVisible() != show && (show || createList_->isVisibleTo(toolbar_))) {
            createList_->setVisible(show);
            // Sent and not posted, so the toolbar arranges its actions within this call instead of
            // on a later pass of the event loop.
            QEvent request(QEvent::LayoutRequest);
            QCoreApplication::sendEvent(toolbar_, &request);
        }
    }
}

void TeamPage::refresh() {
    const TeamViewModel& model = *s_.viewModel;
    const AppLocalizations& t = AppLocalizations::current();
    if (s_.setWindowTitle) {
        if (isDraftPage() && model.isDraft()) s_.setWindowTitle(t.teamCreateTitleHint());
        else {
            // An error page's title is the window's, as the page card gives every page's.
            switch (model.teamState()) {
            case TeamState::ok: s_.setWindowTitle(model.name()); break;
            case TeamState::teamNotFound: s_.setWindowTitle(t.teamErrorPageNotFoundTitle()); break;
            case TeamState::userNotMember: s_.setWindowTitle(t.teamErrorPageNoAccessTitle()); break;
            case TeamState::spaceDisabled: s_.setWindowTitle(t.teamErrorPageSpaceDisabledTitle()); break;
            case TeamState::loading: s_.setWindowTitle(QString()); break;
            }
        }
    }
    refreshToolbar();
    // TeamPageAvatar has no Q_OBJECT, so qobject_cast can't be used for it. The draft's
    // placeholder gives null here and needs no refresh.
    if (auto* avatar = dynamic_cast<TeamPageAvatar*>(avatar_.data())) avatar->refresh();
    if (auto* create = qobject_cast<zyn::ZynButton*>(createTeam_.data())) {
        // Starts from the button's present props and replaces just the handler. makeDraftContent()
        // sets none, so this is where the button first gets one. While the team can't be created
        // the handler is an empty function; it is decided again on each notification, for example
        // after a change of the name.
        zyn::ZynButton::Props props = create->props();
        std::weak_ptr<bool> alive = alive_;
        props.onPressed = model.canCreateTeam() ? std::function<void()>([this, alive] {
            if (!alive.expired()) createTeamFromButton();
        })
                                                : std::function<void()>();
        create->setProps(std::move(props));
    }
}

QWidget* TeamPage::makeDraftContent() {
    const AppLocalizations& t = AppLocalizations::current();
    std::weak_ptr<bool> alive = alive_;
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("draftTeamContent"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    zyn::ZynButton::Props cancel;
    cancel.label = t.cancel();
    cancel.style = zyn::PlainZynButtonStyle::make(zyn::ZynButtonVariant::contained);
    // Decided once, when the draft is built: with nothing to go back to, Cancel gets no handler.
    if (s_.canGoBack && s_.canGoBack())
        cancel.onPressed = [this, alive] {
            if (!alive.expired() && s_.goBack) s_.goBack();
        };
    auto* cancelButton = new zyn::ZynButton(std::move(cancel));
    cancelButton->setObjectName(QStringLiteral("draftTeamCancelButton"));
    cancel_ = cancelButton;
    toolbar_ = new zyn::PageCardToolbar(QString(), {cancelButton}, 0, page);
    toolbar_->setObjectName(QStringLiteral("draftTeamPageToolbar"));
    toolbar_->setFixedHeight(toolbar_->sizeHint().height());
    zyn::ZynButton::Props create;
    create.label = t.teamCreateButton();
    create.style = zyn::PlainZynButtonStyle::make(zyn::ZynButtonVariant::bright);
    auto* createButton = new zyn::ZynButton(std::move(create));
    createButton->setObjectName(QStringLiteral("draftTeamCreateButton"));
    createTeam_ = createButton;
    // A press on Cancel or Create team is no tap outside the name field: Cancel drops the draft
    // (a tap outside would create the team first), and Create team itself starts the creation
    // (and shows its badge).
    zyn::QuillaneTextFieldTapRegion::wrap(cancelButton);
    zyn::QuillaneTextFieldTapRegion::wrap(createButton);
    toolbar_->setTrailingActions({createButton});
    column->addWidget(toolbar_);
    column->addWidget(makeTitle(page, true));
    column->addStretch(1);
    return page;
}

void TeamPage::createTeamFromButton() {
    // Asked again at the press, since the handler was set at the last refresh and the model may
    // have changed since.
    if (!s_.viewModel->canCreateTeam()) return;
    // The badge tells the new team's name once it exists, in the snackbars nearest to the page
    // then: the page may have moved to another card or be gone by then (the route shows the new
    // team), the window's snackbars are not.
    const QPointer<QWidget> page(this), shownIn(window());
    kit::startDetached([](std::shared_ptr<TeamViewModel> model, QPointer<QWidget> page, QPointer<QWidget> shownIn) -> QCoro::Task<> {
        auto creating = model->createTeam();
        co_await std::move(creating);
        QWidget* context = page ? page.data() : shownIn.data();
        // A model that is still a draft after the wait has produced no team, so there is no name
        // to announce; with neither the page nor its window left there is nowhere to show it.
        if (model->isDraft() || !context) co_return;
        zyn::ZynSnackbarProps props;
        props.badgeColor = zyn::QuillaneTheme::of(context).colorScheme().purple;
        props.message = AppLocalizations::current().teamCreated(model->name());
        zyn::ZynSnackbarHost::showZynSnackbar(context, zyn::makeZynSnackbar(props, context), zyn::ZynSnackbarHost::ShowOptions{});
    }(s_.viewModel, page, shownIn));
}

void TeamPage::openMoreMenu() {
    if (!more_) return;
    const std::shared_ptr<TeamViewModel> team = s_.viewModel;
    const std::shared_ptr<TeamMembersViewModel> members = members_;
    const QPointer<TeamPage> self(this);
    // The menu can still be open when the page has gone, so it gets copies of the navigation
    // function and the two view models and doesn't refer to the page.
    auto replace = s_.replace;
    // After a completed deletion or leave the user lands on the Inbox.
    auto onConfirmed = [replace] {
        if (replace) replace(QStringLiteral("/inbox"));
    };
    zyn::PopoverOptions options;
    options.width = TeamPageMorePopover::kWidth;
    QWidget* root = kit::WindowContext::of(more_).root();
    const QPoint corner = more_->mapTo(root, QPoint(more_->width(), more_->height()));
    // The anchor is as tall as the button but as wide as the popover, and ends at the button's
    // right edge, so a left-aligned popover ends there too. With a popover width of 240 and a
    // button whose lower right corner is at (900, 60) and whose height is 32, it spans x 660 to
    // 900 and y 28 to 60.
    options.anchorRect = QRectF(corner.x() - TeamPageMorePopover::kWidth, corner.y() - more_->height(), TeamPageMorePopover::kWidth, more_->height());
    options.positioning = zyn::PopoverPositioningType::leftAligned;
    options.builder = [team, members, onConfirmed]() -> QWidget* { return new TeamPageMorePopover(team, members, onConfirmed); };
    kit::startDetached(zyn::openPopoverAny(more_, std::move(options)));
}

void TeamPage::openInvitePopover() {
    // The popover is anchored to the list's invite row, so nothing opens while there is no such
    // row.
    if (!members_ || !membersList_ || !membersList_->inviteRow()) return;
    showInviteTeamMembersPopover(membersList_->inviteRow(), members_);
}

void TeamPage::showWelcome() {
    // A second guard beside welcomePending_: one page shows its welcome at most once, whatever
    // calls this.
    if (welcomeShown_) return;
    welcomeShown_ = true;
    const std::shared_ptr<TeamViewModel> model = s_.viewModel;
    const QPointer<QWidget> shownIn = window();
    // The modal stands in the window's overlay, beside the page: it takes the page's image cache
    // (the cover and the avatar).
    std::shared_ptr<zyn::ImageCacheService> images = imageCacheAt(this);
    kit::startDetached([](QPointer<QWidget> context, std::shared_ptr<TeamViewModel> model, std::shared_ptr<zyn::ImageCacheService> images) -> QCoro::Task<> {
        if (!context) co_return;
        // Read once, when the modal opens; the builder gets the number and doesn't follow a later
        // resize of the window.
        const int available = context->height();
        auto showing = zyn::showZynModal<bool>(context, [model, available, images]() -> QWidget* {
            const AppLocalizations& t = AppLocalizations::current();
            IntroductoryModal::Props props;
            // No picture while the team has no cover; its cover as soon as it arrives.
            props.coverImageBuilder = [model](QWidget*) -> QWidget* {
                return new TeamWelcomePart<std::optional<QString>>(
                    model,
                    [](const TeamViewModel& team) -> std::optional<QString> {
                        const std::optional<CoverImage> cover = team.coverImage() ? team.coverImage() : team.draftCoverImage();
                        // Just the URL is handed on and compared, so a change in the rest of the
                        // cover's data doesn't rebuild the picture.
                        return cover ? std::optional<QString>(cover->url) : std::nullopt;
                    },
                    makeWelcomeCover);
            };
            props.avatar = new TeamWelcomePart<std::optional<QString>>(
                model, [](const TeamViewModel& team) { return team.avatarImageUrl(); },
                [](const std::optional<QString>& url, QWidget* parent) { return makeTeamAvatar(url, 48, parent); });
            props.avatar->setObjectName(QStringLiteral("teamWelcomeAvatar"));
            props.avatarSize = 48;
            props.title = t.teamWelcomeDialogTitle();
            props.description = t.teamWelcomeDialogSubtitle();
            // The label is read once, when the modal is built. Unlike the cover and the avatar, it
            // doesn't follow later changes of the team.
            props.buttonLabel = t.teamWelcomeDialogButton(model->name());
            // The button's handler needs the modal, but the modal is constructed from props that
            // already contain the handler. The handler therefore holds this shared slot, which is
            // filled after construction. The QPointer in it turns null when the modal is
            // destroyed, and a late press then does nothing.
            auto holder = std::make_shared<QPointer<QWidget>>();
            props.onPressed = [holder] {
                if (*holder) zyn::closeModal(*holder, true);
            };
            auto* modal = new IntroductoryModal(std::move(props));
            modal->setObjectName(QStringLiteral("teamWelcomeModal"));
            if (images) provideImageCache(modal, images);
            modal->setAvailableHeight(available);
            *holder = modal;
            return modal;
        });
        co_await std::move(showing);
    }(shownIn, model, images));
}

}  // namespace quillane
