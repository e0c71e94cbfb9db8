/*
 * Gives the editor tests short ways to build nodes and selections, a ready editor, and compact
 * text forms to compare against. The describe functions turn nodes, documents and events into
 * strings, so that a test can state a whole result in one line. EditorFixture ties a document and
 * a composer to an editor and stores each change list its listener receives, which allEvents then
 * prints through the same functions. The expected strings in the tests depend on these exact
 * formats, so changing one means changing the tests that quote it.
 */
#pragma once

#include "kit/editor/model/document_composer.h"
#include "kit/editor/model/document_position.h"
#include "kit/editor/model/editor.h"
#include "kit/editor/model/mutable_document.h"
#include "kit/editor/model/standard_reactions.h"
#include "kit/editor/model/standard_request_handlers.h"
#include "kit/editor/model/tests/editor_test_support.h"
#include "kit/editor/model/text_node.h"

#include <QStringList>

#include <memory>
#include <ostream>
#include <vector>

// Positions in failure messages as their description.
namespace kit::editor {
// GoogleTest finds PrintTo through the namespace of the argument's type, so it has to stand here
// and not in the testing namespace.
inline void PrintTo(const DocumentPosition& position, std::ostream* os) { *os << position.describe().toStdString(); }
}  // namespace kit::editor

