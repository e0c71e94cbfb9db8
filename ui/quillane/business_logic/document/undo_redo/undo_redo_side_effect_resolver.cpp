/*
 * Works out what undoing an edit must do outside the body by comparing the bodies before and after
 * it, and carries such an effect out through callbacks. The createSideEffect that takes two bodies
 * makes the comparison; the overloads with a change or a splice try to hand it just the touched
 * lines and fall back to whole bodies when that could give another answer. Directions point
 * backwards: what the edit removed is undeleted, what it added is deleted. The effects found are
 * joined with compose in a fixed order, conversions first. applySideEffect dispatches on the kind
 * and descends into composites.
 */
#include "ui/quillane/business_logic/document/undo_redo/undo_redo_side_effect_resolver.h"

#include "ui/quillane/business_logic/document/utils/changed_lines.h"
#include "ui/quillane/business_logic/document/utils/delta_document.h"
#include "ui/quillane/business_logic/document/utils/delta_document_keys.h"

#include "kit/async/exception.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quillane {

namespace {

// The ids of `from`, in its order, that `without` does not hold; looked up in a set, as a body
// can hold thousands of ids and every edit asks.
QStringList minus(const QStringList& from, const QStringList& without) {
    // Only `without` becomes a set; `from` is walked as a list so that its order, and any repeated
    // id in it, survives.
    const QSet<QString> left(without.begin(), without.end());
    QStringList result;
    for (const auto& id : from) {
        if (!left.contains(id)) result.push_back(id);
    }
    return result;
}

// A missing attribute and one that is not a string both count as no id, so callers have a single
// case to skip.
std::optional<QString> stringAttribute(const kit::DeltaOperation& op, const QString& key) {
    const kit::Json* value = op.attributes.find(key);
    if (value == nullptr || !value->is_string()) return std::nullopt;
    return QString::fromStdString(value->get<std::string>());
}

// The operations of a body found by an id attribute, the first one of each id, read once per
// edit instead of once per line.
class OperationsById {
public:
    // `key` names the id; `lineEndsOnly` keeps only the text operations that end a line.
    OperationsById(const DeltaDocument& document, const QString& key, bool lineEndsOnly) : contents_(document.contents()) {
        for (const auto& op : contents_.operations()) {
            if (!op.isInsert()) continue;
            if (lineEndsOnly && (op.embed || !op.text.endsWith(QLatin1Char('\n')))) continue;
            // The contains check makes the first operation win; QHash::insert alone would replace
            // it with a later one of the same id.
            if (const auto id = stringAttribute(op, key); id && !byId_.contains(*id)) byId_.insert(*id, &op);
        }
    }
    // The lookups point into the contents.
    OperationsById(const OperationsById&) = delete;
    // A copy would hold pointers into the contents of its source. Deleting the copy operations
    // also rules out moves, which is why firstConverted builds its index in place with emplace.
    OperationsById& operator=(const OperationsById&) = delete;
    // The operation of `id` as a node of its own, like DeltaDocument's lookups by id.
    std::optional<DeltaDocumentNode> node(const QString& id) const {
        const auto found = byId_.constFind(id);
        if (found == byId_.constEnd()) return std::nullopt;
        kit::Delta delta;
        delta.push(**found);
        return DeltaDocumentNode(std::move(delta));
    }

private:
    // An object of its own and not a reference, so the pointers in byId_ do not depend on the
    // document's lifetime. It is const because changing the operations could leave those pointers
    // dangling.
    const kit::Delta contents_;
    QHash<QString, const kit::DeltaOperation*> byId_;
};

QSet<QString> asSet(const QStringList& ids) { return QSet<QString>(ids.begin(), ids.end()); }

// The first node of `after` that carries `afterKey` and whose node, in `before`, carried
// `beforeKey`: the ids of both.
std::optional<std::pair<QString, QString>> firstConverted(const DeltaDocument& before, const DeltaDocument& after, const QString& afterKey,
                                                          const QString& beforeKey) {
    // Filled on the first node that has both ids, so an edit whose new body has no such node never
    // pays for reading the old one.
    std::optional<OperationsById> beforeNodes;
    for (const auto& node : after.asNodes()) {
        const auto afterId = node.findTextAttribute(afterKey);
        if (!afterId) continue;
        const auto nodeId = node.findTextAttribute(delta_keys::kNodeId);
        if (!nodeId) continue;
        if (!beforeNodes) beforeNodes.emplace(before, delta_keys::kNodeId, false);
        const auto previous = beforeNodes->node(*nodeId);
        if (!previous) continue;
        // The node id links the two bodies: if node n1 carried task t1 before and carries sublist
        // s1 now, the answer is {s1, t1}, the new id first. Only the first such node is reported;
        // further ones show up as plain differences between the id lists.
        if (const auto beforeId = previous->findTextAttribute(beforeKey)) return std::pair{*afterId, *beforeId};
    }
    return std::nullopt;
}

SideEffectPtr titleChanges(const DeltaDocument& before, const DeltaDocument& after) {
    SideEffectPtr result;
    const OperationsById beforeTasks(before, delta_keys::kTaskId, true);
    for (const auto& task : after.tasks()) {
        const auto taskId = task.findTextAttribute(delta_keys::kTaskId);
        if (!taskId) continue;
        const auto previous = beforeTasks.node(*taskId);
        // A task absent from the old body is new and belongs to the id comparison, not to the
        // titles.
        if (!previous || previous->valueAsString() == task.valueAsString()) continue;
        // The titles are passed in the undo direction. If the edit changed A to B, oldTitle is B
        // and newTitle is A, so carrying the effect out restores A.
        auto change = side_effects::updateTaskTitle(*taskId, task.valueAsString(), previous->valueAsString());
        result = result ? result->compose(change) : change;
    }
    return result;
}

// The task, sublist and attachment ids that operations [from, to) of `ops` carry.
void collectEmbeddedIds(const std::vector<kit::DeltaOperation>& ops, std::size_t from, std::size_t to, std::vector<const std::string*>& into) {
    // Collects pointers to the strings inside ops, not copies, so the operations must stay alive
    // and unchanged while the list is used. Repeats are kept, which EmbeddedIdCounts needs to
    // count each occurrence.
    for (std::size_t i = from; i < to; ++i) {
        if (!ops[i].isInsert()) continue;
        for (const QString& key : {delta_keys::kTaskId, delta_keys::kSublistId, delta_keys::kAttachmentId}) {
            const kit::Json* value = ops[i].attributes.find(key);
            if (value != nullptr && value->is_string()) into.push_back(&value->get_ref<const std::string&>());
        }
    }
}

// Whether an operation of [from, to) carries one of `ids` as its task, sublist or attachment:
// each value is compared first, as most values are not among them, from its last character on,
// as ids of one kind differ least at their start.
bool carriesAnyOf(const std::vector<kit::DeltaOperation>& ops, std::size_t from, std::size_t to, const std::vector<const std::string*>& ids) {
    for (std::size_t i = from; i < to; ++i) {
        if (!ops[i].isInsert() || ops[i].attributes.empty()) continue;
        for (const auto& [key, value] : ops[i].attributes.entries()) {
            if (!value.is_string()) continue;
            const std::string& text = value.get_ref<const std::string&>();
            bool listed = false;
            for (const auto* id : ids) {
                // The size and last character are cheap tests ahead of the full comparison. The
                // check for empty text keeps back() from being called on an empty string, and it
                // also means that an empty id never matches.
                if (id->size() == text.size() && !text.empty() && id->back() == text.back() && *id == text) {
                    listed = true;
                    break;
                }
            }
            // The key is checked last because few values get this far. A listed value under some
            // other attribute does not count, and the search goes on.
            if (listed && (key == delta_keys::kTaskId || key == delta_keys::kSublistId || key == delta_keys::kAttachmentId)) return true;
        }
    }
    return false;
}

// Null stands for nothing to do and is skipped by createSideEffect, so no effect with an empty id
// set is created there.
SideEffectPtr idsOrNone(SideEffectPtr (*make)(QStringList), const QStringList& ids) { return ids.isEmpty() ? nullptr : make(ids); }

}  // namespace

