#include "ui/quillane/design_system/gallery/feature_blocks_page.h"

#include "kit/async/detached.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/quillane/ui/common/dialogs/confirmation_dialog.h"
#include "ui/zyn_design/gallery/gallery_pages.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"

#include <QGridLayout>
#include <QVBoxLayout>
#include <QLabel>
#include <QPointer>

#include <algorithm>
#include <memory>

namespace quillane::gallery {

namespace {

// The suppressed kinds of the page, kept in memory.
ConfirmationDialog::Services memoryServices(std::shared_ptr<DialogSet> suppressed) {
    ConfirmationDialog::Services s;
    s.suppressedDialogs = [suppressed]() -> QCoro::Task<DialogSet> { co_return *suppressed; };
    s.suppressDialog = [suppressed](DoNotShowAgainDialogType type) -> QCoro::Task<> {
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
    auto suppressed = std::make_shared<DialogSet>();
    QLabel* answer = zyn::gallery::galleryCaption(QStringLiteral("No answer yet"), page);
    answer->setObjectName(QStringLiteral("confirmationAnswer"));
    QPointer<QLabel> shownAnswer(answer);
    zyn::ZynButton::Props ask;
    ask.label = QStringLiteral("Ask");
    ask.onPressed = [page, suppressed, shownAnswer] {
        const AppLocalizations& texts = AppLocalizations::current();
        auto asking = ConfirmationDialog::show(page, memoryServices(suppressed), texts.continueLabel(), DoNotShowAgainDialogType::convertSublistConfirmation,
                                               texts.convertSublistConfirmationDialogTitle());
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
    grid->setRowStretch(2, 1);
    return page;
}

}  // namespace

void addFeatureBlocksPage() { zyn::gallery::addPage(QStringLiteral("blocks"), featureBlocksPage); }

}  // namespace quillane::gallery
