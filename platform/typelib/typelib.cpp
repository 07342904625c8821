// The object libraries live in word_library.* and excel_library.*; this file
// keeps the library non-empty while they are written.
namespace typelib {
}
