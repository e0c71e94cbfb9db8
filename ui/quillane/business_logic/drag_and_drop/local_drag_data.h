#pragma once

// What the user drags inside the application and where it comes from. Each union is one of
// its cases (nested structs, in the order of the case names); the JSON form is an object with
// the case's fields in order, then "runtimeType" with the case name. Reading an unknown case,
// a missing field, a field of the wrong type or an unknown enumeration name fails with
// kit::CheckedFromJsonException naming the union. Case analysis: visit() over all cases (a
// generic handler is the fallback), as<Case>() for one case or nothing.
#include "kit/json/json.h"
#include "ui/quillane/business_logic/boxes/box_values.h"
#include "ui/quillane/business_logic/document/models/block_type.h"
#include "ui/quillane/business_logic/document/models/document_identifier.h"
#include "ui/quillane/business_logic/document/models/document_values.h"
#include "ui/quillane/business_logic/sidebar/sidebar_model.h"

#include <QString>

#include <cstddef>
#include <variant>

namespace quillane {

#define QUILLANE_DRAG_UNION_MEMBERS(Union)                                                            \
public:                                                                                               \
    const Case& value() const { return value_; }                                                      \
    template <class C>                                                                                \
    const C* as() const {                                                                             \
        return std::get_if<C>(&value_);                                                               \
    }                                                                                                 \
    template <class C>                                                                                \
    bool is() const {                                                                                 \
        return std::holds_alternative<C>(value_);                                                     \
    }                                                                                                 \
    template <class F>                                                                                \
    decltype(auto) visit(F&& f) const {                                                               \
        return std::visit(std::forward<F>(f), value_);                                                \
    }                                                                                                 \
    kit::Json toJson() const;                                                                         \
    static Union fromJson(const kit::Json& json);                                                     \
    QString toString() const;                                                                         \
    std::size_t hash() const;                                                                         \
    friend bool operator==(const Union&, const Union&) = default;                                     \
                                                                                                      \
private:                                                                                              \
    explicit Union(Case value) : value_(std::move(value)) {}                                          \
    Case value_;                                                                                      \
                                                                                                      \
public:

// Where a dragged task is shown.
class TaskLocation {
public:
    struct Box {
        BoxIdentifier boxId{QString()};
        friend bool operator==(const Box&, const Box&) = default;
    };
    struct Quillane {
        QuillaneType quillaneType = QuillaneType::allTasks;
        friend bool operator==(const Quillane&, const Quillane&) = default;
    };
    struct Document {
        QString documentId;
        friend bool operator==(const Document&, const Document&) = default;
    };
    struct Task {
        QString taskId;
        friend bool operator==(const Task&, const Task&) = default;
    };
    using Case = std::variant<Box, Quillane, Document, Task>;

    static TaskLocation box(BoxIdentifier boxId) { return TaskLocation(Box{std::move(boxId)}); }
    static TaskLocation quillane(QuillaneType type) { return TaskLocation(Quillane{type}); }
    static TaskLocation document(QString documentId) { return TaskLocation(Document{std::move(documentId)}); }
    static TaskLocation task(QString taskId) { return TaskLocation(Task{std::move(taskId)}); }
    // A list's identifier gives document, a task's notes give task.
    static TaskLocation fromDocumentIdentifier(const DocumentIdentifier& identifier);

    QUILLANE_DRAG_UNION_MEMBERS(TaskLocation)
};

// Where a dragged list is shown.
class DocumentLocation {
public:
    struct Document {
        QString documentId;
        friend bool operator==(const Document&, const Document&) = default;
    };
    struct SidebarGroup {
        SidebarGroupIdentifier groupIdentifier = SidebarGroupIdentifier::topItems();
        friend bool operator==(const SidebarGroup&, const SidebarGroup&) = default;
    };
    struct SidebarSublist {
        friend bool operator==(const SidebarSublist&, const SidebarSublist&) = default;
    };
    struct AllLists {
        friend bool operator==(const AllLists&, const AllLists&) = default;
    };
    struct Team {
        friend bool operator==(const Team&, const Team&) = default;
    };
    using Case = std::variant<Document, SidebarGroup, SidebarSublist, AllLists, Team>;

    static DocumentLocation document(QString documentId) { return DocumentLocation(Document{std::move(documentId)}); }
    static DocumentLocation sidebarGroup(SidebarGroupIdentifier identifier) { return DocumentLocation(SidebarGroup{std::move(identifier)}); }
    static DocumentLocation sidebarSublist() { return DocumentLocation(SidebarSublist{}); }
    static DocumentLocation allLists() { return DocumentLocation(AllLists{}); }
    static DocumentLocation team() { return DocumentLocation(Team{}); }

