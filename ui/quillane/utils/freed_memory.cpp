#include "ui/quillane/utils/freed_memory.h"

#if defined(__linux__) && defined(__GLIBC__)
#include <malloc.h>
#endif

namespace quillane {

bool releaseFreedMemory() {
#if defined(__linux__) && defined(__GLIBC__)
    return malloc_trim(0) != 0;
#else
    return false;
#endif
}

}  // namespace quillane
