#include "kit/delta/list_diff.h"

#include "kit/delta/myers.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

namespace kit {
namespace {

using delta_detail::SequenceEdit;

// Lists mostly differ at a few places (a change of a task list): the greedy pass of the edit
// script may keep up to this many positions (2 MB, some 700 edits) before the linear-space split.
constexpr std::size_t kTraceBudget = std::size_t(1) << 18;

// A move whose other end lies in the part of the lists not yet walked. A removal stays in the
// list as an item; an insertion holds a placeholder slot, so `slot` counts both kinds and the
// real position of a slot leaves the placeholders before it out.
struct Postponed {
    qsizetype slot;
    bool placeholder;
    qsizetype key;  // placeholder: the new index; removal: the old index
};

class Dispatcher {
public:
    Dispatcher(const std::vector<qsizetype>& matchOld, const std::vector<qsizetype>& matchNew)
        : matchOld_(matchOld), matchNew_(matchNew) {}

    // Walks the script from its end. `x` is the old index at the walked boundary: the list before
    // it is still the old list, so `x` is also the boundary's position.
    std::vector<ListUpdate> run(const std::vector<SequenceEdit>& edits, qsizetype oldCount, qsizetype newCount) {
        qsizetype x = oldCount, y = newCount;
        for (auto edit = edits.rbegin(); edit != edits.rend(); ++edit) {
            switch (edit->kind) {
            case SequenceEdit::Kind::Equal:
                x -= edit->length;
                y -= edit->length;
                break;
            case SequenceEdit::Kind::Insert:
                for (qsizetype k = 0; k < edit->length; ++k) insert(--y, x);
                break;
            case SequenceEdit::Kind::Delete:
                for (qsizetype k = 0; k < edit->length; ++k) remove(--x, y);
                break;
            }
        }
        flush();
        return std::move(out_);
    }

private:
    void insert(qsizetype j, qsizetype x) {
        const qsizetype i = matchNew_[static_cast<std::size_t>(j)];
        if (i < 0) {
            shiftFrom(x, +1);
            push({ListUpdate::Kind::Insert, x, 1});
        } else if (i >= x) {
            // Its removal was walked already and left the item where it was.
            const auto entry = find(false, i);
            const qsizetype from = real(entry->slot), slot = entry->slot;
            postponed_.erase(entry);
            for (auto& e : postponed_) {
                if (e.slot >= x && e.slot < slot) ++e.slot;
            }
            push({ListUpdate::Kind::Move, from, 1, x});
        } else {
            shiftFrom(x, +1);
            postponed_.push_back({x, true, j});
        }
    }

    void remove(qsizetype i, qsizetype y) {
        const qsizetype j = matchOld_[static_cast<std::size_t>(i)];
        if (j < 0) {
            for (auto& e : postponed_) {
                if (e.slot > i) --e.slot;
            }
            push({ListUpdate::Kind::Remove, i, 1});
        } else if (j >= y) {
            // Its insertion was walked already and holds a placeholder: the item fills it.
            const auto entry = find(true, j);
            const qsizetype to = real(entry->slot) - 1;
            postponed_.erase(entry);
            for (auto& e : postponed_) {
                if (e.slot > i) --e.slot;
            }
            push({ListUpdate::Kind::Move, i, 1, to});
        } else {
            postponed_.push_back({i, false, i});
        }
    }

    void shiftFrom(qsizetype slot, qsizetype by) {
        for (auto& e : postponed_) {
            if (e.slot >= slot) e.slot += by;
        }
    }

    std::vector<Postponed>::iterator find(bool placeholder, qsizetype key) {
        return std::find_if(postponed_.begin(), postponed_.end(),
                            [&](const Postponed& e) { return e.placeholder == placeholder && e.key == key; });
    }

    qsizetype real(qsizetype slot) const {
        return slot - std::count_if(postponed_.begin(), postponed_.end(), [&](const Postponed& e) { return e.placeholder && e.slot < slot; });
    }

    // Batches an insert at the same place as the pending one and a removal just before it.
    void push(ListUpdate update) {
        if (pending_) {
            if (update.kind == ListUpdate::Kind::Insert && pending_->kind == update.kind && pending_->position == update.position) {
                ++pending_->count;
                return;
            }
            if (update.kind == ListUpdate::Kind::Remove && pending_->kind == update.kind && pending_->position == update.position + 1) {
                --pending_->position;
                ++pending_->count;
                return;
            }
            out_.push_back(*pending_);
        }
        pending_ = update;
    }

    void flush() {
        if (pending_) out_.push_back(*pending_);
        pending_.reset();
    }

