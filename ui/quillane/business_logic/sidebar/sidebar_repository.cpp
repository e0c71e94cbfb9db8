/*
 * Holds the sidebar state in memory, keeps it as JSON text under one preference key and publishes
 * changes to watchers. The state is loaded lazily on first access, and repository setters go
 * through the preferences object, which applies the change, persists it and then notifies. While
 * the preference store defers its flushes, writes are gathered into one queued save that
 * serialises whatever the state is by then. Watch methods project single fields out of the same
 * state stream. Collapsed items behave as a set although they are kept in a vector.
 */
#include "ui/quillane/business_logic/sidebar/sidebar_repository.h"

#include "kit/async/exception.h"
#include "kit/async/stream_operators.h"
#include "kit/json/checked_from_json_exception.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/business_logic/settings/streaming_preferences.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace quillane {

namespace {

constexpr std::string_view kClass = "SidebarState";

// Names the SidebarState class and the offending key in the exception; noreturn lets the checks
// below continue straight to the value.
[[noreturn]] void wrong(std::string_view key, const char* expected) {
    throw kit::CheckedFromJsonException(QString::fromLatin1(kClass.data(), qsizetype(kClass.size())),
                                        QString::fromLatin1(key.data(), qsizetype(key.size())), QString::fromLatin1(expected));
}

// Absent and null both take the fallback; any other non-boolean, such as 1 or "true", is an error
// instead of being converted.
bool boolOr(const kit::Json& json, std::string_view key, bool fallback) {
    const auto it = json.find(key);
    if (it == json.end() || it->is_null()) return fallback;
    if (!it->is_boolean()) wrong(key, "Expected a boolean");
    return it->get<bool>();
}

bool contains(const std::vector<SidebarItem>& items, const SidebarItem& item) { return std::find(items.begin(), items.end(), item) != items.end(); }

}  // namespace

kit::Json SidebarState::toJson() const {
    return kit::Json{{"sequenceId", sequenceId},
                     {"sidebarGroups", sidebarGroupsJson(sidebarGroups)},
                     {"collapsedSidebarItems", sidebarItemsJson(collapsedSidebarItems)},
                     {"visible", visible},
                     {"forceHide", forceHide}};
}

SidebarState SidebarState::fromJson(const kit::Json& json) {
    if (!json.is_object()) wrong("sequenceId", "Expected an object");
    SidebarState state;
    const auto sequence = json.find("sequenceId");
    if (sequence == json.end() || !sequence->is_number()) wrong("sequenceId", "Expected a number");
    // A number stored in floating form is accepted and cut towards zero: 12.9 becomes 12 and -3.7
    // becomes -3. NaN and infinity are refused first, as they have no integer value.
    if (sequence->is_number_float()) {
        const double number = sequence->get<double>();
        if (!std::isfinite(number)) wrong("sequenceId", "Expected a finite number");
        state.sequenceId = std::int64_t(std::trunc(number));
    } else {
        state.sequenceId = sequence->get<std::int64_t>();
    }
    // Unlike the collapsed items, the groups are mandatory; a null value gets past this check and
    // is then refused by sidebarGroupsFromJson.
    const auto groups = json.find("sidebarGroups");
    if (groups == json.end()) wrong("sidebarGroups", "Required");
    state.sidebarGroups = sidebarGroupsFromJson(*groups);
    const auto collapsed = json.find("collapsedSidebarItems");
    if (collapsed != json.end() && !collapsed->is_null()) {
        for (auto& item : sidebarItemsFromJson(*collapsed, "collapsedSidebarItems", kClass)) {
            // Drops repeats while keeping the first occurrence, so [A, B, A] loads as [A, B].
            // operator== depends on the entries being unique.
            if (!contains(state.collapsedSidebarItems, item)) state.collapsedSidebarItems.push_back(std::move(item));
        }
    }
    state.visible = boolOr(json, "visible", true);
    state.forceHide = boolOr(json, "forceHide", false);
    return state;
}

QString SidebarState::toString() const {
    QStringList groups;
    for (const auto& group : sidebarGroups) groups << group.toString();
    // The sequence id fills %1 on its own and contributes only digits or a sign. The texts then go
    // in together, so a percent sign in a title is not taken for a placeholder.
    return QStringLiteral("SidebarState{sequenceId: %1, visible: %2, forceHide: %3, sidebarGroups: [%4], collapsedSidebarItems: %5}")
        .arg(sequenceId)
        .arg(visible ? QStringLiteral("true") : QStringLiteral("false"), forceHide ? QStringLiteral("true") : QStringLiteral("false"),
             groups.join(QStringLiteral(", ")), sidebarItemsText(collapsedSidebarItems));
}

