#pragma once

#include "platform/com/dispatch_object.h"

#include <string>

namespace wordserver {

// A collection's Item index, counted from 1: fails unless 1 <= index <= count,
// naming what the collection holds ("tables", "frames").
std::size_t collectionIndex(const com::Arguments& arguments, std::size_t parameter, std::size_t count,
                            const std::string& things);

} // namespace wordserver
