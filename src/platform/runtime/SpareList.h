#pragma once

#include <utility>
#include <vector>

namespace cw {

// A working list's buffer, kept between uses: a scene's teardown and build walk lists of
// thousands of entries, and freeing buffers that large makes the allocator merge every
// small block freed so far (the nodes just destroyed), which the next build would
// otherwise have reused as they were. Take hands the kept buffer out empty; a Take while
// it is out (from a hook) gets a new one. GiveBack keeps the larger of the two buffers.
template <typename T> class SpareList {
public:
    std::vector<T> Take() {
        std::vector<T> list = std::move(kept_);
        list.clear();
        return list;
    }
    void GiveBack(std::vector<T>&& list) {
        if (list.capacity() > kept_.capacity()) {
            list.clear(); // holds nothing past its use (weak references among them)
            kept_ = std::move(list);
        }
    }

private:
    std::vector<T> kept_;
};

} // namespace cw
