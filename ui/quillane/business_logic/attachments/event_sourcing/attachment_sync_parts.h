#pragma once

#include "ui/quillane/business_logic/attachments/event_sourcing/attachment_event.h"
#include "ui/quillane/business_logic/attachments/repositories/attachments_repository.h"
#include "ui/quillane/business_logic/event_sourcing/event_consistency_checker.h"

#include <memory>

namespace quillane {

class AccountRepository;

// Removes an attachment for good: its row, then the checker's knowledge of it.
class AttachmentDeleter final : public ResourceDeleter {
public:
    AttachmentDeleter(std::shared_ptr<EventConsistencyChecker> checker, std::shared_ptr<AttachmentsRepository> attachments)
        : ResourceDeleter(std::move(checker)), attachments_(std::move(attachments)) {}
    QCoro::Task<> deletePermanently(QString id) override;

private:
    std::shared_ptr<AttachmentsRepository> attachments_;
};

// Applies every attachment event to the attachments table.
class AttachmentsEventHandler {
public:
    AttachmentsEventHandler(std::shared_ptr<AttachmentDeleter> deleter, std::shared_ptr<AttachmentsRepository> attachments)
        : deleter_(std::move(deleter)), attachments_(std::move(attachments)) {}
    // By value: the coroutine keeps its own event. A created event without actor, or a
    // sequence-id event without sequence id, fails.
    QCoro::Task<> call(AttachmentEvent event) const;

private:
    std::shared_ptr<AttachmentDeleter> deleter_;
    std::shared_ptr<AttachmentsRepository> attachments_;
};

// Stamps an outgoing attachment event with the account as actor and now (UTC) as time, where empty.
class AttachmentEventDefaultUpdater {
public:
    explicit AttachmentEventDefaultUpdater(std::shared_ptr<AccountRepository> accountRepository)
        : accountRepository_(std::move(accountRepository)) {}
    AttachmentEvent call(const AttachmentEvent& event) const;

private:
    std::shared_ptr<AccountRepository> accountRepository_;
};

// The stored attachments that have a sequence id.
class AttachmentsEventReferencesProvider final : public EventReferencesProvider {
public:
    explicit AttachmentsEventReferencesProvider(std::shared_ptr<AttachmentsRepository> attachments) : attachments_(std::move(attachments)) {}
    QCoro::Task<std::vector<EventReference>> getReferences() override { return attachments_->getAllAttachmentsReferences(); }

private:
    std::shared_ptr<AttachmentsRepository> attachments_;
};

}  // namespace quillane
