#include "host/common/socket_appearance.h"

#include <QObject>
#include <QSocketNotifier>

#include <cstring>
#include <sys/inotify.h>
#include <unistd.h>

namespace quillane::host {

std::unique_ptr<SocketAppearance> SocketAppearance::watch(const std::string& directory, const std::string& name) {
    const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0) return nullptr;
    // The helper renames its listening socket into place; a socket bound at its name directly
    // is created there.
    if (::inotify_add_watch(fd, directory.c_str(), IN_MOVED_TO | IN_CREATE | IN_ONLYDIR) < 0) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<SocketAppearance>(new SocketAppearance(fd, name));
}

SocketAppearance::~SocketAppearance() {
    // It may be the notifier's own signal that let this go.
    if (notifier_) {
        notifier_->setEnabled(false);
        notifier_->deleteLater();
    }
    ::close(fd_);
}

bool SocketAppearance::appeared() {
    alignas(inotify_event) char buffer[4096];
    while (!appeared_) {
        const ssize_t length = ::read(fd_, buffer, sizeof buffer);
        if (length <= 0) break;
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            // Events were lost: the file may have come among them.
            if (event->mask & IN_Q_OVERFLOW) appeared_ = true;
            if (event->len > 0 && std::strcmp(event->name, name_.c_str()) == 0) appeared_ = true;
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    return appeared_;
}

void SocketAppearance::on_change(std::function<void()> changed) {
    if (notifier_) notifier_->deleteLater();
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read);
    QObject::connect(notifier_, &QSocketNotifier::activated, notifier_, [changed = std::move(changed)] { changed(); });
}

}  // namespace quillane::host
