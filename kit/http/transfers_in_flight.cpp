#include "kit/http/transfers_in_flight.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QThread>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>

#include <algorithm>
#include <utility>
#include <vector>

namespace kit {

namespace {

struct Transfer {
    std::weak_ptr<QNetworkAccessManager> manager;
    QPointer<QNetworkReply> reply;
};

bool running(const Transfer& transfer) { return transfer.reply && transfer.reply->isRunning() && !transfer.manager.expired(); }

// Never destroyed: a reply may finish while the program's statics are destroyed.
std::vector<Transfer>& transfers() {
    static auto* tracked = new std::vector<Transfer>;
    return *tracked;
}

}  // namespace

void trackTransfer(const std::shared_ptr<QNetworkAccessManager>& manager, QNetworkReply* reply) {
    auto& tracked = transfers();
    std::erase_if(tracked, [](const Transfer& transfer) { return !running(transfer); });
    tracked.push_back({manager, reply});
}

int abortTransfersInFlight(std::chrono::milliseconds bound) {
    const QDeadlineTimer deadline(bound);
    int aborted = 0;
    // Each round aborts what runs now and lets the coroutines awaiting it resume (Qt reports
    // the abort through the event loop); one may send again, which the next round aborts.
    while (!transfers().empty() && !deadline.hasExpired()) {
        std::vector<std::pair<std::shared_ptr<QNetworkAccessManager>, QPointer<QNetworkReply>>> held;
        for (Transfer& transfer : std::exchange(transfers(), {})) {
            if (!running(transfer)) continue;
            if (auto manager = transfer.manager.lock()) held.emplace_back(std::move(manager), transfer.reply);
        }
        for (auto& [manager, reply] : held) {
            reply->abort();
            ++aborted;
        }
        // Until each aborted reply is gone: its coroutine has resumed and let go of it. Only the
        // replies' own posted events are delivered (the abort's report, then the deletion their
        // coroutines ask for), not the rest of a run loop that has ended.
        const auto deliver = [&] {
            bool pending = false;
            for (auto& [manager, reply] : held) {
                if (reply) QCoreApplication::sendPostedEvents(reply);
                if (reply) QCoreApplication::sendPostedEvents(reply, QEvent::DeferredDelete);
                pending = pending || reply;
            }
            return pending;
        };
        while (deliver() && !deadline.hasExpired()) QThread::msleep(1);
    }
    return aborted;
}

}  // namespace kit
