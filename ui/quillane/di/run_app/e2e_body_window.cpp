#include "ui/quillane/di/run_app/e2e_body_window.h"

#include "kit/editor/model/document_composer.h"
#include "kit/editor/model/editor.h"
#include "kit/editor/model/mutable_document.h"
#include "kit/editor/model/node_requests.h"
#include "kit/editor/model/selection_requests.h"
#include "kit/editor/model/standard_request_handlers.h"
#include "kit/editor/model/text_node.h"
#include "kit/editor/view/document_editor_view.h"
#include "ui/quillane/business_logic/document/utils/delta_document.h"
#include "ui/quillane/business_logic/document/utils/delta_document_keys.h"

#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <map>
#include <set>

namespace quillane {

namespace {

using namespace kit::editor;

// A node of the body with the text its paragraph shows; `text` is empty for a node that is not
// a line of text, whose paragraph shows its kind instead.
struct BodyLine {
    QString id;
    kit::Delta node;
    bool isText = true;
    QString text;
};

std::vector<BodyLine> linesOf(const kit::Delta& body) {
    std::vector<BodyLine> lines;
    for (const auto& node : DeltaDocument(body).asNodes()) {
        BodyLine line{node.id(), node.delta()};
        const auto& ops = line.node.operations();
        line.isText = !ops.empty() && !ops.back().isEmbed();
        if (line.isText) {
            line.text = node.valueAsString();
        } else {
            const auto& embed = *ops.back().embed;
            line.text = QStringLiteral("[") + QString::fromStdString(embed.is_object() && !embed.empty() ? embed.begin().key() : "embed") +
                        QStringLiteral("]");
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

// The line's node with its text changed to `text`: what both share at the start and the end stays
// (with its attributes); the rest is replaced by text carrying the attributes of the character
// before it (the node's id alone on an empty line).
kit::Delta retyped(const BodyLine& line, const QString& text) {
    const QString& old = line.text;
    qsizetype prefix = 0;
    while (prefix < old.size() && prefix < text.size() && old[prefix] == text[prefix]) ++prefix;
    qsizetype suffix = 0;
    while (suffix < old.size() - prefix && suffix < text.size() - prefix && old[old.size() - 1 - suffix] == text[text.size() - 1 - suffix])
        ++suffix;
    kit::DeltaAttributes attributes{{delta_keys::kNodeId, line.id.toStdString()}};
    if (!old.isEmpty()) {
        const qsizetype at = prefix > 0 ? prefix - 1 : 0;
        const auto piece = line.node.slice(at, at + 1).operations();
        if (!piece.empty()) attributes = piece.front().attributes;
    }
    kit::Delta change;
    change.retain(prefix).remove(old.size() - prefix - suffix).insert(text.mid(prefix, text.size() - prefix - suffix), attributes);
    return line.node.compose(change);
}

QColor background(bool dark) { return dark ? QColor(0x1C, 0x1C, 0x1E) : QColor(0xFF, 0xFF, 0xFF); }
QColor secondaryText(bool dark) { return dark ? QColor(0x98, 0x98, 0x9F) : QColor(0x6C, 0x6C, 0x70); }
QColor primaryText(bool dark) { return dark ? QColor(0xF2, 0xF2, 0xF7) : QColor(0x1C, 0x1C, 0x1E); }

}  // namespace

BodyEditorWindow::BodyEditorWindow(QString title, QString heading, std::function<void(kit::Delta)> edited, bool dark)
    : edited_(std::move(edited)),
      document_(std::make_shared<MutableDocument>(std::vector<NodePtr>{})),
      composer_(std::make_shared<DocumentComposer>()),
      editor_(std::make_unique<Editor>(EditContext(document_, composer_), defaultRequestHandlers())) {
    setWindowTitle(title);
    resize(560, 360);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 16, 24, 16);
    column->setSpacing(8);
    heading_ = new QLabel(heading, this);
    QFont headingFont = heading_->font();
    headingFont.setPixelSize(20);
    headingFont.setWeight(QFont::DemiBold);
    heading_->setFont(headingFont);
    present_ = new QLabel(this);
    column->addWidget(heading_);
    column->addWidget(present_);
    build(dark);
    listening_ = editor_->addListener([this](const EditEvents&) {
        if (!replacing_) userEdited();
    });
}

BodyEditorWindow::~BodyEditorWindow() = default;

void BodyEditorWindow::build(bool dark) {
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, background(dark));
    palette.setColor(QPalette::WindowText, primaryText(dark));
    setPalette(palette);
    setAutoFillBackground(true);
    QPalette faint = palette;
    faint.setColor(QPalette::WindowText, secondaryText(dark));
    present_->setPalette(faint);

    delete view_;
    DocumentEditorView::Props props;
    props.editor = editor_.get();
    props.stylesheet = Stylesheet::defaults(dark);
    props.stylesheet.documentPadding = QMarginsF(0, 8, 0, 8);
    props.componentBuilders = defaultComponentBuilders(QStringLiteral("Start typing…"));
    view_ = new DocumentEditorView(std::move(props), this);
    static_cast<QVBoxLayout*>(layout())->addWidget(view_, 1);
    // A child made after the window is shown stays hidden until shown itself.
    view_->show();
    layout()->activate();
    // Keys typed into the window go to the body.
    setFocusProxy(view_);
    view_->setFocus();
}

void BodyEditorWindow::setDark(bool dark) { build(dark); }

void BodyEditorWindow::setPresent(const QStringList& userIds) {
    present_->setText(userIds.isEmpty() ? QStringLiteral("Nobody else here") : QStringLiteral("Here: ") + userIds.join(QStringLiteral(", ")));
}

void BodyEditorWindow::show(const kit::Delta& body, const std::optional<kit::Delta>& change) {
    const auto oldLines = linesOf(shown_);
    const auto newLines = linesOf(body);
    shown_ = body;
    // Where a position of the old paragraphs stands in the old body, and back in the new one.
    const auto absolute = [&](const DocumentPosition& position) -> std::optional<qsizetype> {
        qsizetype start = 0;
        for (const auto& line : oldLines) {
            if (line.id == position.nodeId) return start + std::min<qsizetype>(position.textOffset().value_or(0), line.text.size());
            start += line.node.length();
        }
        return std::nullopt;
    };
    const auto inNewBody = [&](qsizetype at) -> std::optional<DocumentPosition> {
        qsizetype start = 0;
        for (const auto& line : newLines) {
            if (at < start + line.node.length()) return textPosition(line.id, static_cast<int>(std::min(at - start, line.text.size())));
            start += line.node.length();
        }
        return std::nullopt;
    };
    const auto moved = [&](const DocumentPosition& position) -> std::optional<DocumentPosition> {
        if (change) {
            const auto at = absolute(position);
            return at ? inNewBody(change->transformPosition(*at)) : std::nullopt;
        }
        for (const auto& line : newLines) {
            if (line.id == position.nodeId)
                return textPosition(line.id, static_cast<int>(std::min<qsizetype>(position.textOffset().value_or(0), line.text.size())));
        }
        return std::nullopt;
    };
    // The paragraphs change through the editor, as one edit, so that the view hears of it and
    // lays out and hit-tests the new lines: lines gone are removed, lines kept are retyped and
    // put in their place, new lines are inserted there.
    // An empty body shows one empty paragraph (the one shown already, if any), so that there is
    // a line to click into and type.
    std::vector<std::pair<QString, QString>> paragraphs;
    for (const auto& line : newLines) paragraphs.emplace_back(line.id, line.text);
    if (paragraphs.empty()) {
        const auto nodes = document_->nodes();
        const auto* only = nodes.size() == 1 ? dynamic_cast<const TextNode*>(nodes.front().get()) : nullptr;
        paragraphs.emplace_back(only && only->text().isEmpty() ? only->id() : Editor::newNodeId(), QString());
    }
    EditRequests requests;
    std::set<QString> kept;
    for (const auto& paragraph : paragraphs) kept.insert(paragraph.first);
    for (const auto& node : document_->nodes()) {
        if (!kept.contains(node->id())) requests.push_back(std::make_shared<DeleteNodeRequest>(node->id()));
    }
    for (int index = 0; index < int(paragraphs.size()); ++index) {
        const auto& [id, text] = paragraphs[size_t(index)];
        auto paragraph = std::make_shared<ParagraphNode>(id, AttributedText(text));
        if (document_->nodeById(id)) {
            requests.push_back(std::make_shared<ReplaceNodeRequest>(id, std::move(paragraph)));
            requests.push_back(std::make_shared<MoveNodeRequest>(id, index));
        } else {
            requests.push_back(std::make_shared<InsertNodeAtIndexRequest>(index, std::move(paragraph)));
        }
    }
    // The caret stays with the text around it where that is still there.
    if (const auto selection = composer_->selection()) {
        const auto base = moved(selection->base);
        const auto extent = moved(selection->extent);
        requests.push_back(std::make_shared<ChangeSelectionRequest>(base && extent ? std::optional(DocumentSelection{*base, *extent}) : std::nullopt,
                                                                    SelectionChangeType::alteredContent, SelectionReason::contentChange));
    }
    replacing_ = true;
    editor_->execute(requests);
    replacing_ = false;
}

kit::Delta BodyEditorWindow::body() const { return shown_; }

QWidget* BodyEditorWindow::editorView() const { return view_; }

void BodyEditorWindow::userEdited() {
    std::map<QString, BodyLine> before;
    for (auto& line : linesOf(shown_)) before.emplace(line.id, std::move(line));
    kit::Delta next;
    bool typedIntoAnEmbed = false;
    for (const auto& node : document_->nodes()) {
        const auto* paragraph = dynamic_cast<const TextNode*>(node.get());
        const QString text = paragraph ? paragraph->text().text() : QString();
        const auto found = before.find(node->id());
        kit::Delta lineDelta;
        if (found == before.end()) {
            // A line the user made (Enter splits a line into a new one).
            const kit::DeltaAttributes attributes{{delta_keys::kNodeId, node->id().toStdString()}};
            lineDelta.insert(text, attributes).insert(QStringLiteral("\n"), attributes);
        } else if (!found->second.isText || found->second.text == text) {
            typedIntoAnEmbed = typedIntoAnEmbed || found->second.text != text;
            lineDelta = found->second.node;
        } else {
            lineDelta = retyped(found->second, text);
        }
        for (const auto& op : lineDelta.operations()) next.push(op);
    }
    // An empty paragraph the editor keeps on an empty body is no line of it until typed into.
    if (shown_.isEmpty() && next.length() == 1) return;
    const bool changed = !(next == shown_);
    // What is not text shows its kind again if the user typed into it.
    if (typedIntoAnEmbed) {
        show(next);
    } else {
        shown_ = next;
    }
    if (changed) edited_(next);
}

QImage BodyEditorWindow::grabWithoutCaret() {
    layout()->activate();
    view_->layoutNow();
    view_->setCaretHidden(true);
    QImage image = grab().toImage();
    view_->setCaretHidden(false);
    return image;
}

}  // namespace quillane
