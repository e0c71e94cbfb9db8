#pragma once

// The team's name on its page: shown as heading text with a pencil that fades in while the
// pointer is over the name, or, while editing, a one-line field in the heading style whose every
// change goes to the team view model (which trims, skips blank names and waits for the typing to
// pause). Enter or the field's done action submits, Escape stops editing (both left to the input
// method while it composes), a press outside submits, or stops editing when the field is empty.

#include "kit/async/subscription.h"
#include "kit/editor/model/attributed_text_editing_controller.h"
#include "kit/widgets/animated_value.h"
#include "ui/zyn_utils/change_notifier.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace kit::editor {
class AttributedTextField;
}

namespace quillane {

class TeamViewModel;

class TeamNameField final : public QWidget {
public:
    struct Props {
        bool isEditing = false;
        std::function<void(bool editing)> onEditingChanged;
        std::function<void()> onSubmit;
    };
    static constexpr int kPencilSize = 32;
    static constexpr int kFadeMs = 200;

    TeamNameField(std::shared_ptr<TeamViewModel> viewModel, Props props, QWidget* parent = nullptr);
    ~TeamNameField() override;

    void setEditing(bool editing);
    bool isEditing() const { return props_.isEditing; }
    // While editing: the field; else null.
    kit::editor::AttributedTextField* field() const;
    // While not editing: the pencil and how visible it is (0 to 1).
    QWidget* pencil() const { return pencil_; }
    double pencilOpacity() const { return pencilOpacity_.value(); }
    QString shownText() const;

protected:
    bool event(QEvent* event) override;

private:
    void rebuild();
    void refresh();
    void submit();
    void stopEditing();

    std::shared_ptr<TeamViewModel> model_;
    Props props_;
    zyn::ChangeNotifier::ListenerId listener_ = 0;
    QPointer<QWidget> body_, pencil_, label_;
    QPointer<kit::editor::AttributedTextField> field_;
    std::unique_ptr<kit::editor::AttributedTextEditingController> controller_;
    kit::Subscription typing_;
    bool setting_ = false;
    kit::AnimatedValue<double> pencilOpacity_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillane
