#pragma once

// The sign-in panel of the intro page and the view of its link-sent layer: the methods (Google,
// the e-mail link), the address entry with "Send link", and the confirmation with "Resend link"
// and "Use another account". They read and call the page's LoginViewModel and keep only what
// their controls need.
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace kit {
class AnimationDriver;
}
namespace zyn {
class InputField;
class ZynButton;
}

namespace quillane {

class LoginViewModel;
class DrawingView;

// Whether "Send link" may be pressed for the text as typed (not trimmed).
bool canSubmitEmail(const QString& text, bool isSubmitting);

class IntroFlowSignInContent final : public QWidget {
    Q_OBJECT
public:
    IntroFlowSignInContent(LoginViewModel& model, std::function<void()> onEmailSent, QWidget* parent = nullptr);
    ~IntroFlowSignInContent() override;
    bool showsEmailEntry() const { return emailMode_; }
    void setEmailMode(bool on);
    // Back from the link-sent view: the address entry, when it shows, takes the keyboard again.
    void focusEmailEntry();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void applySwitch();

    LoginViewModel& model_;
    std::function<void()> onEmailSent_;
    QWidget* buttons_;
    QWidget* email_;
    bool emailMode_ = false;
    std::unique_ptr<kit::AnimationDriver> switch_;
};

class IntroFlowEmailSentContent final : public QWidget {
    Q_OBJECT
public:
    IntroFlowEmailSentContent(LoginViewModel& model, std::function<void()> onUseAnotherAccount, QWidget* parent = nullptr);
    ~IntroFlowEmailSentContent() override;
    bool resent() const { return resent_; }

private:
    void refreshAddress();

    LoginViewModel& model_;
    std::uint64_t listener_ = 0;
    QPointer<QWidget> address_;
    QString shownAddress_;
    bool resent_ = false;
};

}  // namespace quillane
