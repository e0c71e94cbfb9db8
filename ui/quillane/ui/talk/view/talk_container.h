#pragma once

// Everything the talk dialog shows: the target selector, the live waveform and the bottom bar
// with the language, pause and main buttons. The container turns the capture states into what
// is shown and allowed, shows the error and success snackbars and carries out the success
// behaviour; the dictation's view model (a new one per content) does the work.

#include "kit/async/subscription.h"
#include "ui/quillane/business_logic/analytics/analytics_event.h"
#include "ui/quillane/business_logic/talk/talk_breadcrumbs.h"
#include "ui/quillane/business_logic/talk/talk_messages.h"
#include "ui/quillane/ui/talk/talk_setup_view_model.h"
#include "ui/quillane/ui/talk/talk_target_manager.h"
#include "ui/zyn_design/src/widgets/snackbar/snackbar_entry.h"
#include "ui/zyn_utils/change_notifier.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>

namespace kit {
class AppLifecycle;
}
namespace zyn {
class Waveform;
class ZynButton;
}  // namespace zyn

namespace kit {
class AnimationDriver;
}
namespace quillane {
class DocumentMetadataButton;
class DocumentSelectionViewModel;
class ErrorReportingService;
}  // namespace quillane

namespace quillane::talk {

class LanguageSelectionButton;
class TalkLanguageSelectionViewModel;
class MeetingViewModel;
class TalkBaseViewModel;
class TalkSetup;
class TalkViewModel;
enum class TalkSuccessBehavior { showSnackbar, closeDialog };

struct TalkContainerServices {
    // A new dictation view model each time the content is shown.
    std::function<std::shared_ptr<TalkViewModel>()> makeViewModel;
    // A new meeting view model each time the content is shown in meeting mode.
    std::function<std::shared_ptr<MeetingViewModel>()> makeMeetingViewModel;
    // The set-up's view model, one per container.
    std::function<std::shared_ptr<TalkSetupViewModel>()> makeSetupViewModel;
    // Where a failed set-up is reported.
    std::shared_ptr<ErrorReportingService> errors;
    std::function<std::shared_ptr<DocumentSelectionViewModel>()> makeDocumentsViewModel;
    std::function<std::shared_ptr<TalkLanguageSelectionViewModel>()> makeLanguagesViewModel;
    std::function<void(AnalyticsEvent)> track;
    std::shared_ptr<TalkBreadcrumbLogger> breadcrumbs;
    // Pushes a route on the window's router ("tasks/<id>" relative to the current one); a
    // meeting's transcript opens with "/lists/<list id>/transcripts/<meeting id>".
    std::function<void(const QString& route)> openRoute;
    // The window's application lifecycle (none: always in the foreground).
    kit::AppLifecycle* lifecycle = nullptr;
    // The language subtag of the system's locale ("he" for "iw").
    QString systemLanguageCode;
};

struct TalkContainerOptions {
    TalkOpenedSource source = TalkOpenedSource::shortcuts;
    TalkMode mode = TalkMode::talk;
    TalkTargetIdentifier initialTarget = InboxTargetIdentifier{};
    bool fixedTarget = false;
    TalkSuccessBehavior successBehavior = TalkSuccessBehavior::showSnackbar;
    zyn::SnackbarPlacement snackbarPlacement = zyn::SnackbarPlacement::bottomLeft;
    // Closes the dialog (pops its route).
    std::function<void()> closeDialog;
};

// The dictation's or the meeting's content; its view model lives as long as it does.
class TalkContent final : public QWidget {
    Q_OBJECT
public:
    TalkContent(TalkContainerServices services, TalkContainerOptions options, QWidget* parent = nullptr);
    ~TalkContent() override;

    TalkBaseViewModel& viewModel() const { return *vm_; }
    zyn::Waveform* waveform() const { return waveform_; }
    zyn::ZynButton* mainButton() const { return main_; }
    zyn::ZynButton* pauseButton() const { return pause_; }
    LanguageSelectionButton* languageButton() const { return language_; }
    DocumentMetadataButton* targetButton() const { return target_; }
    // The text of the snackbar this content showed last ("" before any).
    const QString& lastSnackbar() const { return lastSnackbar_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Return, Enter and Space run the main button's action while it is enabled.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void keepKeyboard();
    void sync();
    void syncTarget();
    void runMainAction();
    void onStateChanged();
    void onSuccess(const TalkTargetStub& stub);
    void showSnackbar(const QString& message, zyn::SnackbarType type, std::function<void()> open);
    void track(const QString& event);

    TalkContainerServices services_;
    TalkContainerOptions options_;
    std::shared_ptr<TalkBaseViewModel> vm_;
    zyn::ChangeNotifier::ListenerId listener_ = 0;
    QWidget* targetRow_ = nullptr;
    DocumentMetadataButton* target_ = nullptr;
    std::optional<std::pair<TalkTargetStub, bool>> shownTarget_;
    zyn::Waveform* waveform_ = nullptr;
    LanguageSelectionButton* language_ = nullptr;
    zyn::ZynButton* pause_ = nullptr;
    zyn::ZynButton* main_ = nullptr;
    std::function<void()> dismissSnackbar_;
    QString lastSnackbar_;
    std::uint64_t lifecycleListener_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The dialog's whole inside: logs "Talk opened" and "Talk closed", prepares the set-up and shows
// it (the tutorial, the missing permissions) until the capture may start, then the content.
class TalkContainer final : public QWidget {
    Q_OBJECT
public:
    TalkContainer(TalkContainerServices services, TalkContainerOptions options, QWidget* parent = nullptr);
    ~TalkContainer() override;

    // None until the set-up has finished, while it shows and after the content went.
    TalkContent* content() const { return content_; }
    // None until the set-up has finished and while the content shows.
    TalkSetup* setup() const { return setupView_; }
    TalkSetupViewModel& setupViewModel() const { return *setup_; }
    bool isSetUp() const { return initialized_; }

private:
    void follow();
    void show(QWidget* view);

    TalkContainerServices services_;
    TalkContainerOptions options_;
    TalkOpenedSource source_;
    std::shared_ptr<TalkBreadcrumbLogger> breadcrumbs_;
    std::shared_ptr<TalkSetupViewModel> setup_;
    zyn::ChangeNotifier::ListenerId setupListener_ = 0;
    bool initialized_ = false;
    TalkContent* content_ = nullptr;
    TalkSetup* setupView_ = nullptr;
    QWidget* shown_ = nullptr;
    // The view before, fading out above the new one until the switch ends.
    QPointer<QWidget> outgoing_;
    std::unique_ptr<kit::AnimationDriver> fadeIn_;
    int fadeListener_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillane::talk
