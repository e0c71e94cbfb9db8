/*
 * Builds and drives the card of the first-run survey, one widget per step. The page initializes
 * its view model first, then showStep builds the widget for the model's current step; later
 * notifications of the model lead back to showStep, which acts when the step has really changed.
 * The step widgets send their input to the same model: the name moves it on to the terms, and the
 * terms start the account's creation. A step reveals its rows once its doodle has loaded. The page
 * places and fades the steps from the value of one animation driver, so that driver must exist
 * before the first layout.
 */
#include "ui/quillane/ui/onboarding/intro_flow_survey_page.h"

#include "kit/async/detached.h"
#include "kit/widgets/animation_driver.h"
#include "kit/widgets/curves.h"
#include "kit/widgets/key_handling.h"
#include "kit/widgets/paint.h"
#include "kit/widgets/transform_effect.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/quillane/ui/tutorial/in_app_tutorial_view_model.h"
#include "ui/quillane/ui/onboarding/drawings/onboarding_drawings.h"
#include "ui/quillane/ui/onboarding/drawings/vector_animation.h"
#include "ui/quillane/ui/onboarding/drawings/onboarding_doodle_background.h"
#include "ui/quillane/ui/onboarding/terms_of_service_checkbox.h"
#include "ui/quillane/ui/onboarding/drawings/themed_label.h"
#include "ui/zyn_design/src/theme/quillane_curves.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "ui/zyn_design/src/widgets/form/form_input_checkbox.h"
#include "ui/zyn_design/src/widgets/input_fields/input_field.h"
#include "ui/zyn_design/src/widgets/snackbar/zyn_snackbar.h"

#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace quillane {

