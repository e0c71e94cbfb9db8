/*
 * Builds the settings page as a toolbar that stays put above a scroll area, and swaps the content
 * under the tab bar as the selected tab changes. The tab controller holds the selection: the bar
 * and setTab() both work on it, and its listener rebuilds the bar and calls showSelectedTab(),
 * which deletes the old content and asks services_.makeTabContent for the new. Signing out starts
 * at the toolbar button and runs in the model, which is given a callback that shows the
 * confirmation modal and returns its answer.
 */
#include "ui/quillane/ui/settings/settings_page.h"

#include "kit/async/detached.h"
#include "ui/quillane/design_system/components/buttons/task_row_buttons.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/quillane/ui/app/routes/routes.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "ui/zyn_design/src/widgets/button/zyn_button_style.h"
#include "ui/zyn_design/src/widgets/modal/modal_dialog.h"
#include "ui/zyn_design/src/widgets/page_card/page_card.h"
#include "ui/zyn_design/src/widgets/tab_bar/zyn_tab_bar.h"
#include "ui/zyn_design/src/widgets/tab_bar/zyn_tab_bar_controller.h"
#include "ui/zyn_design/src/theme/color_scheme.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace quillane {

namespace {

// The order must match the enum: indexOf() turns a tab into its number and shownTab() looks that
// number up here, so features is 1 in both directions.
constexpr SettingsTab kTabs[] = {SettingsTab::profile, SettingsTab::features, SettingsTab::integrations};
constexpr double kPageMargin = 24;

int indexOf(SettingsTab tab) { return static_cast<int>(tab); }

}  // namespace

QString settingsTabTitle(SettingsTab tab) {
    const AppLocalizations& t = AppLocalizations::current();
    switch (tab) {
    case SettingsTab::profile: return t.settingsProfileTabTitle();
    case SettingsTab::features: return t.settingsFeaturesTabTitle();
    case SettingsTab::integrations: return t.settingsAppIntegrationsTabTitle();
    }
    // Reached only by a value outside the enum. The switch has no default, so a compiler can warn
    // when a new tab lacks a title.
    return {};
}

SettingsTab settingsTabOfPageKind(const QString& kind) {
    if (kind == page_kind::settingsFeatures) return SettingsTab::features;
    if (kind == page_kind::settingsIntegrations) return SettingsTab::integrations;
    return SettingsTab::profile;
}

SettingsPage::SettingsPage(SettingsTab tab, Services services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)), controller_(std::make_unique<zyn::ZynTabBarController>(indexOf(tab))) {
    setObjectName(QStringLiteral("settingsPage"));
    const AppLocalizations& t = AppLocalizations::current();
    if (services_.model) {
        // The model is shared and keeps this callback, possibly longer than the page lives. The
        // guarded pointer turns a question asked after that into a cancel.
        QPointer<SettingsPage> page = this;
        services_.model->setShowLogoutConfirmationModal([page]() -> QCoro::Task<LogoutConfirmationResult> {
            if (!page) co_return LogoutConfirmationResult::cancel;
            QCoro::Task<LogoutConfirmationResult> showing = showLogoutConfirmationModal(page);
            co_return co_await std::move(showing);
        });
    }

    // For now column_ is the page's outer column; further down it is pointed at the scrolled
    // column.
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    const QString title = t.settingsTitle();
    auto* toolbar = new zyn::PageCardToolbar(title);
    zyn::ZynButton::Props signOut;
    signOut.label = t.logout();
    signOut.borderRadius = 999;
    signOut.style = zyn::PlainZynButtonStyle::make(zyn::ZynButtonVariant::contained);
    // The button's handler must not keep the model alive, so it holds a weak pointer and does
    // nothing once the model is gone.
    std::weak_ptr<SettingsViewModel> model = services_.model;
    signOut.onPressed = [model] {
        if (auto m = model.lock()) kit::startDetached(m->signOut());
    };
    signOut_ = new zyn::ZynButton(std::move(signOut));
    signOut_->setObjectName(QStringLiteral("settingsSignOutButton"));
    toolbar->setTrailingActions({signOut_});
    column_->addWidget(toolbar);

    // Below the pinned toolbar the title, the tabs and the tab's content scroll together.
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("settingsScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The body takes the viewport's width, which fits with the horizontal bar being off; its
    // height can still exceed the viewport and scroll.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setFocusPolicy(Qt::NoFocus);
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("settingsBody"));
    body->setAutoFillBackground(false);
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(0);
    // QScrollArea::setWidget() turns the widget's autoFillBackground on, so the flag has to be
    // cleared again after this call.
    scroll->setWidget(body);
    // The card's colour shows through.
    body->setAutoFillBackground(false);
    column_->addWidget(scroll, 1);
    body_ = body;
    // A thin bar in the theme's colours, again at each theme change.
    const QPointer<QScrollArea> shownScroll(scroll);
    // Guards the scroll area because the theme callback is tied to the page, not to the scroll
    // area.
    const auto styleBar = [shownScroll, this] {
        if (!shownScroll) return;
        const zyn::ColorScheme& c = zyn::QuillaneTheme::of(this).colorScheme();
        // The bar is 8 wide and the handle has a margin of 1 on each side, which leaves 6; a
        // radius of 3 then rounds its ends fully. HexArgb writes the alpha too, so a translucent
        // colour stays translucent.
        shownScroll->verticalScrollBar()->setStyleSheet(
            QStringLiteral("QScrollBar:vertical { background: transparent; width: 8px; margin: 2px 0 2px 0; }"
                           "QScrollBar::handle:vertical { background: %1; border-radius: 3px; min-height: 32px; margin: 0 1px 0 1px; }"
                           "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                           "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }")
                .arg(c.fillStrong.name(QColor::HexArgb)));
    };
    styleBar();
    zyn::QuillaneTheme::depend(this, styleBar);

    auto* header = new QWidget(body);
    auto* headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(static_cast<int>(kPageMargin), 0, static_cast<int>(kPageMargin), 0);
    headerColumn->setSpacing(12);
    headerColumn->addWidget(new PageTitle(title, header));
    zyn::ZynTabBar::Props bar;
    // Pushed in kTabs order, so a tab's place in the bar equals its index in the controller.
    for (SettingsTab each : kTabs) bar.tabs.push_back(zyn::TabLabel{settingsTabTitle(each), std::nullopt, false});
    bar.controller = controller_.get();
    tabBar_ = new zyn::ZynTabBar(std::move(bar), header);
    tabBar_->setObjectName(QStringLiteral("settingsTabBar"));
    headerColumn->addWidget(tabBar_);
    bodyColumn->addWidget(header);
    bodyColumn->addSpacing(16);
    // showSelectedTab() adds to column_, so the switch to the body's column must come before its
    // first call; otherwise the content would land below the scroll area and not scroll with the
    // title.
    column_ = bodyColumn;

    // One path for each selection change, whether it comes from the bar or from setTab().
    listener_ = controller_->addListener([this] {
        tabBar_->rebuild();
        showSelectedTab();
    });
    // The starting index was given to the controller before the listener existed, so the first
    // content has to be asked for here.
    showSelectedTab();
}