QString TaskTitleUpdateData::toString() const { return QStringLiteral("TaskTitleUpdateData{taskId: %1, title: %2}").arg(taskId, title); }

UndoRedoSideEffectResolver::UndoRedoSideEffectResolver(UndoRedoSideEffectCallbacks callbacks) : callbacks_(std::move(callbacks)) {
    // Tests the member, as the parameter has been moved from. applySideEffect calls these five
    // without a check and relies on this throw. The conversion and sublist callbacks may be
    // missing; their effects are then passed over.
    if (!callbacks_.onUndeleteTasks || !callbacks_.onDeleteTasks || !callbacks_.onUpdateTaskTitle || !callbacks_.onUndeleteAttachments ||
        !callbacks_.onDeleteAttachments) {
        throw kit::ArgumentError(std::nullopt, QStringLiteral("callbacks"), QStringLiteral("The task and attachment callbacks are required."));
    }
}

// Returns null when the bodies differ in nothing that is tracked here, for example when only plain
// text changed.
SideEffectPtr UndoRedoSideEffectResolver::createSideEffect(const kit::Delta& before, const kit::Delta& after) const {
    const DeltaDocument oldDocument(before);
    const DeltaDocument newDocument(after);
    std::vector<SideEffectPtr> found;
    // The order decides what a conversion absorbs: it comes first, so the task deletion and the
    // list restoring of its own line fold into it. Other lines of the same edit keep their
    // steps: their ids stay in the sets, the converted line's ids leave them.
    QStringList convertedTasks, convertedSublists;
    // The edit turned a task into a sublist, so undoing it goes from sublist to task.
    // firstConverted returns the new id first, which matches the parameter order of the factory.
    if (const auto converted = firstConverted(oldDocument, newDocument, delta_keys::kSublistId, delta_keys::kTaskId)) {
        found.push_back(side_effects::convertSublistToTask(converted->first, converted->second));
        convertedSublists << converted->first;
        convertedTasks << converted->second;
    }
    if (const auto converted = firstConverted(oldDocument, newDocument, delta_keys::kTaskId, delta_keys::kSublistId)) {
        found.push_back(side_effects::convertTaskToSublist(converted->first, converted->second));
        convertedTasks << converted->first;
        convertedSublists << converted->second;
    }
    // The converted ids have to leave the lists before the comparison. With conversions in both
    // directions the result is already a composite, and its compose only appends, so nothing would
    // be absorbed later.
    const QStringList oldTasks = minus(oldDocument.taskIds(), convertedTasks);
    const QStringList newTasks = minus(newDocument.taskIds(), convertedTasks);
    const QStringList oldSublists = minus(oldDocument.sublistIds(), convertedSublists);
    const QStringList newSublists = minus(newDocument.sublistIds(), convertedSublists);
    // Tasks that only the old body holds were removed by the edit and come back on undo; the next
    // line treats the added ones the other way round. Old tasks a, b and new tasks b, c give an
    // undelete of a and a delete of c.
    found.push_back(idsOrNone(side_effects::undeleteTasks, minus(oldTasks, newTasks)));
    found.push_back(idsOrNone(side_effects::deleteTasks, minus(newTasks, oldTasks)));
    found.push_back(titleChanges(oldDocument, newDocument));
    found.push_back(idsOrNone(side_effects::undeleteAttachments, minus(oldDocument.attachmentIds(), newDocument.attachmentIds())));
    found.push_back(idsOrNone(side_effects::deleteAttachments, minus(newDocument.attachmentIds(), oldDocument.attachmentIds())));
    found.push_back(idsOrNone(side_effects::undeleteSublists, minus(oldSublists, newSublists)));
    found.push_back(idsOrNone(side_effects::deleteSublists, minus(newSublists, oldSublists)));

    SideEffectPtr result;
    // A single effect is returned as it is; compose is called from the second one on, so a
    // composite arises only when two of them do not fold.
    for (const auto& sideEffect : found) {
        if (!sideEffect) continue;
        result = result ? result->compose(sideEffect) : sideEffect;
    }
    return result;
}