// Must agree with operator==: group order counts, hence the multiply by 31 per group, while
// collapsed items are combined with XOR so that [A, B] and [B, A] hash alike.
std::size_t SidebarState::hash() const {
    std::size_t seed = qHash(sequenceId) ^ (visible ? 0x51u : 0x17u) ^ (forceHide ? 0x2300u : 0x4100u);
    for (const auto& group : sidebarGroups) seed = seed * 31 + group.hash();
    std::size_t items = 0;
    for (const auto& item : collapsedSidebarItems) items ^= item.hash();  // order-free
    return seed ^ (items << 1);
}

bool operator==(const SidebarState& a, const SidebarState& b) {
    if (a.sequenceId != b.sequenceId || a.visible != b.visible || a.forceHide != b.forceHide || a.sidebarGroups != b.sidebarGroups) return false;
    // With unique entries, equal sizes plus every item of a found in b means the same set. Given
    // duplicates this would not hold: [A, A] would match [A, B].
    if (a.collapsedSidebarItems.size() != b.collapsedSidebarItems.size()) return false;
    return std::all_of(a.collapsedSidebarItems.begin(), a.collapsedSidebarItems.end(),
                       [&](const SidebarItem& item) { return contains(b.collapsedSidebarItems, item); });
}

SidebarSharedPreferences::SidebarSharedPreferences(std::shared_ptr<StreamingPreferences> preferences,
                                                   std::shared_ptr<ErrorReportingService> errorReporting)
    : preferences_(std::move(preferences)), errorReporting_(std::move(errorReporting)) {}

// Runs once per object. The flag is set before decoding, so unreadable text is reported a single
// time and later calls work on the default state instead of parsing it again.
void SidebarSharedPreferences::load() {
    if (loaded_) return;
    loaded_ = true;
    const auto stored = preferences_->getString(kSidebarPreferenceKey);
    stored_ = stored.has_value();
    if (!stored) return;
    try {
        state_ = SidebarState::fromJson(kit::parseJson(*stored));
    } catch (...) {
        // The next catch-up brings the server's snapshot; until then the default state.
        state_ = SidebarState();
        if (errorReporting_) errorReporting_->report(std::current_exception(), {QStringLiteral("sidebar"), QStringLiteral("decode state")});
    }
}

SidebarState SidebarSharedPreferences::state() {
    load();
    return state_;
}

// Avoids the copy that state() makes, but the reference shows later updates; use state() when a
// fixed picture is needed.
const SidebarState& SidebarSharedPreferences::current() {
    load();
    return state_;
}

void SidebarSharedPreferences::setState(SidebarState state) {
    // Moving out of the captured state is fine because update() calls the function exactly once,
    // before it returns.
    update([&](SidebarState& current) { current = std::move(state); });
}

// The central write path. Loading comes first, since otherwise the first later read would replace
// the change with the stored text. The function edits state_ in place, and the flags then tell
// persist() that there is something to write and that it is a value rather than a removal.
void SidebarSharedPreferences::update(const std::function<void(SidebarState&)>& change) {
    load();
    change(state_);
    stored_ = true;
    dirty_ = true;
    persistOrQueue();
    // Nobody can listen before the first watch, which starts from the state then: until then a
    // write costs no copy of the whole state.
    if (changes_.hasValue()) changes_.add(state_);
}

// Loading first marks the old text as consumed, so a later access cannot bring it back. With
// stored_ false, persist() removes the key instead of writing the default state as JSON.
void SidebarSharedPreferences::clear() {
    load();
    state_ = SidebarState();
    stored_ = false;
    dirty_ = true;
    persistOrQueue();
    changes_.add(state_);
}

// Writes at once unless the store is deferring. While it is, the first change registers a callback
// and further ones find queued_ set, so a hundred updates before a flush cost one serialisation of
// the final state.
void SidebarSharedPreferences::persistOrQueue() {
    if (!preferences_->flushDeferred()) {
        persist();
        return;
    }
    if (queued_) return;
    queued_ = true;
    // The callback can outlive this object. The weak pointer expires with alive_, so it must be
    // checked before any member is touched through this.
    preferences_->beforeFlush([this, alive = std::weak_ptr<bool>(alive_)] {
        if (alive.expired()) return;
        // Reset before writing, so that a change made afterwards can queue a new save.
        queued_ = false;
        try {
            persist();
        } catch (...) {
            if (errorReporting_) errorReporting_->report(std::current_exception(), {QStringLiteral("sidebar"), QStringLiteral("persist state")});
        }
    });
}

