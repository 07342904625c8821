/*
 * Defines the signed 32-bit status code, the tests for success and failure, and the named codes.
 * Codes are written as unsigned hex and turned into HRESULT at compile time, either from the whole
 * value or from a small Windows error number. The top bit marks a failure and becomes the sign,
 * which is why the tests need only compare with zero. The conversion helpers stand before the
 * constants because the constants' initialisers call them.
 */
#pragma once

#include <cstdint>
#include <string_view>

namespace com {

// A status code: negative values are failures.
using HRESULT = std::int32_t;

// S_FALSE is 1 and so passes as success; compare with S_OK where the difference matters.
constexpr bool succeeded(HRESULT hr) {
    return hr >= 0;
}
constexpr bool failed(HRESULT hr) {
    return hr < 0;
}
// 0x80004005 is too large for a positive int32_t; the cast keeps its bits, giving -2147467259.
constexpr HRESULT hresult(std::uint32_t bits) {
    return static_cast<HRESULT>(bits);
}
// Puts the low 16 bits of a Windows error number under 0x8007, so 112 (0x70) becomes 0x80070070;
// higher bits are dropped. Zero means no error and must stay zero, or success would turn into the
// failure 0x80070000.
constexpr HRESULT hresultFromWin32(std::uint32_t code) {
    return code == 0 ? 0 : hresult((code & 0xFFFF) | 0x80070000u);
}

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = hresult(0x80004001);
inline constexpr HRESULT E_NOINTERFACE = hresult(0x80004002);
inline constexpr HRESULT E_POINTER = hresult(0x80004003);
inline constexpr HRESULT E_ABORT = hresult(0x80004004);
inline constexpr HRESULT E_FAIL = hresult(0x80004005);
inline constexpr HRESULT E_UNEXPECTED = hresult(0x8000FFFF);
// The four codes from here to E_INVALIDARG have the 0x8007 form too: hresultFromWin32(5) equals
// E_ACCESSDENIED, so a comparison cannot tell which way the code was made.
inline constexpr HRESULT E_ACCESSDENIED = hresult(0x80070005);
inline constexpr HRESULT E_HANDLE = hresult(0x80070006);
inline constexpr HRESULT E_OUTOFMEMORY = hresult(0x8007000E);
inline constexpr HRESULT E_INVALIDARG = hresult(0x80070057);
inline constexpr HRESULT DISP_E_UNKNOWNINTERFACE = hresult(0x80020001);
inline constexpr HRESULT DISP_E_MEMBERNOTFOUND = hresult(0x80020003);
inline constexpr HRESULT DISP_E_PARAMNOTFOUND = hresult(0x80020004);
inline constexpr HRESULT DISP_E_TYPEMISMATCH = hresult(0x80020005);
inline constexpr HRESULT DISP_E_UNKNOWNNAME = hresult(0x80020006);
inline constexpr HRESULT DISP_E_NONAMEDARGS = hresult(0x80020007);
inline constexpr HRESULT DISP_E_BADVARTYPE = hresult(0x80020008);
inline constexpr HRESULT DISP_E_EXCEPTION = hresult(0x80020009);
inline constexpr HRESULT DISP_E_OVERFLOW = hresult(0x8002000A);
inline constexpr HRESULT DISP_E_BADINDEX = hresult(0x8002000B);
inline constexpr HRESULT DISP_E_BADPARAMCOUNT = hresult(0x8002000E);
inline constexpr HRESULT DISP_E_PARAMNOTOPTIONAL = hresult(0x8002000F);
inline constexpr HRESULT CLASS_E_NOAGGREGATION = hresult(0x80040110);
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = hresult(0x80040111);
inline constexpr HRESULT REGDB_E_CLASSNOTREG = hresult(0x80040154);
inline constexpr HRESULT CLIPBRD_E_CANT_OPEN = hresult(0x800401D0);
inline constexpr HRESULT MK_E_UNAVAILABLE = hresult(0x800401E3);
inline constexpr HRESULT CO_E_NOTINITIALIZED = hresult(0x800401F0);
inline constexpr HRESULT CO_E_CLASSSTRING = hresult(0x800401F3);
inline constexpr HRESULT CO_E_APPNOTFOUND = hresult(0x800401F5);
inline constexpr HRESULT CO_E_SERVER_EXEC_FAILURE = hresult(0x80080005);
inline constexpr HRESULT CO_E_SERVER_STOPPING = hresult(0x80080008);
inline constexpr HRESULT RPC_E_CALL_REJECTED = hresult(0x80010001);
inline constexpr HRESULT RPC_E_CALL_CANCELED = hresult(0x80010002);
inline constexpr HRESULT RPC_E_INVALID_DATA = hresult(0x8001000F);
inline constexpr HRESULT RPC_E_SERVERFAULT = hresult(0x80010105);
inline constexpr HRESULT RPC_E_DISCONNECTED = hresult(0x80010108);
inline constexpr HRESULT RPC_E_WRONG_THREAD = hresult(0x8001010E);
inline constexpr HRESULT RPC_E_TIMEOUT = hresult(0x8001011F);
// 1722 is 0x6BA, so this is 0x800706BA: negative, and a failure despite the S in its name.
inline constexpr HRESULT RPC_S_SERVER_UNAVAILABLE = hresultFromWin32(1722);
inline constexpr HRESULT ERROR_FILE_NOT_FOUND_HR = hresultFromWin32(2);
inline constexpr HRESULT ERROR_PATH_NOT_FOUND_HR = hresultFromWin32(3);
inline constexpr HRESULT ERROR_BAD_EXE_FORMAT_HR = hresultFromWin32(193);
inline constexpr HRESULT ERROR_ALREADY_EXISTS_HR = hresultFromWin32(183);
// A different value from ERROR_DISK_FULL_HR, so a test for a full disk has to compare with both.
inline constexpr HRESULT ERROR_HANDLE_DISK_FULL_HR = hresultFromWin32(39);
inline constexpr HRESULT ERROR_DISK_FULL_HR = hresultFromWin32(112);
inline constexpr HRESULT ERROR_DISK_QUOTA_EXCEEDED_HR = hresultFromWin32(1295);
inline constexpr HRESULT ERROR_TOO_MANY_OPEN_FILES_HR = hresultFromWin32(4);

// The system's message text for a status code, without a final full stop;
// empty for a code the system has no text for.
std::string_view systemMessage(HRESULT hr);

// The status code for a failed system call's errno, so that the reason
// (a full disk, a missing folder) reaches the user with its own text;
// E_FAIL for an errno with no code of its own.
HRESULT hresultFromErrno(int error);

} // namespace com
