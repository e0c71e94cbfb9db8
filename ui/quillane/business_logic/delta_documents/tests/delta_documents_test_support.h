#pragma once

#include "kit/delta/tests/delta_test_support.h"
#include "kit/sql/sql_database.h"
#include "ui/quillane/business_logic/delta_documents/delta_documents_repository.h"
#include "ui/quillane/business_logic/document/utils/delta_document_node.h"
#include "ui/quillane/database/zyn_database.h"
#include "ui/quillane/ipc/tests/ipc_test_support.h"

#include <QTemporaryDir>

namespace quillane::testing {

inline kit::Delta bodyOf(std::initializer_list<DeltaDocumentNode> nodes) {
    kit::Delta delta;
    for (const auto& node : nodes) node.insertTo(delta);
    return delta;
}

inline kit::Delta listWithSublists(const QStringList& sublists) {
    kit::Delta delta = DeltaDocumentNode::paragraph("title", "Groceries").delta();
    int i = 0;
    for (const auto& id : sublists) DeltaDocumentNode::sublist(QStringLiteral("s%1").arg(i++), id).insertTo(delta);
    return delta;
}

// A real database file in a temporary folder, with the engines of the IPC fixture.
class DeltaDocumentsFixture : public IpcFixture {
protected:
    DeltaDocumentsFixture() { database->sql(); }

    QStringList links(const QString& listId) {
        QStringList out;
        for (const auto& row : database->sql().select(
                 QStringLiteral("SELECT sublist_id, position FROM delta_documents_list_sublists WHERE parent_id = ?1 ORDER BY position"),
                 {listId})) {
            out << QStringLiteral("%1@%2").arg(row.text("sublist_id")).arg(row.integer("position"));
        }
        return out;
    }

    QTemporaryDir dir;
    std::shared_ptr<ZynDatabase> database = std::make_shared<ZynDatabase>(dir.filePath(ZynDatabase::fileName));
    std::shared_ptr<ZynDatabaseDeltaDocumentsRepository> repository = std::make_shared<ZynDatabaseDeltaDocumentsRepository>(database.get());
};

}  // namespace quillane::testing
