#pragma once

// What the talk dialog shows and allows in each capture state, widget-free: the waveform's look,
// the main button, which controls take input, the error and success texts, where the success's
// Open goes, the language button's label, the target the shortcut opens on for a route, and the
// dialog's frame geometry.

#include "ui/quillane/business_logic/talk/talk_messages.h"
#include "ui/quillane/ui/talk/talk_state_machine.h"
#include "ui/quillane/ui/talk/talk_target_manager.h"
#include "ui/zyn_design/src/widgets/waveform/waveform_snapshot.h"

#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

namespace quillane::talk {

zyn::WaveformState talkWaveformState(const TalkState& state, const TalkState& previous, bool isBackFromError, bool isWaitingForSound);

struct TalkMainButton {
    enum class Action { none, startOver, submit, restartListening };
    QString label;
    bool enabled = false;
    Action action = Action::none;
    friend bool operator==(const TalkMainButton&, const TalkMainButton&) = default;
};
// "Try again" in an error, "Go again" in the restart state (while online), else "Done" (enabled
// while listening or paused once there was sound).
TalkMainButton talkMainButton(const TalkState& state, bool isWaitingForSound, bool isOffline);

bool talkPauseEnabled(const TalkState& state);
bool talkLanguageButtonEnabled(const TalkState& state, bool isOffline);
// The confirmation is asked only while a recording runs (the four listening states).
bool talkLanguageChangeAsks(const TalkState& state, bool askForConfirmation);
bool talkTargetSelectable(const TalkState& state, bool fixedTarget);

// The error snackbar's text for an error state's kind.
QString talkErrorText(const ErrorStateKind& kind);

// "📥 Inbox", "🗓 Today", a list's emoji and title; none for a task.
std::optional<QString> talkTargetName(const TalkTargetStub& stub);
// "Tasks created", or "Tasks created in: " before the target's name.
QString talkSuccessPrefix(const TalkTargetStub& stub);
// The success snackbar's text: "Tasks created", or the prefix, the target's name and a space.
QString talkSuccessMessage(const TalkTargetStub& stub);
// Where the success's Open goes: "tasks/<id>" (relative), "/lists/<id>", "/today", "/inbox".
QString talkTargetRoute(const TalkTargetStub& stub);

// The language subtag in upper case: "en-GB" shows "EN".
QString talkLanguageLabel(const QString& languageCode);

// The target of a dictation opened by the shortcut or the quick command, read from the route's
// path: "inbox" the Inbox, "today" Today, "lists/<id>" that list (the empty segments and
// "sidebar" left out); anything else none (the Inbox).
std::optional<TalkTargetIdentifier> talkTargetFromRoute(const QString& path);

// The dialog's frame: 322 by 322 / 1.01470588235.
QSizeF talkDialogFrameSize();
struct TalkDialogGeometry {
    QSizeF window;
    // The window's system padding (its bottom at least the keyboard's height).
    QMarginsF safeInsets;
    std::optional<QRectF> anchor;  // in window coordinates
    bool dockToBottom = true;
    bool tablet = false;
    // Grow the final rectangle (negative values shrink it).
    QMarginsF transitionInsets;
};
// The frame's final rectangle, in window coordinates.
QRectF talkDialogFinalRect(const TalkDialogGeometry& geometry);
// Where the frame grows from: the anchor, or the final rectangle without one.
QRectF talkDialogStartRect(const TalkDialogGeometry& geometry);

}  // namespace quillane::talk
