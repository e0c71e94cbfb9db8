#pragma once

#include "ui/quillane/business_logic/sidebar/sidebar_event.h"

#include <optional>

namespace quillane {

namespace sidebars {
class Event;
class Snapshot;
}  // namespace sidebars

// Sidebar events to and from the sidebars family's wire messages, which speak of "sections" and
// items with text types and page names. Stateless.
class SidebarEventMapper {
public:
    // None for the cases that never travel (snapshot, sequenceIdChanged, groupExpandedChanged,
    // visibleChanged). A list section of a page fails with kit::ArgumentError.
    std::optional<sidebars::Event> toProto(const SidebarEvent& event) const;
    // Never none: what the application cannot represent is the note of the new sequence id.
    // A group name outside the table, a list item without uuid or a bad ULID fail.
    SidebarEvent fromProto(const sidebars::Event& message) const;
    // The whole sidebar: top items, more, last viewed, then the sections in wire order; `id` empty.
    SidebarEvent fromProtoSnapshot(const sidebars::Snapshot& snapshot) const;
};

// The wire page names ("all-tasks", "all-lists" differ from the JSON names).
QString sidebarWirePageName(SidebarPageType type);
std::optional<SidebarPageType> sidebarPageTypeOfWireName(const QString& name);

}  // namespace quillane
