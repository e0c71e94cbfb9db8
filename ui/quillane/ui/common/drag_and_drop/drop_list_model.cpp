/*
 * Turns a pointer position into an insertion point between list items and settles with a section's
 * owner whether a drop is accepted there. dragOver asks the shown sections one at a time through
 * evaluate, which finds the gap with dropPlaceFor and the operation with selectDropOperation, then
 * writes the winner's place for drawing. performDrop uses that stored place, so it depends on an
 * earlier dragOver. List and sections hold raw pointers to each other, and each destructor unhooks
 * its own side. After an await, event_ and the alive_ tokens decide whether a result still counts.
 */
#include "ui/quillane/ui/common/drag_and_drop/drop_list_model.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace quillane {
namespace {

// Right and bottom edges are excluded, where QRectF::contains would include them, so the edge
// shared by two stacked rows belongs to the lower one: y 44 is in 44..84, not in 4..44.
bool holds(const QRectF& r, QPointF p) { return p.x() >= r.left() && p.x() < r.right() && p.y() >= r.top() && p.y() < r.bottom(); }

}  // namespace

int nearestCandidate(const std::vector<QRectF>& candidates, QPointF point) {
    int best = -1;
    double bestDistance = 0;
    for (int i = 0; i < static_cast<int>(candidates.size()); ++i) {
        const QRectF& r = candidates[static_cast<std::size_t>(i)];
        if (holds(r, point)) return i;
        // A point level with a rectangle but beside it measures to the nearer edge, not 0: y 10
        // beside 0..50 gives 10.
        const double distance = std::min(std::abs(r.top() - point.y()), std::abs(r.bottom() - point.y()));
        // `<=` lets a later rectangle win a tie: at y 125 both 50..100 and 150..200 are 25 away,
        // and the second replaces the first.
        if (best < 0 || distance <= bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

std::optional<DropPlace> dropPlaceFor(std::vector<DropAnchorGeometry> anchors, double y) {
    // The index steps below take neighbours in the vector for neighbours on screen, so the anchors
    // must be in order of their tops.
    std::stable_sort(anchors.begin(), anchors.end(), [](const auto& a, const auto& b) { return a.bounds.top() < b.bounds.top(); });
    // Without items only the start boundary is kept. Otherwise a pointer low in an empty section
    // would be nearest to the end boundary and move the line there.
    if (std::all_of(anchors.begin(), anchors.end(), [](const auto& a) { return a.boundary; }) && anchors.size() > 1) anchors.resize(1);
    if (anchors.empty()) return std::nullopt;
    std::vector<QRectF> rects;
    for (const auto& a : anchors) rects.push_back(a.bounds);
    const auto n = static_cast<int>(anchors.size());
    // The probe borrows its x from the first anchor, so among anchors with the same left edge the
    // choice rests on y alone.
    const int nearest = nearestCandidate(rects, QPointF(rects[0].left(), y));
    const auto& near = anchors[static_cast<std::size_t>(nearest)];
    const auto identity = [](const DropAnchorGeometry& a) -> DropIdentity {
        if (a.boundary) return std::nullopt;
        return a.data;
    };
    DropPlace place;
    if (nearest == 0) {
        if (!near.boundary) return std::nullopt;
        place.indicatorOffset = near.bounds.top();
        const auto first = std::find_if(anchors.begin(), anchors.end(), [](const auto& a) { return !a.boundary; });
        if (first != anchors.end()) place.dropBefore = first->data;
        return place;
    }
    // A lone anchor has index 0 and was handled above. For rows ending at 124, y 300 lands on the
    // end boundary: after the last item, line at 124.
    if (nearest == n - 1) {
        place.indicatorOffset = near.bounds.top();
        const auto last = std::find_if(anchors.rbegin(), anchors.rend(), [](const auto& a) { return !a.boundary; });
        if (last != anchors.rend()) place.dropAfter = last->data;
        return place;
    }
    // Neither first nor last, so both neighbours exist.
    const auto& prev = anchors[static_cast<std::size_t>(nearest - 1)];
    const auto& next = anchors[static_cast<std::size_t>(nearest + 1)];
    // For a row at 44..84, y 70 is 26 down, past half of 40, so the drop goes after it; y 50 is 6
    // down and goes before it.
    if (y - near.bounds.top() >= near.bounds.height() / 2) {
        place.dropAfter = identity(near);
        place.dropBefore = identity(next);
        // Between two items the line is centred in their gap: edges at 44 and 52 give 48. Next to
        // a boundary it takes the boundary's top.
        place.indicatorOffset = next.boundary ? next.bounds.top() : (near.bounds.bottom() + next.bounds.top()) / 2;
    } else {
        place.dropAfter = identity(prev);
        place.dropBefore = identity(near);
        place.indicatorOffset = prev.boundary ? prev.bounds.top() : (prev.bounds.bottom() + near.bounds.top()) / 2;
    }
    return place;
}

// The parameters are references held across awaits, so the caller must keep all three alive until
// the task ends.
QCoro::Task<DropOperation> selectDropOperation(const DropData& data, const std::set<DropOperation>& allowed,
                                               const CanDropOperation& canDrop) {
    if (data.isEmpty()) co_return DropOperation::none;
    for (const DropOperation operation : {DropOperation::move, DropOperation::copy, DropOperation::link}) {
        if (!allowed.contains(operation)) continue;
        auto asking = canDrop(data, operation);
        if (co_await std::move(asking)) co_return operation;
    }
    // A drag allowing only copy, over an owner taking only move, is refused in the loop and gets
    // move here. When move is allowed the loop has already asked, so it is not asked twice.
    if (!allowed.contains(DropOperation::move)) {
        auto asking = canDrop(data, DropOperation::move);
        if (co_await std::move(asking)) co_return DropOperation::move;
    }
    co_return DropOperation::none;
}

DropSectionModel::DropSectionModel(DropListModel& list, std::function<Layout()> layout, Callbacks callbacks, double hitExtensionTop,
                                   double hitExtensionBottom, bool extender)
    : list_(&list),
      layout_(std::move(layout)),
      callbacks_(std::move(callbacks)),
      hitExtensionTop_(hitExtensionTop),
      hitExtensionBottom_(hitExtensionBottom),
      extender_(extender) {
    // Joining order matters later: among sections of equal depth, dragOver keeps the order of
    // `sections_`.
    list_->add(this);
}

DropSectionModel::~DropSectionModel() {
    *alive_ = false;
    if (list_) list_->remove(this);
}

// `position` is relative to the section's top left corner, like the anchors. Changes no member:
// dragOver decides whether the result is still wanted before anything is written.
QCoro::Task<DropSectionModel::Evaluation> DropSectionModel::evaluate(const DropData& data, const std::set<DropOperation>& allowed,
                                                                   QPointF position) {
    // This copy lives in the coroutine's frame, so it can be tested even after the section is
    // destroyed.
    const std::weak_ptr<bool> alive = alive_;
    Evaluation result;
    if (callbacks_.dropMode) {
        auto mode = callbacks_.dropMode(data);
        result.mode = co_await std::move(mode);
        if (alive.expired()) co_return Evaluation{};
    }
    // The layout is read after the mode's answer, so anchors that moved during that wait are
    // measured where they are now.
    const auto place = dropPlaceFor(layout_().anchors, position.y());
    if (!place) co_return result;
    const DropIdentity dropAfter = place->dropAfter;
    const CanDropOperation canDrop = [this, dropAfter](const DropData& d, DropOperation operation) {
        return callbacks_.canDrop(d, operation, dropAfter);
    };
    auto selecting = selectDropOperation(data, allowed, canDrop);
    result.operation = co_await std::move(selecting);
    if (alive.expired()) co_return Evaluation{};
    // A refusal keeps its place empty, so no line can be drawn from it.
    if (result.operation != DropOperation::none) result.place = *place;
    co_return result;
}

void DropSectionModel::write(const Evaluation& evaluation) {
    place_ = evaluation.place;
    mode_ = evaluation.mode;
    if (callbacks_.changed) callbacks_.changed();
}

// Clears the place before telling the owner, so a redraw from either callback finds no line. The
// mode stays as last written.
void DropSectionModel::leave() {
    place_ = DropPlace{};
    if (callbacks_.setInside) callbacks_.setInside(false);
    if (callbacks_.changed) callbacks_.changed();
}

DropListModel::~DropListModel() {
    *alive_ = false;
    // Sections may be torn down after their list (widgets deleted as children after the page's
    // model): they must not reach back into it.
    for (auto* section : sections_) section->list_ = nullptr;
}

void DropListModel::add(DropSectionModel* section) { sections_.push_back(section); }

// Also drops `current_`, or a later performDrop or leave would use a destroyed section.
void DropListModel::remove(DropSectionModel* section) {
    std::erase(sections_, section);
    if (current_ == section) {
        current_ = nullptr;
        operation_ = DropOperation::none;
    }
}

// `data` and `allowed` are taken by value so that they live in this coroutine's frame, where
// evaluate refers to them across its awaits.
QCoro::Task<DropOperation> DropListModel::dragOver(DropData data, std::set<DropOperation> allowed, QPointF position) {
    const std::uint64_t event = ++event_;
    const std::weak_ptr<bool> alive = alive_;
    // `alive` must be tested first: `event_` belongs to the list and can't be read once the list
    // is gone.
    const auto overtaken = [&] { return alive.expired() || event != event_; };

    struct Candidate {
        DropSectionModel* section;
        QRectF bounds;
        int depth;
    };
    std::vector<Candidate> candidates;
    for (auto* section : sections_) {
        if (!section->shown()) continue;
        const auto layout = section->layout_();
        candidates.push_back({section, layout.bounds, layout.depth});
    }
    // nearestCandidate returns the first rectangle holding the point, so deepest first makes a
    // nested section win over the one around it.
    std::stable_sort(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) { return a.depth > b.depth; });

    DropSectionModel* chosen = nullptr;
    DropSectionModel::Evaluation evaluation;
    bool passedExtender = false;
    while (!candidates.empty()) {
        std::vector<QRectF> rects;
        for (const auto& c : candidates) rects.push_back(c.bounds);
        const auto at = candidates.begin() + nearestCandidate(rects, position);
        // Copied because the erase below invalidates `at`.
        const Candidate candidate = *at;
        // Only y is tested, and a nearest section out of reach ends the search. With top 100 and
        // an extension of 20, y 85 passes and y 79 stops. Once an extender has been passed,
        // distance no longer matters.
        if (!passedExtender && (position.y() < candidate.bounds.top() - candidate.section->hitExtensionTop_ ||
                                position.y() > candidate.bounds.bottom() + candidate.section->hitExtensionBottom_)) {
            break;
        }
        candidates.erase(at);
        if (candidate.section->isExtender()) {
            passedExtender = true;
            continue;
        }
        auto evaluating = candidate.section->evaluate(data, allowed, position - candidate.bounds.topLeft());
        DropSectionModel::Evaluation result = co_await std::move(evaluating);
        if (overtaken()) co_return DropOperation::none;
        // The section may have been destroyed while its owner was answering; the search goes on
        // with the rest.
        if (std::find(sections_.begin(), sections_.end(), candidate.section) == sections_.end()) continue;
        if (result.operation != DropOperation::none) {
            chosen = candidate.section;
            evaluation = std::move(result);
            break;
        }
    }

    // Runs before `current_` is replaced, so the section left loses its line even when no other
    // section accepts.
    if (chosen != current_ && current_ && current_->shown()) current_->leave();
    current_ = chosen;
    operation_ = chosen ? evaluation.operation : DropOperation::none;
    if (!chosen) co_return DropOperation::none;
    if (chosen->callbacks_.setInside) chosen->callbacks_.setInside(true);
    if (evaluation.mode == DropMode::item && chosen->callbacks_.decodeIdentifier) {
        auto decoding = chosen->callbacks_.decodeIdentifier(data);
        // An unknown identifier must not count as a match: at a section's start dropAfter is none
        // too, and two empty optionals compare equal.
        const std::optional<QString> dragged = co_await std::move(decoding);
        if (overtaken() || current_ != chosen) co_return DropOperation::none;
        // Dropping the item beside itself would leave it where it is.
        if (dragged && (dragged == evaluation.place.dropAfter || dragged == evaluation.place.dropBefore)) {
            // Writing an empty place removes the line, while the section stays current and inside.
            chosen->write(DropSectionModel::Evaluation{DropOperation::none, evaluation.mode, DropPlace{}});
            co_return DropOperation::none;
        }
    }
    chosen->write(evaluation);
    co_return DropOperation(evaluation.operation);
}

// Drops at the place last written, not at a position of its own. The new event number makes any
// unfinished dragOver stale, so it can't write over the drop.
void DropListModel::performDrop(const DropData& data, DropOperation accepted) {
    ++event_;
    DropSectionModel* section = current_;
    if (!section || !section->shown()) return;
    if (section->callbacks_.dropped) section->callbacks_.dropped();
    // Copied before the callbacks below run, so onDrop gets this value even if `place_` changes in
    // between. Only the line is cleared.
    const DropIdentity dropAfter = section->place_.dropAfter;
    section->place_.indicatorOffset.reset();
    if (section->callbacks_.changed) section->callbacks_.changed();
    if (section->callbacks_.onDrop) section->callbacks_.onDrop(data, accepted, dropAfter);
}

// The new event number makes a pending dragOver return none, so the line can't reappear after the
// drag has left.
void DropListModel::leave() {
    ++event_;
    if (current_ && current_->shown()) current_->leave();
    current_ = nullptr;
    operation_ = DropOperation::none;
}

}  // namespace quillane