SideEffectPtr UndoRedoSideEffectResolver::createSideEffect(const kit::Delta& before, const kit::Delta& after, const kit::Delta& change) const {
    const auto lines = changedLinesOf(before, change, after);
    // Without a usable range of changed lines the whole bodies are compared, which is slower but
    // needs no assumption.
    if (!lines) return createSideEffect(before, after);
    const auto& beforeOps = before.operations();
    const auto& afterOps = after.operations();
    // Outside the touched lines both bodies are the same; what the lines hold decides alone
    // unless one of their tasks, sublists or attachments is also held by another line.
    std::vector<const std::string*> ids;
    collectEmbeddedIds(beforeOps, lines->beforeBegin, lines->beforeEnd, ids);
    collectEmbeddedIds(afterOps, lines->afterBegin, lines->afterEnd, ids);
    // Say the edit removed a line with task t1 while another line still holds t1. The touched
    // lines alone would report t1 as deleted, but the full comparison finds it in both bodies.
    // Searching the new body is enough, since the untouched parts are equal in both.
    if (!ids.empty() &&
        (carriesAnyOf(afterOps, 0, lines->afterBegin, ids) || carriesAnyOf(afterOps, lines->afterEnd, afterOps.size(), ids))) {
        return createSideEffect(before, after);
    }
    using Offset = std::vector<kit::DeltaOperation>::difference_type;
    const kit::Delta beforeLines(std::vector<kit::DeltaOperation>(beforeOps.begin() + Offset(lines->beforeBegin),
                                                                   beforeOps.begin() + Offset(lines->beforeEnd)));
    const kit::Delta afterLines(std::vector<kit::DeltaOperation>(afterOps.begin() + Offset(lines->afterBegin),
                                                                  afterOps.begin() + Offset(lines->afterEnd)));
    return createSideEffect(beforeLines, afterLines);
}

