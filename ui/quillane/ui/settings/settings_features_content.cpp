/*
 * Builds the features tab as a column of form sections and keeps its controls in line with a
 * shared model. The work is split in two: build creates the widgets with empty props, and
 * showModel fills them with values and callbacks, so build must always come first. showModel runs
 * again on each model change, while a new theme or a new quick command tears everything down with
 * clear and repeats both steps. What has to outlive such a rebuild, such as command_, is kept in
 * members that clear leaves alone. quickCreateCommand stands apart and composes the shell command
 * as text.
 */
#include "ui/quillane/ui/settings/settings_features_content.h"

#include "ui/quillane/l10n/app_localizations.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/form/form_input_dropdown.h"
#include "ui/zyn_design/src/widgets/form/form_layout.h"
#include "ui/zyn_design/src/widgets/toggles/zyn_checkbox.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace quillane {

namespace {

constexpr int kFeaturesMaxWidth = 670;
constexpr int kFeaturesMargin = 24;
constexpr int kLabelWidth = 180;

// A label 180 wide and a control filling the rest.
QWidget* labelledRow(const QString& label, QWidget* control, QWidget* parent) {
    const zyn::QuillaneThemeData theme = zyn::QuillaneTheme::of(parent);
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    // With the 16 margin, the 180 label and no spacing, each control starts at 196, which lines up
    // the dropdowns of different sections.
    layout->setContentsMargins(16, 0, 16, 0);
    layout->setSpacing(0);
    auto* text = new QLabel(label, row);
    text->setFont(theme.textTheme().controlsSingle.toFont());
    QPalette palette = text->palette();
    // QLabel draws its text in the WindowText role. The colour is fixed here, which is why a theme
    // change needs a rebuild.
    palette.setColor(QPalette::WindowText, theme.colorScheme().textPrimary);
    text->setPalette(palette);
    text->setFixedWidth(kLabelWidth);
    layout->addWidget(text, 0, Qt::AlignVCenter);
    control->setParent(row);
    layout->addWidget(control, 1);
    return row;
}

zyn::ZynToggleButton* largeToggle(const QString& name, std::function<void()> onToggle) {
    // The on state is only a starting value until showModel sets the real one; without a model it
    // stays, and with an empty callback.
    auto* toggle = new zyn::ZynToggleButton({.isOn = true, .onToggle = std::move(onToggle), .size = zyn::ZynToggleButtonSize::large});
    toggle->setObjectName(name);
    toggle->setCursor(Qt::PointingHandCursor);
    return toggle;
}

void showToggle(zyn::ZynToggleButton* toggle, bool on, std::function<void()> onToggle) {
    // The props are replaced as a whole, so the size has to be given again with each change.
    toggle->setProps({.isOn = on, .onToggle = std::move(onToggle), .size = zyn::ZynToggleButtonSize::large});
}

}  // namespace

SettingsFeaturesContent::SettingsFeaturesContent(std::shared_ptr<FeaturesViewModel> model, MakeStaffTools makeStaffTools, QWidget* parent)
    : QWidget(parent), model_(std::move(model)), makeStaffTools_(std::move(makeStaffTools)) {
    setObjectName(QStringLiteral("settingsFeaturesContent"));
    build();
    showModel();
    // Every colour is read as the parts are made, so a new theme (this tab's own choice among
    // them) makes them again.
    zyn::QuillaneTheme::depend(this, [this] {
        clear();
        build();
        showModel();
    });
    // The callback uses this and the model is shared, so it can outlive the widget; the destructor
    // takes the listener off again for that reason.
    if (model_) listener_ = model_->addListener([this] { showModel(); });
}

SettingsFeaturesContent::~SettingsFeaturesContent() {
    if (model_ && listener_) model_->removeListener(listener_);
}

void SettingsFeaturesContent::clear() {
    // Deleted at once rather than later, so that build starts from an empty widget. Direct
    // children are enough, as each takes its own descendants along.
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) delete child;
    // A widget accepts only one layout: with the old one in place, the new one made in build would
    // not be installed.
    delete layout();
    staff_ = nullptr;
    // Lets the next showModel create the staff tools again, since the old ones went with the
    // content widget.
    staffShown_ = false;
    // build sets this pointer only when there is a command, so it would otherwise keep pointing at
    // a deleted label.
    quickCommandCommand_ = nullptr;
}

