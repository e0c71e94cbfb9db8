#pragma once

// The question before a step that loses content (deleting tasks, converting an item), with
// "Don't show this again": once confirmed with the box ticked, that kind of question is never
// asked again and counts as confirmed.

#include "ui/quillane/business_logic/settings/local_settings.h"

#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace quillane {

class DIContainer;

class ConfirmationDialog final : public QWidget {
public:
    // The stored set of suppressed kinds.
    struct Services {
        std::function<QCoro::Task<DialogSet>()> suppressedDialogs;
        std::function<QCoro::Task<>(DoNotShowAgainDialogType)> suppressDialog;
    };
    static Services fromContainer(DIContainer& container);

    // True when the step is confirmed: at once for a suppressed kind, else after the dialog's
    // Confirm (the button, Enter or Space); Cancel, Escape and a click beside it answer false.
    static QCoro::Task<bool> show(QWidget* context, Services services, QString confirmLabel, DoNotShowAgainDialogType type, QString title,
                                  std::optional<QString> description = std::nullopt);

    struct Props {
        QString title;
        std::optional<QString> description;
        QString confirmLabel;
        // Called after Confirm with the checkbox's state.
        std::function<void(bool doNotShowAgain)> onConfirmed;
    };
    explicit ConfirmationDialog(Props props, QWidget* parent = nullptr);
    const Props& props() const { return props_; }

    const QString& title() const { return props_.title; }
    QWidget* confirmButton() const;
    QWidget* cancelButton() const;
    QWidget* doNotShowAgainBox() const;
    bool doNotShowAgain() const { return doNotShowAgain_; }
    void confirm();
    void cancel();

    static constexpr const char* kObjectName = "confirmationDialog";

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    Props props_;
    QWidget* dialog_ = nullptr;
    bool doNotShowAgain_ = false;
};

}  // namespace quillane
