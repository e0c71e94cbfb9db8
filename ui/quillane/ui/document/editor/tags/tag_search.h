#pragma once

#include "ui/quillane/business_logic/document/models/block_type.h"
#include "ui/quillane/database/user.h"
#include "ui/quillane/ui/document/editor/block_type_selection/block_type_selection_menu_items.h"
#include "ui/zyn_design/src/widgets/popovers/selection_popover_model.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace quillane {

// A user's name as the "@" list shows and sorts it: first and last name, trimmed.
QString tagUserDisplayName(const User& user);

// The "@" candidates: the signed-in user first (when among the users), then the others by
// display name; with a query, those whose normalised name starts with the normalised query.
std::vector<User> searchTagUsers(const QHash<QString, User>& users, const QString& accountId, const QString& query);

// The "#" candidates: the labels in plain order; with a query, those whose normalised form
// starts with the normalised query.
QStringList searchTagLabels(const QSet<QString>& labels, const QString& query);

// The "/" candidates for a node of `nodeType` and a token: the catalogue items (availability
// from the builder) whose normalised label starts with the token, and the heading of "h1", "h2"
// or "h3"; each valued by the type's name, selected when it is the node's own type.
QList<zyn::PopoverItemValue> blockTypeTagItems(const BlockTypeSelectionMenuItemsBuilder& itemsBuilder, BlockType nodeType,
                                                const QString& token);

// The block type a submitted "/" value names, among all catalogue items; none for another text.
std::optional<BlockType> blockTypeForTagValue(const BlockTypeSelectionMenuItemsBuilder& itemsBuilder, const QString& value);

// The user a submitted "@" value assigns, read from the users as they are now: none when a
// later list no longer holds that id (the tag's text still goes, nobody is assigned).
std::optional<User> userForTagValue(const QHash<QString, User>& users, const std::optional<QString>& value);

}  // namespace quillane
