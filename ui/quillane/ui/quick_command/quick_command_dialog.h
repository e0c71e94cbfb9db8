#pragma once

// The quick command as a dialog in a main window: the same content over a light scrim, its top
// 30 % down the window, that also creates lists. A made task or list, Escape with nothing to
// cancel, or a press on the scrim closes it.

#include "ui/quillane/ui/due_date/due_date_match_finder.h"

#include <qcoro/qcorotask.h>

#include <QRgb>
#include <QString>

#include <exception>
#include <functional>
#include <memory>

class QWidget;

namespace quillane {

class QuickCommandViewModel;

// The dialog's scrim: black at 20 %.
inline constexpr QRgb kQuickCommandDialogBarrier = 0x33000000;

struct QuickCommandDialogParts {
    std::shared_ptr<QuickCommandViewModel> viewModel;
    std::shared_ptr<DateTimeRecognizers> recognizers;
    // Shows a list just made (pushes "/lists/<id>").
    std::function<void(const QString& listId)> openList;
    // Where failures of what nobody waits for go (a task that could not be made).
    std::function<void(std::exception_ptr)> reportError;
    // Optional: the "Talk" row, which closes the dialog and opens the dictation.
    std::function<void()> openTalk;
    // Optional: the "Summarize a meeting" row (shown while `meetingSummariesFlag` is on), which
    // closes the dialog and opens the talk dialog in meeting mode.
    std::function<void()> openMeetingSummaries;
    bool meetingSummariesFlag = false;
};

// The dialog's one route identity ({"modal": "QuickCommandDialog"}), for the open-dialog checks.
const void* quickCommandDialogRoute();

// Opens the dialog in the window of `context`; ends when it has closed.
QCoro::Task<> showQuickCommandDialog(QWidget* context, bool openedUsingShortcut, QuickCommandDialogParts parts);

}  // namespace quillane