    QUILLANE_DRAG_UNION_MEMBERS(DocumentLocation)
};

// The rich-text document a dragged block comes from.
class DocumentNodeLocation {
public:
    struct Document {
        QString documentId;
        friend bool operator==(const Document&, const Document&) = default;
    };
    struct Task {
        QString taskId;
        friend bool operator==(const Task&, const Task&) = default;
    };
    using Case = std::variant<Document, Task>;

    static DocumentNodeLocation document(QString documentId) { return DocumentNodeLocation(Document{std::move(documentId)}); }
    static DocumentNodeLocation task(QString taskId) { return DocumentNodeLocation(Task{std::move(taskId)}); }
    static DocumentNodeLocation fromDocumentIdentifier(const DocumentIdentifier& identifier);
    DocumentIdentifier toDocumentIdentifier() const;

    QUILLANE_DRAG_UNION_MEMBERS(DocumentNodeLocation)
};

// A dragged editor node as its drag object {"uuid", "type", "data"}: read by the node drag
// format's rules (each type's required keys), kept as written.
class DraggedDocumentNode {
public:
    // Fails with kit::CheckedFromJsonException ("DocumentNode") for a missing required key or
    // a value of the wrong type.
    static DraggedDocumentNode fromJson(const kit::Json& json);
    const kit::Json& toJson() const { return json_; }

    QString id() const;
    // "task", "paragraph", "list_item", "sublist", "attachment", "divider", ...
    QString type() const;
    // The task of a task line, the attachment of an attachment node; none for other nodes.
    std::optional<QString> taskId() const;
    std::optional<QString> attachmentId() const;

    friend bool operator==(const DraggedDocumentNode&, const DraggedDocumentNode&) = default;

private:
    explicit DraggedDocumentNode(kit::Json json) : json_(std::move(json)) {}
    kit::Json json_;
};

// The payload of a drag that starts in this application.
class LocalDragData {
public:
    struct SidebarGroup {
        QString groupId;
        friend bool operator==(const SidebarGroup&, const SidebarGroup&) = default;
    };
    struct Page {
        SidebarPageType type = SidebarPageType::inbox;
        SidebarGroupIdentifier sourceGroupIdentifier = SidebarGroupIdentifier::topItems();
        friend bool operator==(const Page&, const Page&) = default;
    };
    struct Task {
        TaskLocation source = TaskLocation::document({});
        QString taskId;
        friend bool operator==(const Task&, const Task&) = default;
    };
    struct Document {
        DocumentLocation source = DocumentLocation::allLists();
        QString documentId;
        friend bool operator==(const Document&, const Document&) = default;
    };
    struct DocumentNode {
        DocumentNodeLocation source = DocumentNodeLocation::document({});
        DraggedDocumentNode node = DraggedDocumentNode::fromJson({{"uuid", ""}, {"type", "divider"}, {"color_index", 0}, {"variant_index", 0}});
        friend bool operator==(const DocumentNode&, const DocumentNode&) = default;
    };
    struct NewDocumentNode {
        BlockType blockType = BlockType::paragraph;
        friend bool operator==(const NewDocumentNode&, const NewDocumentNode&) = default;
    };
    using Case = std::variant<SidebarGroup, Page, Task, Document, DocumentNode, NewDocumentNode>;

    static LocalDragData sidebarGroup(QString groupId) { return LocalDragData(SidebarGroup{std::move(groupId)}); }
    static LocalDragData page(SidebarPageType type, SidebarGroupIdentifier source) { return LocalDragData(Page{type, std::move(source)}); }
    static LocalDragData task(TaskLocation source, QString taskId) { return LocalDragData(Task{std::move(source), std::move(taskId)}); }
    static LocalDragData document(DocumentLocation source, QString documentId) {
        return LocalDragData(Document{std::move(source), std::move(documentId)});
    }
    static LocalDragData documentNode(DocumentNodeLocation source, DraggedDocumentNode node) {
        return LocalDragData(DocumentNode{std::move(source), std::move(node)});
    }
    static LocalDragData newDocumentNode(BlockType blockType) { return LocalDragData(NewDocumentNode{blockType}); }

    QUILLANE_DRAG_UNION_MEMBERS(LocalDragData)
};

#undef QUILLANE_DRAG_UNION_MEMBERS

}  // namespace quillane