// sign is the amount added for each occurrence: +1 for operations that enter the body, -1 for
// those that leave it. Two lines with t1 bring its count to 2, and removing one leaves 1.
void EmbeddedIdCounts::count(const std::vector<kit::DeltaOperation>& ops, std::size_t from, std::size_t to, int sign) {
    std::vector<const std::string*> ids;
    collectEmbeddedIds(ops, from, to, ids);
    for (const auto* id : ids) {
        const auto it = counts_.try_emplace(*id, 0).first;
        it->second += sign;
        // Entries at zero are erased, so the map does not keep ids that have left the body. A
        // count may pass below zero for a while if removals are counted before additions; it still
        // ends at the right sum.
        if (it->second == 0) counts_.erase(it);
    }
}

// Uses find so that asking for an unknown id gives 0 without adding an entry.
int EmbeddedIdCounts::operator[](const std::string& id) const {
    const auto it = counts_.find(id);
    return it == counts_.end() ? 0 : it->second;
}

SideEffectPtr UndoRedoSideEffectResolver::createSideEffect(const BodySplice& splice, const kit::Delta& after, const kit::Delta& change,
                                                           const EmbeddedIdCounts* counts) const {
    if (splice.previous) return createSideEffect(*splice.previous, after, change);
    // The body before, made again for the rare answer that needs all of it.
    const auto before = [&] {
        // Both the new body and the splice are copied, because undoing consumes the splice and
        // changes the body while the caller's values are const.
        kit::Delta body = after;
        BodySplice back = splice;
        undoBodySplice(body, std::move(back));
        return body;
    };
    // If the splice cuts through a line, its operations do not hold complete lines and cannot be
    // compared on their own.
    if (!splice.wholeLines) return createSideEffect(before(), after);
    const auto& afterOps = after.operations();
    const std::size_t begin = splice.begin;
    // begin and end index the operations of the new body, so the splice must describe exactly the
    // step that led to `after`.
    const std::size_t end = splice.begin + splice.inserted;
    std::vector<const std::string*> ids, inside;
    collectEmbeddedIds(splice.removed, 0, splice.removed.size(), ids);
    collectEmbeddedIds(afterOps, begin, end, inside);
    ids.insert(ids.end(), inside.begin(), inside.end());
    const auto heldOutside = [&] {
        if (!counts) return carriesAnyOf(afterOps, 0, begin, ids) || carriesAnyOf(afterOps, end, afterOps.size(), ids);
        // Held outside when the body holds it more often than the touched lines do.
        return std::any_of(ids.begin(), ids.end(), [&](const std::string* id) {
            const auto within = std::count_if(inside.begin(), inside.end(), [&](const std::string* other) { return *other == *id; });
            // The counts must already describe the new body. A removed t1 with count 1 and no
            // occurrence inside gives 1 > 0, so another line holds it. An inserted t2 with count 1
            // and one occurrence inside gives 1 > 1, which is false, and the touched lines
            // suffice.
            return (*counts)[*id] > within;
        });
    };
    // The old body is rebuilt only on this path, which spares ordinary edits the copy of the whole
    // body.
    if (!ids.empty() && heldOutside()) return createSideEffect(before(), after);
    using Offset = std::vector<kit::DeltaOperation>::difference_type;
    const kit::Delta afterLines(std::vector<kit::DeltaOperation>(afterOps.begin() + Offset(begin), afterOps.begin() + Offset(end)));
    return createSideEffect(kit::Delta(splice.removed), afterLines);
}

