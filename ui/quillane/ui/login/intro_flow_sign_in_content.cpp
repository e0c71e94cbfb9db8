/*
 * Builds the sign-in panel: a choice of sign-in methods, an email entry that replaces it, and a
 * separate view for after the link was sent. IntroFlowSignInContent keeps both of its forms alive
 * and moves between them with one animation value, from which applySwitch() derives position,
 * opacity and visibility. Requests run as detached tasks on a LoginViewModel held by reference, so
 * the model has to outlive these widgets and their requests. Widgets may disappear while a request
 * runs, so completions reach them through QPointer.
 */
#include "ui/quillane/ui/login/intro_flow_sign_in_content.h"

#include "kit/async/detached.h"
#include "kit/editor/model/attributed_text.h"
#include "kit/widgets/animation_driver.h"
#include "kit/widgets/curves.h"
#include "kit/widgets/key_handling.h"
#include "kit/widgets/transform_effect.h"
#include "ui/quillane/business_logic/auth/authentication_state.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/quillane/ui/login/login_view_model.h"
#include "ui/quillane/ui/onboarding/drawings/onboarding_doodle_background.h"
#include "ui/quillane/ui/onboarding/drawings/onboarding_drawings.h"
#include "ui/quillane/ui/onboarding/drawings/themed_label.h"
#include "ui/quillane/ui/onboarding/drawings/vector_animation.h"
#include "ui/quillane/utils/email_validator.h"
#include "ui/zyn_design/src/theme/color_scheme.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "ui/zyn_design/src/widgets/input_fields/input_field.h"

#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace quillane {

