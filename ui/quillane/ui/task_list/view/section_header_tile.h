#pragma once

// The header over a section of a task list: a chevron telling whether the section is open and
// the section's name. A press, Space or Enter folds or unfolds the section; Left folds an open
// one and Right unfolds a folded one (other keys pass on). It is filled while it holds the
// keyboard, and once more while a dragged task waits over it to unfold it.

#include <QString>
#include <QWidget>

#include <functional>

namespace quillane {

struct TaskListSectionHeaderConfiguration {
    bool isExpanded = true;
    // A task dragged over the folded header, about to unfold it.
    bool isDropTarget = false;
    friend bool operator==(const TaskListSectionHeaderConfiguration&, const TaskListSectionHeaderConfiguration&) = default;
};

class SectionHeaderTile final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 36;

    SectionHeaderTile(QString name, TaskListSectionHeaderConfiguration configuration, std::function<void()> onToggle,
                      QWidget* parent = nullptr);

    void setName(const QString& name);
    void setConfiguration(TaskListSectionHeaderConfiguration configuration);
    const QString& name() const { return name_; }
    const TaskListSectionHeaderConfiguration& configuration() const { return configuration_; }
    // The background as painted now: none, the focus fill, or the focus fill twice.
    int fillLayers() const;
    QSize sizeHint() const override { return {400, kHeight}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void toggle();

    QString name_;
    TaskListSectionHeaderConfiguration configuration_;
    std::function<void()> onToggle_;
    bool pressed_ = false;
};

}  // namespace quillane
