#pragma once

// The talk dialog's language button: the dictation language's subtag in upper case in a fully
// rounded outline. A press opens "Choose a language" (the voice backend's languages, searched as
// typed); choosing another language calls back, after "Restart recording?" when it asks first.

#include "ui/quillane/ui/popovers/selection_popover_host.h"
#include "ui/zyn_utils/change_notifier.h"

#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace zyn {
class ZynButton;
}

namespace quillane::talk {

class TalkLanguageSelectionViewModel;

// The list of "Choose a language": the selected language first, a choice closes it.
class TalkLanguagesPopover final : public SelectionPopoverHost {
    Q_OBJECT
public:
    struct Props {
        QString selectedCode;
        std::function<void(const QString& code)> onSelected;
        std::function<std::shared_ptr<TalkLanguageSelectionViewModel>()> makeViewModel;
    };
    static constexpr double popoverWidth = 240;

    explicit TalkLanguagesPopover(Props props, QWidget* parent = nullptr);
    ~TalkLanguagesPopover() override;

private:
    void rebuild() override;

    std::shared_ptr<TalkLanguageSelectionViewModel> model_;
    zyn::ChangeNotifier::ListenerId listener_ = 0;
};

class LanguageSelectionButton final : public QWidget {
    Q_OBJECT
public:
    struct Props {
        QString languageCode;
        std::function<void(const QString& code)> onLanguageSelected;
        // The confirmation's "Don't show this again" box was ticked.
        std::function<void(bool doNotShowAgain)> onDoNotShowAgain;
        bool enabled = true;
        bool askForConfirmation = false;
        std::function<std::shared_ptr<TalkLanguageSelectionViewModel>()> makeViewModel;
    };
    explicit LanguageSelectionButton(Props props, QWidget* parent = nullptr);
    ~LanguageSelectionButton() override;

    void setProps(Props props);
    const Props& props() const { return props_; }
    zyn::ZynButton* button() const { return button_; }

    // Opens the list of languages; ends when it has closed.
    QCoro::Task<> open();
    // A language was chosen in the list: nothing for the current one, else (after the question
    // when it asks) the callback.
    QCoro::Task<> choose(QString code);

private:
    void rebuild();

    Props props_;
    zyn::ZynButton* button_ = nullptr;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillane::talk
