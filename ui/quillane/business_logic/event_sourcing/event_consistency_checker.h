#pragma once

#include "ui/quillane/business_logic/event_sourcing/event_reference.h"

#include <QHash>
#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace quillane {

// The last sequence id seen of every resource of one kind; tells which references show a gap.
class EventConsistencyChecker {
public:
    // A resource id as the checker keeps it: 16 bytes for a UUID in its lower-case text, else the
    // text (see below).
    struct Id {
        std::uint64_t high = 0, low = 0;
        friend bool operator==(const Id&, const Id&) = default;
        friend auto operator<=>(const Id&, const Id&) = default;
        friend std::size_t qHash(const Id& id, std::size_t seed) noexcept { return qHashMulti(seed, id.high, id.low); }
    };
    // An id read once for all the look-ups and records of one list of events (a first sync's list
    // names a hundred thousand resources, several events each).
    class Key {
    public:
        Key() = default;

    private:
        friend class EventConsistencyChecker;
        std::optional<Id> id_;
        QString text_;
    };
    static Key keyOf(const QString& uuid);
    std::optional<std::int64_t> lastSequenceId(const Key& key) const;
    void setLastSequenceId(const Key& key, std::optional<std::int64_t> sequenceId);
    // As detectInconsistencies(references) over the references in `order` (positions in
    // `references`), reference i read as keys[keyOfReference[i]].
    std::vector<EventReference> detectInconsistencies(const std::vector<EventReference>& references, const std::vector<std::size_t>& order,
                                                      const std::vector<Key>& keys, const std::vector<std::uint32_t>& keyOfReference);

    // Replaces the whole map by the references that carry a sequence id.
    void update(const std::vector<EventReference>& references);
    // The resources whose references show a gap, each with the last sequence id known for it, in
    // order of first appearance; records the sequence ids of the consistent ones.
    std::vector<EventReference> detectInconsistencies(const std::vector<EventReference>& references);

    std::optional<std::int64_t> lastSequenceId(const QString& uuid) const;
    void setLastSequenceId(const QString& uuid, std::optional<std::int64_t> sequenceId);
    void remove(const QString& uuid);

private:
    void record(const QString& uuid, std::int64_t sequenceId);

    // The map outlives every catch-up and holds an entry per resource (a hundred thousand tasks
    // and their bodies). A resource id that is a UUID in its lower-case text (as the server writes
    // every id) is kept as its 16 bytes: kept as text, each entry would hold on to the id of an
    // event parsed in the middle of the catch-up, and those scattered small blocks keep the pages
    // of everything freed around them from going back to the system. Those entries lie in one
    // array sorted by id, 24 bytes each; ids recorded since it was last sorted wait in a small
    // table that is merged into it once it grows past an eighth of it, so that a catch-up's
    // hundred thousand new ids cost a few merges, not a move of the array for each. Any other id
    // is kept as text.
    struct Entry {
        Id id;
        // kForgotten: removed, taken out at the next merge.
        std::int64_t sequenceId = 0;
    };
    static constexpr std::int64_t kForgotten = INT64_MIN;
    static std::optional<Id> canonicalUuid(const QString& id);
    std::int64_t* findSorted(const Id& id);
    std::optional<std::int64_t> find(const Id& id) const;
    // Where the id's sequence id is kept (the recent table or the sorted array), else null; valid
    // until the next record.
    std::int64_t* slotOf(const Id& id);
    void record(const Id& id, std::int64_t sequenceId);
    // Records an id found in neither.
    void add(const Id& id, std::int64_t sequenceId);
    void remove(const Id& id);
    void merge();
    // The check of `count` references, the i-th being at(i): its reference and its key, or null
    // for a key to read from the reference.
    template <class At>
    std::vector<EventReference> detect(std::size_t count, At at);

    std::vector<Entry> sorted_;
    QHash<Id, std::int64_t> recent_;
    QHash<QString, std::int64_t> byText_;
};

// Deletes a resource locally; the base forgets it in the checker, so that its next event counts
// as the event of an unknown resource.
class ResourceDeleter {
public:
    explicit ResourceDeleter(std::shared_ptr<EventConsistencyChecker> checker) : checker_(std::move(checker)) {}
    virtual ~ResourceDeleter() = default;
    virtual QCoro::Task<> deletePermanently(QString uuid);

protected:
    std::shared_ptr<EventConsistencyChecker> checker_;
};

// The references of all local resources of one kind, with their last sequence ids.
class EventReferencesProvider {
public:
    virtual ~EventReferencesProvider() = default;
    virtual QCoro::Task<std::vector<EventReference>> getReferences() = 0;
};

}  // namespace quillane
