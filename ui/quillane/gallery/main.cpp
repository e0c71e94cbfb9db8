// quillane-design-gallery: the design package's pages and the app's own components, light and
// dark side by side (see zyn::gallery::runGallery for the options). Images come from a cache
// folder of its own, filled before the pages are built, so nothing is fetched.
#include "ui/quillane/gallery/component_pages.h"
#include "ui/quillane/gallery/feature_blocks_page.h"
#include "ui/quillane/gallery/smart_fields_page.h"
#include "ui/zyn_design/gallery/gallery_pages.h"

int main(int argc, char** argv) {
    zyn::gallery::addMediaPages();
    quillane::gallery::addComponentPages();
    quillane::gallery::addSmartFieldsPage();
    quillane::gallery::addFeatureBlocksPage();
    quillane::gallery::addDropListPage();
    quillane::gallery::addMakeButtonPage();
    quillane::gallery::addMetadataButtonsPage();
    return zyn::gallery::runGallery(argc, argv);
}
