/*
 * Shows the dictation language on a button and carries a press through to a changed language. A
 * press starts a detached open(), which hosts a popover listing the languages of a view model. The
 * popover builds its list again when the model notifies, and passes searches and choices back to
 * the model. The callback given to the model closes the popover and starts choose(), which may ask
 * for confirmation before it tells the owner. Popover and button can go while callbacks or
 * coroutines are pending, so these hold guarded pointers or their own copies.
 */
#include "ui/quillane/ui/talk/view/language_selection_button.h"

#include "kit/async/detached.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/quillane/ui/common/dialogs/confirmation_dialog.h"
#include "ui/quillane/ui/talk/talk_content_presentation.h"
#include "ui/quillane/ui/talk/talk_language_selection_view_model.h"
#include "ui/zyn_design/src/theme/color_scheme.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "ui/zyn_design/src/widgets/modal/modal_dialog.h"
#include "ui/zyn_design/src/widgets/popovers/selection_popover_model.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>

#include <algorithm>

namespace quillane::talk {

namespace {

// The small filled dot in front of the chosen language.
class SelectedLanguageDot final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(zyn::accentRed());
        // The shorter side is the diameter and the circle is centred: in 10 by 6, d is 6 and the
        // dot starts at x = 2, y = 0.
        const double d = std::min(width(), height());
        painter.drawEllipse(QRectF((width() - d) / 2, (height() - d) / 2, d, d));
    }
};

}  // namespace

// The model is initialized before the listener is added, so the first list comes from the explicit
// rebuild() at the end, and later ones from notifications.
TalkLanguagesPopover::TalkLanguagesPopover(Props props, QWidget* parent) : SelectionPopoverHost(parent) {
    setObjectName(QStringLiteral("talkLanguagesPopover"));
    model_ = props.makeViewModel();
    const auto close = closer();
    auto onSelected = std::move(props.onSelected);
    // The selected code goes in as lower case because rebuild() looks codes up that way: "en-US"
    // is kept as "en-us". The callback captures copies and not the popover, so it can still report
    // after closing it.
    model_->initialize(
        [onSelected, close](const SupportedLanguage& language) {
            close();
            if (onSelected) onSelected(language.code.value_or(QString()));
        },
        QSet<QString>{props.selectedCode.toLower()});
    QPointer<TalkLanguagesPopover> self(this);
    listener_ = model_->addListener([self] {
        if (self) self->requestRebuild();
    });
    rebuild();
}

TalkLanguagesPopover::~TalkLanguagesPopover() {
    // The list goes before its view model.
    deleteSelection();
    // The listener goes before dispose(), so the model cannot call into a popover being destroyed.
    // Disposal is explicit because the list's callbacks share ownership of the model, and dropping
    // model_ alone need not end it.
    model_->removeListener(listener_);
    model_->dispose();
}

void TalkLanguagesPopover::rebuild() {
    const AppLocalizations& l10n = AppLocalizations::current();
    std::shared_ptr<TalkLanguageSelectionViewModel> model = model_;
    zyn::SelectionPopoverConfig config;
    const auto& filtered = model->filteredLanguages();
    // The chosen languages by code, for the choice's callback.
    auto byCode = std::make_shared<std::map<QString, SupportedLanguage>>();
    // The id keeps the code's own case, for the lookup in byCode; only the selection test lowers
    // it. Without a display name, "pt-BR" is titled "pt-BR", shows "PT-BR" as info and is tested
    // as "pt-br".
    const auto add = [&](const SupportedLanguage& language) {
        const QString code = language.code.value_or(QString());
        zyn::PopoverItemValue item;
        item.id = code;
        item.title = language.displayName.value_or(code);
        item.info = code.toUpper();
        item.isSelected = model->selectedCodes().contains(code.toLower());
        config.items.push_back(std::move(item));
        (*byCode)[code] = language;
    };
    for (const SupportedLanguage& language : filtered.preamble) add(language);
    // The divider needs rows on both sides, so an empty group leaves no stray line at the top or
    // end.
    if (!filtered.preamble.empty() && !filtered.results.empty()) config.items.push_back(zyn::PopoverItemDivider{QStringLiteral("divider")});
    for (const SupportedLanguage& language : filtered.results) add(language);
    config.selectionType = zyn::PopoverSelectionType::single;
    // A dot marks the chosen language; the others keep its place empty.
    config.leadingViewSize = 6;
    config.leadingViewBuilder = [model](const QString& id, QWidget* parent) -> QWidget* {
        if (!model->selectedCodes().contains(id.toLower())) return nullptr;
        auto* dot = new SelectedLanguageDot(parent);
        dot->setObjectName(QStringLiteral("selectedLanguageDot"));
        return dot;
    };
    config.searchHint = l10n.selectLanguageSearch();
    // The new configuration carries the model's query, so the text typed so far goes along with
    // each rebuild.
    config.searchTerm = model->query();
    config.onSearchChanged = [model](const QString& text) { model->setQuery(text); };
    // The list reports only an id; the map turns it back into the full language, and an unknown id
    // does nothing.
    config.onSelect = [model, byCode](const QString& code) {
        if (const auto it = byCode->find(code); it != byCode->end()) model->selectLanguage(it->second);
    };
    // The submitted text is ignored: the model decides which language Enter takes, and without one
    // nothing is selected.
    config.onSubmit = [model](const QString&) {
        if (const std::optional<SupportedLanguage> first = model->enterChoice()) model->selectLanguage(*first);
    };
    setConfig(std::move(config));
}

