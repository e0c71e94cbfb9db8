/*
 * Runs a meeting view model through the session and API code up to a local server, then reads that
 * server's logs to see what arrived. `start` comes first, as it brings up the server and the
 * token. `make` hands the view model a factory for `session`, which in turn gets one for `writer`,
 * so each is built only when asked for. The test feeds `capture` and `documentMeeting`, using
 * `arrivedMeeting` for the row to send.
 */
#pragma once

// A meeting recording's view model over real meeting sessions against the stand-in backend
// (create, audio socket, end), with a capture the test feeds and the list's meeting as a stream
// the test drives. The test holds the clock.

#include "devserver/testing/dev_server_process.h"
#include "kit/async/stream_controller.h"
#include "kit/async/wait.h"
#include "kit/http/testing/await_network.h"
#include "ui/quillane/business_logic/meetings/meeting_session.h"
#include "ui/quillane/business_logic/meetings/tests/meeting_backend_rig.h"
#include "ui/quillane/business_logic/talk/talk_breadcrumbs.h"
#include "ui/quillane/ui/talk/meeting_view_model.h"

#include <QStringList>

#include <cstring>
#include <memory>
#include <optional>

namespace quillane::talk::testing {

// A tenth of a second of one source: loud or silent 16-bit samples.
inline zyn::AudioContainer tenthOfASecond(zyn::AudioSource source, std::int64_t micros, bool loud = true) {
    // 3200 bytes are 1600 samples of 16 bits, which in a tenth of a second makes 16000 samples a
    // second; left at zero they are silence.
    std::vector<std::uint8_t> data(3200, 0);
    if (loud)
        for (std::size_t i = 0; i + 1 < data.size(); i += 2) {
            const qint16 sample = 20000;
            std::memcpy(data.data() + i, &sample, 2);
        }
    return zyn::AudioContainer{source, std::chrono::microseconds(micros), std::move(data)};
}

struct MeetingRecording {
    using json = nlohmann::ordered_json;

    // False when the stand-in did not start or sign the user in.
    bool start() {
        if (!server.start()) return false;
        const auto minted = server.mintToken(QStringLiteral("alice@example.com"));
        if (!minted) return false;
        // Every writer takes the token as it stands when made, so `start` has to succeed before a
        // session makes one.
        token = minted->token;
        return true;
    }
    std::shared_ptr<meetings::MeetingWriter> writer() {
        meetings::MeetingApi::Collaborators c;
        c.errors = errors;
        c.zynPowers = meetings::testing::standInZynPowers(server, token, errors);
        c.tokens = std::make_shared<meetings::testing::FixedToken>(token);
        c.featureFlagValue = [](QString) -> QCoro::Task<std::optional<bool>> { co_return std::optional<bool>(false); };
        c.socketBase = QUrl(meetings::testing::standInSocketRoot(server) + QStringLiteral("/zynpowers"));
        return std::make_shared<meetings::MeetingApi>(std::move(c));
    }
    std::shared_ptr<meetings::MeetingSession> session() {
        meetings::NaiveInMemoryMeetingSession::Collaborators c;
        c.makeWriter = [this] { return writer(); };
        c.startCapture = [this]() -> QCoro::Task<kit::Stream<zyn::AudioContainer>> {
            // Made anew at each start: `capture` is empty until the session begins capturing, and
            // what the test adds goes to the latest one only.
            capture.emplace(kit::StreamKind::Broadcast);
            co_return capture->stream();
        };
        // Stopping leaves the stream open; its controller stays until the next start replaces it.
        c.stopCapture = []() -> QCoro::Task<> { co_return; };
        return std::make_shared<meetings::NaiveInMemoryMeetingSession>(std::move(c));
    }
    // A new view model (not initialised).
    std::shared_ptr<MeetingViewModel> make() {
        // Values go by position, in the order of the struct's fields. The null ones are the
        // watchers of account settings, connection and languages, so none of these events reach a
        // meeting test; calling an empty std::function throws, so they have to be checked before
        // use.
        TalkBaseViewModel::Collaborators base{
            std::make_shared<TalkBreadcrumbLogger>(*errors),
            []() -> QCoro::Task<DialogSet> { co_return DialogSet{}; },
            [](DoNotShowAgainDialogType) -> QCoro::Task<> { co_return; },
            [](bool) -> QCoro::Task<> { co_return; },
            nullptr,
            [](QString) -> QCoro::Task<> { co_return; },
            nullptr,
            nullptr,
        };
        MeetingViewModel::Meetings meetings{
            errors,
            [this] { return session(); },
            [this](QString listId) {
                // All lists share one stream, so the id asked for is kept here, and
                // `arrivedMeeting` uses the latest.
                watchedLists << listId;
                return documentMeeting.stream();
            },
        };
        return std::make_shared<MeetingViewModel>(std::move(base), std::move(meetings));
    }
    // The REST calls of the meetings API: "POST <Accept-Language>", "PUT <meeting id>".
    QStringList meetingCalls() {
        QStringList out;
        const json requests = server.control(QStringLiteral("requests"), json::object()).json()["requests"];
        for (const json& r : requests) {
            const QString path = QString::fromStdString(r["path"].get<std::string>());
            if (!path.contains(QLatin1String("/meetings/v1"))) continue;
            const QString method = QString::fromStdString(r["method"].get<std::string>());
            QString language;
            // HTTP header names ignore case. Without this header the language stays empty and the
            // entry is just "POST ".
            for (const json& header : r["headers"])
                if (QString::fromStdString(header[0].get<std::string>()).compare(QLatin1String("Accept-Language"), Qt::CaseInsensitive) == 0)
                    language = QString::fromStdString(header[1].get<std::string>());
            // A path ending in "/abc/end" gives "abc", its second segment from the end, hence "PUT
            // abc".
            out << (method == QLatin1String("POST") ? "POST " + language : method + " " + path.section(u'/', -2, -2));
        }
        return out;
    }
    json meetingLog() { return server.control(QStringLiteral("meeting-log"), json::object()).json()["connections"]; }
    QString meetingId(std::size_t connection = 0) {
        const json log = meetingLog();
        // Empty until the server has logged that connection; connections count from 0.
        return log.size() > connection ? QString::fromStdString(log[connection]["meeting"].get<std::string>()) : QString();
    }
    // The meeting row the list's events would write for the recording `connection`.
    std::optional<Meeting> arrivedMeeting(std::size_t connection = 0) {
        // With no list watched yet there is no document to tie the meeting to. Otherwise a row
        // comes back even while its id is still empty, so wait for `meetingId` first.
        if (watchedLists.isEmpty()) return std::nullopt;
        Meeting meeting;
        meeting.id = meetingId(connection);
        meeting.documentId = watchedLists.back();
        return meeting;
    }
    bool reported(const QStringList& fingerprint) {
        return kit::testing::networkUntil([&] {
            // Looks through all reports so far, so one made before the call counts too; the
            // fingerprint has to match in full, order included.
            for (const auto& r : errors->reports)
                if (r.fingerprint == fingerprint) return true;
            return false;
        });
    }

    devserver::testing::DevServerProcess server;
    QString token;
    std::shared_ptr<quillane::testing::RecordingErrorReporting> errors = std::make_shared<quillane::testing::RecordingErrorReporting>();
    std::optional<kit::StreamController<zyn::AudioContainer>> capture;
    kit::StreamController<std::optional<Meeting>> documentMeeting{kit::StreamKind::Broadcast};
    QStringList watchedLists;
};

}  // namespace quillane::talk::testing
