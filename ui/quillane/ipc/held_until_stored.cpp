#include "ui/quillane/ipc/held_until_stored.h"

#include "kit/json/json.h"
#include "ui/quillane/ipc/client_method_channel.h"
#include "ui/quillane/ipc/ipc_values.h"

#include <utility>

namespace quillane {

QCoro::Task<> waitUntilHeldItemsAreStored(std::shared_ptr<ClientMethodChannel> channel, QString idsKey,
                                          std::function<std::int64_t()> helper,
                                          std::function<HeldItems(std::int64_t helper)> gather) {
    const std::string key = idsKey.toStdString();
    for (;;) {
        const std::int64_t waitedOn = helper();
        HeldItems held = gather(waitedOn);
        if (held.ids.isEmpty()) co_return;
        kit::Json ids = kit::Json::array();
        for (const auto& id : held.ids) ids.push_back(id.toStdString());
        // Built before the co_await: g++ 12 mishandles temporaries of a co_await expression.
        kit::Json arguments = kit::Json::object();
        arguments[key] = std::move(ids);
        bool answered = true;
        auto waiting = channel->invokeMethod(QStringLiteral("waitUntilStored"), jsonToIpcValue(arguments));
        try {
            co_await std::move(waiting);
        } catch (...) {
            // Gone with its helper: the items went again to the next one, which answers them.
            answered = false;
        }
        if (!answered || waitedOn != helper()) co_return;
        held.letGo();
    }
}

}  // namespace quillane
