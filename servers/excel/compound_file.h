#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace excelserver {

// An OLE2 compound file held in memory, read through libgsf: the streams at
// its top level. The bytes must outlive it.
class CompoundFile {
public:
    // Throws ExcelError with a description (without the file's name) when the
    // bytes are not a compound file or its container is damaged.
    explicit CompoundFile(std::span<const std::uint8_t> bytes);
    ~CompoundFile();
    CompoundFile(const CompoundFile&) = delete;
    CompoundFile& operator=(const CompoundFile&) = delete;

    static bool hasSignature(std::span<const std::uint8_t> bytes);

    // The names of the entries at the top level.
    std::vector<std::string> entryNames() const;
    // The whole of a top-level stream, found without regard to case; nullopt
    // when there is none of that name. Throws ExcelError when it cannot be read.
    std::optional<std::vector<std::uint8_t>> stream(std::string_view name) const;

private:
    struct Handles;
    std::unique_ptr<Handles> handles_;
    std::size_t fileSize_;
};

} // namespace excelserver
