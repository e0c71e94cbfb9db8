/*
 * Answers the method calls that engines send on the host's own channels: update checks, window
 * styling, a file dialog and an emoji picker. A handler matches the method name, decodes the
 * arguments where it needs them, looks up the window by handle if one is involved, and answers
 * through the reply. The file dialog answers later, when the user has finished with it; the others
 * answer before their call returns. HostChannels creates the handlers and holds their
 * registrations.
 */
#include "host/common/host_channels.h"

#include "host/common/channel_names.h"
#include "host/panecraft/util/log.h"

#include <QFileDialog>
#include <QPalette>

#include <optional>

namespace quillane::host {
namespace {

using panecraft::MethodCallResult;
using panecraft::Value;

constexpr std::string_view kUpdaterLogTarget = "quillane_common::src::sparkle";
constexpr const char* kCheckForUpdates = "checkForUpdates";
constexpr const char* kProbeForUpdates = "probeForUpdates";
constexpr const char* kAppUpdatePending = "appUpdatePending";
// A check that found nothing reports the update framework's "no update" code.
constexpr int kNoUpdateErrorCode = 1001;
// The two reasons appear only in the log line; the reply is the same for both.
constexpr int kUserCheck = 0;
constexpr int kInformationCheck = 2;

constexpr const char* kEnableWindowBlur = "enableWindowBlur";
constexpr const char* kEnableAppCornerRadius = "enableAppCornerRadius";
constexpr const char* kDisableAppCornerRadius = "disableAppCornerRadius";
constexpr const char* kEnableQuickCommandWindow = "enableQuickCommandWindow";
constexpr const char* kShowFileOpenDialog = "showFileOpenDialog";
constexpr const char* kShowEmojiPicker = "showEmojiPicker";
constexpr const char* kInvalidMethod = "invalid_method";
constexpr const char* kInvalidMethodMessage = "Invalid method";
constexpr const char* kNoWindow = "no_window";
constexpr const char* kNoWindowMessage = "Platform window not found";
// Read by the window's painting: the radius of its rounded corners (0: square).
constexpr const char* kCornerRadiusProperty = "quillaneCornerRadius";
// A dynamic property on the window itself, raised by one with each enableWindowBlur call.
constexpr const char* kBackdropCountProperty = "quillaneBackdrops";

// Sending uses the reply up, so callers move theirs in and must not touch it afterwards.
void reply_null(panecraft::MethodCallReply reply) { std::move(reply).send(MethodCallResult(Value())); }

void log_no_update(int reason) {
    panecraft::log(panecraft::LogLevel::Info, kUpdaterLogTarget,
                   "Update not found (update check reason: " + std::to_string(reason) +
                       ", error code: " + std::to_string(kNoUpdateErrorCode) + ")");
}

void set_corner_radius(QWidget& window, int radius) {
    // The area outside rounded corners can only show what lies behind if the window is
    // translucent; radius 0 turns that off again. Setting a dynamic property does not repaint,
    // hence the update() at the end.
    window.setAttribute(Qt::WA_TranslucentBackground, radius > 0);
    window.setProperty(kCornerRadiusProperty, radius);
    window.update();
}

// A one-pixel resize and back makes the window lay out and paint its new style.
void resize_window(QWidget& window) {
    // Saved first so that the second resize restores it exactly: 800x600 becomes 801x600 and then
    // 800x600 again. Asking for the current size alone would change nothing.
    const QSize size = window.size();
    window.resize(size.width() + 1, size.height());
    window.resize(size);
}

}  // namespace

void Updater::on_method_call(panecraft::MethodCall call, panecraft::MethodCallReply reply, panecraft::EngineHandle engine) {
    // Any call enrolls its engine for the later broadcasts, even one with an unknown method. The
    // set holds an engine once however often it calls, and on_engine_destroyed removes it.
    engines_.insert(engine);
    if (call.method == kCheckForUpdates) {
        reply_null(std::move(reply));
        log_no_update(kUserCheck);
    } else if (call.method == kProbeForUpdates) {
        // Answered before the broadcast, which also goes to the engine that asked.
        reply_null(std::move(reply));
        log_no_update(kInformationCheck);
        for (panecraft::EngineHandle receiver : engines_) {
            // The empty callback ignores the receiver's answer. A failed send is logged and the
            // loop goes on, so one unreachable engine does not keep the others from being told.
            auto sent = invoker_provider().get_method_invoker_for_engine(receiver).call_method(
                kAppUpdatePending, Value(false), [](MethodCallResult) {});
            if (!sent)
                panecraft::log(panecraft::LogLevel::Warning, kUpdaterLogTarget,
                               "Failed to send app update message: " + sent.error().to_string());
        }
    }
    // Any other method: no answer.
}

void VisualEffect::on_method_call(panecraft::MethodCall call, panecraft::MethodCallReply reply, panecraft::EngineHandle) {
    const std::string& method = call.method;
    // Names are filtered before the arguments are decoded, so the last else below is reached by
    // enableQuickCommandWindow alone. A method added here needs its own branch, or it would get
    // the quick-command look.
    if (method != kEnableWindowBlur && method != kEnableAppCornerRadius && method != kDisableAppCornerRadius &&
        method != kEnableQuickCommandWindow)
        return;
    auto request = panecraft::from_value<VisualEffectRequest>(call.arguments);
    if (!request) {
        std::move(reply).send_error(kInvalidArguments, request.error().to_string(), Value());
        return;
    }
    QWidget* window = windows_ ? windows_(request->windowHandle) : nullptr;
    // A handle without a window is no error here: the caller gets the same null as after a
    // restyle. FileOpenDialog answers no_window in that case.
    if (!window) return reply_null(std::move(reply));
    if (method == kEnableWindowBlur) {
        // Translucent: the compositor shows what lies behind the window through its backdrop.
        window->setAttribute(Qt::WA_TranslucentBackground, true);
        // A property not set yet reads as 0, so the first call stores 1.
        window->setProperty(kBackdropCountProperty, window->property(kBackdropCountProperty).toInt() + 1);
    } else if (method == kEnableAppCornerRadius) {
        set_corner_radius(*window, kAppCornerRadius);
        resize_window(*window);
    } else if (method == kDisableAppCornerRadius) {
        set_corner_radius(*window, 0);
        // Without translucency the window has to cover its own area: autoFillBackground paints it
        // in the palette's Window colour, made white here. The palette is copied and changed, so
        // its other colours stay.
        QPalette palette = window->palette();
        palette.setColor(QPalette::Window, Qt::white);
        window->setPalette(palette);
        window->setAutoFillBackground(true);
        resize_window(*window);
    } else {
        // A frameless tool window above the others, kept out of the task bar. Its size stays free:
        // the window follows its content as that grows and shrinks.
        const bool visible = window->isVisible();
        // Qt hides a window when its flags change, so the visibility was read beforehand and
        // show() follows below; a window that was hidden stays hidden. The new flags are added to
        // those already set.
        window->setWindowFlags(window->windowFlags() | Qt::FramelessWindowHint | Qt::Tool | Qt::WindowStaysOnTopHint);
        set_corner_radius(*window, kQuickCommandCornerRadius);
        if (visible) window->show();
    }
    reply_null(std::move(reply));
}

void FileOpenDialog::on_method_call(panecraft::MethodCall call, panecraft::MethodCallReply reply, panecraft::EngineHandle) {
    if (call.method != kShowFileOpenDialog) {
        std::move(reply).send_error(kInvalidMethod, kInvalidMethodMessage, Value());
        return;
    }
    auto request = panecraft::from_value<FileOpenRequest>(call.arguments);
    if (!request) {
        std::move(reply).send_error(kInvalidArguments, request.error().to_string(), Value());
        return;
    }
    QWidget* window = windows_ ? windows_(request->parentWindow) : nullptr;
    if (!window) {
        std::move(reply).send_error(kNoWindow, kNoWindowMessage, Value());
        return;
    }
    // On the heap, because this method returns while the dialog is still open. The window owns it
    // as its parent, and WA_DeleteOnClose frees it earlier, once it closes.
    auto* dialog = new QFileDialog(window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setFileMode(QFileDialog::ExistingFile);
    // The callback shares the reply through an optional that is emptied after sending, so a
    // repeated finished signal finds nothing left to answer.
    auto pending = std::make_shared<std::optional<panecraft::MethodCallReply>>(std::move(reply));
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, pending](int result) {
        if (!*pending) return;
        const QList<QUrl> urls = dialog->selectedUrls();
        Value answer;
        if (result == QDialog::Accepted && !urls.isEmpty()) answer = Value(urls.first().toString(QUrl::FullyEncoded).toStdString());
        std::move(**pending).send(MethodCallResult(std::move(answer)));
        pending->reset();
    });
    // open() returns at once and the result arrives through finished; exec() would hold this call
    // in a nested event loop until the user is done.
    dialog->open();
}

