#pragma once

// The shared-content page: "Cancel", the pending task's title and "Create task" at the top, the
// title to edit below them (a shared link also shown as a link), ending on the Inbox either way.

#include "kit/json/json.h"
#include "ui/quillane/ui/shared_content/shared_content_view_model.h"

#include <QWidget>

#include <memory>

class QLabel;
class QLineEdit;

namespace zyn {
class ZynButton;
}

namespace quillane {

class SharedContentPage final : public QWidget {
    Q_OBJECT
public:
    struct Services {
        SharedContentViewModel::Services viewModel;
        std::function<void(const QString& path)> push;
        // Whether a light switch above the page dims it (none is placed: never).
        std::function<bool()> dimmed;
    };

    SharedContentPage(Services services, QWidget* parent = nullptr);
    ~SharedContentPage() override;

    SharedContentViewModel& viewModel() const { return *model_; }
    // The probe's view: the pending title, whether "Create task" shows, where the buttons are.
    kit::Json describe() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void create();

    Services s_;
    std::shared_ptr<SharedContentViewModel> model_;
    zyn::ZynButton* cancel_ = nullptr;
    zyn::ZynButton* create_ = nullptr;
    QLabel* heading_ = nullptr;
    QLineEdit* title_ = nullptr;
    QLabel* link_ = nullptr;
    QLabel* where_ = nullptr;
    bool focusedOnce_ = false;
    bool creating_ = false;
    zyn::ChangeNotifier::ListenerId listener_{};
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillane
