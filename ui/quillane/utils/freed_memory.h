#pragma once

namespace quillane {

// Hands the memory the allocator keeps after frees back to the system, where the C library
// allows it (glibc: whole free pages anywhere in its heaps). A large burst of small allocations,
// such as a first catch-up's, otherwise leaves the process's resident size at its peak although
// most of it is free. Takes milliseconds; meant for the end of such a burst, not for a loop.
// Whether anything could be handed back.
bool releaseFreedMemory();

}  // namespace quillane
