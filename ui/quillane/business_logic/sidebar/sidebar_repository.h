#pragma once

#include "kit/async/behavior_subject.h"
#include "kit/async/stream.h"
#include "ui/quillane/business_logic/sidebar/sidebar_model.h"

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace quillane {

class ErrorReportingService;
class StreamingPreferences;

inline const QString kSidebarPreferenceKey = QStringLiteral("sidebar");

// The sidebar's whole local record: the synchronised groups with their sequence id, and three
// display settings that never leave the machine.
struct SidebarState {
    std::int64_t sequenceId = 0;
    SidebarGroups sidebarGroups;
    // A set: no item twice, compared without order.
    std::vector<SidebarItem> collapsedSidebarItems;
    bool visible = true;
    bool forceHide = false;

    // "sequenceId", "sidebarGroups", "collapsedSidebarItems", "visible", "forceHide".
    kit::Json toJson() const;
    // Missing collapsed items, visible and forceHide read as empty, true and false.
    static SidebarState fromJson(const kit::Json& json);
    QString toString() const;
    std::size_t hash() const;
    friend bool operator==(const SidebarState& a, const SidebarState& b);
};

// The entry "sidebar" of the server engine's one preferences store, as the state's JSON text.
// Reads answer from memory, so a read right after a write sees it. Outside the store's flush
// scope every write persists at once; inside one the state is encoded and stored once, when the
// outermost scope ends (the store then writes its file once), failed or not. A stored text that
// does not read gives the default state, reported once under ["sidebar", "decode state"].
class SidebarSharedPreferences {
public:
    SidebarSharedPreferences(std::shared_ptr<StreamingPreferences> preferences, std::shared_ptr<ErrorReportingService> errorReporting);

    SidebarState state();
    // The state in place, for readers that take only a part of it.
    const SidebarState& current();
    void setState(SidebarState state);
    // Changes the state in place, then stores and announces it as setState does.
    void update(const std::function<void(SidebarState&)>& change);
    // Removes the key: every later read gives the default state.
    void clear();
    // The current state at once, then every state written.
    kit::Stream<SidebarState> watch();
    // The preferences store the entry lives in, whose flush scope holds its writes back.
    const std::shared_ptr<StreamingPreferences>& streamingPreferences() const { return preferences_; }

private:
    void load();
    // Stores the state now, or once at the end of the store's flush scope.
    void persistOrQueue();
    void persist();

    std::shared_ptr<StreamingPreferences> preferences_;
    std::shared_ptr<ErrorReportingService> errorReporting_;
    bool loaded_ = false;
    bool stored_ = false;  // the key holds a value (else a flush removes it)
    bool dirty_ = false;
    bool queued_ = false;  // a store is queued for the end of the flush scope
    SidebarState state_;
    kit::BehaviorSubject<SidebarState> changes_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The sidebar's record as the use cases, the event handler and the IPC read and write it.
class SidebarRepository {
public:
    virtual ~SidebarRepository() = default;
    virtual std::int64_t sequenceId() = 0;
    virtual void setSequenceId(std::int64_t sequenceId) = 0;
    virtual SidebarGroups sidebarGroups() = 0;
    virtual void setSidebarGroups(SidebarGroups groups) = 0;
    // The groups and, when given, the sequence id, as one write.
    virtual void setSidebarGroupsAndSequenceId(SidebarGroups groups, std::optional<std::int64_t> sequenceId) {
        setSidebarGroups(std::move(groups));
        if (sequenceId) setSequenceId(*sequenceId);
    }
    // The groups `next` makes of the stored ones and, when given, the sequence id, as one write;
    // nothing is written when `next` fails. A repository that holds the groups lends them to
    // `next` without a copy.
    virtual void changeSidebarGroups(const std::function<SidebarGroups(const SidebarGroups&)>& next, std::optional<std::int64_t> sequenceId) {
        setSidebarGroupsAndSequenceId(next(sidebarGroups()), sequenceId);
    }
    virtual bool visible() = 0;
    virtual void setVisible(bool visible) = 0;
    virtual void setForceHide(bool forceHide) = 0;
    // Sets the item's state (does not flip it); stores only when the set changes.
    virtual void setSidebarItemCollapsed(SidebarItem item, bool collapsed) = 0;
    virtual kit::Stream<SidebarGroups> watchSidebarGroups() = 0;
    virtual kit::Stream<bool> watchVisible() = 0;
    virtual kit::Stream<bool> watchForceHide() = 0;
    virtual kit::Stream<std::vector<SidebarItem>> watchCollapsedSidebarItems() = 0;
    virtual QCoro::Task<> clear() = 0;
};

// The server engine's sidebar over its preference entry: every write reads the current state,
// replaces one field and stores it.
class ZynSidebarRepository final : public SidebarRepository {
public:
    explicit ZynSidebarRepository(std::shared_ptr<SidebarSharedPreferences> preferences) : preferences_(std::move(preferences)) {}

    std::int64_t sequenceId() override { return preferences_->current().sequenceId; }
    void setSequenceId(std::int64_t sequenceId) override;
    SidebarGroups sidebarGroups() override { return preferences_->current().sidebarGroups; }
    void setSidebarGroups(SidebarGroups groups) override;
    void setSidebarGroupsAndSequenceId(SidebarGroups groups, std::optional<std::int64_t> sequenceId) override;
    void changeSidebarGroups(const std::function<SidebarGroups(const SidebarGroups&)>& next, std::optional<std::int64_t> sequenceId) override;
    bool visible() override { return preferences_->current().visible; }
    void setVisible(bool visible) override;
    void setForceHide(bool forceHide) override;
    void setSidebarItemCollapsed(SidebarItem item, bool collapsed) override;
    kit::Stream<SidebarGroups> watchSidebarGroups() override;
    kit::Stream<bool> watchVisible() override;
    kit::Stream<bool> watchForceHide() override;
    kit::Stream<std::vector<SidebarItem>> watchCollapsedSidebarItems() override;
    QCoro::Task<> clear() override;

    const std::shared_ptr<SidebarSharedPreferences>& preferences() const { return preferences_; }

private:
    std::shared_ptr<SidebarSharedPreferences> preferences_;
};

}  // namespace quillane
