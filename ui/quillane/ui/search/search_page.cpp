/*
 * Builds the search screen and keeps two result sources in step with one text field. A changed
 * text goes to the task model, whose section change comes back through the controller to
 * sectionItemsDidChange(), and to the list view model if there is one; both routes end in
 * updatePlaceholder(), which shows either the results or the placeholder. An event filter joins
 * the field, the found lists and the first task into one chain for the arrow keys. The destructor
 * takes this apart in a fixed order, with the list view gone before the controller is disposed.
 */
#include "ui/quillane/ui/search/search_page.h"

#include "kit/editor/model/attributed_text_editing_controller.h"
#include "kit/widgets/window_context.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/quillane/ui/common/search/search_term_analytics_reporter.h"
#include "ui/quillane/ui/popovers/emoji/emoji_catalogue.h"
#include "ui/quillane/ui/search/document_search_results.h"
#include "ui/quillane/ui/search/document_search_view_model.h"
#include "ui/quillane/ui/task_list/view/task_list_view.h"
#include "ui/quillane/ui/task_list/view/task_row.h"
#include "ui/quillane/ui/textfields/simple_form_field.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/theme/quillane_theme_data.h"
#include "ui/zyn_design/src/widgets/page_card/page_card.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QSvgRenderer>
#include <QVBoxLayout>
#include <qcoro/qcorosignal.h>

namespace quillane {

SearchPage::SearchPage(Services services, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("searchPage"));
    kit::TimerFactory* timers = parent ? &kit::WindowContext::of(parent).timers() : &kit::currentTimers();
    TaskListController::Dependencies dependencies;
    dependencies.timers = timers;
    controller_ = TaskListController::create(std::move(dependencies));
    model_ = std::make_shared<SearchTaskListModel>(std::move(services.model));
    controller_->setModel(model_);
    // The model is shared and can outlive the page. With the page gone the callback answers false,
    // which deleteTask() takes as a refusal.
    std::weak_ptr<bool> alive = alive_;
    model_->initialize(controller_, [this, alive]() -> QCoro::Task<bool> {
        if (alive.expired()) co_return false;
        co_return co_await confirmDelete();
    });
    registration_ = controller_->addDelegate(this);
    if (services.makeDocumentSearch) documents_ = services.makeDocumentSearch();
    if (documents_) {
        // An emission delivered during initialize() is not heard by the page, which listens only
        // afterwards; the updatePlaceholder() call that ends the constructor covers it.
        documents_->initialize();
        documentsListening_ = documents_->addListener([this] { updatePlaceholder(); });
    }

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
    if (services.track) reporter_ = std::make_unique<SearchTermAnalyticsReporter>(QStringLiteral("search"), services.track, timers);
    textListening_ = text_->addListener([this] {
        const QString term = text_->text().text();
        // A notification that leaves the text as it was must not search the tasks again or
        // schedule an analytics event. The list view model makes the same comparison itself.
        if (term != model_->searchTerm()) {
            model_->setSearchTerm(term);
            if (reporter_) reporter_->scheduleSearchTermChangedAnalyticsEvent();
        }
        if (documents_) documents_->setSearchTerm(term);
        // The update set off by the task model ran while the list view model still held the
        // previous term, so the choice is made again with both in step.
        updatePlaceholder();
    });

    TaskListView::Props props;
    props.controller = controller_;
    props.recognizers = services.recognizers;
    props.hourCycle = services.hourCycle;
    props.onCheckboxSound = std::move(services.onCheckboxSound);
    // Without a list view model documentResults_ stays null, which moveAmongResults() and
    // eventFilter() test for.
    if (documents_) {
        DocumentSearchResults::Props results;
        results.model = documents_;
        results.openList = std::move(services.openList);
        results.emojiCatalogue = std::move(services.emojiCatalogue);
        results.recentEmoji = std::move(services.recentEmoji);
        documentResults_ = new DocumentSearchResults(std::move(results));
        props.header = documentResults_;
    }
    // The list's own empty text is replaced by the page's placeholders.
    props.showsEmptyState = false;
    list_ = new TaskListView(std::move(props), this);
    column->addWidget(list_, 1);

