#pragma once

// How the editor's task lines complete. A box checked draws its line completed and struck
// through at once, and the completion is committed 750 ms later; when the page hides completed
// tasks and the task does not repeat, the line also fades and its row closes over the last
// 400 ms (1,150 ms in all) before the commit. Unchecking cancels a run that has not committed
// (the row opens again if it was closing). One animator per line, by node id, kept while the
// editor lives, so a line built again keeps its run.

#include "kit/async/subscription.h"

#include <qcoro/qcorotask.h>

#include <QString>
#include <QSet>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>

namespace kit {
class Timer;
}

namespace quillane {

class TaskAnimatorModel;

class TaskLineAnimators {
public:
    using Redraw = std::shared_ptr<std::function<void(const QStringList& nodeIds)>>;
    // `redraw` is asked to draw lines again while their look changes (the view's refresh).
    explicit TaskLineAnimators(Redraw redraw);
    ~TaskLineAnimators();
    TaskLineAnimators(const TaskLineAnimators&) = delete;
    TaskLineAnimators& operator=(const TaskLineAnimators&) = delete;

    // The line is drawn completed and struck through (a completion waiting to be committed).
    bool isStruckThrough(const QString& nodeId) const;
    // How far the line has faded and closed: 0 shown, 1 gone.
    double collapseProgress(const QString& nodeId) const;

    // A press on the line's box, for `complete`: runs the line's animation, then `commit` unless
    // a later change of the same line came meanwhile or the animators went.
    void change(const QString& nodeId, bool complete, bool collapse, std::function<void()> commit);

private:
    struct Line {
        std::unique_ptr<TaskAnimatorModel> model;
        kit::Subscription strikeListening;
        bool struck = false;
        int changes = 0;
    };
    QCoro::Task<> run(QString nodeId, bool complete, int change, std::function<void()> commit);
    void startFrames();
    void onFrame();

    Redraw redraw_;
    std::map<QString, Line> lines_;
    // While a row closes or opens: its frames, and the lines that moved at the last one.
    std::shared_ptr<kit::Timer> frames_;
    QSet<QString> moving_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillane
