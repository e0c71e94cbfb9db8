/*
 * Names the attributes of insert operations as shared constants, so that the code that builds a
 * line and the code that searches for it use one spelling.
 */
#pragma once

#include <QString>

namespace quillane::delta_keys {

// The attribute keys of stored bodies: exactly the ones the wire carries.
inline const QString kNodeId = QStringLiteral("node_id");
inline const QString kTaskId = QStringLiteral("task_id");
inline const QString kAttachmentId = QStringLiteral("attachment_id");
inline const QString kSublistId = QStringLiteral("sublist_id");
inline const QString kLink = QStringLiteral("link");
inline const QString kAltText = QStringLiteral("alt_text");
// Holds a number, 1 to 3 in the header lines that DeltaDocumentNode builds.
inline const QString kHeading = QStringLiteral("heading");
// Holds "ordered" or "unordered" in the list lines that DeltaDocumentNode builds, which also set
// an indent of 0.
inline const QString kListItem = QStringLiteral("list_item");
inline const QString kIndent = QStringLiteral("indent");
inline const QString kBold = QStringLiteral("bold");
inline const QString kItalic = QStringLiteral("italic");
inline const QString kStrike = QStringLiteral("strike");
inline const QString kHorizontalRule = QStringLiteral("horizontal_rule");
inline const QString kDividerColorIndex = QStringLiteral("divider_color_index");
inline const QString kDividerVariantIndex = QStringLiteral("divider_variant_index");
inline const QString kBlockquote = QStringLiteral("blockquote");

}  // namespace quillane::delta_keys
