#pragma once

#include "ui/quillane/ui/licenses/license_registry.h"

#include <QPointer>
#include <QWidget>

#include <vector>

namespace kit::sliver {
class SliverScrollView;
class WidgetSliverList;
}  // namespace kit::sliver

namespace zyn {
class PageCardLegacy;
class StateSwitcher;
}  // namespace zyn

namespace quillane {

// One licence in the list: the package names joined by ", " in the heading style, the licence
// text (a line break, then each paragraph followed by two), a 1-high divider across the full
// width and 48 of space.
class LicenseItem final : public QWidget {
    Q_OBJECT
public:
    explicit LicenseItem(LicenseEntry entry, QWidget* parent = nullptr);
    QString heading() const;
    QString text() const;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    LicenseEntry entry_;
};

// The page of the third-party licences: the registry read once when the page is created, its
// entries in arrival order; a loading icon until the stream ends, the error line if it fails, else
// the list (each item built as it scrolls into view), cross-faded over 300 ms.
class LicensesPage final : public QWidget {
    Q_OBJECT
public:
    enum class State { loading, failed, loaded };
    static constexpr std::int64_t kFadeMs = 300;

    explicit LicensesPage(LicenseSource source, QWidget* parent = nullptr);
    State state() const { return state_; }
    const std::vector<LicenseEntry>& entries() const { return entries_; }
    zyn::PageCardLegacy* card() const { return card_; }
    zyn::StateSwitcher* switcher() const { return switcher_; }
    // The list's view and list once loaded, else null.
    kit::sliver::SliverScrollView* scrollView() const { return view_; }
    kit::sliver::WidgetSliverList* list() const { return list_; }

private:
    void showLoaded();
    void showFailed();

    State state_ = State::loading;
    std::vector<LicenseEntry> entries_;
    zyn::PageCardLegacy* card_ = nullptr;
    zyn::StateSwitcher* switcher_ = nullptr;
    kit::sliver::SliverScrollView* view_ = nullptr;
    kit::sliver::WidgetSliverList* list_ = nullptr;
};

}  // namespace quillane
