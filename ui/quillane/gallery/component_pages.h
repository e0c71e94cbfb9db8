#pragma once

namespace quillane::gallery {

// Adds the pages of the app's components to the gallery.
void addComponentPages();

}  // namespace quillane::gallery
