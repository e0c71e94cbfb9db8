/*
 * Runs a caller-built card as a modal in a detached coroutine, so callers return without waiting
 * for the answer and hear only of a confirmation, and keeps a chosen widget focused at each show
 * of its dialog.
 */
#include "ui/quillane/ui/common/dialogs/confirm_modal.h"

#include "kit/async/detached.h"
#include "ui/zyn_design/src/widgets/modal/modal_dialog.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace quillane {

namespace {

class FocusOnShow final : public QObject {
public:
    FocusOnShow(QWidget* dialog, QWidget* target) : QObject(dialog), target_(target) { dialog->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            // Queued, so it runs from the event loop after the show has been handled; a deleted
            // filter or target turns it into nothing.
            QMetaObject::invokeMethod(this, [target = target_] {
                if (target) target->setFocus(Qt::OtherFocusReason);
            }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    QPointer<QWidget> target_;
};

}  // namespace

void focusOnEachShow(QWidget* dialog, QWidget* target) {
    if (dialog && target) new FocusOnShow(dialog, target);
}

void showConfirmModal(QWidget* context, std::function<QWidget*(std::function<void()> confirm, std::function<void()> cancel)> makeCard,
                      std::function<void()> onConfirm) {
    // Everything is passed as parameters, which the coroutine frame keeps; captures would die with
    // this temporary lambda.
    kit::startDetached([](QPointer<QWidget> context, std::function<QWidget*(std::function<void()>, std::function<void()>)> makeCard,
                          std::function<void()> onConfirm) -> QCoro::Task<> {
        if (!context) co_return;
        auto showing = zyn::showZynModal<bool>(context, [makeCard]() -> QWidget* {
            // The card's actions are built before the card exists, so they share a slot filled in
            // afterwards; calls while it is empty do nothing.
            auto holder = std::make_shared<QPointer<QWidget>>();
            QWidget* card = makeCard([holder] { if (*holder) zyn::closeModal(*holder, true); }, [holder] { if (*holder) zyn::closeModal(*holder, false); });
            *holder = card;
            return card;
        });
        const auto confirmed = co_await std::move(showing);
        if (confirmed.value_or(false) && onConfirm) onConfirm();
    }(context, std::move(makeCard), std::move(onConfirm)));
}

}  // namespace quillane