void EmojiPicker::on_method_call(panecraft::MethodCall call, panecraft::MethodCallReply reply, panecraft::EngineHandle) {
    if (call.method != kShowEmojiPicker) {
        std::move(reply).send_error(kInvalidMethod, kInvalidMethodMessage, Value());
        return;
    }
    // Decoded only to reject malformed arguments with an error; the rectangle itself is not used.
    if (auto request = panecraft::from_value<EmojiPickerRequest>(call.arguments); !request) {
        std::move(reply).send_error(kInvalidArguments, request.error().to_string(), Value());
        return;
    }
    reply_null(std::move(reply));
}

// The slots are optional because updater() fills only the first and window_channels() the other
// three. Resetting an empty one does nothing, so a single destructor serves both.
struct HostChannels::Registrations {
    std::optional<panecraft::RegisteredMethodCallHandler<Updater>> updater;
    std::optional<panecraft::RegisteredMethodCallHandler<FileOpenDialog>> file_open_dialog;
    std::optional<panecraft::RegisteredMethodCallHandler<VisualEffect>> visual_effect;
    std::optional<panecraft::RegisteredMethodCallHandler<EmojiPicker>> emoji_picker;

    // Released in the reverse order of registration.
    ~Registrations() {
        emoji_picker.reset();
        visual_effect.reset();
        file_open_dialog.reset();
        updater.reset();
    }
};

