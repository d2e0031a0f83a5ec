/*
 * Makes pair lists into sorted sets and compares two of them in one linear merge per direction,
 * which relies on both being sorted.
 */
#include "platform/physics/ContactPairs.h"

#include <algorithm>
#include <iterator>

namespace cw {

void SortUniquePairs(std::vector<PairKey>& keys) {
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
}

void DiffPairs(const std::vector<PairKey>& previous, const std::vector<PairKey>& current,
               std::vector<PairKey>& begins, std::vector<PairKey>& ends) {
    begins.clear();
    ends.clear();
    // Previous {1, 2} and current {2, 3} give begins {3} and ends {1}.
    std::set_difference(current.begin(), current.end(), previous.begin(), previous.end(),
                        std::back_inserter(begins));
    std::set_difference(previous.begin(), previous.end(), current.begin(), current.end(),
                        std::back_inserter(ends));
}

} // namespace cw