LanguageSelectionButton::LanguageSelectionButton(Props props, QWidget* parent) : QWidget(parent), props_(std::move(props)) {
    setObjectName(QStringLiteral("languageSelectionButton"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    button_ = new zyn::ZynButton(zyn::ZynButton::Props{}, this);
    button_->setObjectName(QStringLiteral("languageButton"));
    layout->addWidget(button_);
    rebuild();
}

LanguageSelectionButton::~LanguageSelectionButton() { *alive_ = false; }

void LanguageSelectionButton::setProps(Props props) {
    props_ = std::move(props);
    rebuild();
}

void LanguageSelectionButton::rebuild() {
    zyn::ZynButton::Props p;
    p.label = talkLanguageLabel(props_.languageCode);
    p.style = zyn::PlainZynButtonStyle::make(zyn::ZynButtonVariant::outline);
    p.borderRadius = 999;
    p.padding = QMarginsF(0, 0, 0, 0);
    p.minSize = QSizeF(36, 36);
    p.animationScale = 0.95;
    // When disabled, the button gets no press handler at all.
    if (props_.enabled) {
        QPointer<LanguageSelectionButton> self(this);
        p.onPressed = [self] {
            if (self) kit::startDetached(self->open());
        };
    }
    button_->setProps(std::move(p));
}

QCoro::Task<> LanguageSelectionButton::open() {
    std::weak_ptr<bool> alive = alive_;
    QPointer<LanguageSelectionButton> self(this);
    TalkLanguagesPopover::Props popover;
    // The popover works on copies taken now; a setProps() while it is open does not alter its
    // selected code.
    popover.selectedCode = props_.languageCode;
    popover.makeViewModel = props_.makeViewModel;
    popover.onSelected = [self, alive](const QString& code) {
        // Detached, so the popover's callback returns without waiting for the confirmation.
        if (!alive.expired() && self) kit::startDetached(self->choose(code));
    };
    std::function<QWidget*()> build = [popover]() -> QWidget* { return new TalkLanguagesPopover(popover); };
    QCoro::Task<> opening = openHostedPopover(button_, TalkLanguagesPopover::popoverWidth, std::nullopt, std::move(build));
    co_await std::move(opening);
}

// The code is taken by value: the coroutine keeps its own copy across the wait, when the caller's
// reference may be gone.
QCoro::Task<> LanguageSelectionButton::choose(QString code) {
    if (code == props_.languageCode) co_return;
    std::weak_ptr<bool> alive = alive_;
    QPointer<LanguageSelectionButton> self(this);
    if (props_.askForConfirmation) {
        const AppLocalizations& t = AppLocalizations::current();
        auto onDoNotShowAgain = props_.onDoNotShowAgain;
        ConfirmationDialog::Props dialog{t.talkConfirmRestartTitle(), t.talkConfirmRestartDescription(), t.talkConfirmRestart(),
                                         [onDoNotShowAgain](bool doNotShowAgain) {
                                             if (onDoNotShowAgain) onDoNotShowAgain(doNotShowAgain);
                                         }};
        std::function<QWidget*()> builder = [dialog]() -> QWidget* {
            auto* widget = new ConfirmationDialog(dialog);
            widget->setObjectName(QStringLiteral("talkRestartConfirmation"));
            return widget;
        };
        QCoro::Task<std::optional<bool>> asking = zyn::showZynModal<bool>(this, std::move(builder));
        const std::optional<bool> answer = co_await std::move(asking);
        // The button may have been destroyed during the question, so this check comes before any
        // use of its members. A dialog closed without an answer counts as a no.
        if (alive.expired() || !self || !answer.value_or(false)) co_return;
    }
    // The handler is read after the wait, so one set meanwhile is used. The label stays as it is
    // until the owner passes the new code through setProps().
    if (self->props_.onLanguageSelected) self->props_.onLanguageSelected(code);
}

}  // namespace quillane::talk

#include "moc_language_selection_button.cpp"
