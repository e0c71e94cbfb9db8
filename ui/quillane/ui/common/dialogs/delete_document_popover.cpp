#include "ui/quillane/ui/common/dialogs/delete_document_popover.h"

#include "kit/async/detached.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/zyn_design/src/widgets/modal/modal_dialog.h"

#include <QEvent>
#include <QPointer>

namespace quillane {

namespace {

// Gives "Delete" the keyboard each time the card shows, after the modal's own move of the focus
// to its content: focused before that, Enter would land on whatever the modal focused.
class FocusPrimaryOnShow final : public QObject {
public:
    FocusPrimaryOnShow(QWidget* dialog, QWidget* primary) : QObject(dialog), primary_(primary) { dialog->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            QMetaObject::invokeMethod(this, [primary = primary_] {
                if (primary) primary->setFocus(Qt::OtherFocusReason);
            }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    QPointer<QWidget> primary_;
};

}  // namespace

QWidget* makeDeleteDocumentPopover(const QString& title, std::function<void()> onConfirm, std::function<void()> onCancel, QWidget* parent) {
    const AppLocalizations& t = AppLocalizations::current();
    zyn::ModalDialog::Props props;
    props.title = t.generalListDelete();
    props.description = t.deleteListModalDescription(title);
    props.primaryAction = {QStringLiteral("delete_list_modal_primary_action"), t.deleteListModalButton(), std::move(onConfirm), true};
    props.secondaryAction = {QStringLiteral("delete_list_modal_secondary_action"), t.cancel(), std::move(onCancel), false};
    auto* dialog = new zyn::ModalDialog(std::move(props), parent);
    if (dialog->primaryButton()) {
        dialog->primaryButton()->setFocus(Qt::OtherFocusReason);
        new FocusPrimaryOnShow(dialog, dialog->primaryButton());
    }
    return dialog;
}

void showDeleteDocumentPopover(QWidget* context, const QString& title, std::function<void()> onConfirm) {
    kit::startDetached([](QPointer<QWidget> context, QString title, std::function<void()> onConfirm) -> QCoro::Task<> {
        if (!context) co_return;
        auto showing = zyn::showZynModal<bool>(context, [title]() -> QWidget* {
            auto holder = std::make_shared<QPointer<QWidget>>();
            QWidget* card = makeDeleteDocumentPopover(
                title, [holder] { if (*holder) zyn::closeModal(*holder, true); }, [holder] { if (*holder) zyn::closeModal(*holder, false); });
            *holder = card;
            return card;
        });
        const auto confirmed = co_await std::move(showing);
        if (confirmed.value_or(false) && onConfirm) onConfirm();
    }(context, title, std::move(onConfirm)));
}

}  // namespace quillane
