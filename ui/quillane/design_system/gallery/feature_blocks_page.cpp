/*
 * Supplies three gallery pages that show real dialogs, banners and error views over services kept
 * in memory. addFeatureBlocksPage registers the builder functions; each takes the dark flag and a
 * parent and returns a themed page. What the services remember sits in shared pointers captured by
 * their lambdas, so it outlives the builder's own run and later clicks still see it. Work that
 * finishes later checks that its widgets still exist or is tied to the page's lifetime.
 */
#include "ui/quillane/design_system/gallery/feature_blocks_page.h"

#include "kit/async/detached.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "kit/async/publish_subject.h"
#include "ui/quillane/ui/banner/educational_banner.h"
#include "ui/quillane/ui/banner/educational_banner_controller.h"
#include "ui/quillane/ui/common/dialogs/confirmation_dialog.h"
#include "ui/quillane/ui/common/error_views/error_views.h"
#include "ui/zyn_design/gallery/gallery_pages.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"

#include <QGridLayout>
#include <QVBoxLayout>
#include <QLabel>
#include <QPointer>

#include <QTimer>

#include <algorithm>
#include <map>
#include <memory>

namespace quillane::gallery {

namespace {

// The suppressed kinds of the page, kept in memory.
ConfirmationDialog::Services memoryServices(std::shared_ptr<DialogSet> suppressed) {
    ConfirmationDialog::Services s;
    // Both lambdas share one set, so a kind suppressed in one dialog is reported as suppressed to
    // the next. Captures live in the lambda and not in the coroutine's frame; neither body
    // suspends, so they are read before the call returns. An added co_await would end that
    // guarantee.
    s.suppressedDialogs = [suppressed]() -> QCoro::Task<DialogSet> { co_return *suppressed; };
    s.suppressDialog = [suppressed](DoNotShowAgainDialogType type) -> QCoro::Task<> {
        // Suppressing the same kind twice leaves a single entry.
        if (std::find(suppressed->begin(), suppressed->end(), type) == suppressed->end()) suppressed->push_back(type);
        co_return;
    };
    return s;
}

QWidget* featureBlocksPage(bool dark, QWidget* parent) {
    const AppLocalizations& texts = AppLocalizations::current();
    QWidget* page = zyn::gallery::themedPage(dark, parent);
    auto* grid = new QGridLayout(page);
    grid->setSpacing(8);
    grid->setHorizontalSpacing(24);
    grid->setContentsMargins(24, 24, 24, 24);

    grid->addWidget(zyn::gallery::galleryCaption(QStringLiteral("confirmation: delete one task"), page), 0, 0);
    auto* card = new ConfirmationDialog(
        ConfirmationDialog::Props{texts.deleteTaskConfirmationDialogTitle(), texts.deleteTaskConfirmationDialogDescription(), texts.deleteLabel(), {}},
        page);
    grid->addWidget(card, 1, 0);

    grid->addWidget(zyn::gallery::galleryCaption(QStringLiteral("confirmation: convert a sublist (Enter confirms, Escape cancels)"), page), 0, 1);
    // Created once per page, outside the click handler: every click on the button builds new
    // services, but over this same set.
    auto suppressed = std::make_shared<DialogSet>();
    QLabel* answer = zyn::gallery::galleryCaption(QStringLiteral("No answer yet"), page);
    answer->setObjectName(QStringLiteral("confirmationAnswer"));
    // The answer comes after the dialog closes, when the label may already be deleted; the
    // QPointer is null then.
    QPointer<QLabel> shownAnswer(answer);
    zyn::ZynButton::Props ask;
    ask.label = QStringLiteral("Ask");
    ask.onPressed = [page, suppressed, shownAnswer] {
        // Fetched again at the click, so the dialog uses the texts current at that moment instead
        // of a reference kept from when the page was built.
        const AppLocalizations& texts = AppLocalizations::current();
        auto asking = ConfirmationDialog::show(page, memoryServices(suppressed), texts.continueLabel(), DoNotShowAgainDialogType::convertSublistConfirmation,
                                               texts.convertSublistConfirmationDialogTitle());
        // Task and label are passed as parameters, not captured: parameters are moved into the
        // coroutine's frame, while captures would die with this temporary lambda at the end of the
        // statement, before the user has answered.
        kit::startDetached([](QCoro::Task<bool> asking, QPointer<QLabel> label) -> QCoro::Task<> {
            const bool confirmed = co_await std::move(asking);
            if (label) label->setText(confirmed ? QStringLiteral("Confirmed") : QStringLiteral("Cancelled"));
        }(std::move(asking), shownAnswer));
    };
    auto* button = new zyn::ZynButton(std::move(ask), page);
    button->setObjectName(QStringLiteral("askConfirmation"));
    auto* cell = new QVBoxLayout;
    cell->setSpacing(8);
    cell->addWidget(button, 0, Qt::AlignLeft);
    cell->addWidget(answer, 0, Qt::AlignLeft);
    cell->addStretch(1);
    grid->addLayout(cell, 1, 1);
    // The empty row 2 takes the spare height, so captions and cards stay together at the top.
    grid->setRowStretch(2, 1);
    return page;
}

// The banners of the four task pages over an account kept in memory: "Dismiss" stores the
// dismissal, which then collapses the banner; "Show again" takes it back.
QWidget* bannersPage(bool dark, QWidget* parent) {
    QWidget* page = zyn::gallery::themedPage(dark, parent);
    page->setMinimumSize(760, 520);
    auto* column = new QVBoxLayout(page);
    column->setSpacing(0);
    column->setContentsMargins(24, 24, 24, 24);
    // Holds one dismissal subject per banner id and owns the controllers, which the banners
    // receive as raw pointers.
    struct Account {
        std::map<QString, kit::PublishSubject<bool>> dismissed;
        std::vector<std::unique_ptr<EducationalBannerController>> controllers;
    };
    auto account = std::make_shared<Account>();
    EducationalBannerControllerFactory::Services s;
    // operator[] creates the subject the first time an id is asked for. A std::map does not move
    // its entries when others are added, so earlier subjects stay in place.
    s.watchBannerIsDismissed = [account](QString id) { return account->dismissed[id].stream(); };
    s.dismissBanner = [account](QString id) -> QCoro::Task<> {
        account->dismissed[id].add(true);
        co_return;
    };
    // Opening a link and tracking do nothing here, so clicks in the gallery have no outside
    // effect.
    s.openUrl = [](QString) {};
    s.track = [](AnalyticsEvent) {};
    s.helpCenterUrl = QStringLiteral("https://help.example.org");
    const EducationalBannerControllerFactory factory(std::move(s));
    for (const auto& kind : educationalBannerKinds()) {
        column->addWidget(zyn::gallery::galleryCaption(kind.bannerId, page));
        column->addSpacing(6);
        // Stored before the banner is made, which needs a pointer to it. Later growth of the
        // vector moves the unique_ptrs, not the controllers, so that pointer stays valid.
        account->controllers.push_back(factory.create(kind.bannerId));
        auto* banner = new EducationalBanner({account->controllers.back().get(), kind.text(), factory.linkFor(kind.articlePath)}, page);
        banner->setObjectName(kind.bannerId);
        column->addWidget(banner);
    }
    zyn::ZynButton::Props again;
    again.label = QStringLiteral("Show again");
    again.onPressed = [account] {
        // Sends false to every id in the map, including banners that were not dismissed.
        for (auto& [id, subject] : account->dismissed) subject.add(false);
    };
    column->addWidget(new zyn::ZynButton(std::move(again), page), 0, Qt::AlignLeft);
    column->addStretch(1);
    // The account answers once the page stands: the banners expand then.
    QTimer::singleShot(0, page, [account] {
        // The page is the timer's context object, so this does not run if the page is destroyed
        // first. The zero delay puts it after the builder has returned to the event loop.
        for (const auto& kind : educationalBannerKinds()) account->dismissed[kind.bannerId].add(false);
    });
    // Frees the controllers explicitly when the page goes. The services hold the account as well,
    // so a controller keeping those services would otherwise keep its own owner alive in a cycle.
    QObject::connect(page, &QObject::destroyed, [account] { account->controllers.clear(); });
    return page;
}

// A task that cannot be reached at a nested route (with its back button), a list at a top-level
// one, and the photo search's failure.
QWidget* errorPagesPage(bool dark, QWidget* parent) {
    const AppLocalizations& texts = AppLocalizations::current();
    QWidget* page = zyn::gallery::themedPage(dark, parent);
    page->setMinimumSize(1180, 520);
    auto* grid = new QGridLayout(page);
    grid->setSpacing(8);
    grid->setHorizontalSpacing(24);
    grid->setContentsMargins(24, 24, 24, 24);
    grid->addWidget(zyn::gallery::galleryCaption(QStringLiteral("task not found at lists/a/tasks/b"), page), 0, 0);
    // The three callbacks stand in for a router: the first answers false, the second returns the
    // route named in the caption and the third does nothing.
    grid->addWidget(makeResourceNotFoundPage(ResourceKind::task, {[] { return false; }, [] { return QStringLiteral("/lists/a/tasks/b"); }, [] {}}, page), 1, 0);
    grid->addWidget(zyn::gallery::galleryCaption(QStringLiteral("list not found at lists/a"), page), 0, 1);
    grid->addWidget(makeResourceNotFoundPage(ResourceKind::list, {[] { return false; }, [] { return QStringLiteral("/lists/a"); }, [] {}}, page), 1, 1);
    grid->addWidget(zyn::gallery::galleryCaption(QStringLiteral("photo search failed"), page), 0, 2);
    grid->addWidget(new ErrorIndicator(texts.unsplashSearchErrorTitle(), texts.unsplashSearchErrorDescription(), page), 1, 2);
    // Equal stretch divides the width evenly among the three views; the row stretch below gives
    // them the height, leaving the captions at their own.
    for (int column = 0; column < 3; ++column) grid->setColumnStretch(column, 1);
    grid->setRowStretch(1, 1);
    return page;
}

}  // namespace

// A new page needs a builder of the same shape, (bool dark, QWidget* parent) returning the page,
// and a name to register it under.
void addFeatureBlocksPage() {
    zyn::gallery::addPage(QStringLiteral("blocks"), featureBlocksPage);
    zyn::gallery::addPage(QStringLiteral("banners"), bannersPage);
    zyn::gallery::addPage(QStringLiteral("error pages"), errorPagesPage);
}

}  // namespace quillane::gallery