namespace {

constexpr std::int64_t kStepSwitchMs = 1250;
constexpr double kColumnWidth = 280;

const AppLocalizations& surveyTexts() { return AppLocalizations::current(); }

// The step's line colour: the scheme's third slot for the name, its fifth for the terms.
QColor stepColor(const zyn::QuillaneThemeData& theme, IntroFlowSurveyStep step) {
    return step == IntroFlowSurveyStep::userNameSelection ? theme.colorScheme().blue : theme.colorScheme().green;
}

// The model counts steps from 0 and the text from 1: the name step of two has index 0 and gives
// "1" and "2". The text is fixed here, so each step makes its own label.
ThemedLabel* counterLabel(const IntroFlowSurveyViewModel& model, QWidget* parent) {
    const QString text = surveyTexts().onboardingSurveyCounter(QString::number(model.currentStepIndex() + 1), QString::number(model.totalSteps()));
    auto* label = new ThemedLabel(
        text, [](const zyn::QuillaneThemeData& t) { return t.textTheme().metadataSingle; },
        [](const zyn::QuillaneThemeData& t) { return t.colorScheme().textSecondary; }, Qt::AlignCenter, parent);
    label->setObjectName(QStringLiteral("surveyStepCounter"));
    return label;
}

ThemedLabel* titleLabel(const QString& text, QWidget* parent) {
    auto* label = new ThemedLabel(
        text, [](const zyn::QuillaneThemeData& t) { return t.textTheme().h2; },
        [](const zyn::QuillaneThemeData& t) { return t.colorScheme().textPrimary; }, Qt::AlignCenter, parent);
    label->setObjectName(QStringLiteral("surveyTitle"));
    return label;
}

// The painter asks for the theme at each paint instead of keeping a colour, so a changed theme
// shows at the next repaint. It captures the view it is set on, never a step or the page.
DrawingView* surveyDoodle(bool userStep, QWidget* parent) {
    auto* view = new DrawingView(QSizeF(82, 24), drawings::kSurveyDoodleMs, {}, parent);
    view->setFixedSize(82, 24);
    view->setPainter([view, userStep](QPainter& painter, const QRectF& rect, double progress) {
        const auto theme = zyn::QuillaneTheme::of(view);
        drawings::paintSurveyDoodle(painter, rect, progress, userStep,
                                    stepColor(theme, userStep ? IntroFlowSurveyStep::userNameSelection : IntroFlowSurveyStep::step1));
    });
    return view;
}

// A step's column: at most 280 wide, centred in the card. Its content stays hidden until the
// step's doodle has loaded.
class StepContent : public QWidget {
public:
    explicit StepContent(QWidget* parent) : QWidget(parent) {
        auto* outer = new QVBoxLayout(this);
        outer->setContentsMargins(16, 0, 16, 0);
        outer->setSpacing(0);
        inner_ = new QWidget(this);
        outer->addWidget(inner_, 1, Qt::AlignHCenter);
        column_ = new QVBoxLayout(inner_);
        column_->setContentsMargins(0, 0, 0, 0);
        column_->setSpacing(0);
        // Pairs with the stretch that finish() adds: the two share the spare height equally and so
        // centre the rows vertically.
        column_->addStretch(1);
    }
    QVBoxLayout& column() { return *column_; }
    // Adds a row of the column: the column's width, or its own centred when `centred`.
    void add(QWidget* widget, int spacingBefore = 0, bool centred = false) {
        // The rows are created with the step itself as parent; they must move into the inner
        // widget, whose width the resize limits.
        widget->setParent(inner_);
        // The spacing is an item of its own in the layout, so the gap stays even while the widget
        // after it is hidden.
        if (spacingBefore) column_->addSpacing(spacingBefore);
        column_->addWidget(widget, 0, centred ? Qt::AlignHCenter : Qt::Alignment());
        // A row hidden here comes back through revealWith; a widget that never passes through
        // add() is not shown by it.
        hiddenUntilLoaded_.push_back(widget);
        widget->hide();
    }
    // Call it after the last add(): a row added later would land below the closing stretch and
    // spoil the centring.
    void finish() { column_->addStretch(1); }
    // Shows the column once `doodle` has loaded, playing it.
    void revealWith(VectorAnimation& doodle) {
        // The doodle is held by reference, so it must live as long as the step. The step is the
        // context of the connection below, which ends the wait when the step is destroyed first.
        const auto reveal = [this, &doodle] {
            // A row that was destroyed meanwhile reads as null and is skipped. A row without the
            // hiddenByWidth property reads as false and is shown; one marked true stays hidden.
            for (auto& widget : hiddenUntilLoaded_)
                if (widget && widget->property("hiddenByWidth").toBool() == false) widget->show();
            doodle.play();
            // Comes last, when the rows are no longer hidden themselves, so that an override can
            // work on them, for example to move the focus.
            onRevealed();
        };
        // With a doodle already loaded, this runs at once, inside the constructor of the derived
        // step. The derived constructor must therefore call revealWith last, after the members
        // that its onRevealed uses are set.
        if (doodle.isLoaded()) reveal();
        else QObject::connect(&doodle, &VectorAnimation::loaded, this, reveal);
    }
    virtual void onRevealed() {}

protected:
    // The 32 is the outer layout's two side margins of 16. A step 400 wide gives min(280, 368) =
    // 280, one 300 wide gives 268, and one narrower than 32 gives 0 instead of a negative width.
    void resizeEvent(QResizeEvent* event) override {
        // At most 280 wide, centred.
        inner_->setFixedWidth(static_cast<int>(std::min(kColumnWidth, std::max(0.0, width() - 32.0))));
        QWidget::resizeEvent(event);
    }

private:
    QWidget* inner_;
    QVBoxLayout* column_;
    std::vector<QPointer<QWidget>> hiddenUntilLoaded_;
};

// The name step: an input field with the Next button inside it. The button and the submit key both
// end in next(), which hands the name to the model.
class NameStepContent final : public StepContent {
public:
    NameStepContent(IntroFlowSurveyViewModel& model, QWidget* parent) : StepContent(parent), model_(model) {
        setObjectName(QStringLiteral("surveyNameStep"));
        add(counterLabel(model, this));
        auto* doodle = surveyDoodle(true, this);
        add(doodle, 16, true);
        add(titleLabel(surveyTexts().onboardingSurveyNameTitle(), this), 16);
        explanation_ = new ThemedLabel(
            surveyTexts().onboardingSurveyNameField(), [](const zyn::QuillaneThemeData& t) { return t.textTheme().textMulti; },
            [](const zyn::QuillaneThemeData& t) { return t.colorScheme().textSecondary; }, Qt::AlignCenter, this);
        explanation_->setFixedWidth(154);
        // At the fixed width the height of the wrapped text is known, so it is reserved here and
        // the column cannot squeeze the lines.
        explanation_->setMinimumHeight(explanation_->heightForWidth(154));
        add(explanation_, 8, true);
        zyn::InputField::Props field;
        field.autofocus = true;
        field.decoration.hintText = surveyTexts().onboardingSurveyNameHint();
        field.onChanged = [this](const QString&) { refreshNext(); };
        field.onSubmitted = [this](auto&, kit::FocusNode&) { next(); };
        // The field asks for its trailing widgets itself, perhaps while it is still being
        // constructed and field_ is null. text() then gives an empty string, so the button starts
        // without a press action.
        field.trailingBuilder = [this](zyn::InputField& input) {
            next_ = new zyn::ZynButton({}, &input);
            next_->setObjectName(QStringLiteral("surveyNextButton"));
            refreshNext();
            return QList<QWidget*>{next_};
        };
        field_ = new zyn::InputField(std::move(field), this);
        field_->setObjectName(QStringLiteral("surveyNameField"));
        // The global new-task key (Alt+N) does nothing while typing the name.
        kit::KeyHandlers::on(field_).addHandler([](QKeyEvent& event) {
            // The keypad flag is masked out before the comparison, so it makes no difference,
            // while Alt+Shift+N does not match and is passed on. Reporting the key as handled is
            // what keeps it from the global shortcut.
            const bool newTask = event.key() == Qt::Key_N && (event.modifiers() & ~Qt::KeypadModifier) == Qt::AltModifier;
            return newTask ? kit::KeyResult::handled : kit::KeyResult::ignored;
        });
        add(field_, 24);
        finish();
        revealWith(doodle->animation());
    }
    // The width is applied again because the window may have changed size since the property was
    // last set; the focus can go to the field now that it is no longer hidden.
    void onRevealed() override {
        applyWidth();
        field_->focusNode().requestFocus();
    }
    // A name of nothing but white space counts as empty: "  " cannot proceed, " Ann " can.
    bool canProceed() const { return !text().trimmed().isEmpty(); }
    zyn::InputField& field() const { return *field_; }

protected:
    void resizeEvent(QResizeEvent* event) override {
        applyWidth();
        StepContent::resizeEvent(event);
    }

private:
    QString text() const { return field_ ? field_->controller().text().text() : QString(); }
    // The explanation shows only in a window wider than 320.
    void applyWidth() {
        const bool wide = window()->width() > 320;
        explanation_->setProperty("hiddenByWidth", !wide);
        // A visible field is the sign that the column has been revealed. Before that only the
        // property is recorded, for revealWith to read, so a resize cannot show the explanation
        // ahead of the other rows.
        if (field_ && field_->isVisible()) explanation_->setVisible(wide);
    }
    // Rebuilds the button's properties from the present text. With a blank name onPressed stays
    // unset, so a click has nothing to run.
    void refreshNext() {
        if (!next_) return;
        zyn::ZynButton::Props props;
        props.label = surveyTexts().onboardingUserNameNextButton();
        props.style = zyn::PlainZynButtonStyle::make(zyn::ZynButtonVariant::contained);
        props.borderRadius = 999;
        if (canProceed()) props.onPressed = [this] { next(); };
        next_->setProps(std::move(props));
    }
    void next() {
        // Checked again because the field's submit comes here directly, without passing through
        // the button.
        if (!canProceed()) return;
        field_->focusNode().unfocus();
        model_.completeUserNameSelection(text());
    }

