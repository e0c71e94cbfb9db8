#pragma once

// Where a dictation's content goes and what the dialog shows for it. The user may pick the Inbox
// or a list unless the target is fixed; the voice backend may move it while submitting unless the
// target is fixed or the user picked one.

#include "ui/quillane/business_logic/talk/talk_messages.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <variant>

namespace quillane {
class GetDocumentUseCase;
class GetTaskByIdUseCase;
}  // namespace quillane

namespace quillane::talk {

struct InboxTargetStub {
    friend bool operator==(const InboxTargetStub&, const InboxTargetStub&) = default;
};
struct TodayTargetStub {
    friend bool operator==(const TodayTargetStub&, const TodayTargetStub&) = default;
};
struct ListTargetStub {
    QString id;
    QString title;
    QString emoji;
    friend bool operator==(const ListTargetStub&, const ListTargetStub&) = default;
};
struct TaskTargetStub {
    QString id;
    QString title;
    friend bool operator==(const TaskTargetStub&, const TaskTargetStub&) = default;
};
using TalkTargetStub = std::variant<InboxTargetStub, TodayTargetStub, ListTargetStub, TaskTargetStub>;
// "InboxTargetStub{}", "ListTargetStub{id: <id>, title: <title>, emoji: <emoji>}", ...
QString toString(const TalkTargetStub& stub);

class TalkTargetManager {
public:
    TalkTargetManager(std::shared_ptr<GetDocumentUseCase> documents, std::shared_ptr<GetTaskByIdUseCase> tasks);
    ~TalkTargetManager();
    TalkTargetManager(const TalkTargetManager&) = delete;
    TalkTargetManager& operator=(const TalkTargetManager&) = delete;

    // A task target must be fixed (StateError "Task targets must be fixed"); fails like toStub.
    QCoro::Task<> initialize(bool fixed, TalkTargetIdentifier target, std::function<void()> onChanged);

    const TalkTargetIdentifier& currentTarget() const { return currentTarget_; }
    const TalkTargetStub& currentStub() const { return currentStub_; }
    bool isFixed() const { return fixed_; }
    bool isSetByUser() const { return setByUser_; }

    // The user's pick (the Inbox or a list, without index); StateError "Fixed targets cannot be
    // changed" when fixed. The same target changes nothing.
    void onSetByUser(const TalkTargetStub& stub);
    // The backend's target, ignored when fixed, picked by the user or the same. The new target's
    // stub is looked up first: a failed lookup fails the call and leaves target and stub as they
    // were, so results never go to a target the dialog cannot show.
    QCoro::Task<> onSetByServer(TalkTargetIdentifier target);

    // Fails with StateError "Task not found: <id>" / "Document not found: <id>".
    QCoro::Task<TalkTargetStub> toStub(TalkTargetIdentifier target) const;

private:
    std::shared_ptr<GetDocumentUseCase> documents_;
    std::shared_ptr<GetTaskByIdUseCase> tasks_;
    TalkTargetIdentifier currentTarget_ = InboxTargetIdentifier{};
    TalkTargetStub currentStub_ = InboxTargetStub{};
    bool fixed_ = false;
    bool setByUser_ = false;
    std::function<void()> onChanged_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillane::talk
