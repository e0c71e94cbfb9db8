#pragma once

#include <chrono>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

namespace kit {

// The network replies this process is waiting for, each with the manager that makes it. A
// manager runs a network thread for as long as it lives, and a reply still on its way keeps its
// manager alive in the frame that awaits it: a program that ended then would destroy its statics
// while that thread still works. So a program aborts what is in flight before it ends.
//
// Called on the thread of the manager and the reply (the program's main thread) when a client
// sends; the entry goes with the reply.
void trackTransfer(const std::shared_ptr<QNetworkAccessManager>& manager, QNetworkReply* reply);

// Aborts every tracked reply still running and delivers the replies' own posted events (no other
// events: the program's run loop has ended) until each of them is gone (the coroutine awaiting it
// resumed with the transport failure and let go of it), or for at most `bound`; what those
// coroutines send meanwhile is aborted too. The managers are held until their aborted replies are
// gone, so that one whose last user ends there goes after them. Returns how many were aborted.
int abortTransfersInFlight(std::chrono::milliseconds bound = std::chrono::seconds(2));

}  // namespace kit