void SettingsFeaturesContent::build() {
    const AppLocalizations& t = AppLocalizations::current();
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(kFeaturesMargin, 0, kFeaturesMargin, kFeaturesMargin);
    auto* content = new QWidget(this);
    // The content grows up to 670 and stays at the left. In a tab 1000 wide, 952 remain between
    // the margins, and the trailing stretch takes the other 282.
    content->setMaximumWidth(kFeaturesMaxWidth);
    outer->addWidget(content, 1, Qt::AlignTop);
    outer->addStretch(0);
    // Kept so that showModel can add the staff tools to this column later.
    column_ = content;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    std::weak_ptr<FeaturesViewModel> weak = model_;

    theme_ = new zyn::FormInputDropdown({}, content);
    theme_->setObjectName(QStringLiteral("featuresThemeDropdown"));
    column->addWidget(zyn::makeFormSection({zyn::makeFormGroupHeader(t.settingsFeaturesInterfaceThemeTitle(), t.settingsFeaturesInterfaceThemeInfo(),
                                                                     nullptr, content),
                                            labelledRow(t.settingsFeaturesInterfaceThemeActive(), theme_, content)},
                                           24, content));

    lastViewed_ = largeToggle(QStringLiteral("featuresLastViewedToggle"), {});
    column->addWidget(zyn::makeFormSection({zyn::makeFormGroupHeader(t.settingsFeaturesShowLastViewDocumentsTitle(),
                                                                     t.settingsFeaturesShowLastViewDocumentsSubtitle(), lastViewed_, content)},
                                           0, content));
    sound_ = largeToggle(QStringLiteral("featuresSoundToggle"), {});
    column->addWidget(zyn::makeFormSection(
        {zyn::makeFormGroupHeader(t.settingsFeaturesSoundsTitle(), t.settingsFeaturesSoundsSubtitle(), sound_, content)}, 0, content));

    language_ = new zyn::FormInputDropdown({}, content);
    language_->setObjectName(QStringLiteral("featuresLanguageDropdown"));
    recording_ = largeToggle(QStringLiteral("featuresTalkRecordingToggle"), {});
    auto* talk = new QWidget(content);
    auto* talkColumn = new QVBoxLayout(talk);
    talkColumn->setContentsMargins(0, 0, 0, 0);
    talkColumn->setSpacing(0);
    talkColumn->addWidget(labelledRow(t.settingsFeaturesTalkLanguageActive(), language_, talk));
    talkColumn->addSpacing(24);
    talkColumn->addWidget(
        zyn::makeFormInputRow(t.settingsFeaturesTalkRecordingTitle(), t.settingsFeaturesTalkRecordingSubtitle(), recording_, talk));
    column->addWidget(zyn::makeFormSection(
        {zyn::makeFormGroupHeader(t.settingsFeaturesTalkLanguageTitle(), t.settingsFeaturesTalkLanguageInfo(), nullptr, content), talk}, 24,
        content));
    if (!command_.isEmpty()) {
        const zyn::QuillaneThemeData theme = zyn::QuillaneTheme::of(content);
        quickCommandCommand_ = new QLabel(command_, content);
        quickCommandCommand_->setObjectName(QStringLiteral("featuresQuickCommandCommand"));
        // Selectable by mouse and keyboard, so the command can be copied.
        quickCommandCommand_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        quickCommandCommand_->setCursor(Qt::IBeamCursor);
        QFont mono = theme.textTheme().controlsSingle.toFont();
        // Only the family changes, so the size and weight of the theme's font remain; the style
        // hint guides the fallback where no such family exists.
        mono.setFamilies({QStringLiteral("monospace")});
        mono.setStyleHint(QFont::Monospace);
        quickCommandCommand_->setFont(mono);
        quickCommandCommand_->setContentsMargins(16, 0, 16, 0);
        QPalette palette = quickCommandCommand_->palette();
        palette.setColor(QPalette::WindowText, theme.colorScheme().textPrimary);
        quickCommandCommand_->setPalette(palette);
        column->addWidget(zyn::makeFormSection(
            {zyn::makeFormGroupHeader(t.settingsFeaturesQuickCommandKeyTitle(), t.settingsFeaturesQuickCommandKeyInfo(), nullptr, content),
             quickCommandCommand_},
            16, content));
    }
    // Must stay the last item: showModel inserts the staff tools just before it.
    column->addStretch(1);
}

void SettingsFeaturesContent::showQuickCommandCommand(const QString& command) {
    // An unchanged command costs no rebuild. An empty one that replaces a shown command does
    // rebuild, and the section disappears.
    if (command == command_) return;
    command_ = command;
    clear();
    build();
    showModel();
}

