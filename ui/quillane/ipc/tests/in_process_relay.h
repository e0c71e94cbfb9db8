#pragma once

#include "kit/engine/engine_instance.h"

#include <QString>

#include <map>
#include <set>

namespace quillane::testing {

// The host's relay of one helper and its windows inside one test process: it answers the two
// IPC host channels of each engine as the host does ("register", "sendMessage", "init",
// "connect") and calls their engines back ("onClientConnected", "onClientDisconnected",
// "onMessageReceived", "onServerDisconnected", "onMessage"). Everything goes through the
// engines' messenger pairs, so delivery is posted and asynchronous as across the socket.
class InProcessRelay {
public:
    void attachServer(kit::EngineInstance& engine);
    void attachClient(kit::EngineInstance& engine);

    // The helper went away: its clients hear "onServerDisconnected" and "connect" fails until a
    // new server engine registers.
    void killServer();
    // A window's engine went away: the server hears "onClientDisconnected".
    void dropClient(const QString& clientId);
    // While set, "sendMessage" of clients is refused with "not_connected" although the host
    // still counts them connected (a send racing the helper's exit).
    void refuseClientSends(bool refuse) { refuseClientSends_ = refuse; }
    // The next "connect" reaches a helper that is going away: it is answered as connected, but
    // the end of that connection ("onServerDisconnected") reaches the engine before the answer,
    // as when the helper's socket closes while the host is still setting the connection up.
    void connectNextToADyingHelper() { dyingConnects_ = 1; }
    // Hands the server a payload from a client as it came off the socket.
    void injectToServer(const QString& clientId, const std::vector<std::uint8_t>& payload);

    int connectAttempts() const { return connectAttempts_; }
    const std::set<QString>& connectedClients() const { return connected_; }
    // Payloads relayed in each direction.
    int framesToServer() const { return framesToServer_; }

private:
    kit::EngineInstance* server_ = nullptr;
    bool registered_ = false;
    std::map<QString, kit::EngineInstance*> clients_;
    std::set<QString> connected_;
    bool refuseClientSends_ = false;
    int dyingConnects_ = 0;
    int connectAttempts_ = 0;
    int framesToServer_ = 0;
};

}  // namespace quillane::testing
