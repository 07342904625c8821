/*
 * Opens the bytes of a compound file through libgsf and hands out its top-level streams as whole
 * byte vectors. The constructor checks the signature, lays a memory input over the bytes and opens
 * the container on that input; entryNames and stream then walk the root's children by index.
 * Failures are thrown as ExcelError, worded from "it" or "its" on.
 */
#include "servers/excel/compound_file.h"

#include "platform/com/text.h"
#include "servers/excel/excel_error.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-input.h>

namespace excelserver {

namespace {
// libgsf's objects are reference counted by GObject, so a handle gives up its one reference
// instead of deleting the object.
struct ObjectRelease {
    void operator()(gpointer object) const {
        if (object)
            g_object_unref(object);
    }
};
using InputHandle = std::unique_ptr<GsfInput, ObjectRelease>;
using InfileHandle = std::unique_ptr<GsfInfile, ObjectRelease>;

constexpr std::array<std::uint8_t, 8> signature = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
} // namespace

// Members are destroyed in reverse order, so the container's reference is dropped before that of
// the input it reads from.
struct CompoundFile::Handles {
    InputHandle input;
    InfileHandle root;
};

bool CompoundFile::hasSignature(std::span<const std::uint8_t> bytes) {
    // The size is tested first because std::equal reads eight bytes from the input whatever its
    // length.
    return bytes.size() >= signature.size() && std::equal(signature.begin(), signature.end(), bytes.begin());
}

CompoundFile::CompoundFile(std::span<const std::uint8_t> bytes)
    : handles_(std::make_unique<Handles>()), fileSize_(bytes.size()) {
    if (!hasSignature(bytes))
        throw ExcelError("it is not an Excel 97 or later workbook (it is not a compound document)");
    // FALSE tells libgsf not to free the buffer: it still belongs to the caller and is read in
    // place.
    handles_->input.reset(gsf_input_memory_new(bytes.data(), static_cast<gsf_off_t>(bytes.size()), FALSE));
    if (!handles_->input)
        throw ExcelError("it cannot be read into memory");
    GError* error = nullptr;
    handles_->root.reset(gsf_infile_msole_new(handles_->input.get(), &error));
    if (!handles_->root) {
        // The message is copied because g_error_free releases the original before the exception is
        // built.
        std::string detail = error && error->message ? error->message : "unknown reason";
        if (error)
            g_error_free(error);
        throw ExcelError("its compound document container is damaged (" + detail + ")");
    }
    if (error)
        g_error_free(error);
}

// Defined here because the unique_ptr can only destroy Handles where that type is complete.
CompoundFile::~CompoundFile() = default;

std::vector<std::string> CompoundFile::entryNames() const {
    std::vector<std::string> names;
    int count = gsf_infile_num_children(handles_->root.get());
    for (int i = 0; i < count; ++i)
        if (const char* name = gsf_infile_name_by_index(handles_->root.get(), i))
            names.emplace_back(name);
    return names;
}

std::optional<std::vector<std::uint8_t>> CompoundFile::stream(std::string_view name) const {
    int count = gsf_infile_num_children(handles_->root.get());
    for (int i = 0; i < count; ++i) {
        const char* entry = gsf_infile_name_by_index(handles_->root.get(), i);
        if (!entry || !com::equalsIgnoringCase(com::utf16(entry), name))
            continue;
        // The child may be a storage, which reports zero or more children, whereas a stream
        // reports a negative count. A storage of the wanted name is passed over and the search
        // goes on.
        InputHandle child(gsf_infile_child_by_index(handles_->root.get(), i));
        if (!child)
            throw ExcelError("its " + std::string(name) + " stream cannot be read");
        // A storage is no stream.
        if (GSF_IS_INFILE(child.get()) && gsf_infile_num_children(GSF_INFILE(child.get())) >= 0)
            continue;
        gsf_off_t size = gsf_input_size(child.get());
        // Streams are stored uncompressed: none can be longer than the file.
        if (size < 0 || static_cast<std::uint64_t>(size) > fileSize_)
            throw ExcelError("its " + std::string(name) +
                             " stream is damaged: it claims more bytes than the file holds");
        // The size is now known to be no larger than the file, so a damaged length cannot call for
        // a huge buffer.
        std::vector<std::uint8_t> data(static_cast<std::size_t>(size));
        constexpr std::size_t chunk = 1 << 20;
        // Reads at most 1 MiB at a time: a stream of 2.5 MiB takes three reads. An empty stream
        // takes none and comes back as an empty vector, not as nullopt.
        for (std::size_t done = 0; done < data.size();) {
            std::size_t part = std::min(chunk, data.size() - done);
            if (!gsf_input_read(child.get(), part, data.data() + done))
                throw ExcelError("its " + std::string(name) + " stream is damaged");
            done += part;
        }
        return data;
    }
    return std::nullopt;
}

} // namespace excelserver
