#pragma once

#include "ui/quillane/business_logic/talk/talk_breadcrumbs.h"
#include "ui/quillane/ui/talk/view/talk_container.h"

#include <QRectF>

#include <memory>
#include <optional>

class QWidget;

namespace kit {
class AppLifecycle;
namespace router {
class Router;
}
}  // namespace kit

namespace quillane {
class DIContainer;
class DocumentIdentifier;
namespace talk {
class MeetingViewModel;
class TalkViewModel;
}  // namespace talk

// A new dictation view model over this engine's microphone, sessions and settings.
std::shared_ptr<talk::TalkViewModel> makeTalkViewModel(DIContainer& c);
// A new meeting recording's view model over this engine's meeting sessions and settings.
std::shared_ptr<talk::MeetingViewModel> makeMeetingViewModel(DIContainer& c);
// The talk set-up's view model over the window's permission and settings use cases.
std::shared_ptr<talk::TalkSetupViewModel> makeTalkSetupViewModel(DIContainer& c);

// What the talk dialog takes from this engine and window: a new view model per content, the
// list picker's and the languages' view models, analytics, the breadcrumbs, the window's router
// (for the success's Open) and its lifecycle.
talk::TalkContainerServices talkContainerServices(DIContainer& c, kit::router::Router* router, kit::AppLifecycle* lifecycle);

// The app shell's open-talk action (the talk shortcut, the quick command's Talk and Meeting):
// the dialog from the window's bottom centre on the current route's target, fixed for a list
// (closing on success), else the Inbox with the success snackbar.
void openTalkFromShell(QWidget* context, DIContainer& c, kit::router::Router* router, kit::AppLifecycle* lifecycle,
                       talk::TalkOpenedSource source, talk::TalkMode mode = talk::TalkMode::talk);

// How a dictation on a body opens: from a line of its editor (nothing behind it blurred, the
// window's snackbars) or from a bottom bar's talk button (blurred behind, snackbars of its own).
enum class BodyTalkOpener { line, barButton };

// Talk on a body (a list's, or a task's notes): the dictation grows from `from` (window
// coordinates; none: from the window's bottom centre) on that list or task, fixed, its words
// going in at `index` of the body's lines (none: at the end); it closes once they are written.
// Nothing while a talk dialog is open in the window of `context`.
void openTalkOnBody(QWidget* context, DIContainer& c, kit::router::Router* router, kit::AppLifecycle* lifecycle, const DocumentIdentifier& body,
                    std::optional<int> index, std::optional<QRectF> from, BodyTalkOpener opener = BodyTalkOpener::line);

}  // namespace quillane
