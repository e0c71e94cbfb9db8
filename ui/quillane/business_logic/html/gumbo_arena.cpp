/*
 * Serves libgumbo's allocations from malloc, with a header before each block that links it into
 * the arena's list. The callbacks find their arena through the userdata pointer.
 */
#include "ui/quillane/business_logic/html/gumbo_arena.h"

#include <gumbo.h>

#include <algorithm>
#include <cstdlib>

namespace quillane::html {

GumboArena::~GumboArena() {
    while (head_) {
        Block* next = head_->next;
        std::free(head_);
        head_ = next;
    }
}

// The options keep a plain pointer to this arena, so it has to outlive their use and the tree.
void GumboArena::install(GumboInternalOptions& options) {
    options.allocator = &GumboArena::allocate;
    options.deallocator = &GumboArena::deallocate;
    options.userdata = this;
}

void* GumboArena::allocate(void* self, std::size_t size) { return static_cast<GumboArena*>(self)->take(size); }

void GumboArena::deallocate(void* self, void* pointer) { static_cast<GumboArena*>(self)->give(pointer); }

void* GumboArena::take(std::size_t size) {
    auto* block = static_cast<Block*>(std::malloc(sizeof(Block) + size));
    // libgumbo has no way to fail an allocation (nor may an exception cross its C frames).
    if (!block) std::abort();
    block->previous = nullptr;
    block->next = head_;
    block->size = size;
    if (head_) head_->previous = block;
    head_ = block;
    live_ += size;
    // Counts requested bytes without headers: taking 100 and 50, giving back 100 and taking 20
    // leaves 70 live and a peak of 150.
    peak_ = std::max(peak_, live_);
    return block + 1;
}

void GumboArena::give(void* pointer) {
    if (!pointer) return;
    Block* block = static_cast<Block*>(pointer) - 1;
    // A block without a predecessor is the head.
    if (block->previous) block->previous->next = block->next;
    else head_ = block->next;
    if (block->next) block->next->previous = block->previous;
    live_ -= block->size;
    std::free(block);
}

}  // namespace quillane::html