    IntroFlowSurveyViewModel& model_;
    ThemedLabel* explanation_ = nullptr;
    zyn::InputField* field_ = nullptr;
    // The button belongs to the input field, so this pointer clears itself if the field deletes
    // it.
    QPointer<zyn::ZynButton> next_;
};

// The terms step: the Done button depends on the terms box, on the model's creation state and on
// the step's width, and refresh() has to run after a change of any of them.
class TermsStepContent final : public StepContent {
public:
    TermsStepContent(IntroFlowSurveyViewModel& model, const IntroFlowSurveyPageProps& page, QWidget* parent)
        : StepContent(parent), model_(model) {
        setObjectName(QStringLiteral("surveyTermsStep"));
        // The terms doodle decides when the step shows, also when it is not shown itself.
        auto* doodle = surveyDoodle(false, this);
        if (model.totalSteps() > 1) {
            add(counterLabel(model, this));
            add(doodle, 16, true);
        } else {
            // The doodle is not added as a row, so revealWith does not show it, yet its loading
            // still triggers the reveal.
            doodle->hide();
        }
        add(titleLabel(surveyTexts().onboardingSurveyStep1Title(), this), 16);
        // Holds its own copy of the page's properties. The path is appended to that of the site's
        // address: a base path "/en" becomes "/en/terms". Without a URL handler the links do
        // nothing.
        const auto open = [page](const QString& path) {
            if (!page.openUrl) return;
            QUrl url = page.websiteUrl;
            url.setPath(url.path() + path);
            page.openUrl(url);
        };
        terms_ = new TermsOfServiceCheckbox({false, [this] { toggle(terms_); }, [open] { open(QStringLiteral("/terms")); },
                                             [open] { open(QStringLiteral("/privacy-policy")); }},
                                            this);
        terms_->setObjectName(QStringLiteral("surveyTermsCheckbox"));
        add(terms_, 24);
        // The box's value lives in its properties: a click copies them, flips the value and sets
        // them back. Done reads the value when pressed, so no refresh is needed here.
        marketing_ = new zyn::FormInputCheckbox({surveyTexts().onboardingSurveyMarketingEmail(), false, true, [this] {
                                                     auto props = marketing_->props();
                                                     props.value = !props.value;
                                                     marketing_->setProps(props);
                                                 }},
                                                this);
        marketing_->setObjectName(QStringLiteral("surveyMarketingCheckbox"));
        add(marketing_, 12);
        done_ = new zyn::ZynButton({}, this);
        done_->setObjectName(QStringLiteral("surveyDoneButton"));
        done_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        add(done_, 24);
        finish();
        // The boxes and the button must exist before this line, because refresh() reads all three.
        listener_ = model.addListener([this] { refresh(); });
        refresh();
        revealWith(doodle->animation());
    }
    // The model outlives the step, so a listener left behind would call refresh() on a destroyed
    // widget.
    ~TermsStepContent() override { model_.removeListener(listener_); }
    bool termsAccepted() const { return terms_->value(); }

protected:
    void resizeEvent(QResizeEvent* event) override {
        StepContent::resizeEvent(event);
        refresh();  // full width
    }

private:
    void toggle(TermsOfServiceCheckbox* box) {
        box->setValue(!box->value());
        refresh();
    }
    // Sets the whole button anew. While the account is being created the label and style change
    // and the press action is left out, so a second click cannot start a second creation; when the
    // model reports the end, the action returns if the terms are still accepted.
    void refresh() {
        const bool creating = model_.isCreatingAccount();
        zyn::ZynButton::Props props;
        props.label = creating ? surveyTexts().onboardingTermsOfServiceButtonCreatingAccount() : surveyTexts().generalDone();
        props.style = zyn::PlainZynButtonStyle::make(creating ? zyn::ZynButtonVariant::outline : zyn::ZynButtonVariant::highContrast);
        props.borderRadius = 999;
        // The same width as the column's, so that the button fills it: 280 in a step 400 wide, 268
        // in one 300 wide.
        props.minSize = QSizeF(std::min(kColumnWidth, std::max(0.0, width() - 32.0)), 36);
        props.disabledOpacity = 0.35;
        if (terms_->value() && !creating) {
            props.onPressed = [this] { kit::startDetached(model_.completeStep1(marketing_->props().value)); };
        }
        done_->setProps(std::move(props));
    }