    const std::vector<qsizetype>& matchOld_;
    const std::vector<qsizetype>& matchNew_;
    std::vector<Postponed> postponed_;
    std::optional<ListUpdate> pending_;
    std::vector<ListUpdate> out_;
};

}  // namespace

QString ListUpdate::toString() const {
    switch (kind) {
    case Kind::Insert:
        return QStringLiteral("insert(%1, %2)").arg(position).arg(count);
    case Kind::Remove:
        return QStringLiteral("remove(%1, %2)").arg(position).arg(count);
    case Kind::Move:
        return QStringLiteral("move(%1, %2)").arg(position).arg(to);
    }
    return {};
}

namespace {

// The updates of an edit script: moves found, then dispatched from the end.
std::vector<ListUpdate> updatesOf(const std::vector<SequenceEdit>& edits, qsizetype oldCount, qsizetype newCount,
                                  const std::function<bool(qsizetype, qsizetype)>& equal,
                                  const std::function<std::size_t(qsizetype)>& oldHash,
                                  const std::function<std::size_t(qsizetype)>& newHash) {
    // The removed and the inserted positions, in ascending order.
    std::vector<qsizetype> removed, inserted;
    {
        qsizetype x = 0, y = 0;
        for (const auto& edit : edits) {
            for (qsizetype k = 0; k < edit.length; ++k) {
                if (edit.kind != SequenceEdit::Kind::Insert && edit.kind != SequenceEdit::Kind::Equal) removed.push_back(x + k);
                if (edit.kind == SequenceEdit::Kind::Insert) inserted.push_back(y + k);
            }
            if (edit.kind != SequenceEdit::Kind::Insert) x += edit.length;
            if (edit.kind != SequenceEdit::Kind::Delete) y += edit.length;
        }
    }

    // A removed item equal to an inserted one moved: each pairs with the first such insertion.
    std::vector<qsizetype> matchOld(static_cast<std::size_t>(oldCount), -1), matchNew(static_cast<std::size_t>(newCount), -1);
    if (!removed.empty() && !inserted.empty()) {
        if (oldHash && newHash) {
            std::unordered_map<std::size_t, std::vector<qsizetype>> buckets;
            for (const qsizetype j : inserted) buckets[newHash(j)].push_back(j);
            for (const qsizetype i : removed) {
                const auto bucket = buckets.find(oldHash(i));
                if (bucket == buckets.end()) continue;
                auto& candidates = bucket->second;
                const auto hit = std::find_if(candidates.begin(), candidates.end(), [&](qsizetype j) { return equal(i, j); });
                if (hit == candidates.end()) continue;
                matchOld[static_cast<std::size_t>(i)] = *hit;
                matchNew[static_cast<std::size_t>(*hit)] = i;
                candidates.erase(hit);
            }
        } else {
            for (const qsizetype i : removed) {
                for (const qsizetype j : inserted) {
                    if (matchNew[static_cast<std::size_t>(j)] < 0 && equal(i, j)) {
                        matchOld[static_cast<std::size_t>(i)] = j;
                        matchNew[static_cast<std::size_t>(j)] = i;
                        break;
                    }
                }
            }
        }
    }
    return Dispatcher(matchOld, matchNew).run(edits, oldCount, newCount);
}

}  // namespace

std::vector<ListUpdate> diffLists(qsizetype oldCount, qsizetype newCount, const std::function<bool(qsizetype, qsizetype)>& equal,
                                  const std::function<std::size_t(qsizetype)>& oldHash,
                                  const std::function<std::size_t(qsizetype)>& newHash) {
    std::vector<SequenceEdit> edits;
    delta_detail::MyersDiff<const std::function<bool(qsizetype, qsizetype)>&>(equal, edits, kTraceBudget).run(0, oldCount, 0, newCount);
    return updatesOf(edits, oldCount, newCount, equal, oldHash, newHash);
}

std::vector<ListUpdate> diffLists(const std::vector<QString>& before, const std::vector<QString>& after) {
    const QString* a = before.data();
    const QString* b = after.data();
    const auto same = [a, b](qsizetype i, qsizetype j) {
        const QString& x = a[i];
        const QString& y = b[j];
        const qsizetype size = x.size();
        if (size != y.size()) return false;
        if (x.constData() == y.constData()) return true;
        // Keys that differ mostly differ at their end (numbered ids): look there first.
        if (size > 0 && x.constData()[size - 1] != y.constData()[size - 1]) return false;
        return x == y;
    };
    std::vector<SequenceEdit> edits;
    delta_detail::MyersDiff<decltype(same)>(same, edits, kTraceBudget).run(0, static_cast<qsizetype>(before.size()), 0, static_cast<qsizetype>(after.size()));
    return updatesOf(edits, static_cast<qsizetype>(before.size()), static_cast<qsizetype>(after.size()), same,
                     [a](qsizetype i) { return static_cast<std::size_t>(qHash(a[i])); },
                     [b](qsizetype j) { return static_cast<std::size_t>(qHash(b[j])); });
}

}  // namespace kit