namespace {

constexpr std::int64_t kModeSwitchMs = 225;
const kit::Curve kModeCurve = kit::Curve::cubic(0.74, 0.08, 0.25, 0.93);
constexpr double kButtonWidth = 270;

const AppLocalizations& panelTexts() { return AppLocalizations::current(); }

// Font and colour are passed as functions of the theme data and not as fixed values, so the label
// can ask for them again with other data.
ThemedLabel* title(const QString& text, QWidget* parent) {
    return new ThemedLabel(
        text, [](const zyn::QuillaneThemeData& t) { return t.textTheme().h2; },
        [](const zyn::QuillaneThemeData& t) { return t.colorScheme().textPrimary; }, Qt::AlignCenter, parent);
}

// By default secondary and regular; the address in the link-sent view asks for the primary colour
// in bold.
ThemedLabel* body(const QString& text, QWidget* parent, bool secondary = true, bool strong = false) {
    return new ThemedLabel(
        text,
        [strong](const zyn::QuillaneThemeData& t) { return strong ? zyn::boldFont(t.textTheme().textMulti) : t.textTheme().textMulti; },
        [secondary](const zyn::QuillaneThemeData& t) { return secondary ? t.colorScheme().textSecondary : t.colorScheme().textPrimary; },
        Qt::AlignCenter, parent);
}

// The application's icon: a violet rounded square with its check.
class AppIcon final : public QWidget {
public:
    explicit AppIcon(QWidget* parent) : QWidget(parent) { setFixedSize(32, 32); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgb(0x6B, 0x66, 0xDA));
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
        QPen pen(zyn::onAccentRed(), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(pen);
        // Points are absolute for the 32 by 32 size fixed in the constructor, spanning 9 to 23
        // across and 11 to 21.5 down; another size would need other points.
        painter.drawPolyline(QPolygonF({QPointF(9, 16.5), QPointF(14, 21.5), QPointF(23, 11)}));
    }
};

zyn::ZynButton* methodButton(const QString& label, const zyn::QuillaneIconData& icon, zyn::ZynButtonVariant variant,
                             std::function<void()> onPressed, QWidget* parent) {
    zyn::ZynButton::Props props;
    props.label = label;
    props.icon = icon;
    props.style = zyn::IconZynButtonStyle::make(variant);
    // One fixed size for every method button keeps the column even, whatever the length of the
    // label.
    props.fixedSize = QSizeF(kButtonWidth, 32);
    props.borderRadius = 8;
    props.onPressed = std::move(onPressed);
    return new zyn::ZynButton(std::move(props), parent);
}

// Google (and Apple where offered) and "Continue with email".
class SignInButtons final : public QWidget {
public:
    SignInButtons(LoginViewModel& model, std::function<void()> onEmailPressed, QWidget* parent) : QWidget(parent), model_(model) {
        setObjectName(QStringLiteral("signInButtons"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addStretch(1);
        auto* header = new QWidget(this);
        header->setMaximumWidth(240);
        auto* headerColumn = new QVBoxLayout(header);
        headerColumn->setContentsMargins(0, 0, 0, 0);
        headerColumn->setSpacing(0);
        headerColumn->addWidget(new AppIcon(header), 0, Qt::AlignHCenter);
        headerColumn->addSpacing(16);
        headerColumn->addWidget(title(panelTexts().onboardingIntroFlowLoginTitle(), header));
        headerColumn->addSpacing(8);
        headerColumn->addWidget(body(panelTexts().onboardingIntroFlowLoginInfo(), header));
        column->addWidget(header, 0, Qt::AlignHCenter);
        column->addSpacing(32);
        auto* google = methodButton(panelTexts().loginButtonSignIn(), zyn::QuillaneIcons::google, zyn::ZynButtonVariant::highContrast,
                                    [this] { signIn(SignInMethodType::google); }, this);
        google->setObjectName(QStringLiteral("loginButtonSignIn"));
        column->addWidget(google, 0, Qt::AlignHCenter);
        // Asked once, while the column is built. The spacing is added along with the button, so
        // there is no double gap where Apple is not offered.
        if (model_.signInWithAppleSupported()) {
            column->addSpacing(8);
            auto* apple = methodButton(panelTexts().loginWithApple(), zyn::QuillaneIcons::apple, zyn::ZynButtonVariant::highContrast,
                                       [this] { signIn(SignInMethodType::apple); }, this);
            apple->setObjectName(QStringLiteral("loginWithApple"));
            column->addWidget(apple, 0, Qt::AlignHCenter);
        }
        column->addSpacing(8);
        auto* email = methodButton(panelTexts().loginWithEmail(), zyn::QuillaneIcons::mail, zyn::ZynButtonVariant::bright,
                                   std::move(onEmailPressed), this);
        email->setObjectName(QStringLiteral("loginWithEmail"));
        column->addWidget(email, 0, Qt::AlignHCenter);
        column->addStretch(1);
    }

private:
    // The window comes to the front and "Login" is tracked, whether or not the sign-in worked.
    void signIn(SignInMethodType method) {
        const QPointer<QWidget> self(this);
        // The lambda captures nothing on purpose: it is a temporary, and captures would be gone
        // once the coroutine resumes after its first suspension. Parameters are kept in the
        // coroutine's frame, though the model is only a reference there and must still exist.
        kit::startDetached([](LoginViewModel& model, QPointer<QWidget> view, SignInMethodType method) -> QCoro::Task<> {
            co_await model.login(method);
            // The panel may have been closed during the sign-in; then there is no window to raise,
            // and nothing is tracked either.
            if (!view) co_return;
            view->window()->raise();
            view->window()->activateWindow();
            model.trackEvent(QStringLiteral("Login"));
        }(model_, self, method));
    }

    LoginViewModel& model_;
};

// The address entry: close, title, the field with "Send link".
class EmailEntry final : public QWidget {
public:
    EmailEntry(LoginViewModel& model, std::function<void()> onExit, std::function<void()> onEmailSent, QWidget* parent)
        : QWidget(parent), model_(model), onEmailSent_(std::move(onEmailSent)) {
        setObjectName(QStringLiteral("signInEmailEntry"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addStretch(1);
        zyn::ZynButton::Props close;
        close.icon = zyn::QuillaneIcons::dismiss;
        close.style = zyn::IconZynButtonStyle::make(zyn::ZynButtonVariant::outline);
        close.fixedSize = QSizeF(32, 32);
        close.padding = QMarginsF();
        close.onPressed = std::move(onExit);
        auto* closeButton = new zyn::ZynButton(std::move(close), this);
        closeButton->setObjectName(QStringLiteral("signInEmailClose"));
        column->addWidget(closeButton, 0, Qt::AlignHCenter);
        column->addSpacing(16);
        column->addWidget(title(panelTexts().onboardingLoginEmailEnter(), this));
        column->addSpacing(24);
        zyn::InputField::Props field;
        field.autofocus = true;
        field.decoration.hintText = panelTexts().loginEmailHint();
        field.onChanged = [this](const QString&) { refreshSend(); };
        field.onSubmitted = [this](auto&, kit::FocusNode&) { submit(); };
        // May run while InputField is still being constructed, when field_ is not yet set; text()
        // then returns an empty string. Each run makes a new button and points send_ at it.
        field.trailingBuilder = [this](zyn::InputField& input) {
            send_ = new zyn::ZynButton({}, &input);
            send_->setObjectName(QStringLiteral("loginSendLink"));
            refreshSend();
            return QList<QWidget*>{send_};
        };
        field_ = new zyn::InputField(std::move(field), this);
        field_->setObjectName(QStringLiteral("loginEmailField"));
        kit::KeyHandlers::on(field_).addHandler([](QKeyEvent& event) {
            // Alt+N is reported as handled and does nothing here. The keypad flag is masked out
            // before the comparison, and a further modifier, as in Ctrl+Alt+N, leaves the key
            // ignored.
            const bool newTask = event.key() == Qt::Key_N && (event.modifiers() & ~Qt::KeypadModifier) == Qt::AltModifier;
            return newTask ? kit::KeyResult::handled : kit::KeyResult::ignored;
        });
        column->addWidget(field_);
        column->addStretch(1);
        setMaximumWidth(340);
    }
    void focusField() { field_->focusNode().requestFocus(); }

private:
    QString text() const { return field_ ? field_->controller().text().text() : QString(); }
    void refreshSend() {
        // Null before the trailing builder has run, and again if the button has been destroyed.
        if (!send_) return;
        zyn::ZynButton::Props props;
        props.label = panelTexts().loginSendLink();
        props.style = zyn::PlainZynButtonStyle::make(zyn::ZynButtonVariant::bright);
        props.borderRadius = 999;
        // The props are built anew each time, so leaving onPressed empty is what takes the press
        // away while the address is not valid or a request is running.
        if (canSubmitEmail(text(), submitting_)) props.onPressed = [this] { submit(); };
        send_->setProps(std::move(props));
    }
    void submit() {
        // Enter in the field comes here without passing the button, so the check is made again; it
        // also refuses a second Enter during a request.
        if (!canSubmitEmail(text(), submitting_)) return;
        field_->focusNode().unfocus();
        // Raised before the request starts, so the refresh that follows already removes the
        // button's press handler.
        submitting_ = true;
        refreshSend();
        // The request can end after this entry is gone, so both callbacks check a QPointer and do
        // not capture this directly.
        const QPointer<EmailEntry> self(this);
        auto failed = [self] {
            if (!self) return;
            self->submitting_ = false;
            self->refreshSend();
        };
        auto sent = [self] {
            if (!self) return;
            if (self->onEmailSent_) self->onEmailSent_();
            // The callback just called may have destroyed this entry, so the pointer is checked a
            // second time before its fields are touched.
            if (!self) return;
            self->field_->controller().setText(kit::editor::AttributedText());
            // Lowered only after the text is cleared, so a refresh set off by the clearing cannot
            // give the button a press handler again.
            self->submitting_ = false;
            self->refreshSend();
        };
        // One of the two callbacks has to come: submitting_ is lowered nowhere else, and while it
        // is raised the entry accepts no further address.
        kit::startDetached(model_.sendSignInLinkToEmail(text(), std::move(failed), std::move(sent)));
    }

    LoginViewModel& model_;
    std::function<void()> onEmailSent_;
    zyn::InputField* field_ = nullptr;
    QPointer<zyn::ZynButton> send_;
    bool submitting_ = false;
};

// The resend button's content: the icon and the label each switch from the first to the second
// form, the first fading out over the first half, the second fading in and sliding down from
// one and a half of its height above.
class ResendContent final : public QWidget {
public:
    explicit ResendContent(QWidget* parent) : QWidget(parent) {
        // This widget lies over the button that owns it, so clicks have to pass through to the
        // button.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // Two drivers, because the icon and the label run for different times: 250 for the icon
        // and 175 for the label, which therefore settles first.
        icon_ = std::make_unique<kit::AnimationDriver>(this, kit::AnimationDriver::Options{250, -1, 0, 1, 0});
        label_ = std::make_unique<kit::AnimationDriver>(this, kit::AnimationDriver::Options{175, -1, 0, 1, 0});
        icon_->addListener([this] { update(); });
        label_->addListener([this] { update(); });
        setMinimumSize(140, 20);
    }
    // Runs forward only; the content has no way back to its first form.
    void showSecond() {
        icon_->forward();
        label_->forward();
    }
    QSize sizeHint() const override { return QSize(150, 20); }

protected:
    void paintEvent(QPaintEvent*) override {
        const auto theme = zyn::QuillaneTheme::of(this);
        const auto& c = theme.colorScheme();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QFont font = theme.textTheme().controlsSingle.toFont();
        const QFontMetricsF metrics(font);
        const QString first = panelTexts().onboardingLoginEmailResend(), second = panelTexts().onboardingLoginEmailSent();
        // The wider of the two labels sets the width, so the icon and the text keep their place
        // when the label changes. In a width of 150 with a text width of 100, the icon starts at
        // (150 - 122) / 2 = 14 and the text at 36.
        const double textWidth = std::max(metrics.horizontalAdvance(first), metrics.horizontalAdvance(second));
        const double left = (width() - (16 + 6 + textWidth)) / 2;
        const QRectF iconRect(left, (height() - 16) / 2.0, 16, 16);
        const QRectF textRect(left + 22, 0, textWidth + 2, height());
        const auto draw = [&](double value, const std::function<void(const QRectF&, double)>& firstForm,
                              const std::function<void(const QRectF&, double)>& secondForm, const QRectF& box) {
            // Doubling the value makes the first form vanish at the halfway point: 0.25 takes the
            // curve at 0.5, and from 0.5 on nothing is left to draw.
            const double out = 1 - kit::curves::easeIn().transform(std::min(1.0, value * 2));
            if (out > 0) firstForm(box, out);
            const double in = kit::Curve::cubic(0.4, 0.0, 0.2, 1.0).transform(value);
            // Starts one and a half box heights above and ends in the box: with a 16-high icon and
            // an eased value of 0.5, the shift is -12. In the first half both forms can be drawn
            // at once.
            if (in > 0) secondForm(box.translated(0, -1.5 * box.height() * (1 - in)), in);
        };
        const auto icon = [&](const zyn::QuillaneIconData& data, QColor color) {
            return [&painter, data, color](const QRectF& box, double opacity) {
                painter.setOpacity(opacity);
                zyn::paintQuillaneIcon(painter, box, {data, 16.0, color, false, zyn::BoxFit::contain}, {});
                // Back to full opacity, since the painter is shared and the setting would carry
                // over to the next form drawn.
                painter.setOpacity(1);
            };
        };
        const auto label = [&](const QString& text, QColor color) {
            return [&painter, &font, text, color](const QRectF& box, double opacity) {
                painter.setOpacity(opacity);
                painter.setFont(font);
                painter.setPen(color);
                painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, text);
                painter.setOpacity(1);
            };
        };
        // The second forms begin above their boxes; the clip keeps them inside the widget until
        // they slide in.
        painter.setClipRect(rect());
        draw(icon_->value(), icon(zyn::QuillaneIcons::link, c.textPrimary), icon(zyn::QuillaneIcons::check, c.blue), iconRect);
        draw(label_->value(), label(first, c.textPrimary), label(second, c.blue), textRect);
    }

private:
    std::unique_ptr<kit::AnimationDriver> icon_, label_;
};

// The title of the link-sent view: empty until its drawing has loaded.
class EmailSentTitle final : public QWidget {
public:
    explicit EmailSentTitle(QWidget* parent) : QWidget(parent) {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);
        auto* heading = title(panelTexts().onboardingLoginEmailHeader(), this);
        column->addWidget(heading);
        const QSizeF size = drawings::emailSentDoodleSize();
        auto* doodle = new DrawingView(size, drawings::kEmailSentDoodleMs, [](QPainter& painter, const QRectF& rect, double progress) {
            drawings::paintEmailSentDoodle(painter, rect, progress, zyn::accentRed(), zyn::accentRed());
        }, this);
        doodle->setFixedSize(size.toSize());
        column->addWidget(doodle, 0, Qt::AlignHCenter);
        // Heading and drawing are hidden together and shown together, so the heading never stands
        // above an empty space. Hidden widgets take no room in the column, so the view below
        // shifts when they appear.
        heading->hide();
        doodle->hide();
        // The lambda holds plain pointers; both widgets are children of this one, which is also
        // the connection's context, so the connection does not outlast them.
        connect(&doodle->animation(), &VectorAnimation::loaded, this, [heading, doodle] {
            heading->show();
            doodle->show();
            doodle->animation().play();
        });
    }
};

}  // namespace

// The one rule for both the button's state and submit(), so a button that can be pressed is never
// refused by its own check.
bool canSubmitEmail(const QString& text, bool isSubmitting) { return !isSubmitting && isValidEmail(text); }

IntroFlowSignInContent::IntroFlowSignInContent(LoginViewModel& model, std::function<void()> onEmailSent, QWidget* parent)
    : QWidget(parent), model_(model), onEmailSent_(std::move(onEmailSent)) {
    setObjectName(QStringLiteral("introFlowSignInContent"));
    buttons_ = new SignInButtons(model_, [this] { setEmailMode(true); }, this);
    // The callback is looked up through this when the link has been sent, and may be empty. It can
    // lead to this panel being removed, which EmailEntry allows for after the call.
    email_ = new EmailEntry(model_, [this] { setEmailMode(false); }, [this] {
        if (onEmailSent_) onEmailSent_();
    }, this);
    switch_ = std::make_unique<kit::AnimationDriver>(this, kit::AnimationDriver::Options{kModeSwitchMs, -1, 0, 1, 0});
    switch_->addListener([this] { applySwitch(); });
    // The driver starts at 0 and has not reported a change yet, so the first placement is made by
    // hand: buttons shown, email entry hidden. Both widgets have to exist by now.
    applySwitch();
}

IntroFlowSignInContent::~IntroFlowSignInContent() = default;

void IntroFlowSignInContent::setEmailMode(bool on) {
    // A repeated request for the current mode must not restart the animation or take the focus
    // again.
    if (on == emailMode_) return;
    // Set before the animation starts, because applySwitch() chooses its easing by the mode being
    // entered.
    emailMode_ = on;
    switch_->animateTo(on ? 1 : 0, kModeSwitchMs, kModeCurve);
    // The cast holds because the constructor assigns email_ an EmailEntry, whose type is known
    // only in this source file.
    if (on) static_cast<EmailEntry*>(email_)->focusField();
}

void IntroFlowSignInContent::focusEmailEntry() {
    // Does nothing while the buttons are shown, so a caller need not know the mode, and a hidden
    // field does not get the focus.
    if (emailMode_) static_cast<EmailEntry*>(email_)->focusField();
}

void IntroFlowSignInContent::applySwitch() {
    const double t = switch_->value();
    const auto place = [this](QWidget* view, double shown) {
        // In from a quarter of its height below, fading: eased out coming, in going.
        const QSize size(std::min(width(), view == email_ ? 340 : 270), std::max(0, height()));
        // Centred within the panel: in a width of 300 the buttons keep 270 and start at 15, while
        // the email entry, allowed up to 340, takes the full 300.
        const int left = (width() - size.width()) / 2;
        // With a height of 400, a view shown by half lies 50 below its place, and one that is just
        // appearing lies almost 100 below.
        const double offset = (1 - shown) * size.height() / 4.0;
        view->setGeometry(QRect(QPoint(left, static_cast<int>(std::lround(offset))), size));
        kit::setFadeOpacity(view, shown);
        // Opacity alone would leave a fully faded view in place to take clicks meant for the
        // other, so at 0 it is hidden.
        view->setVisible(shown > 0);
    };
    // Both formulas give 0 at 0 and 1 at 1 and differ between: at t = 0.5 the email entry is shown
    // by 0.75 when coming in and by 0.25 when going out. The buttons take the rest, so the two
    // shares add up to 1.
    const double emailShown = emailMode_ ? 1 - (1 - t) * (1 - t) : t * t;
    place(email_, emailShown);
    place(buttons_, 1 - emailShown);
}

void IntroFlowSignInContent::resizeEvent(QResizeEvent* event) {
    // The two views are in no layout, so a new size reaches them only through this call; it uses
    // the current animation value and so also works in the middle of a switch.
    applySwitch();
    QWidget::resizeEvent(event);
}

IntroFlowEmailSentContent::IntroFlowEmailSentContent(LoginViewModel& model, std::function<void()> onUseAnotherAccount, QWidget* parent)
    : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("introFlowEmailSentContent"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addStretch(1);
    column->addWidget(new EmailSentTitle(this), 0, Qt::AlignHCenter);
    column->addSpacing(24);
    column->addWidget(body(panelTexts().onboardingLoginEmailMagicLinkWasSent(), this), 0, Qt::AlignHCenter);
    column->addSpacing(4);
    // Without a stored address the label starts empty. The shown text is remembered so that
    // refreshAddress() can tell a real change from other notifications.
    shownAddress_ = model_.email().value_or(QString());
    auto* address = body(shownAddress_, this, false, true);
    address->setObjectName(QStringLiteral("emailSentAddress"));
    address_ = address;
    column->addWidget(address, 0, Qt::AlignHCenter);
    column->addSpacing(32);
    column->addWidget(body(panelTexts().onboardingLoginEmailNotReceived(), this), 0, Qt::AlignHCenter);
    column->addSpacing(12);
    auto* buttons = new QWidget(this);
    buttons->setFixedWidth(275);
    auto* buttonColumn = new QVBoxLayout(buttons);
    buttonColumn->setContentsMargins(0, 0, 0, 0);
    buttonColumn->setSpacing(8);
    zyn::ZynButton::Props resend;
    resend.style = zyn::PlainZynButtonStyle::make(zyn::ZynButtonVariant::contained);
    resend.fixedSize = QSizeF(275, 32);
    resend.borderRadius = 8;
    // Created with empty props, because the content needs the button as its parent and the press
    // handler needs the content; the real props follow once both exist.
    auto* resendButton = new zyn::ZynButton({}, buttons);
    resendButton->setObjectName(QStringLiteral("onboardingLoginEmailResend"));
    auto* content = new ResendContent(resendButton);
    resendButton->setChild(content);
    const QPointer<ResendContent> shown(content);
    resend.onPressed = [this, shown] {
        // One resend per view: the flag is raised before the request starts, and later presses end
        // here whatever became of it.
        if (resent_) return;
        resent_ = true;
        // The label changes with the press itself; the request starts afterwards and its result is
        // not awaited here.
        if (shown) shown->showSecond();
        kit::startDetached(model_.resendEmailLink());
    };
    resendButton->setProps(std::move(resend));
    buttonColumn->addWidget(resendButton);
    zyn::ZynButton::Props another;
    another.label = panelTexts().onboardingLoginUseAnotherAccount();
    another.icon = zyn::QuillaneIcons::person;
    another.style = zyn::IconZynButtonStyle::make(zyn::ZynButtonVariant::outline);
    another.fixedSize = QSizeF(275, 32);
    another.borderRadius = 8;
    another.onPressed = std::move(onUseAnotherAccount);
    auto* anotherButton = new zyn::ZynButton(std::move(another), buttons);
    anotherButton->setObjectName(QStringLiteral("onboardingLoginUseAnotherAccount"));
    buttonColumn->addWidget(anotherButton);
    column->addWidget(buttons, 0, Qt::AlignHCenter);
    column->addStretch(1);
    // Registered last, when the address label exists for refreshAddress() to write to.
    listener_ = model_.addListener([this] { refreshAddress(); });
}

// The listener captures this, so it has to be removed before the view goes, or the next
// notification would call into a destroyed object. The model must therefore still be alive here.
IntroFlowEmailSentContent::~IntroFlowEmailSentContent() { model_.removeListener(listener_); }

void IntroFlowEmailSentContent::refreshAddress() {
    // A forgotten address stays on screen while the curtains close.
    const auto email = model_.email();
    // Notifications also come for other changes; only a present and different address gets through
    // to the label.
    if (!email || *email == shownAddress_) return;
    shownAddress_ = *email;
    if (auto* label = qobject_cast<QLabel*>(address_.data())) label->setText(shownAddress_);
}

}  // namespace quillane

#include "moc_intro_flow_sign_in_content.cpp"
