#include "ui/quillane/ui/task_details/view/task_details_page.h"

#include "kit/async/detached.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/quillane/ui/task_details/task_details_values.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/theme/quillane_theme_data.h"
#include "ui/zyn_design/src/widgets/page_card/page_card.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace quillane {

TaskDetailsPage::TaskDetailsPage(Services services, QWidget* parent) : QWidget(parent), services_(std::move(services)) {
    setObjectName(QStringLiteral("taskDetailsPage"));
    const AppLocalizations& l10n = AppLocalizations::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new zyn::PageCardToolbar(QString()));

    body_ = new QWidget(this);
    auto* bodyColumn = new QVBoxLayout(body_);
    bodyColumn->setContentsMargins(28, 8, 28, 16);
    bodyColumn->setSpacing(12);
    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    checkbox_ = new QCheckBox(body_);
    checkbox_->setObjectName(QStringLiteral("taskDetailsCheckbox"));
    title_ = new QLineEdit(body_);
    title_->setObjectName(QStringLiteral("taskDetailsTitle"));
    title_->setFrame(false);
    header->addWidget(checkbox_, 0, Qt::AlignVCenter);
    header->addWidget(title_, 1);
    bodyColumn->addLayout(header);
    bodyColumn->addStretch(1);
    author_ = new QLabel(body_);
    author_->setObjectName(QStringLiteral("taskDetailsAuthor"));
    access_ = new QLabel(body_);
    access_->setObjectName(QStringLiteral("taskDetailsAccess"));
    for (QLabel* line : {author_, access_}) {
        line->setAlignment(Qt::AlignCenter);
        line->setWordWrap(true);
        bodyColumn->addWidget(line);
    }
    column->addWidget(body_, 1);
    notFound_ = new QLabel(l10n.resourceNotFoundTitle(QStringLiteral("Task")), this);
    notFound_->setObjectName(QStringLiteral("taskDetailsNotFound"));
    notFound_->setAlignment(Qt::AlignCenter);
    notFound_->hide();
    column->addWidget(notFound_, 1);
    zyn::QuillaneTheme::depend(this, [this] { style(); });
    style();

    // The saver, not this page, holds a pending title: it is saved even when the page closes first.
    connect(title_, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (services_.titleSaver) services_.titleSaver->saveLater(services_.taskId, text);
    });
    connect(checkbox_, &QCheckBox::clicked, this, [this](bool checked) {
        if (services_.setCompleted) kit::startDetached(services_.setCompleted(services_.taskId, checked));
    });

    body_->hide();
    if (services_.watchTask)
        taskListening_ = services_.watchTask(services_.taskId).listen([this](std::optional<TaskItemModel> task) { taskChanged(task); });
    if (services_.watchUsers)
        usersListening_ = services_.watchUsers().listen([this](std::vector<User> users) {
            users_.clear();
            for (User& user : users) users_.insert(user.id, std::move(user));
            refreshLines();
        });
    if (services_.watchTeamNames)
        teamsListening_ = services_.watchTeamNames().listen([this](QHash<QString, QString> teams) {
            teams_ = std::move(teams);
            refreshLines();
        });
    if (services_.watchAccess)
        accessListening_ = services_.watchAccess(services_.taskId).listen([this](std::vector<TaskAccess> access) {
            access_list_ = std::move(access);
            refreshLines();
        });
}

TaskDetailsPage::~TaskDetailsPage() = default;

void TaskDetailsPage::taskChanged(const std::optional<TaskItemModel>& task) {
    const bool found = task && !task->deletedAt;
    body_->setVisible(found);
    notFound_->setVisible(!found);
    if (!found) return;
    task_ = task;
    // A title being typed here stays as typed; the stored one shows once the field is left.
    if (!title_->hasFocus() && title_->text() != task->title) title_->setText(task->title);
    checkbox_->setChecked(task->completedAt.has_value());
    refreshLines();
}

void TaskDetailsPage::refreshLines() {
    if (!task_) return;
    const std::optional<QString> author = taskAuthorFirstName(task_->authorId, users_);
    author_->setVisible(author.has_value());
    if (author) author_->setText(AppLocalizations::current().taskDetailsCreatedBy(*author));
    const QString me = services_.accountId ? services_.accountId() : QString();
    const QString access = taskAccessText(taskAccessLines(access_list_, users_, teams_, me));
    access_->setVisible(!access.isEmpty());
    access_->setText(access);
}

void TaskDetailsPage::style() {
    const zyn::QuillaneThemeData theme = zyn::QuillaneTheme::of(this);
    QFont titleFont = theme.textTheme().textInfo.toFont();
    titleFont.setPixelSize(20);
    titleFont.setWeight(QFont::DemiBold);
    title_->setFont(titleFont);
    QPalette titlePalette = title_->palette();
    titlePalette.setColor(QPalette::Text, theme.colorScheme().textPrimary);
    titlePalette.setColor(QPalette::Base, Qt::transparent);
    title_->setPalette(titlePalette);
    // The round checkbox of the task rows: an outline while open, filled with the accent when done.
    checkbox_->setStyleSheet(QStringLiteral("QCheckBox::indicator { width: 16px; height: 16px; border-radius: 9px; border: 1.5px solid %1; }"
                                            "QCheckBox::indicator:checked { background: %2; border-color: %2; }")
                                 .arg(theme.colorScheme().textSecondary.name(), zyn::accentRed().name()));
    for (QLabel* line : {author_, access_, notFound_}) {
        line->setFont(theme.textTheme().textInfo.toFont());
        QPalette palette = line->palette();
        palette.setColor(QPalette::WindowText, theme.colorScheme().textSecondary);
        line->setPalette(palette);
    }
}

}  // namespace quillane
