// zyn-design-gallery: every family of the design package's components, light and dark side by
// side (see runGallery for the options).
#include "ui/zyn_design/gallery/gallery_pages.h"

int main(int argc, char** argv) {
    zyn::gallery::addMediaPages();
    return zyn::gallery::runGallery(argc, argv);
}
