#pragma once

// What crosses the meeting audio socket, as the app uses it: the batches of captured audio it
// sends, the backend's acknowledgements, the mappers to and from the wire's meeting v1 messages,
// the meeting's failures and the socket's address.

#include "kit/async/exception.h"
#include "ui/zyn_system_audio/audio_container.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <chrono>
#include <exception>
#include <variant>
#include <vector>

namespace quillane::zynpowers::meeting::v1 {
class ClientMessage;
class ServerMessage;
}  // namespace quillane::zynpowers::meeting::v1

namespace quillane::meetings {

using zyn::AudioContainer;
using zyn::AudioSource;

// One captured fragment of one source at its capture offset.
struct MeetingAudio {
    AudioSource type = AudioSource::mic;
    std::chrono::microseconds offset{0};
    QByteArray fragment;
    // "Audio{type: <type>, offset: <offset>, fragment: <n> bytes}"
    QString toString() const;
    friend bool operator==(const MeetingAudio&, const MeetingAudio&) = default;
};

// Fragments in capture order.
struct AudioBatch {
    std::vector<MeetingAudio> batch;
    static AudioBatch fromContainers(const std::vector<AudioContainer>& containers);
    // "BatchAudio{batch: <n> fragments}"
    QString toString() const;
    friend bool operator==(const AudioBatch&, const AudioBatch&) = default;
};

// The backend has the audio of a source up to this offset.
struct Acknowledgement {
    AudioSource type = AudioSource::mic;
    std::chrono::microseconds offset{0};
    // "Acknowledgement{type: <source name>, offset: <offset>}"
    QString toString() const;
    friend bool operator==(const Acknowledgement&, const Acknowledgement&) = default;
};
struct MeetingNoOp {
    friend bool operator==(const MeetingNoOp&, const MeetingNoOp&) = default;
};
using MeetingServerMessage = std::variant<Acknowledgement, MeetingNoOp>;
QString toString(const MeetingServerMessage& message);

struct MeetingClientMessageMapper {
    // One audioBatch message, one wire Audio per fragment in order.
    static zynpowers::meeting::v1::ClientMessage toWire(const AudioBatch& batch);
    static QByteArray serialize(const AudioBatch& batch);
    // The same frame straight from the captured fragments (what the socket sends).
    static QByteArray serialize(const std::vector<AudioContainer>& containers);
};
struct MeetingServerMessageMapper {
    // An ack becomes an Acknowledgement (ArgumentError "Unsupported audio channel type: <v>" for
    // a channel that is neither microphone nor system); anything else a MeetingNoOp.
    static MeetingServerMessage fromWire(const zynpowers::meeting::v1::ServerMessage& message);
    // FormatException for bytes that are no ServerMessage.
    static MeetingServerMessage parse(const QByteArray& frame);
};

// A meeting's failure, printed "<kind>: <cause>"; the cause is a text or another failure.
class MeetingException : public kit::Exception {
public:
    explicit MeetingException(QString cause) : kit::Exception(std::move(cause)) {}
    explicit MeetingException(std::exception_ptr cause)
        : kit::Exception(kit::describeException(cause)), cause_(std::move(cause)) {}
    QString typeName() const override { return QStringLiteral("MeetingException"); }
    const std::exception_ptr& cause() const { return cause_; }

private:
    std::exception_ptr cause_;
};
#define QUILLANE_MEETING_EXCEPTION(Name)                                   \
    class Name final : public MeetingException {                           \
    public:                                                                \
        using MeetingException::MeetingException;                          \
        QString typeName() const override { return QStringLiteral(#Name); } \
    };
// The create call failed or its reply lacked a needed value.
QUILLANE_MEETING_EXCEPTION(MeetingStartException)
// The token, the URL or the socket's opening failed.
QUILLANE_MEETING_EXCEPTION(MeetingSocketConnectionException)
// A frame could not be written.
QUILLANE_MEETING_EXCEPTION(MeetingSocketSinkException)
// The socket's incoming stream failed.
QUILLANE_MEETING_EXCEPTION(MeetingSocketStreamException)
// The end call failed.
QUILLANE_MEETING_EXCEPTION(MeetingSubmitException)
#undef QUILLANE_MEETING_EXCEPTION

// <base>/meetings/v1/<meeting id>/stream?token=<token>: the meeting id as one encoded segment and
// the token as one encoded value, so neither can change the path or add query keys.
QUrl meetingSocketUrl(const QUrl& base, const QString& meetingId, const QString& token);
// The same address for the log, with the token's value left out ("...?token=").
QString meetingSocketUrlForLog(const QUrl& url);

}  // namespace quillane::meetings
