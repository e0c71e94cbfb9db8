/*
 * Rebuilds a user's sidebar by replaying stored events, oldest first, and returns the result as
 * one snapshot message. Each payload is parsed into an event, and the event changes an in-memory
 * model of three fixed groups and an ordered row of sections. Most item changes first name a
 * group, which is then resolved to the item vectors it covers, so the same removal and placing
 * steps serve the fixed groups and the sections. Order matters throughout: positions are given
 * relative to another item or section, so replaying the events in a different order can give a
 * different sidebar.
 */
#include "devserver/sidebar_snapshot.h"

#include "ui/zyn_proto/proto/sidebars/events.pb.h"
#include "ui/zyn_proto/proto3_json.h"

#include <algorithm>
#include <optional>
#include <string>

namespace devserver {
namespace {

using Item = quillane::sidebars::Item;
using Items = std::vector<Item>;

// Identity, not full equality: lists match by uuid, so a renamed list is still the same one, while
// other types match by name. Items of different types never match.
bool same(const Item& a, const Item& b) {
    if (a.type() != b.type()) return false;
    return a.type() == "list" ? a.uuid() == b.uuid() : a.name() == b.name();
}

// For a standalone list, uuid is the list's own uuid and title stays empty.
struct Section {
    std::string uuid;
    std::string title;
    Items items;
    bool list = false;  // a standalone list: its one item is the list itself
};

// A group as the wire names it: a fixed one, a custom section (group "sections" with its uuid)
// or every standalone list (group "sections" without one).
struct Target {
    std::string group;
    std::optional<std::string> section;
};

class Sidebar {
public:
    // These three pages exist before any event, in this order, so an empty history still yields
    // them as top items.
    Sidebar() {
        for (const char* name : {"inbox", "today", "all-tasks"}) {
            Item page;
            page.set_type("page");
            page.set_name(name);
            top_.push_back(page);
        }
    }

    void apply(const quillane::sidebars::Event& event) {
        if (event.has_section_created()) {
            Section section;
            section.uuid = event.section_created().section_uuid();
            section.title = event.section_created().title();
            // A new section goes to the front, ahead of the older ones.
            sections_.insert(sections_.begin(), std::move(section));
        } else if (event.has_section_removed()) {
            const auto& uuid = event.section_removed().section_uuid();
            std::erase_if(sections_, [&](const Section& s) { return s.uuid == uuid; });
        } else if (event.has_section_rearranged()) {
            rearrange(event.section_rearranged());
        } else if (event.has_section_title_changed()) {
            for (auto& section : sections_) {
                if (!section.list && section.uuid == event.section_title_changed().section_uuid()) section.title = event.section_title_changed().title();
            }
        } else if (event.has_item_added()) {
            added(event.item_added());
        } else if (event.has_item_removed()) {
            const auto& c = event.item_removed();
            forEach(target(c.group(), c.has_section_uuid() ? std::optional(c.section_uuid()) : std::nullopt),
                    [&](Items& items, bool) { removeAll(items, c.item()); });
        } else if (event.has_list_section_created()) {
            listSection(event.list_section_created());
        }
    }

    quillane::sidebars::Snapshot snapshot(quint32 sequenceId) const {
        quillane::sidebars::Snapshot snapshot;
        snapshot.set_sequence_id(sequenceId);
        for (const auto& item : top_) *snapshot.add_top_items() = item;
        for (const auto& item : more_) *snapshot.add_more() = item;
        for (const auto& item : lastViewed_) *snapshot.add_last_viewed() = item;
        for (const auto& section : sections_) {
            auto* wire = snapshot.add_sections();
            wire->set_uuid(section.uuid);
            // A standalone list is written as uuid and type alone; a custom section gets title and
            // items but no type.
            if (section.list) {
                wire->set_type("list");
                continue;
            }
            wire->set_title(section.title);
            for (const auto& item : section.items) *wire->add_items() = item;
        }
        return snapshot;
    }

private:
    static Target target(const std::string& group, std::optional<std::string> section) { return {group, std::move(section)}; }

    static void removeAll(Items& items, const Item& item) {
        std::erase_if(items, [&](const Item& held) { return same(held, item); });
    }
    // Moves or inserts the item so that the vector holds it once. No anchor means the front; an
    // anchor that isn't held means the end. With [A, B, C], placing A after B first leaves [B, C],
    // then gives [B, A, C].
    static void place(Items& items, const Item& item, const Item* after) {
        removeAll(items, item);
        if (!after) {
            items.insert(items.begin(), item);
            return;
        }
        // The search runs after the removal because erasing shifts the positions.
        const auto at = std::find_if(items.begin(), items.end(), [&](const Item& held) { return same(held, *after); });
        items.insert(at == items.end() ? items.end() : at + 1, item);
    }

    // Calls f(items, isListSection) for every group the target names; a list section that f
    // marks for dropping (by returning through `drop`) is removed.
    template <class F>
    void forEach(const Target& target, F f) {
        if (target.group == "top_items") f(top_, false);
        if (target.group == "more") f(more_, false);
        if (target.group == "last_viewed") f(lastViewed_, false);
        if (target.group != "sections") return;
        for (auto& section : sections_) {
            // With a uuid only the custom section matches, even if a standalone list has the same
            // uuid; without one, the standalone lists match.
            if (target.section ? (!section.list && section.uuid == *target.section) : section.list) f(section.items, section.list);
        }
    }

