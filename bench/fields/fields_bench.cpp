// Typing: "a" then Backspace into a 200-character field (ours, and a QLineEdit with the same
// text, font, size and visible caret), then a render. Filtering: one key into the search field
// of a 240-high selection popover whose onSearchChanged answers the next of two fixed 300-item
// lists (half with subtitles), then a render; the reference refills a QListWidget of that height
// from a QLineEdit's textChanged, through a delegate painting the same title, subtitle and
// highlight. Pasting: 1 MiB of words pasted over the whole text of our field and of a QLineEdit,
// then a render.
#include "kit/async/fake_clock.h"
#include "kit/editor/view/attributed_text_field.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/input_fields/legacy_input_field.h"
#include "ui/zyn_design/src/widgets/popovers/selection_popover.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QStyledItemDelegate>

#include <benchmark/benchmark.h>

namespace {

using kit::editor::AttributedText;
using kit::editor::AttributedTextEditingController;
using kit::editor::AttributedTextField;
using kit::editor::TextSelection;

const QString kText = QString(200, QLatin1Char('m'));

// Sends "a" when type is set, otherwise Backspace.
void typeOrErase(QWidget* target, bool type) {
    if (type) {
        QKeyEvent a(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(target, &a);
    } else {
        QKeyEvent backspace(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
        QApplication::sendEvent(target, &backspace);
    }
}

void typeAndDelete(QWidget* target) {
    typeOrErase(target, true);
    typeOrErase(target, false);
}

struct TypingFixture {
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    QWidget window;
    QImage image{320, 40, QImage::Format_ARGB32_Premultiplied};
    TypingFixture() {
        window.resize(320, 40);
        zyn::QuillaneTheme::provide(&window, zyn::QuillaneThemeData());
    }
};

// The one-line field as the app styles it, 320 by 40 in the fixture's shown window, focused.
AttributedTextField* shownField(TypingFixture& f, AttributedTextEditingController& controller) {
    AttributedTextField::Props props;
    props.controller = &controller;
    props.textStyle = zyn::QuillaneThemeData().textTheme().controlsSingle;
    props.padding = QMarginsF(16, 10, 16, 10);
    props.blinkCaret = false;
    auto* field = new AttributedTextField(std::move(props), &f.window);
    field->setGeometry(0, 0, 320, 40);
    f.window.show();
    field->setFocus();
    return field;
}

void BM_TypingAttributedTextField(benchmark::State& state) {
    TypingFixture f;
    AttributedTextEditingController controller(AttributedText(kText), TextSelection::collapsed(100));
    AttributedTextField* field = shownField(f, controller);
    for (auto _ : state) {
        typeAndDelete(field);
        field->render(&f.image);
    }
}
BENCHMARK(BM_TypingAttributedTextField);

void BM_TypingQLineEdit(benchmark::State& state) {
    TypingFixture f;
    auto* edit = new QLineEdit(kText, &f.window);
    edit->setFont(zyn::QuillaneThemeData().textTheme().controlsSingle.toFont());
    edit->setFrame(false);
    edit->setTextMargins(16, 10, 16, 10);
    edit->setGeometry(0, 0, 320, 40);
    edit->setCursorPosition(100);
    f.window.show();
    edit->setFocus();
    for (auto _ : state) {
        typeAndDelete(edit);
        edit->render(&f.image);
    }
}
BENCHMARK(BM_TypingQLineEdit);

// Pasting: `state.range(0)` bytes of words copied to the clipboard, then in each iteration the
// field's text selected whole, Ctrl+V, and a render, into our single-line field and a QLineEdit
// (which keeps at most its 32,767 characters of a paste, its maxLength). Ours holds 1 MiB: the
// 10 MiB paste is refused with its message, and the counter shows the text kept.
QString pastedText(int bytes) {
    static const QStringList words{"call", "the", "plumber", "about", "kitchen", "sink", "review", "draft", "before", "friday"};
    QString text;
    text.reserve(bytes + 16);
    for (int i = 0; text.size() < bytes; ++i) text += words[i % words.size()] + QLatin1Char(' ');
    text.truncate(bytes);
    return text;
}

void sendPaste(QWidget* target) {
    QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
    QApplication::sendEvent(target, &paste);
}

void BM_PasteAttributedTextField(benchmark::State& state) {
    TypingFixture f;
    QApplication::clipboard()->setText(pastedText(int(state.range(0))));
    AttributedTextEditingController controller(AttributedText(kText), TextSelection::collapsed(100));
    AttributedTextField* field = shownField(f, controller);
    for (auto _ : state) {
        controller.setSelection({0, controller.text().length()});
        sendPaste(field);
        QCoreApplication::processEvents();
        field->render(&f.image);
    }
    state.counters["length"] = double(controller.text().length());
}
BENCHMARK(BM_PasteAttributedTextField)->Arg(1 << 20)->Arg(10 << 20)->Unit(benchmark::kMillisecond);

void BM_PasteQLineEdit(benchmark::State& state) {
    TypingFixture f;
    QApplication::clipboard()->setText(pastedText(int(state.range(0))));
    auto* edit = new QLineEdit(kText, &f.window);
    edit->setFont(zyn::QuillaneThemeData().textTheme().controlsSingle.toFont());
    edit->setFrame(false);
    edit->setTextMargins(16, 10, 16, 10);
    edit->setGeometry(0, 0, 320, 40);
    f.window.show();
    edit->setFocus();
    for (auto _ : state) {
        edit->selectAll();
        sendPaste(edit);
        QCoreApplication::processEvents();
        edit->render(&f.image);
    }
    state.counters["length"] = double(edit->text().size());
}
BENCHMARK(BM_PasteQLineEdit)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

std::vector<zyn::PopoverItem> listOf(const QString& prefix) {
    std::vector<zyn::PopoverItem> items;
    for (int i = 0; i < 300; ++i) {
        zyn::PopoverItemValue v;
        v.id = prefix + QString::number(i);
        v.title = prefix + QStringLiteral(" item ") + QString::number(i);
        if (i % 2) v.subtitle = QStringLiteral("Subtitle ") + QString::number(i);
        items.push_back(std::move(v));
    }
    return items;
}

void BM_FilteringSelectionPopover(benchmark::State& state) {
    TypingFixture f;
    const std::vector<zyn::PopoverItem> lists[2] = {listOf("Alpha"), listOf("Beta")};
    int next = 0;
    zyn::SelectionPopover* popover = nullptr;
    zyn::SelectionPopoverConfig config;
    config.items = lists[0];
    config.searchHint = QStringLiteral("Search");
    config.onSelect = [](const QString&) {};
    zyn::SelectionPopoverConfig base = config;
    config.onSearchChanged = [&](const QString&) {
        auto answer = base;
        answer.onSearchChanged = popover->model().config().onSearchChanged;
        answer.items = lists[++next % 2];
        popover->setConfig(std::move(answer));
    };
    popover = new zyn::SelectionPopover(std::move(config), &f.window);
    f.window.resize(320, 240);
    popover->setGeometry(0, 0, 320, 240);
    f.window.show();
    QLineEdit* edit = popover->searchField()->field().lineEdit();
    edit->setFocus();
    QImage image(320, 240, QImage::Format_ARGB32_Premultiplied);
    bool type = true;
    for (auto _ : state) {
        typeOrErase(edit, type);
        type = !type;
        popover->render(&image);
    }
}
BENCHMARK(BM_FilteringSelectionPopover);

// Paints a row as the popover's tile does: the highlight, the title and the subtitle.
class RowDelegate final : public QStyledItemDelegate {
public:
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const auto theme = zyn::QuillaneThemeData();
        if (option.state & QStyle::State_Selected) painter->fillRect(option.rect, theme.colorScheme().fill);
        const QString subtitle = index.data(Qt::UserRole).toString();
        painter->setFont(theme.textTheme().controlsSingle.toFont());
        painter->setPen(theme.colorScheme().textPrimary);
        const int top = option.rect.top() + 6;
        painter->drawText(QRect(option.rect.left() + 34, top, option.rect.width() - 46, 16), Qt::AlignLeft,
                          index.data().toString());
        if (!subtitle.isEmpty()) {
            painter->setFont(theme.textTheme().metadataSingle.toFont());
            painter->setPen(theme.colorScheme().textSecondary);
            painter->drawText(QRect(option.rect.left() + 34, top + 18, option.rect.width() - 46, 16), Qt::AlignLeft,
                              subtitle);
        }
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
        return QSize(320, index.data(Qt::UserRole).toString().isEmpty() ? 32 : 46);
    }
};

void BM_FilteringQListWidget(benchmark::State& state) {
    TypingFixture f;
    f.window.resize(320, 240);
    auto* edit = new QLineEdit(&f.window);
    edit->setGeometry(0, 0, 320, 40);
    auto* list = new QListWidget(&f.window);
    list->setGeometry(0, 40, 320, 200);
    list->setUniformItemSizes(false);
    RowDelegate delegate;
    list->setItemDelegate(&delegate);
    const QString prefixes[2] = {QStringLiteral("Alpha"), QStringLiteral("Beta")};
    int next = 0;
    auto refill = [&] {
        const QString prefix = prefixes[++next % 2];
        list->clear();
        for (int i = 0; i < 300; ++i) {
            auto* item = new QListWidgetItem(prefix + QStringLiteral(" item ") + QString::number(i));
            if (i % 2) item->setData(Qt::UserRole, QStringLiteral("Subtitle ") + QString::number(i));
            list->addItem(item);
        }
        list->setCurrentRow(0);
    };
    refill();
    QObject::connect(edit, &QLineEdit::textChanged, list, [&] { refill(); });
    f.window.show();
    edit->setFocus();
    QImage image(320, 240, QImage::Format_ARGB32_Premultiplied);
    bool type = true;
    for (auto _ : state) {
        typeOrErase(edit, type);
        type = !type;
        f.window.render(&image);
    }
}
BENCHMARK(BM_FilteringQListWidget);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
