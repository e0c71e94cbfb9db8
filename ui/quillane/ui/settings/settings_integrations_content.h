#pragma once

#include "ui/quillane/ui/settings/integrations_view_model.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace quillane {

// One integration of the list: its icon in a circle of 40, the title and, below, the description
// (nothing connected) or how many accounts are connected. A click, Enter or Space activates it;
// the selected tile has the selected fill and a red edge on its right.
class IntegrationTile final : public QWidget {
    Q_OBJECT
public:
    struct Props {
        IntegrationModel integration;
        bool selected = false;
        std::function<void()> onActivated;
    };
    explicit IntegrationTile(Props props, QWidget* parent = nullptr);
    const Props& props() const { return props_; }
    // The line under the title ("" when none shows).
    QString subtitle() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    Props props_;
    bool hovered_ = false;
    bool pressed_ = false;
};

// The integrations tab: the header with its help link, then a tile per stored integration in
// table order; activating one opens its page below the current route. The tile of the open
// detail page is marked.
class SettingsIntegrationsContent final : public QWidget {
    Q_OBJECT
public:
    struct Services {
        std::shared_ptr<IntegrationsViewModel> model;
        // The id the current route names ("integrationId"), if any.
        std::function<QString()> selectedId;
        // Opens an integration's page.
        std::function<void(const QString& id)> open;
        // The help centre's page on integrations.
        std::function<void()> learnMore;
    };
    explicit SettingsIntegrationsContent(Services services, QWidget* parent = nullptr);
    ~SettingsIntegrationsContent() override;

    std::vector<IntegrationTile*> tiles() const;
    // Marks the tile of the route's integration again (the route changed).
    void showSelection();

private:
    void build();
    void showModel();

    Services services_;
    QWidget* list_ = nullptr;
    zyn::ChangeNotifier::ListenerId listener_ = 0;
};

}  // namespace quillane
