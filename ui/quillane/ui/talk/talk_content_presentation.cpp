/*
 * Works out what the talk dialog shows from the talk state, the target and the window: waveform,
 * buttons, texts, routes and rectangles. The functions keep no state of their own and depend only
 * on their arguments and, for texts, on the current AppLocalizations. The widgets' enabled rules
 * rest on talkPauseEnabled and isRecordingKind, which differ in whether the brief pausing and
 * resuming states count. The success texts build on talkTargetName, and the start rectangle falls
 * back to the final one.
 */
#include "ui/quillane/ui/talk/talk_content_presentation.h"

#include "ui/quillane/l10n/app_localizations.h"

#include <QStringList>

#include <variant>

namespace quillane::talk {

namespace {

using Kind = TalkState::Kind;

// Includes the two passing states, unlike talkPauseEnabled, so a language change asked for in the
// middle of a pause still counts as during a recording.
bool isRecordingKind(Kind kind) {
    return kind == Kind::listening || kind == Kind::listeningPausing || kind == Kind::listeningPaused || kind == Kind::listeningResuming;
}

}  // namespace

zyn::WaveformState talkWaveformState(const TalkState& state, const TalkState& previous, bool isBackFromError, bool isWaitingForSound) {
    switch (state.kind()) {
    case Kind::restart:
        // The smile needs both: the previous state was the no-connection error and the caller says
        // the dialog is back from an error. Any other restart is inactive.
        if (previous.isNoConnectionError() && isBackFromError) return zyn::WaveformState::smile;
        return zyn::WaveformState::inactive;
    case Kind::error:
    case Kind::cancellingStreaming: return zyn::WaveformState::sad;
    case Kind::submitting: return zyn::WaveformState::processing;
    case Kind::initial:
    case Kind::startingSession:
    case Kind::redefiningStream: return zyn::WaveformState::inactive;
    case Kind::listeningPausing:
    case Kind::listeningPaused:
    case Kind::listeningResuming: return zyn::WaveformState::paused;
    case Kind::listening: return isWaitingForSound ? zyn::WaveformState::waiting : zyn::WaveformState::talking;
    }
    // The switch has no default, so compilers can warn about a new kind; this line serves values
    // outside the enum.
    return zyn::WaveformState::inactive;
}

TalkMainButton talkMainButton(const TalkState& state, bool isWaitingForSound, bool isOffline) {
    const AppLocalizations& t = AppLocalizations::current();
    switch (state.kind()) {
    case Kind::error: return {t.talkTryAgain(), true, TalkMainButton::Action::startOver};
    case Kind::listening:
    case Kind::listeningPaused:
        // Until sound has come there is nothing to submit, paused or not, so the button shows its
        // label but is disabled.
        if (isWaitingForSound) return {t.talkSubmit(), false, TalkMainButton::Action::none};
        return {t.talkSubmit(), true, TalkMainButton::Action::submit};
    case Kind::restart:
        if (isOffline) return {t.talkGoAgain(), false, TalkMainButton::Action::none};
        return {t.talkGoAgain(), true, TalkMainButton::Action::restartListening};
    // Starting, redefining, pausing, resuming, cancelling and submitting land here, which keeps a
    // second press from acting while a move is under way.
    default: return {t.talkSubmit(), false, TalkMainButton::Action::none};
    }
}

bool talkPauseEnabled(const TalkState& state) { return state.kind() == Kind::listening || state.kind() == Kind::listeningPaused; }

bool talkLanguageButtonEnabled(const TalkState& state, bool isOffline) {
    // At restart a language change needs a connection; while listening or paused, isOffline is not
    // looked at.
    return talkPauseEnabled(state) || (state.kind() == Kind::restart && !isOffline);
}

bool talkLanguageChangeAsks(const TalkState& state, bool askForConfirmation) { return askForConfirmation && isRecordingKind(state.kind()); }

bool talkTargetSelectable(const TalkState& state, bool fixedTarget) {
    return !fixedTarget && state.kind() != Kind::submitting && state.kind() != Kind::error;
}

QString talkErrorText(const ErrorStateKind& kind) {
    const AppLocalizations& t = AppLocalizations::current();
    switch (kind.kind()) {
    case ErrorStateKind::Kind::customError: return kind.message();
    case ErrorStateKind::Kind::talkProcessing: return t.talkProcessingError();
    case ErrorStateKind::Kind::talkSubmitting: return t.talkSubmittingError();
    case ErrorStateKind::Kind::talkStreaming: return t.talkRecordingError();
    case ErrorStateKind::Kind::talkConnecting: return t.talkConnnectingError();
    case ErrorStateKind::Kind::talkNoConnection: return t.talkOffline();
    }
    // Only for values outside the enum, as each named kind returns above.
    return kind.message();
}

// Gives none for a target that is not the inbox, today or a list, such as a task. A list with
// title Work and no emoji gives just Work, with no leading space.
std::optional<QString> talkTargetName(const TalkTargetStub& stub) {
    const AppLocalizations& t = AppLocalizations::current();
    if (std::holds_alternative<InboxTargetStub>(stub)) return QStringLiteral("\U0001F4E5 ") + t.quillaneNameInbox();
    if (std::holds_alternative<TodayTargetStub>(stub)) return QStringLiteral("\U0001F5D3 ") + t.quillaneNameToday();
    if (const auto* list = std::get_if<ListTargetStub>(&stub)) {
        if (list->emoji.isEmpty()) return list->title;
        return list->emoji + QLatin1Char(' ') + list->title;
    }
    return std::nullopt;
}

QString talkSuccessPrefix(const TalkTargetStub& stub) {
    const AppLocalizations& t = AppLocalizations::current();
    // Follows talkTargetName, so the "created in" wording appears only when a name comes after it.
    if (!talkTargetName(stub)) return t.talkSnackbarCreated();
    return t.talkSnackbarCreatedIn() + QStringLiteral(": ");
}

QString talkSuccessMessage(const TalkTargetStub& stub) {
    const std::optional<QString> name = talkTargetName(stub);
    // A named target ends in a space: for the list Work the text is the prefix, then "Work ".
    // Without a name the prefix stands alone.
    return talkSuccessPrefix(stub) + (name ? *name + QLatin1Char(' ') : QString());
}

QString talkTargetRoute(const TalkTargetStub& stub) {
    if (const auto* task = std::get_if<TaskTargetStub>(&stub)) return QStringLiteral("tasks/") + task->id;
    if (const auto* list = std::get_if<ListTargetStub>(&stub)) return QStringLiteral("/lists/") + list->id;
    if (std::holds_alternative<TodayTargetStub>(stub)) return QStringLiteral("/today");
    return QStringLiteral("/inbox");
}

// Keeps the part before the first hyphen: en-US gives EN, de gives DE, and an empty code stays
// empty.
QString talkLanguageLabel(const QString& languageCode) { return languageCode.section(QLatin1Char('-'), 0, 0).toUpper(); }

std::optional<TalkTargetIdentifier> talkTargetFromRoute(const QString& path) {
    // The query is cut first, so a slash inside it makes no segment. With /lists/42/sidebar?tab=1,
    // the segments are lists, 42 and sidebar; the last is removed next and list 42 is the target.
    QStringList segments = path.section(QLatin1Char('?'), 0, 0).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    segments.removeAll(QStringLiteral("sidebar"));
    if (segments.isEmpty()) return std::nullopt;
    if (segments.first() == QStringLiteral("inbox")) return InboxTargetIdentifier{};
    if (segments.first() == QStringLiteral("today")) return TodayTargetIdentifier{};
    // A bare /lists has no id and falls through to none.
    if (segments.first() == QStringLiteral("lists") && segments.size() > 1) return ListTargetIdentifier{segments.at(1), std::nullopt};
    return std::nullopt;
}

// Width over the width-to-height ratio, about 322 by 317.3.
QSizeF talkDialogFrameSize() { return QSizeF(322, 322 / 1.01470588235); }

// Docking wins over an anchor, and an anchor over centring. In an 800 by 600 window with only a
// top inset of 20 and neither set, left is 239, the bottom is (580 + 317.3) / 2 = 448.7 and the
// top 131.3, which becomes 151.3 in window coordinates.
QRectF talkDialogFinalRect(const TalkDialogGeometry& g) {
    const QSizeF frame = talkDialogFrameSize();
    const QMarginsF& safe = g.safeInsets;
    const double safeHeight = g.window.height() - safe.top() - safe.bottom();
    // In the safe area's coordinates.
    std::optional<QRectF> anchor;
    if (g.anchor) anchor = g.anchor->translated(-safe.left(), -safe.top());
    const double left = (g.dockToBottom || !anchor) ? (g.window.width() - frame.width()) / 2 : anchor->left();
    double bottom = 0;
    if (g.dockToBottom)
        bottom = safeHeight - (g.tablet ? 8 : 0);
    else if (anchor)
        bottom = anchor->bottom();
    else
        bottom = (safeHeight + frame.height()) / 2;
    // Built up from the bottom edge, so an anchored dialog shares the anchor's lower left corner
    // and grows upwards.
    const QRectF rect(left, bottom - frame.height(), frame.width(), frame.height());
    // The transition insets are added last and widen the result beyond the frame on each side.
    return rect.translated(safe.left(), safe.top()).marginsAdded(g.transitionInsets);
}

// The anchor is used as given, in window coordinates and without transition insets. With no
// anchor, start and end are equal and the dialog does not travel.
QRectF talkDialogStartRect(const TalkDialogGeometry& g) { return g.anchor ? *g.anchor : talkDialogFinalRect(g); }

}  // namespace quillane::talk
