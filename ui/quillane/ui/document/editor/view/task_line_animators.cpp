/*
 * Runs the completion of task lines by node id: a change makes or reuses the line's model, starts
 * a coroutine that waits on the model's hooks, and commits afterwards unless something newer came.
 * Two guards decide whether a finished wait still counts: weak copies of alive_, and a change
 * number kept per line. Meanwhile a periodic timer asks for the moving lines to be drawn again and
 * is cancelled once none moves.
 */
#include "ui/quillane/ui/document/editor/view/task_line_animators.h"

#include "kit/async/clock.h"
#include "kit/async/detached.h"
#include "ui/quillane/ui/common/animations/fade_collapse.h"

#include <chrono>

namespace quillane {

namespace {
// A closing row is drawn again at about the rate of the window's frames.
constexpr std::chrono::milliseconds kFrame(16);
}  // namespace

TaskLineAnimators::TaskLineAnimators(Redraw redraw) : redraw_(std::move(redraw)) {}

// alive_ is declared last, so it is destroyed first: weak copies held by waiting runs expire
// before the models go.
TaskLineAnimators::~TaskLineAnimators() {
    *alive_ = false;
    if (frames_) frames_->cancel();
}

bool TaskLineAnimators::isStruckThrough(const QString& nodeId) const {
    const auto it = lines_.find(nodeId);
    return it != lines_.end() && it->second.struck;
}

double TaskLineAnimators::collapseProgress(const QString& nodeId) const {
    const auto it = lines_.find(nodeId);
    return it == lines_.end() ? 0.0 : it->second.model->progress();
}

void TaskLineAnimators::change(const QString& nodeId, bool complete, bool collapse, std::function<void()> commit) {
    Line& line = lines_[nodeId];
    if (!line.model) {
        line.model = std::make_unique<TaskAnimatorModel>(collapse);
        const std::weak_ptr<bool> alive = alive_;
        line.strikeListening = line.model->strikeThrough().listen([this, alive, nodeId](const std::optional<bool>& struck) {
            if (alive.expired()) return;
            lines_[nodeId].struck = struck.value_or(false);
            if (redraw_ && *redraw_) (*redraw_)({nodeId});
        });
    } else {
        line.model->setCollapseOnComplete(collapse);
    }
    // A press and a second press give runs 1 and 2; when run 1 resumes it finds changes at 2 and
    // ends without committing.
    const int mine = ++line.changes;
    kit::startDetached(run(nodeId, complete, mine, std::move(commit)));
    startFrames();
}

QCoro::Task<> TaskLineAnimators::run(QString nodeId, bool complete, int change, std::function<void()> commit) {
    const std::weak_ptr<bool> alive = alive_;
    // The hooks outlive a model that goes while they wait.
    const auto hooks = lines_.at(nodeId).model->hooks();
    QCoro::Task<> waiting = hooks->onTaskComplete(complete);
    co_await std::move(waiting);
    if (alive.expired()) co_return;
    const auto it = lines_.find(nodeId);
    if (it == lines_.end() || it->second.changes != change) co_return;
    commit();
}

void TaskLineAnimators::startFrames() {
    if (frames_ && frames_->isActive()) return;
    const std::weak_ptr<bool> alive = alive_;
    frames_ = kit::currentTimers().startPeriodic(kFrame, [this, alive] {
        if (!alive.expired()) onFrame();
    });
    onFrame();
}

void TaskLineAnimators::onFrame() {
    // The lines that move, and those that stopped since the last frame (drawn at their end).
    QSet<QString> moving;
    QStringList redraw;
    for (const auto& [id, line] : lines_)
        if (line.model->isAnimating()) {
            moving.insert(id);
            redraw << id;
        } else if (moving_.contains(id)) {
            // A line that just stopped gets one more redraw; without it the row would stay at its
            // last moving frame.
            redraw << id;
        }
    moving_ = std::move(moving);
    if (moving_.isEmpty() && frames_) frames_->cancel();
    if (!redraw.isEmpty() && redraw_ && *redraw_) (*redraw_)(redraw);
}

}  // namespace quillane
