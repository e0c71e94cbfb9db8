#include "ui/quillane/ui/search/search_page.h"

#include "kit/editor/model/attributed_text_editing_controller.h"
#include "kit/widgets/window_context.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/quillane/ui/task_list/view/task_list_view.h"
#include "ui/quillane/ui/textfields/simple_form_field.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/theme/quillane_theme_data.h"
#include "ui/zyn_design/src/widgets/page_card/page_card.h"

#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QVBoxLayout>
#include <qcoro/qcorosignal.h>

namespace quillane {

SearchPage::SearchPage(Services services, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("searchPage"));
    TaskListController::Dependencies dependencies;
    dependencies.timers = parent ? &kit::WindowContext::of(parent).timers() : &kit::currentTimers();
    controller_ = TaskListController::create(std::move(dependencies));
    model_ = std::make_shared<SearchTaskListModel>(std::move(services.model));
    controller_->setModel(model_);
    std::weak_ptr<bool> alive = alive_;
    model_->initialize(controller_, [this, alive]() -> QCoro::Task<bool> {
        if (alive.expired()) co_return false;
        co_return co_await confirmDelete();
    });
    registration_ = controller_->addDelegate(this);

    const AppLocalizations& l10n = AppLocalizations::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new zyn::PageCardToolbar(l10n.searchPageTitle()));

    text_ = std::make_unique<kit::editor::AttributedTextEditingController>();
    SimpleFormField::Props fieldProps;
    fieldProps.controller = text_.get();
    fieldProps.hint = l10n.searchPageInputHint();
    fieldProps.autofocus = true;
    fieldProps.showBorder = true;
    field_ = new SimpleFormField(std::move(fieldProps), this);
    field_->setObjectName(QStringLiteral("SearchPageInputField"));
    auto* fieldRow = new QHBoxLayout;
    fieldRow->setContentsMargins(24, 4, 24, 12);
    fieldRow->addWidget(field_);
    column->addLayout(fieldRow);
    textListening_ = text_->addListener([this] {
        const QString term = text_->text().text();
        if (term != model_->searchTerm()) model_->setSearchTerm(term);
        updatePlaceholder();
    });

    TaskListView::Props props;
    props.controller = controller_;
    props.recognizers = services.recognizers;
    props.hourCycle = services.hourCycle;
    props.onCheckboxSound = std::move(services.onCheckboxSound);
    list_ = new TaskListView(std::move(props), this);
    // The list's own empty text is replaced by the page's placeholders.
    if (QWidget* empty = list_->emptyState()) empty->hide();
    column->addWidget(list_, 1);

    placeholder_ = new QLabel(this);
    placeholder_->setObjectName(QStringLiteral("searchPlaceholder"));
    placeholder_->setAlignment(Qt::AlignCenter);
    placeholder_->setWordWrap(true);
    column->addWidget(placeholder_, 1);
    zyn::QuillaneTheme::depend(placeholder_, [this] { stylePlaceholder(); });
    stylePlaceholder();
    updatePlaceholder();
}

SearchPage::~SearchPage() {
    *alive_ = false;
    textListening_ = {};
    registration_ = {};
    model_->dispose();
    // The list leaves the controller before the controller lets go of its work.
    delete list_;
    list_ = nullptr;
    controller_->dispose();
}

void SearchPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (field_) field_->field().setFocus(Qt::OtherFocusReason);
}

void SearchPage::sectionItemsDidChange(const SectionId& sectionId) {
    if (sectionId.id != section_ids::search || !list_) return;
    list_->sectionsDidChange();
    updatePlaceholder();
}

void SearchPage::stylePlaceholder() {
    const zyn::QuillaneThemeData theme = zyn::QuillaneTheme::of(placeholder_);
    QFont font = theme.textTheme().textInfo.toFont();
    font.setPixelSize(15);
    placeholder_->setFont(font);
    QPalette palette = placeholder_->palette();
    palette.setColor(QPalette::WindowText, theme.colorScheme().textSecondary);
    placeholder_->setPalette(palette);
}

void SearchPage::updatePlaceholder() {
    if (!placeholder_ || !list_) return;
    const AppLocalizations& l10n = AppLocalizations::current();
    const bool hasTerm = !model_->searchTerm().isEmpty();
    const bool hasResults = hasTerm && model_->hasTasks();
    placeholder_->setText(hasTerm ? l10n.searchNoResults() : l10n.searchNoTerm());
    placeholder_->setVisible(!hasResults);
    list_->setVisible(hasResults);
    if (QWidget* empty = list_->emptyState()) empty->hide();
}

QCoro::Task<bool> SearchPage::confirmDelete() {
    const AppLocalizations& l10n = AppLocalizations::current();
    QPointer<QMessageBox> box = new QMessageBox(QMessageBox::Question, l10n.deleteTaskConfirmationDialogTitle(), QString(),
                                                QMessageBox::Yes | QMessageBox::Cancel, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->open();
    const int answer = co_await qCoro(box.data(), &QDialog::finished);
    co_return answer == QMessageBox::Yes;
}

}  // namespace quillane
