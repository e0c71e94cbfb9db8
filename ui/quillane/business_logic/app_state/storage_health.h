#pragma once

#include "kit/async/stream.h"

#include <QString>

#include <functional>
#include <memory>

namespace quillane {

class ClientMethodChannel;
class EngineContext;

inline const QString kStorageHealthChannel = QStringLiteral("StorageHealth");

// Serves on "StorageHealth" the stream "watchStorageProblem": what keeps the helper's database
// from holding what the user does, by name ("none", "cannotWrite", "gone"), the present one
// first, then each change. Another method fails with "Cannot handle method call!", another stream
// with "Cannot register event sink handler!". The returned object serves while it lives.
std::shared_ptr<void> serveStorageHealth(EngineContext& context, std::function<kit::Stream<QString>()> problems);

// A window's side: the helper's problem names over the window's channel to "StorageHealth"
// (made once per window engine, outliving every stream it gives), followed across helper restarts.
std::shared_ptr<ClientMethodChannel> storageHealthChannel(EngineContext& context);
kit::Stream<QString> watchStorageHealth(ClientMethodChannel& channel);

}  // namespace quillane