    placeholder_ = new SearchPlaceholder(this);
    column->addWidget(placeholder_, 1);
    field_->field().installEventFilter(this);
    // Arrow keys between the results and back to the field reach the rows first: the task rows
    // take Up and Down for themselves. Only keys for a widget of this page are looked at.
    qApp->installEventFilter(this);
    updatePlaceholder();
}

SearchPage::~SearchPage() {
    // The filter goes while the members still exist, as eventFilter() reads several of them.
    qApp->removeEventFilter(this);
    *alive_ = false;
    textListening_ = {};
    registration_ = {};
    model_->dispose();
    if (documents_) {
        // The found lists' widget shares this view model through its props, so the page's
        // listener, which captures this, is taken off explicitly.
        documents_->removeListener(documentsListening_);
        documents_->dispose();
    }
    // The list leaves the controller before the controller lets go of its work.
    delete list_;
    // sectionItemsDidChange() and updatePlaceholder() return early on a null list_, so a late call
    // does not reach the deleted view.
    list_ = nullptr;
    controller_->dispose();
}

void SearchPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    focusTerm();
}

void SearchPage::focusTerm() {
    if (field_) field_->field().setFocus(Qt::OtherFocusReason);
}

void SearchPage::sectionItemsDidChange(const SectionId& sectionId) {
    // The delegate is registered before the constructor makes the list, so a change can arrive
    // while list_ is still null.
    if (sectionId.id != section_ids::search || !list_) return;
    list_->sectionsDidChange();
    updatePlaceholder();
}

// Finds the list row that is focused or contains the focus, so a button inside a row counts as
// that row. With lists A and B and a first task T, Down goes from A to B and from B to T, and Up
// goes from B to A and from A to the field. Down on B without tasks leaves no target: the result
// is false and the key goes on to its widget.
bool SearchPage::moveAmongResults(QWidget* focused, bool up) {
    std::vector<QWidget*> lists;
    if (documentResults_ && documentResults_->isVisible())
        for (QWidget* row : documentResults_->rows()) lists.push_back(row);
    QWidget* firstTask = list_ && list_->isVisible() && !list_->rows().empty() ? list_->rows().front() : nullptr;
    QWidget* field = &field_->field();
    QWidget* target = nullptr;
    bool onResult = false;
    for (std::size_t i = 0; i < lists.size() && !onResult; ++i) {
        if (focused != lists[i] && !lists[i]->isAncestorOf(focused)) continue;
        onResult = true;
        if (up)
            target = i == 0 ? field : lists[i - 1];
        else
            target = i + 1 < lists.size() ? lists[i + 1] : firstTask;
    }
    // The first task row: Up goes to the last list found, else back to the term. Its title being
    // edited keeps the key.
    if (!onResult && up && firstTask && focused == firstTask) target = lists.empty() ? field : lists.back();
    if (!target) return false;
    target->setFocus(Qt::TabFocusReason);
    return true;
}

