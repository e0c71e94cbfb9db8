#pragma once

// The in-app tutorial's cards: the design system's coachmark bubble with each step's texts, key
// symbols, suggestions and step counter. The cards know nothing of the overlay; the targets'
// card builders make them (as children of the stage's host, so their shadow is a sibling there).
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QWidget;

namespace zyn {
class Coachmark;
}

namespace quillane {

struct ListTitleSuggestion {
    QString emoji;
    QString title;
    friend bool operator==(const ListTitleSuggestion&, const ListTitleSuggestion&) = default;
};

// 📓 "Meeting notes", ✍️ "Project plan", 🍎 "Groceries"; the first is card 3's default title.
const std::vector<ListTitleSuggestion>& listTitleSuggestions();
// "Update slide deck", "Share outline doc", "Apples".
const QStringList& taskSuggestions();

// The numbered cards count from their number less one up to it once they have grown in; the
// intermediate ones ("p2", "p3") have no counter. Cards 5, 5p2 and 5p3 let the pointer through.
zyn::Coachmark* TutorialCoachmark1(QWidget* parent);
zyn::Coachmark* TutorialCoachmark2(QWidget* parent);
zyn::Coachmark* TutorialCoachmark2p2(QWidget* parent);
zyn::Coachmark* TutorialCoachmark3(QWidget* parent, std::function<void(const ListTitleSuggestion&)> onSuggestionSelected);
zyn::Coachmark* TutorialCoachmark3p2(QWidget* parent);
zyn::Coachmark* TutorialCoachmark4(QWidget* parent, std::function<void(const QString& task)> onTaskSelected);
zyn::Coachmark* TutorialCoachmark4p2(QWidget* parent);
zyn::Coachmark* TutorialCoachmark5(QWidget* parent);
zyn::Coachmark* TutorialCoachmark5p2(QWidget* parent);
zyn::Coachmark* TutorialCoachmark5p3(QWidget* parent);
// Runs its own 300 ms entrance; when it ends, "done" is struck through (and the counter turns
// to 6), and 250 ms later the doodle plays over the title.
zyn::Coachmark* TutorialCoachmark6(QWidget* parent, std::function<void()> onDone);

}  // namespace quillane