// Gives the shortest form a shell will accept. If onPath leads to the same file as program, the
// bare file name is enough: /usr/bin/quillane linking to /opt/q/quillane gives "quillane" and the
// link. Otherwise the full path is written, in quotes only when it needs them.
QString quickCreateCommand(const QString& program, const QString& onPath) {
    // Quoted: a shell would read the "?" as a pattern.
    const QString link = QStringLiteral("'quillane://quick-create?mode=task'");
    const QString found = onPath.isEmpty() ? QString() : QFileInfo(onPath).canonicalFilePath();
    // canonicalFilePath is empty for a file that does not exist, so without the first test two
    // missing files would count as the same one.
    if (!found.isEmpty() && found == QFileInfo(program).canonicalFilePath()) return QFileInfo(program).fileName() + QLatin1Char(' ') + link;
    // Characters a shell takes literally. A path with a space fails the match and is quoted below,
    // as does an empty program, which becomes a pair of quotes.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_@%+=:,./-]+$"));
    if (plain.match(program).hasMatch()) return program + QLatin1Char(' ') + link;
    QString quoted = program;
    // Single quotes cannot hold a single quote, so each one closes the string, adds an escaped
    // quote and opens it again: it's becomes 'it'\''s'.
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QStringLiteral("' ") + link;
}

void SettingsFeaturesContent::showModel() {
    if (!model_) return;
    std::weak_ptr<FeaturesViewModel> weak = model_;
    // Turns a model method into a toggle callback. The model is held weakly, so the controls do
    // not keep it alive and a click after its end does nothing. Both values are captured by copy,
    // because the callback outlives this call.
    const auto call = [weak](void (FeaturesViewModel::*action)()) {
        return [weak, action] {
            if (auto m = weak.lock()) (m.get()->*action)();
        };
    };
    showToggle(lastViewed_, model_->lastViewedListsShown(), call(&FeaturesViewModel::toggleLastViewedDocuments));
    showToggle(sound_, model_->soundShown(), call(&FeaturesViewModel::toggleSound));
    showToggle(recording_, model_->talkRecordingEnabled(), call(&FeaturesViewModel::toggleTalkRecordingEnabled));

    zyn::FormInputDropdown::Props theme;
    const QString current = FeaturesViewModel::appearanceOption(model_->appearance());
    for (const QString& option : FeaturesViewModel::appearanceOptions()) {
        zyn::FormInputDropdownItem item;
        item.title = option;
        // Options are matched by their text, so appearanceOption must return exactly one of the
        // strings in appearanceOptions for an entry to be marked.
        item.isSelected = option == current;
        item.onSelected = [weak, option] {
            if (auto m = weak.lock()) m->updateAppearance(option);
        };
        theme.entries.push_back(std::move(item));
    }
    // The dropdown names the shown appearance even before any account settings arrived.
    theme.placeholder = current;
    theme_->setProps(std::move(theme));

    zyn::FormInputDropdown::Props language;
    const QString selected = model_->selectedTalkLanguage().displayName.value_or(QString());
    for (const auto& [name, code] : model_->supportedLanguageNames()) {
        zyn::FormInputDropdownItem item;
        item.title = name;
        // The code serves only as a subtitle, "de" showing as "DE"; selection and update both go
        // by the name.
        item.subtitle = code.toUpper();
        item.isSelected = name == selected;
        // The entry keeps its own copy of the name, since the loop's binding is gone when it is
        // chosen.
        item.onSelected = [weak, name = name] {
            if (auto m = weak.lock()) m->updateTalkLanguage(name);
        };
        language.entries.push_back(std::move(item));
    }
    // With no language listed (none stored yet) the dropdown still names English.
    language.placeholder = selected;
    language_->setProps(std::move(language));

    if (model_->isStaff() && !staffShown_ && makeStaffTools_) {
        // Set before the factory is called, so a factory that returns null is not asked again on
        // every model change, only after the next clear.
        staffShown_ = true;
        staff_ = makeStaffTools_(column_);
        if (staff_) {
            staff_->setObjectName(QStringLiteral("featuresStaffTools"));
            auto* column = static_cast<QVBoxLayout*>(column_->layout());
            // The index just before the trailing stretch. Without a quick command the column has
            // four sections and the stretch, so count is 5 and the tools go in at 4, below the
            // last section.
            column->insertWidget(column->count() - 1, staff_);
        }
    }
}

}  // namespace quillane

#include "moc_settings_features_content.cpp"
