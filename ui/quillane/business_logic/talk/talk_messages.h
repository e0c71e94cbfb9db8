#pragma once

// The dictation stream's values as the app uses them: where dictated content goes, the device
// facts the stream starts with, and the client's and server's messages (closed families).

#include "ui/quillane/business_logic/tasks/models/task_due.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <cstdint>
#include <optional>
#include <variant>

namespace quillane::talk {

// One call operator per alternative, for std::visit over the families below.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

enum class TalkLocation { inbox, today, task, list };
enum class AudioEncoding { linear16 };
enum class TalkNodeType { paragraph, task, heading1, heading2, heading3, bulletList, numberedList, divider };

// The content types a talk socket can ask for; the client only asks for binary frames.
struct ContentType {
    static QString binary() { return QStringLiteral("application/proto"); }
};

QString toString(TalkLocation location);
QString toString(AudioEncoding encoding);
QString toString(TalkNodeType type);

struct InboxTargetIdentifier {
    friend bool operator==(const InboxTargetIdentifier&, const InboxTargetIdentifier&) = default;
};
struct TodayTargetIdentifier {
    friend bool operator==(const TodayTargetIdentifier&, const TodayTargetIdentifier&) = default;
};
// A list's content; `index` is the insertion position when the dialog was opened at one.
struct ListTargetIdentifier {
    QString id;
    std::optional<int> index;
    friend bool operator==(const ListTargetIdentifier&, const ListTargetIdentifier&) = default;
};
// A task's notes; `index` as for a list.
struct TaskTargetIdentifier {
    QString id;
    std::optional<int> index;
    friend bool operator==(const TaskTargetIdentifier&, const TaskTargetIdentifier&) = default;
};
using TalkTargetIdentifier =
    std::variant<InboxTargetIdentifier, TodayTargetIdentifier, ListTargetIdentifier, TaskTargetIdentifier>;
// "InboxTargetIdentifier{}", "ListTargetIdentifier{id: <id>, index: <index>}", ...
QString toString(const TalkTargetIdentifier& target);

// The application's version and the computer's model and system release.
struct TalkDeviceInfo {
    QString appVersion;
    QString deviceModel;
    QString osVersion;

    // The start message's map: "app_version", then "device_model" and "os_version".
    QList<QPair<QString, QString>> toEntries() const;
    // "TalkDeviceInfo{appVersion: <v>, deviceInfo: {model: <m>, osVersion: <o>}}"
    QString toString() const;
    friend bool operator==(const TalkDeviceInfo&, const TalkDeviceInfo&) = default;
};

struct SampleRate {
    int hzValue = 16000;
    friend bool operator==(const SampleRate&, const SampleRate&) = default;
};

// What the client sends.
struct Start {
    AudioEncoding encoding = AudioEncoding::linear16;
    SampleRate sampleRate;
    // The local zone's offset from UTC in whole minutes, east positive.
    std::int64_t timeOffsetInMinutes = 0;
    TalkDeviceInfo deviceInfo;
    friend bool operator==(const Start& a, const Start& b) {
        return a.timeOffsetInMinutes == b.timeOffsetInMinutes && a.deviceInfo == b.deviceInfo;
    }
};
struct Audio {
    QByteArray fragment;
    // The same buffer, not equal bytes.
    friend bool operator==(const Audio& a, const Audio& b) {
        return a.fragment.constData() == b.fragment.constData() && a.fragment.size() == b.fragment.size();
    }
};
struct End {
    TalkLocation location = TalkLocation::inbox;
    std::optional<QString> resourceId;
    friend bool operator==(const End&, const End&) = default;
};
struct Abort {
    friend bool operator==(const Abort&, const Abort&) = default;
};
struct Ping {
    friend bool operator==(const Ping&, const Ping&) = default;
};
using TalkClientMessage = std::variant<Start, Audio, End, Abort, Ping>;

// What the server sends.
struct TalkNode {
    TalkNodeType type = TalkNodeType::paragraph;
    QString content;
    friend bool operator==(const TalkNode&, const TalkNode&) = default;
};
struct SetTarget {
    TalkTargetIdentifier target;
    friend bool operator==(const SetTarget&, const SetTarget&) = default;
};
struct CreateNode {
    TalkNodeType type = TalkNodeType::paragraph;
    std::optional<QString> taskId;
    friend bool operator==(const CreateNode&, const CreateNode&) = default;
};
struct Append {
    QString content;
    friend bool operator==(const Append&, const Append&) = default;
};
struct UpdateTask {
    QString taskId;
    QString title;
    std::optional<TaskDue> due;
    QList<TalkNode> nodes;
    friend bool operator==(const UpdateTask&, const UpdateTask&) = default;
};
struct RemoveTasks {
    QList<QString> taskIds;
    friend bool operator==(const RemoveTasks&, const RemoveTasks&) = default;
};
struct Error {
    QString message;
    friend bool operator==(const Error&, const Error&) = default;
};
struct Done {
    friend bool operator==(const Done&, const Done&) = default;
};
struct Pong {
    friend bool operator==(const Pong&, const Pong&) = default;
};
struct NoOp {
    friend bool operator==(const NoOp&, const NoOp&) = default;
};
using TalkServerMessage =
    std::variant<SetTarget, CreateNode, Append, UpdateTask, RemoveTasks, Error, Done, Pong, NoOp>;

// The log forms: "Start{encoding: <e>, sampleRate: <s>, ...}", "Audio{fragment: [<n> bytes]}", ...
QString toString(const SampleRate& rate);
QString toString(const TalkNode& node);
QString toString(const TalkClientMessage& message);
QString toString(const TalkServerMessage& message);

}  // namespace quillane::talk
