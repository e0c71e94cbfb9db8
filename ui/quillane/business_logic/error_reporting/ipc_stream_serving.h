#pragma once

#include "kit/async/stream.h"
#include "ui/quillane/ipc/server_method_channel.h"

#include <memory>

namespace quillane {

// Serves a stream into one client engine's sink: each value converted, errors as stream errors,
// the end closes the client's stream. The subscription does not keep the sink alive; the handler
// keeps it under the sink's id until the client cancels.
template <class T, class Convert>
kit::Subscription serveStream(const kit::Stream<T>& source, const ServerEventSinkPtr& sink, Convert convert) {
    std::weak_ptr<ServerMethodChannelEventSink> weak = sink;
    return source.listen(
        [weak, convert](const T& value) {
            if (auto live = weak.lock()) live->add(convert(value));
        },
        [weak](std::exception_ptr error) {
            if (auto live = weak.lock()) live->addError(std::move(error));
        },
        [weak] {
            if (auto live = weak.lock()) live->close();
        });
}

}  // namespace quillane