    IntroFlowSurveyViewModel& model_;
    TermsOfServiceCheckbox* terms_ = nullptr;
    zyn::FormInputCheckbox* marketing_ = nullptr;
    zyn::ZynButton* done_ = nullptr;
    zyn::ChangeNotifier::ListenerId listener_ = 0;
};

// The card: rounded 20, the page background's colour, the theme's shadow.
class SurveyCard final : public QWidget {
public:
    explicit SurveyCard(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("surveyCard"));
        zyn::QuillaneTheme::depend(this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const auto theme = zyn::QuillaneTheme::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A widget cannot paint outside its own rectangle, so this one is larger than the visible
        // card on each side and the shadow falls into that margin.
        const QRectF box = QRectF(rect()).adjusted(kShadowRoom, kShadowRoom, -kShadowRoom, -kShadowRoom);
        kit::paintBoxShadow(painter, box, 20, theme.boxShadowScheme().elevated);
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme.colorScheme().background);
        painter.drawRoundedRect(box, 20, 20);
    }

public:
    // The page adds this margin when it places the widget and takes it off again to find the
    // visible card; painting and layout must use the same value.
    static constexpr int kShadowRoom = 64;
};

}  // namespace

IntroFlowSurveyPage::IntroFlowSurveyPage(IntroFlowSurveyPageProps props, QWidget* parent)
    : QWidget(parent), props_(std::move(props)) {
    setObjectName(QStringLiteral("introFlowSurveyPage"));
    viewModel_ = std::make_unique<IntroFlowSurveyViewModel>(props_.services);
    const QPointer<IntroFlowSurveyPage> self(this);
    auto redirect = props_.redirectTo;
    // Must come before the first use of currentStep(), since this call chooses the step to begin
    // with.
    viewModel_->initialize(
        // The window's redirect, which outlives the page: the account's creation replaces the page
        // by the signed-in home before the backend's path can be followed.
        [redirect](const QString& path, const std::optional<QMap<QString, QString>>& query) {
            if (redirect) redirect(path, query);
        },
        [self](const QString& text) {
            // The creation can report an error after the page is gone; the guarded pointer is null
            // then and the message is dropped.
            if (self) zyn::showSnackbar(self, text, zyn::SnackbarType::error);
        },
        props_.showNameSelection);
    if (props_.tutorial) props_.tutorial->setTutorialRequested(true, false);

    const auto theme = zyn::QuillaneTheme::of(this);
    background_ = new OnboardingDoodleBackground(stepColor(theme, viewModel_->currentStep()), this);
    background_->setObjectName(QStringLiteral("surveyDoodleBackground"));
    card_ = new SurveyCard(this);
    // Must exist before showStep() and any layout, because applyTransition() reads its value.
    switch_ = std::make_unique<kit::AnimationDriver>(this, kit::AnimationDriver::Options{kStepSwitchMs, -1, 0, 1, 1});
    switch_->addListener([this] { applyTransition(); });
    // An outgoing step lives until the switch has completed. On the first step there is none, and
    // the check covers that.
    switch_->addStatusListener([this](kit::AnimationStatus status) {
        if (status == kit::AnimationStatus::completed && outgoing_) delete outgoing_.data();
    });
    // The model also notifies when the creation starts or ends; showStep() returns early then,
    // because the step is the same.
    viewModel_->addListener([this] { showStep(); });
    zyn::QuillaneTheme::depend(this, [this] {
        background_->setColor(stepColor(zyn::QuillaneTheme::of(this), viewModel_->currentStep()));
        update();
    });
    // Initializing the model notifies nobody, so the first step has to be shown by hand.
    showStep();
}

