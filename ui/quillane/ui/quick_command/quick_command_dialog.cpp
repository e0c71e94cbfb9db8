#include "ui/quillane/ui/quick_command/quick_command_dialog.h"

#include "kit/async/detached.h"
#include "kit/widgets/frame_scheduler.h"
#include "kit/widgets/paint.h"
#include "kit/widgets/window_context.h"
#include "ui/quillane/ui/common/dialogs/dialog_navigator_observer.h"
#include "ui/quillane/ui/tutorial/coachmark_conductor.h"
#include "ui/quillane/ui/tutorial/coachmark_target.h"
#include "ui/quillane/ui/tutorial/tutorial_coachmarks.h"
#include "ui/zyn_design/src/widgets/coachmark/coachmark.h"
#include "ui/quillane/ui/quick_command/quick_command_content_view.h"
#include "ui/quillane/ui/quick_command/quick_command_view_model.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/theme/quillane_theme_data.h"
#include "ui/zyn_design/src/widgets/modal/modal_dialog.h"
#include "ui/zyn_design/src/widgets/popovers/popover.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>


namespace quillane {

namespace {

// Makes the list, shows it and closes the dialog (when it is still there).
QCoro::Task<> createListThenOpen(std::shared_ptr<QuickCommandDialogParts> parts, std::shared_ptr<QPointer<QuickCommandContentView>> view,
                                 QString text) {
    auto creating = parts->viewModel->createDocument(std::move(text));
    const QString id = co_await std::move(creating);
    // The tutorial moves on to the new list's title before the dialog, its target, goes.
    if (*view) CoachmarkConductor::show(*view, CoachmarkKeys::giveThisListATitle);
    if (parts->openList) parts->openList(id);
    if (*view) zyn::closeModal(*view);
}

// The dialog's panel: the design system's popover box (radius 20, the theme's background at 88 %
// in light and 70 % in dark over a blur of what lies behind, the 1-pixel border outside the box)
// around the content, which draws no frame of its own, and the theme's dialog shadow around the
// box (`outset`: how far it reaches; never under the box, whose blur would darken). It is as
// large as the content, the border and the outset, and follows the content's size.
class QuickCommandDialogPanel final : public QWidget {
public:
    QuickCommandDialogPanel(QuickCommandContentView* content, QMargins outset) : outset_(outset) {
        content->setFramed(false);
        panel_ = new zyn::PopoverContainer({double(QuickCommandContentView::kCornerRadius), std::nullopt, std::nullopt, true, QMarginsF()}, this);
        panel_->setChild(content);
        zyn::QuillaneTheme::depend(this, [this] {
            takeTheFill();
            update();
        });
        content_ = content;
        // The content's size requests reach the panel's holder, which has no layout: the dialog is
        // measured again from here.
        content->parentWidget()->installEventFilter(this);
    }
    QSize sizeHint() const override {
        if (!content_) return {};
        return content_->sizeHint() + QSize(2 + outset_.left() + outset_.right(), 2 + outset_.top() + outset_.bottom());
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::LayoutRequest) updateGeometry();
        return false;
    }
    void resizeEvent(QResizeEvent*) override { panel_->setGeometry(rect().marginsRemoved(outset_)); }
    void showEvent(QShowEvent*) override { takeTheFill(); }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The box with its border.
        const QRectF frame(panel_->geometry());
        const double radius = QuickCommandContentView::kCornerRadius + 1;
        QPainterPath around;
        around.addRect(QRectF(rect()));
        painter.setClipPath(around.subtracted(kit::roundedRectPath(frame, radius)));
        kit::paintBoxShadow(painter, frame, radius, zyn::QuillaneTheme::of(this).boxShadowScheme().dialog);
    }

private:
    void takeTheFill() {
        const zyn::QuillaneThemeData theme = zyn::QuillaneTheme::of(this);
        QColor fill = theme.colorScheme().background;
        fill.setAlphaF(theme.isDark() ? 0.7f : 0.88f);
        panel_->setBackgroundColor(fill);
    }

    QMargins outset_;
    zyn::PopoverContainer* panel_ = nullptr;
    QPointer<QuickCommandContentView> content_;
};

