#pragma once

#include "kit/json/json.h"
#include "ui/quillane/database/user.h"
#include "ui/quillane/ui/due_date/due_date_match_finder.h"
#include "ui/quillane/ui/due_date/due_date_zyn_text_field_plugin.h"
#include "ui/quillane/ui/due_date/view/due_date_zyn_text_field_popover.h"
#include "ui/quillane/ui/textfields/token_search_popover.h"
#include "ui/quillane/ui/textfields/tokenizing_attributed_text_editing_controller.h"
#include "ui/quillane/ui/textfields/tokenizing_zyn_text_field.h"

#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <vector>

class QLabel;

namespace quillane {

// One smart field set up as a host sets it up, in a window of its own: the task-row title field
// ("@" and "#", the due-date plugin and popup, chosen items removed) or the chat input ("@" only,
// chosen people kept as stable tokens). Keys the field holds back for its popovers reach this
// window, which asks the due-date popup first, then the token popover. What happens is told to
// `report` as JSON: {"field": {"text", "caret"}}, {"userSubmitted": id}, {"labelSubmitted": label},
// {"dueDate": {"due", "repetition"}}, {"submitted": text}.
class SmartFieldWindow final : public QWidget {
    Q_OBJECT
public:
    enum class Host { title, chat };

    struct Sources {
        std::function<QCoro::Task<std::vector<User>>(QString query)> searchUsers;
        std::function<QCoro::Task<std::vector<QString>>(QString query)> searchLabels;
        std::function<void(const kit::Json& event)> report;
        std::shared_ptr<DateTimeRecognizers> recognizers;
        HourCycle hourCycle = HourCycle::twentyFour;
    };

    SmartFieldWindow(Host host, bool dark, Sources sources, QWidget* parent = nullptr);
    ~SmartFieldWindow() override;

    void setDark(bool dark);
    TokenizingZynTextField& field() const { return *field_; }
    TokenizingAttributedTextEditingController& controller() { return *controller_; }
    TokenSearchPopover& tokenPopover() const { return *tokenPopover_; }
    DueDateZynTextFieldPopover* dueDatePopover() const { return dueDatePopover_; }
    DueDateZynTextFieldPlugin* dueDatePlugin() const { return plugin_.get(); }

    static kit::Json dueDateJson(const DueDate& dueDate);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void report(const kit::Json& event) const;
    void fieldChanged();

    Host host_;
    Sources sources_;
    std::unique_ptr<DueDateZynTextFieldPlugin> plugin_;
    std::unique_ptr<TokenizingAttributedTextEditingController> controller_;
    TokenSearchPopover* tokenPopover_ = nullptr;
    DueDateZynTextFieldPopover* dueDatePopover_ = nullptr;
    QWidget* fieldBox_ = nullptr;
    TokenizingZynTextField* field_ = nullptr;
    QLabel* heading_ = nullptr;
    QLabel* hint_ = nullptr;
    kit::Subscription fieldListening_;
    kit::Json lastField_;
};

}  // namespace quillane