IntroFlowSurveyPage::~IntroFlowSurveyPage() {
    // The step contents listen to the view model: they go first.
    delete card_;
    viewModel_->dispose();
}

// The steps are children of the card, so deleting the card deletes the present step and one still
// outgoing.
QWidget* IntroFlowSurveyPage::buildStep(IntroFlowSurveyStep step) {
    if (step == IntroFlowSurveyStep::userNameSelection) return new NameStepContent(*viewModel_, card_);
    return new TermsStepContent(*viewModel_, props_, card_);
}

void IntroFlowSurveyPage::showStep() {
    const IntroFlowSurveyStep step = viewModel_->currentStep();
    if (shownStep_ == step) return;
    const bool first = !shownStep_;
    shownStep_ = step;
    background_->setColor(stepColor(zyn::QuillaneTheme::of(this), step));
    // A step left from an unfinished switch goes at once, so at most two steps exist at a time.
    if (outgoing_) delete outgoing_;
    outgoing_ = current_;
    current_ = buildStep(step);
    layoutCard();
    current_->show();
    // The first step starts at the end of the animation and so appears without a fade; a later one
    // runs from 0 to 1.
    if (first) {
        switch_->setValue(1);
    } else {
        switch_->setValue(0);
        switch_->animateTo(1, kStepSwitchMs, kit::curves::linear());
    }
    applyTransition();
}

