#pragma once

#include "kit/async/subscription.h"
#include "ui/quillane/ui/dev/debug_view_model.h"

#include <QWidget>

#include <functional>
#include <map>
#include <memory>

namespace kit {
class AnimationDriver;
}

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

    // A full rebuild of the rows, or (`appendOnly`, when nothing but new log entries can differ)
    // only the entries the rows do not hold yet.
    void showModel(bool appendOnly);

    Services services_;
    // What the rows show: the tab, its highlight and how many log entries.
    std::optional<DebugTab> shownTab_;
    std::optional<QString> shownHighlight_;
    std::size_t shownEntries_ = 0;
    std::unique_ptr<zyn::ZynTabBarController> tabs_;
    DebugRows* rows_ = nullptr;
    QWidget* openFolder_ = nullptr;
    zyn::ChangeNotifier::ListenerId listener_ = 0;
    kit::Subscription tabsListener_;
};

// The rows of one tab in one painted widget as tall as they are together, the last given on top;
// only the rows inside the visible region are drawn. Rows are measured from the bottom, so that
// rows added on top leave every other row's measure alone: adding costs only the new rows.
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
    ~DebugRows() override;
    // The rows, the first given at the bottom.
    void setRows(std::vector<Row> rows, std::optional<QString> highlighted, std::function<void(const DebugLogEntry&)> onTap);
    // Further rows, shown above the others (the last given on top).
    void addRows(std::vector<Row> rows);
    int rowCount() const { return int(rows_.size()); }
    // Indices count from the top row (0) down.
    const Row& row(int index) const;
    bool isExpanded(int index) const;
    // How many rows the last paint drew, and how many rows have been measured since the start.
    int paintedRows() const { return painted_; }
    long long measuredRows() const { return measured_; }
    // While the row at `index` opens or closes: how far its payload is shown (0 … 1) and how far
    // its chevron has turned towards pointing up (0 … 1); none at rest.
    std::optional<double> payloadShown(int index) const;
    std::optional<double> chevronTurn(int index) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // `stored` counts from the bottom row (0) up, as `rows_` holds them.
    int heightOf(std::size_t stored);
    bool isStoredExpanded(std::size_t stored) const;
    // Measures the rows from `stored` up again and resizes.
    void remeasureFrom(std::size_t stored);
    int total() const { return ends_.empty() ? 0 : ends_.back(); }
    int topOf(std::size_t stored) const { return total() - ends_[stored]; }
    // The stored index of the row at height y, or none past the rows.
    std::optional<std::size_t> rowAt(int y) const;

    // A row opening or closing: its payload cross-fades (and its height follows) over 300 ms,
    // its chevron turns over 60 ms.
    struct Toggle {
        std::unique_ptr<kit::AnimationDriver> payload;
        std::unique_ptr<kit::AnimationDriver> chevron;
        std::size_t stored = 0;
        int fullHeight = 0;     // the payload's part of the open row's height
        int shownHeight = 0;    // the part counted in the rows' measures now
    };
    void toggle(std::size_t stored);
    void followToggle(const QString& key);
    const Toggle* toggleOf(std::size_t stored) const;
    // The payload's part of a row's height: what it is now while it opens or closes.
    int payloadHeight(std::size_t stored) const;

    std::vector<Row> rows_;   // bottom row first
    std::map<QString, Toggle> toggles_;
    std::vector<int> ends_;   // ends_[i]: the height of rows 0..i together
    std::vector<QString> expandedKeys_;
    std::optional<QString> highlighted_;
    std::function<void(const DebugLogEntry&)> onTap_;
    int painted_ = 0;
    long long measured_ = 0;
};

}  // namespace quillane