bool SearchPage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && field_ && watched != &field_->field()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // An application filter sees a key press once for each object it is delivered to: the
        // window object, the focused widget, then its parents while nobody accepts it. Acting only
        // when the receiver is the focus widget makes one press move one step.
        auto* focused = qobject_cast<QWidget*>(watched);
        const bool arrow = key->key() == Qt::Key_Up || key->key() == Qt::Key_Down;
        // The keypad modifier is masked out because some platforms set it on ordinary arrow keys.
        // With Shift, Ctrl or Alt held the key is left to the widget.
        if (arrow && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && focused && focused == QApplication::focusWidget() &&
            isAncestorOf(focused) && moveAmongResults(focused, key->key() == Qt::Key_Up))
            return true;
        return QWidget::eventFilter(watched, event);
    }
    if (field_ && watched == &field_->field() && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const kit::editor::TextSelection selection = text_->selection();
        // For "milk" the caret qualifies at offset 4; at offset 2, or with text selected, Down
        // stays with the field.
        const bool caretAtEnd = selection.isCollapsed() && selection.extentOffset == int(text_->text().text().size());
        if (key->key() == Qt::Key_Down && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && caretAtEnd && list_->isVisible()) {
            // The first result: a list row, else a task row.
            QWidget* first = nullptr;
            if (documentResults_ && documentResults_->isVisible() && !documentResults_->rows().empty()) first = documentResults_->rows().front();
            else if (!list_->rows().empty()) first = list_->rows().front();
            if (first) {
                first->setFocus(Qt::TabFocusReason);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

SearchPlaceholder::SearchPlaceholder(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("searchPlaceholder"));
    zyn::QuillaneTheme::depend(this, [this] { update(); });
}

void SearchPlaceholder::present(const QString& text, const QString& picture) {
    // One keystroke can lead here several times, through the controller, the list view model and
    // the text listener; repeats cause no repaint.
    if (text == text_ && picture == picture_) return;
    text_ = text;
    picture_ = picture;
    update();
}

void SearchPlaceholder::paintEvent(QPaintEvent*) {
    const zyn::QuillaneThemeData theme = zyn::QuillaneTheme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QSvgRenderer renderer(picture_);
    // A picture that cannot be loaded gives an empty size, and then only the text is painted.
    const QSize art = renderer.isValid() ? renderer.defaultSize() : QSize();
    QFont font = theme.textTheme().textInfo.toFont();
    font.setPixelSize(15);
    const QFontMetrics metrics(font);
    // Measured with the same width and flags as the drawing below, so both wrap the text at the
    // same places. The width is clamped because a widget narrower than the two 24-pixel margins
    // would make it negative.
    const QRect textBox = metrics.boundingRect(QRect(24, 0, std::max(0, width() - 48), 1000), Qt::AlignHCenter | Qt::TextWordWrap, text_);
    constexpr int kGap = 16;
    // The pair sits a little above the middle of the room, as the eye expects.
    const int total = art.height() + kGap + textBox.height();
    // In a height of 600 with a total of 236, 364 pixels are free and two fifths of them, 145, go
    // above the pair. When the pair is taller than the room the difference is negative and top
    // stays at 8, so the overflow falls at the bottom.
    const int top = std::max(8, (height() - total) * 2 / 5);
    if (!art.isEmpty()) renderer.render(&painter, QRectF((width() - art.width()) / 2.0, top, art.width(), art.height()));
    painter.setFont(font);
    painter.setPen(theme.colorScheme().textSecondary);
    painter.drawText(QRect(24, top + art.height() + kGap, std::max(0, width() - 48), textBox.height()), Qt::AlignHCenter | Qt::TextWordWrap, text_);
}

void SearchPage::updatePlaceholder() {
    if (!placeholder_ || !list_) return;
    const AppLocalizations& l10n = AppLocalizations::current();
    // Blanks count as a term here. The task model finds nothing for them while the list view model
    // matches every list, so two spaces show the found lists if there are any and the no-results
    // text otherwise.
    const bool hasTerm = !model_->searchTerm().isEmpty();
    const bool hasResults = hasTerm && (model_->hasTasks() || (documents_ && documents_->hasDocuments()));
    if (hasTerm) placeholder_->present(l10n.searchNoResults(), QStringLiteral(":/zyn_design/assets/images/search_no_results_doodle.svg"));
    else placeholder_->present(l10n.searchNoTerm(), QStringLiteral(":/zyn_design/assets/images/search_empty_doodle.svg"));
    // Just one of the two is visible at a time; both have stretch 1 in the column, so the visible
    // one takes the room below the field.
    placeholder_->setVisible(!hasResults);
    list_->setVisible(hasResults);
}

QCoro::Task<bool> SearchPage::confirmDelete() {
    const AppLocalizations& l10n = AppLocalizations::current();
    QPointer<QMessageBox> box = new QMessageBox(QMessageBox::Question, l10n.deleteTaskConfirmationDialogTitle(), QString(),
                                                QMessageBox::Yes | QMessageBox::Cancel, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    // open() returns at once and the event loop keeps running while the box is up, so the task or
    // the page may be gone by the time of the answer.
    box->open();
    // The answer is taken from the signal's value, since the box deletes itself once closed.
    // Anything but Yes, Escape included, is a refusal.
    const int answer = co_await qCoro(box.data(), &QDialog::finished);
    co_return answer == QMessageBox::Yes;
}

}  // namespace quillane

#include "moc_search_page.cpp"