namespace kit::editor::testing {

// Metadata without a block type is fine: ParagraphNode fills in the paragraph type itself.
inline NodePtr paragraph(const char* id, const char* text, std::vector<AttributionSpan> spans = {}, NodeMetadata metadata = {}) {
    return std::make_shared<ParagraphNode>(QString::fromUtf8(id), AttributedText(QString::fromUtf8(text), std::move(spans)),
                                           std::move(metadata));
}
// A header is no class of its own but a paragraph with another block type. It prints as "P
// h1(header1) 'Title'".
inline NodePtr header(const char* id, const char* text) {
    return paragraph(id, text, {}, {{kBlockTypeKey, named(QStringLiteral("header1"))}});
}
inline NodePtr listItem(const char* id, const char* text, int indent = 0) {
    return std::make_shared<ListItemNode>(QString::fromUtf8(id), ListItemType::unordered, AttributedText(QString::fromUtf8(text)), indent);
}
inline NodePtr task(const char* id, const char* text) {
    return std::make_shared<TaskNode>(QString::fromUtf8(id), AttributedText(QString::fromUtf8(text)));
}
// The address is fixed, so two images from here differ in id alone.
inline NodePtr image(const char* id) { return std::make_shared<ImageNode>(QString::fromUtf8(id), QStringLiteral("https://img/x.png")); }

inline DocumentSelection caret(const char* id, int offset) { return DocumentSelection::collapsed(textPosition(QString::fromUtf8(id), offset)); }
// The ends are passed on in the order given and are not sorted here, so a test can ask for a
// backwards selection.
inline DocumentSelection selection(const char* a, int ao, const char* b, int bo) {
    return {textPosition(QString::fromUtf8(a), ao), textPosition(QString::fromUtf8(b), bo)};
}

// "P p1 'text' bold[0,1]" per node, joined by " | ".
inline QString describeNode(const DocumentNode& node) {
    QString kind = QStringLiteral("?");
    // The tests run from specific to general. A paragraph is a TextNode too, so with that check
    // first it would print as X. The indent follows the L: an item at indent 1 gives "L1".
    if (dynamic_cast<const ListItemNode*>(&node))
        kind = QStringLiteral("L%1").arg(static_cast<const ListItemNode&>(node).indent());
    else if (dynamic_cast<const TaskNode*>(&node))
        kind = QStringLiteral("T");
    else if (dynamic_cast<const ParagraphNode*>(&node))
        kind = QStringLiteral("P");
    else if (dynamic_cast<const ImageNode*>(&node))
        kind = QStringLiteral("I");
    else if (dynamic_cast<const TextNode*>(&node))
        kind = QStringLiteral("X");
    QString out = kind + QLatin1Char(' ') + node.id();
    const auto blockType = node.blockType();
    // The usual types are left out because the letter already tells them; others, such as header1,
    // follow the id in brackets. A node may have no block type, hence the null check first.
    if (blockType && blockType->id() != QStringLiteral("paragraph") && blockType->id() != QStringLiteral("listItem") &&
        blockType->id() != QStringLiteral("task"))
        out += QLatin1Char('(') + blockType->id() + QLatin1Char(')');
    if (const auto* text = dynamic_cast<const TextNode*>(&node)) {
        out += QStringLiteral(" '") + text->text().text() + QLatin1Char('\'');
        // Spans are added only when there are some, so plain text has no trailing blank. A bold
        // first letter reads "P p1 'xabc' bold[0,0]", where both ends are included.
        const QString spans = spansOf(text->text());
        if (!spans.isEmpty()) out += QLatin1Char(' ') + spans;
    }
    return out;
}

// Follows document order, so a move shows up in the string. An empty document gives an empty
// string.
inline QString describeDocument(const Document& document) {
    QStringList parts;
    for (const auto& node : document.nodes()) parts << describeNode(*node);
    return parts.join(QStringLiteral(" | "));
}

// A document change comes wrapped in a DocumentEdit and is unwrapped first; the two-letter code
// then names its kind. Kinds without a short form here fall back to their own describe().
inline QString describeEvent(const EditEvent& event) {
    if (const auto* edit = dynamic_cast<const DocumentEdit*>(&event)) {
        const auto* change = edit->change().get();
        const QString id = change->nodeId();
        if (const auto* ti = dynamic_cast<const TextInsertionEvent*>(change)) {
            // The text is filled in last, so something like %1 typed inside it stays as it is.
            QString s = QStringLiteral("TI %1@%2 '%3'").arg(id).arg(ti->offset()).arg(ti->text().text());
            const QString spans = spansOf(ti->text());
            return spans.isEmpty() ? s : s + QLatin1Char(' ') + spans;
        }
        if (const auto* td = dynamic_cast<const TextDeletedEvent*>(change))
            return QStringLiteral("TD %1@%2 '%3'").arg(id).arg(td->offset()).arg(td->deletedText().text());
        if (const auto* ac = dynamic_cast<const AttributionChangeEvent*>(change)) {
            QStringList ids;
            for (const auto& a : ac->attributions()) ids << a->id();
            // The first arg call fills two places at once, and the rest follow in order. Bold
            // added to the first two letters gives "AC+ p1 0..1 bold", so the printed end is the
            // last letter covered.
            return QStringLiteral("AC%1 %2 %3..%4 %5")
                .arg(ac->change() == AttributionChange::added ? QStringLiteral("+") : QStringLiteral("-"), id)
                .arg(ac->range().start)
                .arg(ac->range().end)
                .arg(ids.join(QLatin1Char(',')));
        }
        // Stands after the text and attribution checks, so that an event matching one of those
        // gets the fuller form.
        if (dynamic_cast<const NodeChangeEvent*>(change)) return QStringLiteral("NC ") + id;
        if (const auto* ni = dynamic_cast<const NodeInsertedEvent*>(change)) return QStringLiteral("NI %1@%2").arg(id).arg(ni->insertionIndex());
        if (dynamic_cast<const NodeRemovedEvent*>(change)) return QStringLiteral("NR ") + id;
        if (const auto* nm = dynamic_cast<const NodeMovedEvent*>(change))
            return QStringLiteral("NM %1 %2->%3").arg(id).arg(nm->from()).arg(nm->to());
        return change->describe();
    }
    if (const auto* sc = dynamic_cast<const SelectionChangeEvent*>(&event))
        return QStringLiteral("SC %1 %2").arg(selectionChangeTypeName(sc->changeType()), describeSelection(sc->newSelection()));
    if (const auto* cr = dynamic_cast<const ComposingRegionChangeEvent*>(&event))
        return QStringLiteral("CR %1").arg(cr->newRegion() ? cr->newRegion()->describe() : QStringLiteral("none"));
    if (const auto* in = dynamic_cast<const Intention*>(&event)) return in->describe();
    return event.describe();
}

inline QStringList describeEvents(const EditEvents& events) {
    QStringList out;
    for (const auto& e : events) out << describeEvent(*e);
    return out;
}

// A document, a composer and an editor with the standard handlers (and reactions when asked),
// recording every change list the edit listeners hear.
struct EditorFixture {
    explicit EditorFixture(std::vector<NodePtr> nodes, std::optional<DocumentSelection> selection = {},
                           std::vector<EditReactionPtr> reactions = {})
        : document(std::make_shared<MutableDocument>(std::move(nodes))),
          composer(std::make_shared<DocumentComposer>(std::move(selection))),
          editor(std::make_unique<Editor>(EditContext(document, composer), defaultRequestHandlers(), std::move(reactions))) {
        // The listener holds this, so the fixture must stay at the address where it was built.
        subscription = editor->addListener([this](const EditEvents& events) { transactions.push_back(events); });
    }

    // Joins the lists of all transactions into one, in the order heard, which loses the borders
    // between them.
    QStringList allEvents() const {
        QStringList out;
        for (const auto& t : transactions) out << describeEvents(t);
        return out;
    }

    // The editor's initializer reads the document and the composer, and members are built in the
    // order declared, so these two must come before it.
    std::shared_ptr<MutableDocument> document;
    std::shared_ptr<DocumentComposer> composer;
    // Held alone by the fixture, so a test can destroy the editor early while the document stays
    // readable.
    std::unique_ptr<Editor> editor;
    std::vector<EditEvents> transactions;
    // Declared last and therefore destroyed first, while the list it writes to and the editor
    // still exist.
    kit::Subscription subscription;
};

}  // namespace kit::editor::testing

// The printer must be in QStringList's own namespace to be found. These macros open that namespace
// when Qt is built inside one and expand to nothing otherwise. Entries are parted by semicolons
// because the traces contain commas.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QStringList& list, std::ostream* os) { *os << '[' << list.join(QStringLiteral("; ")).toStdString() << ']'; }
QT_END_NAMESPACE