// The kind selects the cast, so it has to match the class of the object. label reaches only the
// callbacks that delete tasks and sublists. The id callbacks receive a QSet, so the order of the
// ids is lost.
void UndoRedoSideEffectResolver::applySideEffect(const UndoRedoSideEffect& sideEffect, const QString& label) const {
    switch (sideEffect.kind()) {
        case SideEffectKind::ConvertSublistToTask: {
            const auto& conversion = static_cast<const ConversionSideEffect&>(sideEffect);
            if (callbacks_.onConvertSublistToTask) callbacks_.onConvertSublistToTask(conversion.sublistId(), conversion.taskId());
            return;
        }
        case SideEffectKind::ConvertTaskToSublist: {
            const auto& conversion = static_cast<const ConversionSideEffect&>(sideEffect);
            if (callbacks_.onConvertTaskToSublist) callbacks_.onConvertTaskToSublist(conversion.taskId(), conversion.sublistId());
            return;
        }
        case SideEffectKind::DeleteSublists:
            if (callbacks_.onDeleteSublists) callbacks_.onDeleteSublists(asSet(static_cast<const IdSetSideEffect&>(sideEffect).ids()), label);
            return;
        case SideEffectKind::UndeleteSublists:
            if (callbacks_.onUndeleteSublists) callbacks_.onUndeleteSublists(asSet(static_cast<const IdSetSideEffect&>(sideEffect).ids()));
            return;
        case SideEffectKind::DeleteAttachments:
            callbacks_.onDeleteAttachments(asSet(static_cast<const IdSetSideEffect&>(sideEffect).ids()));
            return;
        case SideEffectKind::UndeleteAttachments:
            callbacks_.onUndeleteAttachments(asSet(static_cast<const IdSetSideEffect&>(sideEffect).ids()));
            return;
        case SideEffectKind::UpdateTaskTitle: {
            const auto& title = static_cast<const UpdateTaskTitleSideEffect&>(sideEffect);
            // Only newTitle is handed on; oldTitle exists for invert and compose.
            callbacks_.onUpdateTaskTitle(TaskTitleUpdateData{title.taskId(), title.newTitle()});
            return;
        }
        case SideEffectKind::DeleteTasks:
            callbacks_.onDeleteTasks(asSet(static_cast<const IdSetSideEffect&>(sideEffect).ids()), label);
            return;
        case SideEffectKind::UndeleteTasks:
            callbacks_.onUndeleteTasks(asSet(static_cast<const IdSetSideEffect&>(sideEffect).ids()));
            return;
        case SideEffectKind::Composite:
            // Members run in list order with the same label, and nested composites are handled by
            // the recursion. An exception from a callback leaves the remaining members undone.
            for (const auto& member : static_cast<const CompositeSideEffect&>(sideEffect).sideEffects()) applySideEffect(*member, label);
            return;
    }
    // Each named kind returns inside the switch, so this is reached only by a value outside the
    // enumerators.
    throw kit::ArgumentError(sideEffect.toString(), QStringLiteral("sideEffect"),
                             QStringLiteral("Unknown side effect: ") + sideEffect.toString());
}

}  // namespace quillane
