#include "platform/com/hresult.h"

#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>

namespace {

TEST(Hresult, StandardCodesHaveTheirValuesAndTexts) {
    struct Case {
        com::HRESULT code;
        std::uint32_t value;
        std::string_view text;
    };
    const Case cases[] = {
        {com::S_OK, 0x00000000, "The operation completed successfully"},
        {com::E_NOINTERFACE, 0x80004002, "Interface not supported"},
        {com::E_INVALIDARG, 0x80070057, "The parameter is incorrect"},
        {com::E_FAIL, 0x80004005, "Unspecified error"},
        {com::E_OUTOFMEMORY, 0x8007000E,
         "Not enough memory resources are available to complete this operation"},
        {com::E_UNEXPECTED, 0x8000FFFF, "Catastrophic failure"},
        {com::E_NOTIMPL, 0x80004001, "Not implemented"},
        {com::DISP_E_UNKNOWNNAME, 0x80020006, "Unknown name"},
        {com::DISP_E_MEMBERNOTFOUND, 0x80020003, "Member not found"},
        {com::DISP_E_PARAMNOTFOUND, 0x80020004, "Parameter not found"},
        {com::DISP_E_TYPEMISMATCH, 0x80020005, "Type mismatch"},
        {com::DISP_E_BADPARAMCOUNT, 0x8002000E, "Invalid number of parameters"},
        {com::DISP_E_EXCEPTION, 0x80020009, "Exception occurred"},
        {com::DISP_E_BADINDEX, 0x8002000B, "Invalid index"},
        {com::DISP_E_OVERFLOW, 0x8002000A, "Out of present range"},
        {com::REGDB_E_CLASSNOTREG, 0x80040154, "Class not registered"},
        {com::CO_E_CLASSSTRING, 0x800401F3, "Invalid class string"},
        {com::MK_E_UNAVAILABLE, 0x800401E3, "Operation unavailable"},
        {com::CO_E_SERVER_EXEC_FAILURE, 0x80080005, "Server execution failed"},
        {com::CO_E_NOTINITIALIZED, 0x800401F0, "CoInitialize has not been called"},
        {com::RPC_E_DISCONNECTED, 0x80010108, "The object invoked has disconnected from its clients"},
        {com::RPC_S_SERVER_UNAVAILABLE, 0x800706BA, "The RPC server is unavailable"},
        {com::RPC_E_SERVERFAULT, 0x80010105, "The server threw an exception"},
        {com::CLIPBRD_E_CANT_OPEN, 0x800401D0, "OpenClipboard Failed"},
        {com::ERROR_DISK_FULL_HR, 0x80070070, "No space left on device"},
        {com::ERROR_HANDLE_DISK_FULL_HR, 0x80070027, "No space left on device"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(static_cast<std::uint32_t>(row.code), row.value);
        EXPECT_EQ(com::systemMessage(row.code), row.text);
    }
}

TEST(Hresult, UnknownCodesHaveNoText) {
    EXPECT_TRUE(com::systemMessage(com::hresult(0x80041234)).empty());
    EXPECT_TRUE(com::systemMessage(com::hresult(0x800A1436)).empty());
}

TEST(Hresult, AFailedSystemCallKeepsItsReason) {
    struct Case {
        int error;
        com::HRESULT code;
    };
    const Case cases[] = {
        {ENOSPC, com::ERROR_DISK_FULL_HR},      {EDQUOT, com::ERROR_DISK_QUOTA_EXCEEDED_HR},
        {ENOENT, com::ERROR_FILE_NOT_FOUND_HR}, {EACCES, com::E_ACCESSDENIED},
        {EROFS, com::E_ACCESSDENIED},           {EMFILE, com::ERROR_TOO_MANY_OPEN_FILES_HR},
        {ENOMEM, com::E_OUTOFMEMORY},           {EIO, com::E_FAIL},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(std::strerror(row.error));
        EXPECT_EQ(com::hresultFromErrno(row.error), row.code);
        EXPECT_FALSE(com::systemMessage(com::hresultFromErrno(row.error)).empty());
    }
}

TEST(Hresult, SuccessAndFailure) {
    EXPECT_TRUE(com::succeeded(com::S_FALSE));
    EXPECT_TRUE(com::failed(com::E_FAIL));
    EXPECT_FALSE(com::failed(com::S_OK));
    EXPECT_EQ(com::hresultFromWin32(0), com::S_OK);
}

} // namespace
