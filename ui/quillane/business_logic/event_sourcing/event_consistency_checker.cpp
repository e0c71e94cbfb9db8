/*
 * Remembers the last sequence number of each aggregate and finds the references that skip ahead of
 * it. Ids that are canonical UUIDs are packed into 16 bytes and live in a sorted vector plus a
 * small hash of recent additions, which is merged into the vector when it grows too large; other
 * ids live in a hash by their text. Every look-up and change must therefore first settle which
 * form an id has. A live id is in the vector or in the recent hash, never in both.
 */
#include "ui/quillane/business_logic/event_sourcing/event_consistency_checker.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>

namespace quillane {

namespace {

// Each character's hex digit value, 0x10 for any other character below 128.
constexpr std::array<std::uint8_t, 128> kHexDigits = [] {
    std::array<std::uint8_t, 128> digits{};
    // 0x10 is a bit that no digit value from 0 to 15 uses, so it can mark a bad character.
    // Upper-case letters keep it, which makes ids that contain them count as text.
    for (auto& d : digits) d = 0x10;
    for (int c = '0'; c <= '9'; ++c) digits[std::size_t(c)] = std::uint8_t(c - '0');
    for (int c = 'a'; c <= 'f'; ++c) digits[std::size_t(c)] = std::uint8_t(c - 'a' + 10);
    return digits;
}();

// The 64 bits spelled by the 16 characters `text[at]`, `text[at + 1]`, ... skipping the dash
// after each position in `dashes`; `bad` gains 0x10 for a character that is no lower-case hex
// digit. Without a branch per character: the digits of random ids mispredict every other one.
template <std::size_t N>
std::uint64_t hexHalf(const char16_t* text, std::array<int, N> groups, std::uint32_t& bad) {
    std::uint64_t half = 0;
    int at = 0;
    for (const int length : groups) {
        for (int i = 0; i < length; ++i, ++at) {
            const char16_t c = text[at];
            // The range check guards the table, which has only 128 entries.
            const std::uint32_t digit = c < 128 ? kHexDigits[c] : 0x10u;
            bad |= digit;
            // Each digit pushes the earlier ones up by four bits: "1f" gives 1, then 1 * 16 + 15 =
            // 31. The mask keeps the marker bit out of the result.
            half = (half << 4) | (digit & 0xF);
        }
        ++at;  // the dash
    }
    return half;
}

}  // namespace

// The UUID an id spells in the canonical lower-case form ("8-4-4-4-12" hex digits), else
// nothing: only then do the text and the 16 bytes stand for each other one to one.
std::optional<EventConsistencyChecker::Id> EventConsistencyChecker::canonicalUuid(const QString& id) {
    if (id.size() != 36) return std::nullopt;
    // A first sync reads a hundred thousand ids several times each.
    const char16_t* text = reinterpret_cast<const char16_t*>(id.constData());
    // The dashes are checked here because hexHalf steps over their positions without looking.
    if (text[8] != u'-' || text[13] != u'-' || text[18] != u'-' || text[23] != u'-') return std::nullopt;
    std::uint32_t bad = 0;
    Id key;
    // "xxxxxxxx-xxxx-xxxx-" then "xxxx-xxxxxxxxxxxx".
    key.high = hexHalf(text, std::array<int, 3>{8, 4, 4}, bad);
    key.low = hexHalf(text + 19, std::array<int, 2>{4, 12}, bad);
    // One test covers all 32 digits, as the marker bit of any bad one stays set in `bad`.
    if (bad & 0x10) return std::nullopt;
    return key;
}

// The pointer leads into sorted_, so it holds only until the next merge or update.
std::int64_t* EventConsistencyChecker::findSorted(const Id& id) {
    const auto it = std::lower_bound(sorted_.begin(), sorted_.end(), id, [](const Entry& e, const Id& k) { return e.id < k; });
    // lower_bound gives the first entry not below the id, which may be another id or the end. A
    // forgotten entry is still in its place but must read as absent.
    if (it == sorted_.end() || it->id != id || it->sequenceId == kForgotten) return nullptr;
    return &it->sequenceId;
}

std::optional<std::int64_t> EventConsistencyChecker::find(const Id& id) const {
    if (const auto it = recent_.constFind(id); it != recent_.constEnd()) return *it;
    // The const_cast only shares the search; the number is read and not changed.
    if (const auto* at = const_cast<EventConsistencyChecker*>(this)->findSorted(id)) return *at;
    return std::nullopt;
}

// The pointer can be written through to change the number in place. Adding an id may rehash or
// merge and so invalidates it.
std::int64_t* EventConsistencyChecker::slotOf(const Id& id) {
    if (const auto it = recent_.find(id); it != recent_.end()) return &it.value();
    return findSorted(id);
}

void EventConsistencyChecker::record(const Id& id, std::int64_t sequenceId) {
    // The sorted vector has to be tried first: adding an id that is live there would leave it in
    // both places.
    if (auto* at = findSorted(id)) {
        *at = sequenceId;
        return;
    }
    add(id, sequenceId);
}

// The id must not be live in sorted_; callers have looked there before.
void EventConsistencyChecker::add(const Id& id, std::int64_t sequenceId) {
    recent_.insert(id, sequenceId);
    // The limit grows with the vector, so that copying it stays rare: with 80,000 sorted entries
    // it merges at the 10,001st recent one, with 4,000 at the 1,025th.
    if (recent_.size() > std::max<qsizetype>(1024, qsizetype(sorted_.size() / 8))) merge();
}

void EventConsistencyChecker::remove(const Id& id) {
    if (recent_.remove(id)) return;
    // Marked and not erased, which would shift all later entries; the next merge drops it. If the
    // id is recorded again before that, it goes to recent_ beside the marked entry.
    if (auto* at = findSorted(id)) *at = kForgotten;
}

void EventConsistencyChecker::merge() {
    std::vector<Entry> added;
    added.reserve(std::size_t(recent_.size()));
    for (auto it = recent_.constBegin(); it != recent_.constEnd(); ++it) added.push_back({it.key(), it.value()});
    recent_.clear();
    recent_.squeeze();
    std::sort(added.begin(), added.end(), [](const Entry& a, const Entry& b) { return a.id < b.id; });
    std::vector<Entry> merged;
    merged.reserve(sorted_.size() + added.size());
    // An id is in one of the two only: recording one already sorted changes it in place.
    std::merge(sorted_.begin(), sorted_.end(), added.begin(), added.end(), std::back_inserter(merged),
               [](const Entry& a, const Entry& b) { return a.id < b.id; });
    // Done after merging, so that an id forgotten and then added again loses its marked entry and
    // keeps the live one.
    std::erase_if(merged, [](const Entry& e) { return e.sequenceId == kForgotten; });
    merged.shrink_to_fit();
    sorted_ = std::move(merged);
}

// Replaces all that was known. Sorting once at the end spares the merges that recording one by one
// would cause.
void EventConsistencyChecker::update(const std::vector<EventReference>& references) {
    sorted_.clear();
    recent_.clear();
    byText_.clear();
    for (const auto& ref : references) {
        // A reference without a number is ignored, so it does not erase one given earlier for the
        // same id.
        if (!ref.sequenceId) continue;
        if (const auto key = canonicalUuid(ref.uuid)) {
            sorted_.push_back({*key, *ref.sequenceId});
        } else {
            byText_.insert(ref.uuid, *ref.sequenceId);
        }
    }
    // The last of an id's references holds, as when each was recorded in turn.
    std::stable_sort(sorted_.begin(), sorted_.end(), [](const Entry& a, const Entry& b) { return a.id < b.id; });
    std::vector<Entry> unique;
    unique.reserve(sorted_.size());
    for (const Entry& e : sorted_) {
        // Equal ids are neighbours now, still in the order they came: 3 and then 5 for one id
        // leaves 5.
        if (!unique.empty() && unique.back().id == e.id) unique.back() = e;
        else unique.push_back(e);
    }
    unique.shrink_to_fit();
    sorted_ = std::move(unique);
}

void EventConsistencyChecker::record(const QString& uuid, std::int64_t sequenceId) {
    if (const auto key = canonicalUuid(uuid)) {
        record(*key, sequenceId);
    } else {
        byText_.insert(uuid, sequenceId);
    }
}

void EventConsistencyChecker::remove(const QString& uuid) {
    if (const auto key = canonicalUuid(uuid)) {
        remove(*key);
    } else {
        byText_.remove(uuid);
    }
}

// Parses an id once for repeated use. Either id_ is set or text_ holds the id, and an empty id_
// tells the other methods to go by text.
EventConsistencyChecker::Key EventConsistencyChecker::keyOf(const QString& uuid) {
    Key key;
    key.id_ = canonicalUuid(uuid);
    if (!key.id_) key.text_ = uuid;
    return key;
}

std::optional<std::int64_t> EventConsistencyChecker::lastSequenceId(const Key& key) const {
    if (key.id_) return find(*key.id_);
    const auto it = byText_.constFind(key.text_);
    if (it == byText_.constEnd()) return std::nullopt;
    return *it;
}

void EventConsistencyChecker::setLastSequenceId(const Key& key, std::optional<std::int64_t> sequenceId) {
    if (!key.id_) {
        setLastSequenceId(key.text_, sequenceId);
    } else if (sequenceId) {
        record(*key.id_, *sequenceId);
    } else {
        remove(*key.id_);
    }
}

std::vector<EventReference> EventConsistencyChecker::detectInconsistencies(const std::vector<EventReference>& references) {
    // The pair type is spelled out so that it holds a reference to the element and not a copy.
    return detect(references.size(), [&](std::size_t i) { return std::pair<const EventReference&, const Key*>(references[i], nullptr); });
}

// Checks the references in the sequence given by `order`; positions not listed there are not
// looked at. The keys spare parsing ids again, and keyOfReference is indexed by a reference's
// place in `references`, not by its place in `order`. The indices are used unchecked.
std::vector<EventReference> EventConsistencyChecker::detectInconsistencies(const std::vector<EventReference>& references,
                                                                           const std::vector<std::size_t>& order, const std::vector<Key>& keys,
                                                                           const std::vector<std::uint32_t>& keyOfReference) {
    return detect(order.size(), [&](std::size_t i) {
        const std::size_t at = order[i];
        return std::pair<const EventReference&, const Key*>(references[at], &keys[keyOfReference[at]]);
    });
}

// Goes through the references in turn, each one seeing the numbers kept by those before it.
// Returns the ids with a gap, each once and paired with the last number known before it, or with
// nothing if the id was unknown.
template <class At>
std::vector<EventReference> EventConsistencyChecker::detect(std::size_t count, At at) {
    QStringList order;
    QHash<QString, std::optional<std::int64_t>> result;
    auto put = [&](const QString& uuid, std::optional<std::int64_t> value) {
        // The hash has no order of its own, so the list remembers where an id was first reported;
        // a later gap only replaces its value.
        if (!result.contains(uuid)) order << uuid;
        result.insert(uuid, value);
    };
    for (std::size_t i = 0; i < count; ++i) {
        const auto [reference, given] = at(i);
        const QString& uuid = reference.uuid;
        const std::optional<std::int64_t>& s = reference.sequenceId;
        if (!s) continue;
        // The id is parsed and looked up once for both the look-up and the record.
        const auto key = given ? given->id_ : canonicalUuid(uuid);
        std::optional<std::int64_t> last;
        std::int64_t* kept = nullptr;
        if (key) {
            kept = slotOf(*key);
            if (kept) last = *kept;
        } else if (const auto it = byText_.constFind(uuid); it != byText_.constEnd()) {
            last = *it;
        }
        const auto keep = [&] {
            if (kept) {
                *kept = *s;
            } else if (key) {
                // The search above found no live entry, so add is enough and record would only
                // search again.
                add(*key, *s);
            } else {
                byText_.insert(uuid, *s);
            }
        };
        // A known 0 accepts whatever number follows, and 1 starts an aggregate anew whatever was
        // known.
        if ((last && *last == 0) || *s == 1) {
            keep();
        } else if (!last) {
            put(uuid, std::nullopt);
        } else if (*s - *last <= 1) {
            // The next number, a repeat or an older one: with 5 known, 6, 5 and 3 are all kept,
            // and each becomes the last number.
            keep();
        } else {
            // A gap, such as 8 after 5, reports 5 and leaves it as the last number, so a 6 that
            // comes later is still accepted. The id stays in the result even then.
            put(uuid, *last);
        }
    }
    std::vector<EventReference> out;
    out.reserve(order.size());
    for (const auto& uuid : order) out.push_back({uuid, result.value(uuid)});
    return out;
}

std::optional<std::int64_t> EventConsistencyChecker::lastSequenceId(const QString& uuid) const {
    if (const auto key = canonicalUuid(uuid)) return find(*key);
    const auto it = byText_.constFind(uuid);
    if (it == byText_.constEnd()) return std::nullopt;
    return *it;
}

// Giving no number forgets the id, after which it counts as unknown and not as 0.
void EventConsistencyChecker::setLastSequenceId(const QString& uuid, std::optional<std::int64_t> sequenceId) {
    if (sequenceId) {
        record(uuid, *sequenceId);
    } else {
        remove(uuid);
    }
}

QCoro::Task<> ResourceDeleter::deletePermanently(QString uuid) {
    // Once forgotten, the id is accepted again only from number 1; a higher one is reported as
    // unknown.
    checker_->remove(uuid);
    co_return;
}

}  // namespace quillane
