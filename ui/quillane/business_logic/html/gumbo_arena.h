#pragma once

#include <cstddef>

struct GumboInternalOptions;

namespace quillane::html {

// The parser's memory for one parse. Every block libgumbo asks for is linked into a list, so the
// whole tree goes with one walk of the list when the arena ends: gumbo_destroy_output would free
// the tree recursively, one stack frame per level of the input's nesting. The arena also keeps
// the figure of the most it held at once.
class GumboArena {
public:
    GumboArena() = default;
    GumboArena(const GumboArena&) = delete;
    GumboArena& operator=(const GumboArena&) = delete;
    ~GumboArena();

    // Points the options' allocator at this arena.
    void install(GumboInternalOptions& options);
    std::size_t peakBytes() const { return peak_; }

private:
    struct alignas(std::max_align_t) Block {
        Block* previous;
        Block* next;
        std::size_t size;
    };

    static void* allocate(void* self, std::size_t size);
    static void deallocate(void* self, void* pointer);
    void* take(std::size_t size);
    void give(void* pointer);

    Block* head_ = nullptr;
    std::size_t live_ = 0, peak_ = 0;
};

}  // namespace quillane::html