// The tutorial's second step points at the action rows: Enter (or Down) moves the highlight, and
// once it is on "Create list" the step after it, on the same rows, is shown after that frame.
void attachTutorialTargets(QuickCommandContentView* content) {
    CoachmarkTargetConfiguration target;
    target.padding = QMarginsF(8, 8, 8, 8);
    target.alignment = QPointF(-1, 1);
    target.offset = QPointF(56, 8);
    QPointer<QuickCommandContentView> view(content);
    CoachmarkTargetConfiguration select = target;
    select.onEnter = [view] {
        if (view) view->content().moveDown();
    };
    new CoachmarkTarget(content->resultArea(), CoachmarkKeys::selectNewList, std::move(select),
                        std::make_shared<CoachmarkCardBuilder>([](QWidget* parent) -> QWidget* { return TutorialCoachmark2(parent); }));
    CoachmarkTargetConfiguration commit = target;
    commit.onEnter = [view] {
        if (view) view->content().enter();
    };
    new CoachmarkTarget(content->resultArea(), CoachmarkKeys::commitListSelection, std::move(commit),
                        std::make_shared<CoachmarkCardBuilder>([](QWidget* parent) -> QWidget* { return TutorialCoachmark2p2(parent); }));
    content->content().addListener([view] {
        if (!view || CoachmarkConductor::activeOrPendingCoachmark(view) != CoachmarkKeys::selectNewList) return;
        const std::vector<QuickCommandAction> actions = view->content().actions();
        const int at = view->content().highlightedIndex();
        if (at < 0 || at >= int(actions.size()) || actions[std::size_t(at)] != QuickCommandAction::createList) return;
        kit::FrameScheduler& frames = kit::WindowContext::of(view).scheduler();
        frames.addPostFrameCallback([view] {
            if (view) CoachmarkConductor::show(view, CoachmarkKeys::commitListSelection);
        });
        frames.scheduleFrame();
    });
}

}  // namespace

const void* quickCommandDialogRoute() {
    // The identity every dialog route carries, which the window's dialog observer reads.
    static const DialogRouteSettings route{"QuickCommandDialog"};
    return &route;
}

QCoro::Task<> showQuickCommandDialog(QWidget* context, bool openedUsingShortcut, QuickCommandDialogParts parts) {
    auto shared = std::make_shared<QuickCommandDialogParts>(std::move(parts));
    // The dialog's shadow reaches as far in every theme.
    const QMargins outset = kit::boxShadowReach(zyn::QuillaneTheme::of(context).boxShadowScheme().dialog);
    std::function<QWidget*()> build = [shared, openedUsingShortcut, outset]() -> QWidget* {
        QuickCommandViewModel* model = shared->viewModel.get();
        auto view = std::make_shared<QPointer<QuickCommandContentView>>();
        QuickCommandContentController::Host host;
        host.hasLabels = [model] { return model->hasLabels(); };
        host.searchLabels = [model](const QString& term, const QStringList& chosen) { return model->onSearchLabels(term, chosen); };
        host.searchUsers = [model](const QString& term) { return model->onSearchUsers(term); };
        host.createTask = [shared, view, openedUsingShortcut](QString title, std::optional<QString> assigneeId, QStringList labels,
                                                              std::optional<DueDate> dueDate, std::optional<ForegroundApp>, bool) {
            auto making = [](std::shared_ptr<QuickCommandViewModel> model, QString title, std::optional<QString> assigneeId,
                             QStringList labels, std::optional<DueDate> dueDate, bool shortcut) -> QCoro::Task<> {
                auto created = model->createTask(std::move(title), std::move(assigneeId), std::move(labels), dueDate, shortcut);
                co_await std::move(created);
            };
            const auto report = shared->reportError;
            kit::startDetached(making(shared->viewModel, std::move(title), std::move(assigneeId), std::move(labels), dueDate,
                                      openedUsingShortcut),
                               [report](std::exception_ptr error) {
                                   if (report) report(std::move(error));
                               });
            if (*view) zyn::closeModal(*view);
        };
        host.createList = [shared, view](QString text) { return createListThenOpen(shared, view, std::move(text)); };
        host.dismiss = [view] {
            if (*view) zyn::closeModal(*view);
        };
        // Each row closes the dialog before it opens the talk dialog.
        const auto closingThen = [view](std::function<void()> open) -> std::function<void()> {
            if (!open) return nullptr;
            return [view, open = std::move(open)] {
                if (*view) zyn::closeModal(*view);
                open();
            };
        };
        host.openTalk = closingThen(shared->openTalk);
        host.openMeetingSummaries = closingThen(shared->openMeetingSummaries);
        host.meetingSummariesFlag = shared->meetingSummariesFlag;
        model->initialize();
        auto* content = new QuickCommandContentView(std::move(host), shared->recognizers);
        *view = content;
        attachTutorialTargets(content);
        // The view model lives as long as the dialog's content.
        QObject::connect(content, &QObject::destroyed, [shared] { shared->viewModel->dispose(); });
        return new QuickCommandDialogPanel(content, outset);
    };
    zyn::ZynModalOptions options;
    options.barrierColor = kQuickCommandDialogBarrier;
    options.padding = QMarginsF(0, 0, 0, 0);
    options.top = 0.3;
    options.settings = quickCommandDialogRoute();
    options.outset = outset;
    auto shown = zyn::showZynModalAny(context, build, options);
    co_await std::move(shown);
}

}  // namespace quillane
