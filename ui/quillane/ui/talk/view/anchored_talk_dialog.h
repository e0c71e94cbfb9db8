#pragma once

// The talk dialog: a panel 322 wide that grows out of the control that opened it (or rises
// from the bottom centre of the window) over a transparent barrier (with `blurBackground`, the
// window behind blurs in with it), and holds the talk container. Only one is open at a time; a
// click beside it, Escape, or the container (a success that closes, the snackbar's Open) closes
// it with its closing animation. A window that turns (becomes higher than wide, or wider than
// high) closes it at once.

#include "ui/quillane/ui/talk/view/talk_container.h"

#include <QMarginsF>
#include <QRectF>

#include <qcoro/qcorotask.h>

#include <optional>

class QWidget;

namespace quillane::talk {

struct TalkDialogOptions {
    TalkOpenedSource source = TalkOpenedSource::shortcuts;
    TalkMode mode = TalkMode::talk;
    // In window coordinates; none: a zero-size rectangle at the window's bottom centre.
    std::optional<QRectF> anchorRect;
    std::optional<TalkTargetIdentifier> initialTarget;  // none: the Inbox
    bool fixedTarget = false;
    bool blurBackground = false;
    TalkSuccessBehavior successBehavior = TalkSuccessBehavior::showSnackbar;
    // Its own snackbars, between the dialog's edges just above it; else the window's.
    bool includeSnackbarHost = false;
    bool dockToBottom = true;
    QMarginsF anchorInsets;
    QMarginsF transitionInsets = QMarginsF(0, 20, 0, -20);
};

// The dialog's route identity ({"modal": "AnchoredTalkDialog"}), for the open-dialog checks.
const void* talkDialogRoute();
// Whether a talk dialog is open in the window of `context`.
bool isTalkDialogOpen(QWidget* context);

// Opens the dialog in the window of `context` (nothing while one is open there); ends when it
// has closed.
QCoro::Task<> showTalkDialog(QWidget* context, TalkDialogOptions options, TalkContainerServices services);

// The open dialog's container in the window of `context`, or null.
TalkContainer* openTalkContainer(QWidget* context);

}  // namespace quillane::talk
