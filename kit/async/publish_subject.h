#pragma once

#include "kit/async/stream_controller.h"

namespace kit {

// A broadcast stream with its producing side: events go to the listeners present at the time;
// a listener that comes later sees only later events (and done, if the subject is closed).
template <class T>
class PublishSubject : public StreamController<T> {
public:
    explicit PublishSubject(std::function<void()> onListen = {}, std::function<void()> onCancel = {})
        : StreamController<T>(StreamKind::Broadcast, std::move(onListen), std::move(onCancel)) {}
};

}  // namespace kit