void SidebarSharedPreferences::persist() {
    // Nothing changed since the last attempt, so the state is not serialised again.
    if (!dirty_) return;
    dirty_ = false;
    // What the store reports while persisting is not the writer's concern: the state in memory
    // stays, and the next write tries again.
    if (stored_) {
        preferences_->setString(kSidebarPreferenceKey, kit::dumpJsonText(state_.toJson()));
    } else {
        preferences_->remove(kSidebarPreferenceKey);
    }
}

kit::Stream<SidebarState> SidebarSharedPreferences::watch() {
    load();
    // Seeds the channel with the current state for the first watcher. From then on it has a value,
    // which is what makes update() start publishing; a later watch does not add the state again.
    if (!changes_.value()) changes_.add(state_);
    return changes_.stream();
}

// Each write changes its fields in place: a catch-up writes once per event, and a copy of the
// whole state per write was most of its cost.
void ZynSidebarRepository::setSequenceId(std::int64_t sequenceId) {
    preferences_->update([&](SidebarState& state) { state.sequenceId = sequenceId; });
}

void ZynSidebarRepository::setSidebarGroups(SidebarGroups groups) {
    preferences_->update([&](SidebarState& state) { state.sidebarGroups = std::move(groups); });
}

void ZynSidebarRepository::setSidebarGroupsAndSequenceId(SidebarGroups groups, std::optional<std::int64_t> sequenceId) {
    // Groups and sequence id change in one update, so watchers and the store never see new groups
    // paired with the old id. Without an id the previous one stays.
    preferences_->update([&](SidebarState& state) {
        state.sidebarGroups = std::move(groups);
        if (sequenceId) state.sequenceId = *sequenceId;
    });
}

void ZynSidebarRepository::changeSidebarGroups(const std::function<SidebarGroups(const SidebarGroups&)>& next,
                                               std::optional<std::int64_t> sequenceId) {
    preferences_->update([&](SidebarState& state) {
        // next reads the current groups by reference and its result replaces them only after it
        // returns, so it can build the new list from the old without a copy of the whole state.
        state.sidebarGroups = next(state.sidebarGroups);
        if (sequenceId) state.sequenceId = *sequenceId;
    });
}

void ZynSidebarRepository::setVisible(bool visible) {
    preferences_->update([&](SidebarState& state) { state.visible = visible; });
}

void ZynSidebarRepository::setForceHide(bool forceHide) {
    preferences_->update([&](SidebarState& state) { state.forceHide = forceHide; });
}

void ZynSidebarRepository::setSidebarItemCollapsed(SidebarItem item, bool collapsed) {
    // Works on a copy rather than through update(), because update() marks the state dirty and
    // saves even when nothing differs.
    auto state = preferences_->state();
    auto& items = state.collapsedSidebarItems;
    const auto found = std::find(items.begin(), items.end(), item);
    // Already as requested, so nothing is written or published: collapsing a collapsed item or
    // expanding one that is not listed. Past this point the item is absent when adding, which
    // keeps entries unique, and found is valid when erasing.
    if (collapsed == (found != items.end())) return;
    if (collapsed) {
        items.push_back(std::move(item));
    } else {
        items.erase(found);
    }
    preferences_->setState(std::move(state));
}

kit::Stream<SidebarGroups> ZynSidebarRepository::watchSidebarGroups() {
    // Runs for each published state, and nothing here compares with the previous groups, so a
    // change to another field passes through as well. The other watch methods work the same way.
    return kit::map(preferences_->watch(), [](const SidebarState& state) { return state.sidebarGroups; });
}
kit::Stream<bool> ZynSidebarRepository::watchVisible() {
    return kit::map(preferences_->watch(), [](const SidebarState& state) { return state.visible; });
}
kit::Stream<bool> ZynSidebarRepository::watchForceHide() {
    return kit::map(preferences_->watch(), [](const SidebarState& state) { return state.forceHide; });
}
kit::Stream<std::vector<SidebarItem>> ZynSidebarRepository::watchCollapsedSidebarItems() {
    return kit::map(preferences_->watch(), [](const SidebarState& state) { return state.collapsedSidebarItems; });
}

QCoro::Task<> ZynSidebarRepository::clear() {
    // Resets the entire state, sequence id and collapsed items included. There is nothing to
    // await; the task form only lets callers co_await it.
    preferences_->clear();
    co_return;
}

}  // namespace quillane