void IntroFlowSurveyPage::applyTransition() {
    const double t = switch_->value();
    const QRect inner = card_->rect().adjusted(SurveyCard::kShadowRoom, SurveyCard::kShadowRoom, -SurveyCard::kShadowRoom,
                                               -SurveyCard::kShadowRoom);
    if (outgoing_) {
        // Out to the right by its own width, fading, easing in.
        const double eased = kit::curves::easeIn().transform(t);
        outgoing_->setGeometry(inner.translated(static_cast<int>(eased * inner.width()), 0));
        kit::setFadeOpacity(outgoing_, 1 - eased);
        if (t >= 1) outgoing_->hide();
    }
    if (current_) {
        // In place; invisible for the first half, then fading in on the spring.
        current_->setGeometry(inner);
        // The second half of the run is stretched to 0 … 1 for the curve: t = 0.4 gives 0, t =
        // 0.75 gives the curve at 0.5, and t = 1 gives the curve at 1. The clamp below keeps the
        // opacity in range whatever the curve returns.
        const double fade = t < 0.5 ? 0 : zyn::QuillaneCurves::spring01().transform((t - 0.5) * 2);
        kit::setFadeOpacity(current_, std::clamp(fade, 0.0, 1.0));
    }
}

bool IntroFlowSurveyPage::switching() const { return switch_->isAnimating(); }

// Takes the shadow's margin off the widget's whole-pixel geometry, so it can be up to a pixel
// larger than the size computed in layoutCard().
QRectF IntroFlowSurveyPage::cardRect() const {
    return QRectF(card_->geometry()).adjusted(SurveyCard::kShadowRoom, SurveyCard::kShadowRoom, -SurveyCard::kShadowRoom,
                                              -SurveyCard::kShadowRoom);
}

void IntroFlowSurveyPage::layoutCard() {
    background_->setGeometry(rect());
    // At most 480 × 600, 16 from every edge, centred in a box 50 taller above and below.
    const QRectF box = QRectF(rect()).adjusted(16, -50 + 16, -16, 50 - 16);
    const double w = std::min(480.0, box.width());
    const double h = std::min(600.0, box.height());
    const QRectF card(box.center().x() - w / 2, box.center().y() - h / 2, w, h);
    // Rounds outwards to whole pixels: in a page 1001 wide the widget's edges at 196.5 and 804.5
    // become 196 and 805.
    card_->setGeometry(card.adjusted(-SurveyCard::kShadowRoom, -SurveyCard::kShadowRoom, SurveyCard::kShadowRoom, SurveyCard::kShadowRoom)
                           .toAlignedRect());
    // The steps are placed by hand inside the card and not by a layout, so a new card size has to
    // be passed on to them, also in the middle of a switch.
    applyTransition();
}

void IntroFlowSurveyPage::resizeEvent(QResizeEvent* event) {
    layoutCard();
    QWidget::resizeEvent(event);
}

void IntroFlowSurveyPage::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), zyn::QuillaneTheme::of(this).colorScheme().backgroundSecondary);
}

}  // namespace quillane

#include "moc_intro_flow_survey_page.cpp"