    // Takes a list out of every place but the last viewed (its own section goes).
    void takeOut(const Item& item) {
        if (item.type() == "list") std::erase_if(sections_, [&](const Section& s) { return s.list && s.uuid == item.uuid(); });
        removeAll(top_, item);
        removeAll(more_, item);
        for (auto& section : sections_) {
            if (!section.list) removeAll(section.items, item);
        }
    }

    void added(const quillane::sidebars::ItemAdded& c) {
        const Target to = target(c.group(), c.has_section_uuid() ? std::optional(c.section_uuid()) : std::nullopt);
        const Item* after = c.has_after_item() ? &c.after_item() : nullptr;
        // Without an origin the item is cleared from its other places first, so it ends up in the
        // target alone. Adding to the last viewed skips this, since an item can be listed there
        // and keep its usual place.
        if (!c.has_from_group() && !c.has_from_section_uuid()) {
            if (to.group != "last_viewed") takeOut(c.item());
            forEach(to, [&](Items& items, bool) { place(items, c.item(), after); });
            return;
        }
        const Target from = target(c.from_group(), c.has_from_section_uuid() ? std::optional(c.from_section_uuid()) : std::nullopt);
        // A standalone list's section exists only for that list, so moving the list out drops the
        // whole section instead of leaving an empty one.
        if (from.group == "sections" && !from.section) {
            std::erase_if(sections_, [&](const Section& s) {
                return s.list && std::any_of(s.items.begin(), s.items.end(), [&](const Item& held) { return same(held, c.item()); });
            });
        } else {
            forEach(from, [&](Items& items, bool) { removeAll(items, c.item()); });
        }
        forEach(to, [&](Items& items, bool) { place(items, c.item(), after); });
    }

    // Covers custom sections and standalone lists alike, as both share one order.
    std::optional<std::size_t> sectionIndex(const std::string& uuid) const {
        for (std::size_t i = 0; i < sections_.size(); ++i) {
            if (sections_[i].uuid == uuid) return i;
        }
        return std::nullopt;
    }

    // Works on a copy, so an unknown anchor leaves the order untouched. Without an anchor the
    // section goes first.
    void rearrange(const quillane::sidebars::SectionRearranged& c) {
        const auto from = sectionIndex(c.section_uuid());
        if (!from) return;
        Section moved = sections_[*from];
        std::vector<Section> rest = sections_;
        rest.erase(rest.begin() + std::ptrdiff_t(*from));
        std::size_t at = 0;
        if (c.has_after_section_uuid()) {
            const auto it = std::find_if(rest.begin(), rest.end(), [&](const Section& s) { return s.uuid == c.after_section_uuid(); });
            if (it == rest.end()) return;
            // The index counts positions with the moved section already gone: moving A after C in
            // [A, B, C] finds C at 1 in [B, C], so A is inserted at 2, giving [B, C, A].
            at = std::size_t(it - rest.begin()) + 1;
        }
        rest.insert(rest.begin() + std::ptrdiff_t(at), std::move(moved));
        sections_ = std::move(rest);
    }

    // Turns a list into its own section, or repositions the one it has. The last viewed items are
    // left alone.
    void listSection(const quillane::sidebars::ListSectionCreated& c) {
        Item list;
        list.set_type("list");
        list.set_uuid(c.section_uuid());
        const bool fromCustom = c.from_group() == "sections" && c.has_from_section_uuid();
        std::erase_if(sections_, [&](const Section& s) { return s.list && fromCustom && s.uuid == c.from_section_uuid(); });
        removeAll(top_, list);
        removeAll(more_, list);
        for (auto& section : sections_) {
            if (!section.list) removeAll(section.items, list);
        }
        std::size_t at = 0;
        if (c.has_after_section_uuid()) {
            // Looked up after the erasing above, so the index fits the current vector. An unknown
            // anchor leaves 0, the front.
            if (const auto anchor = sectionIndex(c.after_section_uuid())) at = *anchor + 1;
        }
        Section created;
        created.uuid = c.section_uuid();
        created.items.push_back(list);
        created.list = true;
        std::vector<Section> result;
        // The old entry for this list is still counted in the position, so it is skipped while
        // copying rather than erased beforehand. For [L, A, B] with L after A, the position is 2:
        // L is skipped, A copied, the new L added, then B, giving [A, L, B]. The extra turn at i
        // == size lets the section land at the end.
        for (std::size_t i = 0; i <= sections_.size(); ++i) {
            if (i == at) result.push_back(created);
            if (i == sections_.size()) break;
            if (sections_[i].list && sections_[i].uuid == c.section_uuid()) continue;
            result.push_back(sections_[i]);
        }
        sections_ = std::move(result);
    }

    Items top_;
    Items more_;
    Items lastViewed_;
    std::vector<Section> sections_;
};

}  // namespace

quillane::sidebars::Snapshot sidebarSnapshot(const std::vector<StoredEvent>& events) {
    Sidebar sidebar;
    quint32 sequenceId = 0;
    for (const auto& stored : events) {
        // A fresh message each turn keeps one event's fields out of the next.
        quillane::sidebars::Event event;
        zyn::Proto3Json::mergeText(stored.payload, event, zyn::JsonReadMode::Lenient);
        sidebar.apply(event);
        // Advances even for events that change nothing here, so the snapshot carries the number of
        // the last event read, or 0 when there are none.
        sequenceId = quint32(stored.sequenceId);
    }
    return sidebar.snapshot(sequenceId);
}

}  // namespace devserver