std::unique_ptr<HostChannels> HostChannels::updater(const panecraft::ContextRef& context) {
    // The constructor is private and thus out of reach for make_unique, hence the plain new.
    auto channels = std::unique_ptr<HostChannels>(new HostChannels);
    channels->registrations_ = std::make_unique<Registrations>();
    channels->registrations_->updater.emplace(
        panecraft::RegisteredMethodCallHandler<Updater>::new_(context, kUpdaterChannel, Updater()));
    return channels;
}

std::unique_ptr<HostChannels> HostChannels::window_channels(const panecraft::ContextRef& context, WindowLookup windows) {
    // An empty lookup selects the shell's own, built on a weak reference to the context. The
    // dialog and the visual effect each get a copy of the lookup.
    if (!windows) windows = shell_window_lookup(context.weak());
    auto channels = std::unique_ptr<HostChannels>(new HostChannels);
    channels->registrations_ = std::make_unique<Registrations>();
    auto& r = *channels->registrations_;
    r.file_open_dialog.emplace(
        panecraft::RegisteredMethodCallHandler<FileOpenDialog>::new_(context, kFileOpenDialogChannel, FileOpenDialog(windows)));
    r.visual_effect.emplace(
        panecraft::RegisteredMethodCallHandler<VisualEffect>::new_(context, kVisualEffectChannel, VisualEffect(windows)));
    r.emoji_picker.emplace(panecraft::RegisteredMethodCallHandler<EmojiPicker>::new_(context, kEmojiPickerChannel, EmojiPicker()));
    return channels;
}

// Defined here, where Registrations is a complete type, as the unique_ptr needs that to delete it.
HostChannels::~HostChannels() = default;

}  // namespace quillane::host
