#pragma once

#include <functional>
#include <memory>
#include <string>

class QSocketNotifier;

namespace quillane::host {

// Tells when a socket file is put at <directory>/<name> after the watch began: the helper binds
// under a staging name and renames the listening socket into place, so the file's appearance
// means that a connect is accepted. A file already there when the watch began (a helper that
// died left it) does not count. Made before the event loop exists (inotify alone); waiting
// needs the loop.
class SocketAppearance {
public:
    // None when the folder cannot be watched.
    static std::unique_ptr<SocketAppearance> watch(const std::string& directory, const std::string& name);
    ~SocketAppearance();
    SocketAppearance(const SocketAppearance&) = delete;
    SocketAppearance& operator=(const SocketAppearance&) = delete;

    // Reads what the folder has told so far, without waiting.
    bool appeared();
    // From now on (the event loop runs), `changed` is called whenever the folder tells anything;
    // it asks appeared() again. Released with this object.
    void on_change(std::function<void()> changed);

private:
    SocketAppearance(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}
    int fd_;
    std::string name_;
    bool appeared_ = false;
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace quillane::host