SettingsPage::~SettingsPage() {
    // Ends the subscription first, so no tab change can build new content while the page is being
    // taken down.
    listener_ = {};
    // The tab's content goes before the controller it may read.
    delete content_.data();
}

// Sets only the index; the listener swaps the content.
void SettingsPage::setTab(SettingsTab tab) { controller_->setSelectedIndex(indexOf(tab)); }

SettingsTab SettingsPage::shownTab() const {
    const int index = controller_->selectedIndex();
    // The 3 is the length of kTabs and has to change with it. An index outside 0 to 2, such as -1,
    // reads as profile.
    return index >= 0 && index < 3 ? kTabs[index] : SettingsTab::profile;
}

void SettingsPage::showSelectedTab() {
    // On the first call content_ is null and the delete does nothing. Later the old content leaves
    // the layout as it is deleted, before the new one is made, so the two never stand together.
    delete content_.data();
    QWidget* content = services_.makeTabContent ? services_.makeTabContent(shownTab(), body_) : nullptr;
    // With no factory, or one that returns null, an empty widget fills the area, so content_ is
    // set after each call.
    if (!content) content = new QWidget;
    // The factory may return a widget made without the parent it was offered; this puts it in the
    // body either way.
    content->setParent(body_);
    // A name the factory gave is kept.
    if (content->objectName().isEmpty()) content->setObjectName(QStringLiteral("settingsTabContent"));
    content_ = content;
    column_->addWidget(content, 1);
}

QCoro::Task<LogoutConfirmationResult> showLogoutConfirmationModal(QWidget* context) {
    const AppLocalizations& t = AppLocalizations::current();
    zyn::ModalDialog::Props props;
    props.title = t.settingsLogoutWarningTitle();
    props.description = t.settingsLogoutWarningDescription();
    props.variant = zyn::ModalDialogVariantGeneric{};
    std::function<QWidget*()> builder = [props]() -> QWidget* {
        // The lambda is not mutable, so its captured props are const. Each run works on a copy
        // that it can add the actions to and move from.
        zyn::ModalDialog::Props own = props;
        auto* holder = new QWidget;
        holder->setObjectName(QStringLiteral("logoutConfirmationModal"));
        QPointer<QWidget> self = holder;
        const AppLocalizations& texts = AppLocalizations::current();
        // The actions are made here rather than with the other props because they close the modal
        // through the holder, which exists only once the builder runs.
        own.primaryAction = zyn::ModalDialogAction{QStringLiteral("logout"), texts.logout(), [self] {
                                                       if (self) zyn::closeModal(self, LogoutConfirmationResult::logout);
                                                   }};
        own.secondaryAction = zyn::ModalDialogAction{QStringLiteral("cancel"), texts.cancel(), [self] {
                                                         if (self) zyn::closeModal(self, LogoutConfirmationResult::cancel);
                                                     }};
        auto* dialog = new zyn::ModalDialog(std::move(own), holder);
        auto* layout = new QVBoxLayout(holder);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(dialog);
        return holder;
    };
    QCoro::Task<std::optional<LogoutConfirmationResult>> modal = zyn::showZynModal<LogoutConfirmationResult>(context, std::move(builder));
    const std::optional<LogoutConfirmationResult> result = co_await std::move(modal);
    // A modal closed without an answer yields no value, which counts as cancel; only the logout
    // action signs the person out.
    co_return result.value_or(LogoutConfirmationResult::cancel);
}

}  // namespace quillane

#include "moc_settings_page.cpp"
