#pragma once

#include "host/common/window_engines.h"

#include "kit/codec/record.h"
#include "host/panecraft/shell/message_manager.h"

#include <memory>
#include <set>

namespace quillane::host {

inline constexpr const char* kUpdaterChannel = "zynshell/sparkle";
inline constexpr const char* kVisualEffectChannel = "quillane/visual-effect";
inline constexpr const char* kEmojiPickerChannel = "emoji_picker";
inline constexpr const char* kFileOpenDialogChannel = "file_open_dialog_channel";

struct VisualEffectRequest {
    std::int64_t windowHandle = 0;
};
struct FileOpenRequest {
    std::int64_t parentWindow = 0;
};
struct Rect {
    double x = 0, y = 0, width = 0, height = 0;
};
struct EmojiPickerRequest {
    Rect rect;
};

// The updater: there is no update service on this platform, so every check finds no update.
// A silent check ("probeForUpdates") then tells every engine that has called the channel
// "appUpdatePending" false, as after a check that found nothing.
class Updater : public panecraft::MethodCallHandler {
public:
    void on_method_call(panecraft::MethodCall call, panecraft::MethodCallReply reply, panecraft::EngineHandle engine) override;
    void on_engine_destroyed(panecraft::EngineHandle engine) override { engines_.erase(engine); }
    const std::set<panecraft::EngineHandle>& engines() const { return engines_; }

private:
    std::set<panecraft::EngineHandle> engines_;
};

// Restyles a window by handle: a translucent backdrop, rounded corners on and off, the
// quick-command look (no frame, fixed size, translucent, rounded).
class VisualEffect : public panecraft::MethodCallHandler {
public:
    explicit VisualEffect(WindowLookup windows) : windows_(std::move(windows)) {}
    void on_method_call(panecraft::MethodCall call, panecraft::MethodCallReply reply, panecraft::EngineHandle engine) override;

private:
    WindowLookup windows_;
};

// A window-modal file dialog on the given window; the chosen file's URL, or null.
class FileOpenDialog : public panecraft::MethodCallHandler {
public:
    explicit FileOpenDialog(WindowLookup windows) : windows_(std::move(windows)) {}
    void on_method_call(panecraft::MethodCall call, panecraft::MethodCallReply reply, panecraft::EngineHandle engine) override;

private:
    WindowLookup windows_;
};

// The system character palette has no counterpart here: a pick answers null (nothing chosen).
class EmojiPicker : public panecraft::MethodCallHandler {
public:
    void on_method_call(panecraft::MethodCall call, panecraft::MethodCallReply reply, panecraft::EngineHandle engine) override;
};

// The registrations of the host's own channels; releasing the object unregisters them.
class HostChannels {
public:
    static std::unique_ptr<HostChannels> updater(const panecraft::ContextRef& context);
    // File-open dialog, visual effect and emoji picker, in that order.
    static std::unique_ptr<HostChannels> window_channels(const panecraft::ContextRef& context,
                                                         WindowLookup windows = {});
    ~HostChannels();

private:
    HostChannels() = default;

private:
    struct Registrations;
    std::unique_ptr<Registrations> registrations_;
};

// Corner radii of the rounded styles, in pixels.
inline constexpr int kAppCornerRadius = 20;
inline constexpr int kQuickCommandCornerRadius = 12;

}  // namespace quillane::host

template <>
struct panecraft::Record<quillane::host::VisualEffectRequest> {
    static constexpr const char* name = "VisualEffectRequest";
    static constexpr auto fields = std::make_tuple(field("windowHandle", &quillane::host::VisualEffectRequest::windowHandle));
};
template <>
struct panecraft::Record<quillane::host::FileOpenRequest> {
    static constexpr const char* name = "FileOpenRequest";
    static constexpr auto fields = std::make_tuple(field("parentWindow", &quillane::host::FileOpenRequest::parentWindow));
};
template <>
struct panecraft::Record<quillane::host::Rect> {
    using T = quillane::host::Rect;
    static constexpr const char* name = "_Rect";
    static constexpr auto fields = std::make_tuple(field("x", &T::x), field("y", &T::y), field("width", &T::width),
                                                   field("height", &T::height));
};
template <>
struct panecraft::Record<quillane::host::EmojiPickerRequest> {
    static constexpr const char* name = "EmojiPickerRequest";
    static constexpr auto fields = std::make_tuple(field("rect", &quillane::host::EmojiPickerRequest::rect));
};
