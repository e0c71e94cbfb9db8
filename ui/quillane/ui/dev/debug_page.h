#pragma once

#include "kit/async/subscription.h"
#include "ui/quillane/ui/dev/debug_view_model.h"

#include <QWidget>

#include <functional>
#include <memory>

namespace zyn {
class ZynTabBarController;
}

namespace quillane {

class DebugRows;

// The debug page: "Open logs directory" (once the folder is known) and "Copy" in the toolbar, the
// tabs "Log" and "Pending Jobs", and the selected tab's rows, painted as they come into view (the
// log grows without bound). A log row's click highlights its group; a chevron opens its payload.
class DebugPage final : public QWidget {
    Q_OBJECT
public:
    struct Services {
        std::shared_ptr<DebugViewModel> model;
        std::function<void(const QString& text)> copy;        // to the clipboard
        std::function<void(const QString& folder)> openFolder;  // in the file manager
    };
    explicit DebugPage(Services services, QWidget* parent = nullptr);
    ~DebugPage() override;

    DebugRows* rows() const { return rows_; }

private:
    void showModel();

    Services services_;
    std::unique_ptr<zyn::ZynTabBarController> tabs_;
    DebugRows* rows_ = nullptr;
    QWidget* openFolder_ = nullptr;
    zyn::ChangeNotifier::ListenerId listener_ = 0;
    kit::Subscription tabsListener_;
};

// The rows of one tab in one painted widget as tall as they are together; only the rows inside
// the visible region are drawn.
class DebugRows final : public QWidget {
    Q_OBJECT
public:
    struct Row {
        QString key;  // what keeps a row open while others arrive
        QString time;
        QString title;
        std::optional<kit::Json> payload;
        std::optional<DebugLogEntry> entry;  // log rows: what a click highlights by
        std::optional<DebugLogEntrySeverity> severity;
        std::optional<DebugLogEntryCategory::Kind> category;
    };
    explicit DebugRows(QWidget* parent = nullptr);
    void setRows(std::vector<Row> rows, std::optional<QString> highlighted, std::function<void(const DebugLogEntry&)> onTap);
    int rowCount() const { return int(rows_.size()); }
    bool isExpanded(int index) const;
    // How many rows the last paint drew.
    int paintedRows() const { return painted_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int heightOf(int index) const;
    void relayout();

    std::vector<Row> rows_;
    std::vector<int> tops_;
    std::vector<QString> expandedKeys_;
    std::optional<QString> highlighted_;
    std::function<void(const DebugLogEntry&)> onTap_;
    int painted_ = 0;
};

}  // namespace quillane
