#pragma once

#include "host/panecraft/shell/context_ref.h"

#include <QObject>
#include <QUrl>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace panecraft {

enum class TerminateReply { AskBaseClass, Cancel, Now, Later };

// The host's view of the application's life. Every method has a neutral default.
class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    virtual void application_will_finish_launching() {}
    virtual void application_did_finish_launching() {}
    virtual void application_will_become_active() {}
    virtual void application_did_become_active() {}
    virtual void application_will_resign_active() {}
    virtual void application_did_resign_active() {}
    virtual TerminateReply application_should_terminate() { return TerminateReply::AskBaseClass; }
    virtual bool application_should_terminate_after_last_window_closed() { return false; }
    virtual void application_will_terminate() {}
    virtual void application_will_hide() {}
    virtual void application_did_hide() {}
    virtual void application_will_unhide() {}
    virtual void application_did_unhide() {}
    virtual void application_will_update() {}
    virtual void application_did_update() {}
    virtual bool application_should_handle_reopen(bool has_visible_windows) {
        (void)has_visible_windows;
        return false;
    }
    virtual std::string application_will_present_error(std::string error) { return error; }
    virtual void application_did_change_screen_paramaters() {}
    virtual void application_did_change_occlusion_state() {}
    virtual void application_open_urls(const std::vector<QUrl>& urls) { (void)urls; }
    // The activity's type and its web-page URL; the restoration handler may be called once.
    virtual bool application_continue_user_activity(const std::string& activity_type, const std::string& web_page_url,
                                                     std::function<void()> restoration_handler) {
        (void)activity_type;
        (void)web_page_url;
        (void)restoration_handler;
        return false;
    }
};

// Forwards the application's life to the host's delegate. On Linux the reports come from Qt
// (application state, screens) and from the shell itself: will-finish-launching and
// did-finish-launching fire once, when the run loop starts; URLs and reopen requests arrive
// through open_urls() and handle_reopen() from whoever receives them (the host).
class ApplicationDelegateManager {
public:
    explicit ApplicationDelegateManager(Context context);
    ~ApplicationDelegateManager();

    // Replaces the delegate. Calling it while a delegate method runs is a programming error; use
    // execute_after_handler for that.
    void set_delegate_ref(std::shared_ptr<ApplicationDelegate> delegate);
    // Runs the action right after the delegate method that is running now returns.
    void execute_after_handler(std::function<void()> action);

    void on_run_loop_started();
    // Parses each text as an absolute URL; those that do not parse are dropped.
    void open_urls(const std::vector<std::string>& urls);
    bool handle_reopen(bool has_visible_windows);
    TerminateReply should_terminate();
    // The application is ending: tells the delegate, then shuts every engine down.
    void terminate();

private:
    template <typename R>
    R forward(R fallback, const std::function<R(ApplicationDelegate&)>& call);
    void forward(const std::function<void(ApplicationDelegate&)>& call);

    Context context_;
    std::shared_ptr<ApplicationDelegate> delegate_;
    std::function<void()> after_handler_;
    bool in_handler_ = false;
    bool launched_ = false;
    std::unique_ptr<QObject> connections_;
};

// Relaunching from an application bundle has no counterpart on Linux: returns at once.
void exec_bundle();

}  // namespace panecraft
