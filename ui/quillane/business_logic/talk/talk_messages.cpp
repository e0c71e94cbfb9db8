/*
 * Turns talk values into the text used in logs, and the device facts into key and value pairs.
 * Variants are opened with std::visit and an Overloaded set of lambdas, whose branches call the
 * overloads for the nested values, so a message's text is put together from the inside out.
 * Nothing here keeps state, and the text is for reading, not parsing: contents go in unquoted and
 * unescaped.
 */
#include "ui/quillane/business_logic/talk/talk_messages.h"

#include <QStringList>

namespace quillane::talk {
namespace {

// An unset value prints as null, a set but empty one as nothing, so "resourceId: null" and
// "resourceId: " stay apart in a log.
QString optionalText(const std::optional<QString>& text) { return text ? *text : QStringLiteral("null"); }

// Tests presence, not value: index 0 prints as 0 and only an unset index as null.
QString optionalIndex(const std::optional<int>& index) {
    return index ? QString::number(*index) : QStringLiteral("null");
}

QString joined(const QList<QString>& items) { return QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']'); }

}  // namespace

QString toString(TalkLocation location) {
    // There is no default case, so a compiler that checks switches can point at a new enumerator
    // left out here.
    switch (location) {
    case TalkLocation::inbox: return QStringLiteral("inbox");
    case TalkLocation::today: return QStringLiteral("today");
    case TalkLocation::task: return QStringLiteral("task");
    case TalkLocation::list: return QStringLiteral("list");
    }
    // Reached only by a value outside the enumerators, which prints as an empty string.
    return {};
}

// The value is ignored because the enum has one enumerator; a second one needs a switch here.
QString toString(AudioEncoding) { return QStringLiteral("linear16"); }

QString toString(TalkNodeType type) {
    switch (type) {
    case TalkNodeType::paragraph: return QStringLiteral("paragraph");
    case TalkNodeType::task: return QStringLiteral("task");
    case TalkNodeType::heading1: return QStringLiteral("heading1");
    case TalkNodeType::heading2: return QStringLiteral("heading2");
    case TalkNodeType::heading3: return QStringLiteral("heading3");
    case TalkNodeType::bulletList: return QStringLiteral("bulletList");
    case TalkNodeType::numberedList: return QStringLiteral("numberedList");
    case TalkNodeType::divider: return QStringLiteral("divider");
    }
    return {};
}

QString toString(const TalkTargetIdentifier& target) {
    // Each alternative needs a lambda and each lambda must return QString; a missing one stops the
    // build.
    return std::visit(
        Overloaded{
            [](const InboxTargetIdentifier&) { return QStringLiteral("InboxTargetIdentifier{}"); },
            [](const TodayTargetIdentifier&) { return QStringLiteral("TodayTargetIdentifier{}"); },
            [](const ListTargetIdentifier& list) {
                // One arg call replaces both places in a single pass: id "a%2" with index 3 prints
                // as "id: a%2, index: 3". Chained calls would put the 3 into the id as well.
                return QStringLiteral("ListTargetIdentifier{id: %1, index: %2}").arg(list.id, optionalIndex(list.index));
            },
            [](const TaskTargetIdentifier& task) {
                return QStringLiteral("TaskTargetIdentifier{id: %1, index: %2}").arg(task.id, optionalIndex(task.index));
            },
        },
        target);
}

QList<QPair<QString, QString>> TalkDeviceInfo::toEntries() const {
    return {{QStringLiteral("app_version"), appVersion},
            {QStringLiteral("device_model"), deviceModel},
            {QStringLiteral("os_version"), osVersion}};
}

QString TalkDeviceInfo::toString() const {
    return QStringLiteral("TalkDeviceInfo{appVersion: %1, deviceInfo: {model: %2, osVersion: %3}}")
        .arg(appVersion, deviceModel, osVersion);
}

QString toString(const SampleRate& rate) { return QStringLiteral("SampleRate{hzValue: %1}").arg(rate.hzValue); }

QString toString(const TalkNode& node) {
    return QStringLiteral("TalkNode{type: %1, content: %2}").arg(toString(node.type), node.content);
}

// Audio prints as its size alone: 3200 bytes of sound give "Audio{fragment: [3200 bytes]}".
QString toString(const TalkClientMessage& message) {
    return std::visit(
        Overloaded{
            [](const Start& start) {
                // The form of arg that takes several values takes only strings, hence
                // QString::number for the offset.
                return QStringLiteral("Start{encoding: %1, sampleRate: %2, timeOffsetInMinutes: %3, deviceInfo: %4}")
                    .arg(toString(start.encoding), toString(start.sampleRate),
                         QString::number(start.timeOffsetInMinutes), start.deviceInfo.toString());
            },
            [](const Audio& audio) { return QStringLiteral("Audio{fragment: [%1 bytes]}").arg(audio.fragment.size()); },
            [](const End& end) {
                return QStringLiteral("End{location: %1, resourceId: %2}").arg(toString(end.location), optionalText(end.resourceId));
            },
            [](const Abort&) { return QStringLiteral("Abort{}"); },
            [](const Ping&) { return QStringLiteral("Ping{}"); },
        },
        message);
}

QString toString(const TalkServerMessage& message) {
    return std::visit(
        Overloaded{
            [](const SetTarget& set) { return QStringLiteral("SetTarget{target: %1}").arg(toString(set.target)); },
            [](const CreateNode& create) {
                return QStringLiteral("CreateNode{type: %1, taskId: %2}").arg(toString(create.type), optionalText(create.taskId));
            },
            [](const Append& append) { return QStringLiteral("Append{content: %1}").arg(append.content); },
            [](const UpdateTask& update) {
                // The nodes become text first, so that joined can bracket them as it does the task
                // ids of RemoveTasks; no nodes give "[]".
                QList<QString> nodes;
                for (const TalkNode& node : update.nodes)
                    nodes.append(toString(node));
                return QStringLiteral("UpdateTask{taskId: %1, title: %2, due: %3, nodes: %4}")
                    .arg(update.taskId, update.title, update.due ? update.due->toString() : QStringLiteral("null"),
                         joined(nodes));
            },
            [](const RemoveTasks& remove) { return QStringLiteral("RemoveTasks{taskIds: %1}").arg(joined(remove.taskIds)); },
            [](const Error& error) { return QStringLiteral("Error{message: %1}").arg(error.message); },
            [](const Done&) { return QStringLiteral("Done{}"); },
            [](const Pong&) { return QStringLiteral("Pong{}"); },
            [](const NoOp&) { return QStringLiteral("NoOp{}"); },
        },
        message);
}

}  // namespace quillane::talk
