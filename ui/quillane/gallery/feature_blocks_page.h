#pragma once

#include <QString>

namespace quillane::gallery {

// A line on the standard output, for the tests that drive the pages under an X server.
void say(const QString& line);

// The pages of the blocks the feature screens share: "blocks" (the confirmation dialog, as a card
// and as the real modal behind a button), "banners" (the task pages' educational banners), "error pages" (the not-found pages and
// the error indicator), "person search" (the share popover's people search), "image search" (the cover-photo search in its
// states).
void addFeatureBlocksPage();
// "drop list": lists that take real drags from each other through the window's engine (the
// insertion line, a refusing list faded, a long list scrolling at its edges); "folding sections":
// task sections folding their rows under their headers; "menus": two targets with the context menu
// (drawn under QUILLANE_CONTEXT_MENUS=drawn), actions printed as "menu action: <title>".
void addDropListPage();
// "make button": the AI writer's button idle, making and with its Undo, and the make icon.
void addMakeButtonPage();
// "metadata buttons": the target list, due-date, assignee and labels buttons, empty and set.
void addMetadataButtonsPage();

}  // namespace quillane::gallery
