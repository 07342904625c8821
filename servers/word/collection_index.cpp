/*
 * Turns a caller's index, counted from 1, into a position in a C++ container.
 */
#include "servers/word/collection_index.h"

namespace wordserver {

std::size_t collectionIndex(const com::Arguments& arguments, std::size_t parameter, std::size_t count,
                            const std::string& things) {
    const int index = arguments.integer(parameter);
    // The test for less than 1 comes first, so no negative number is cast to unsigned. Of 3
    // things, 3 gives 2, and 0 and 4 fail; an empty collection refuses every index.
    if (index < 1 || static_cast<std::size_t>(index) > count)
        arguments.fail(com::DISP_E_BADINDEX, "was given the index " + std::to_string(index) + ", but there " +
                                                 (count == 1 ? "is " : "are ") + std::to_string(count) + " " +
                                                 things + " (counted from 1)");
    return static_cast<std::size_t>(index - 1);
}

} // namespace wordserver
