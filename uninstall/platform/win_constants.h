#pragma once
#include <cstdint>

// Win32 values the logic needs, under names that cannot clash with <windows.h> macros.
namespace win {
constexpr uint32_t kErrorSuccess = 0;
constexpr uint32_t kErrorFileNotFound = 2;
constexpr uint32_t kErrorPathNotFound = 3;
constexpr uint32_t kErrorAccessDenied = 5;
constexpr uint32_t kErrorInvalidHandle = 6;
constexpr uint32_t kErrorNotEnoughMemory = 8;
constexpr uint32_t kErrorNoMoreFiles = 18;
constexpr uint32_t kErrorSharingViolation = 32;
constexpr uint32_t kErrorLockViolation = 33;
constexpr uint32_t kErrorHandleDiskFull = 39;
constexpr uint32_t kErrorFileExists = 80;
constexpr uint32_t kErrorBadDevType = 66;
constexpr uint32_t kErrorInvalidParameter = 87;
constexpr uint32_t kErrorDiskFull = 112;
constexpr uint32_t kErrorNegativeSeek = 131;
constexpr uint32_t kErrorInsufficientBuffer = 122;
constexpr uint32_t kErrorInvalidName = 123;
constexpr uint32_t kErrorModNotFound = 126;
constexpr uint32_t kErrorProcNotFound = 127;
constexpr uint32_t kErrorDirNotEmpty = 145;
constexpr uint32_t kErrorBadPathname = 161;
constexpr uint32_t kErrorAlreadyExists = 183;
constexpr uint32_t kErrorEnvVarNotFound = 203;
constexpr uint32_t kErrorMoreData = 234;
constexpr uint32_t kErrorNoMoreItems = 259;
constexpr uint32_t kErrorKeyDeleted = 1018;
constexpr uint32_t kErrorDirectory = 267;
constexpr uint32_t kErrorResourceNameNotFound = 1814;

constexpr uint32_t kPlatformWin32Nt = 2;

// CompareStringW results and flags.
constexpr int kCstrLessThan = 1;
constexpr int kCstrEqual = 2;
constexpr int kCstrGreaterThan = 3;
constexpr uint32_t kNormIgnoreCase = 0x1;
constexpr uint32_t kSortStringSort = 0x1000;
}  // namespace win

namespace win {
// MessageBoxW flags and answers.
constexpr uint32_t kMbOk = 0x0;
constexpr uint32_t kMbYesNo = 0x4;
constexpr uint32_t kMbIconQuestion = 0x20;
constexpr uint32_t kMbIconWarning = 0x30;
constexpr uint32_t kMbIconInformation = 0x40;
constexpr uint32_t kMbIconError = 0x10;
constexpr uint32_t kMbSetForeground = 0x10000;
constexpr uint32_t kMbRight = 0x80000;
constexpr uint32_t kMbRtlReading = 0x100000;
constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;
constexpr int kIdYes = 6;
constexpr int kIdNo = 7;
}  // namespace win

namespace win {
// Registry access rights, views, value types and key dispositions.
constexpr uint32_t kKeyQueryValue = 0x1;
constexpr uint32_t kKeySetValue = 0x2;
constexpr uint32_t kKeyCreateSubKey = 0x4;
constexpr uint32_t kKeyEnumerateSubKeys = 0x8;
constexpr uint32_t kKeyNotify = 0x10;
constexpr uint32_t kKeyCreateLink = 0x20;
constexpr uint32_t kKeyWow64_64Key = 0x100;
constexpr uint32_t kKeyWow64_32Key = 0x200;
constexpr uint32_t kDelete = 0x10000;
constexpr uint32_t kReadControl = 0x20000;
constexpr uint32_t kWriteDac = 0x40000;
constexpr uint32_t kWriteOwner = 0x80000;
constexpr uint32_t kKeyRead = kReadControl | kKeyQueryValue | kKeyEnumerateSubKeys | kKeyNotify;
constexpr uint32_t kKeyWrite = kReadControl | kKeySetValue | kKeyCreateSubKey;
constexpr uint32_t kKeyAllAccess = 0xF003F;

constexpr uint32_t kRegNone = 0;
constexpr uint32_t kRegSz = 1;
constexpr uint32_t kRegExpandSz = 2;
constexpr uint32_t kRegBinary = 3;
constexpr uint32_t kRegDword = 4;
constexpr uint32_t kRegMultiSz = 7;
constexpr uint32_t kRegQword = 11;

constexpr uint32_t kRegCreatedNewKey = 1;
constexpr uint32_t kRegOpenedExistingKey = 2;
// CreateFileW access, sharing, disposition and flags.
constexpr uint32_t kGenericRead = 0x80000000;
constexpr uint32_t kGenericWrite = 0x40000000;
constexpr uint32_t kFileShareRead = 0x1;
constexpr uint32_t kFileShareWrite = 0x2;
constexpr uint32_t kFileShareDelete = 0x4;
constexpr uint32_t kCreateNew = 1;
constexpr uint32_t kCreateAlways = 2;
constexpr uint32_t kOpenExisting = 3;
constexpr uint32_t kOpenAlways = 4;
constexpr uint32_t kTruncateExisting = 5;
constexpr uint32_t kFileFlagSequentialScan = 0x08000000;

// File attributes.
constexpr uint32_t kFileAttributeReadonly = 0x1;
constexpr uint32_t kFileAttributeHidden = 0x2;
constexpr uint32_t kFileAttributeSystem = 0x4;
constexpr uint32_t kFileAttributeDirectory = 0x10;
constexpr uint32_t kFileAttributeArchive = 0x20;
constexpr uint32_t kFileAttributeNormal = 0x80;
constexpr uint32_t kFileAttributeReparsePoint = 0x400;
constexpr uint32_t kInvalidFileAttributes = 0xFFFFFFFF;

// SetFilePointer methods and its failure value; GetFileType answers.
constexpr uint32_t kFileBegin = 0;
constexpr uint32_t kFileCurrent = 1;
constexpr uint32_t kFileEnd = 2;
constexpr uint32_t kInvalidSetFilePointer = 0xFFFFFFFF;
constexpr uint32_t kFileTypeUnknown = 0;
constexpr uint32_t kFileTypeDisk = 1;
constexpr uint32_t kFileTypeChar = 2;
constexpr uint32_t kFileTypePipe = 3;
constexpr uint32_t kRtDialog = 5;
constexpr int kFwBold = 700;
}  // namespace win

namespace win {
// COM results, storage modes, shell link and shell file operation values.
constexpr int32_t kSOk = 0;
constexpr int32_t kSFalse = 1;
constexpr int32_t kEFail = int32_t(0x80004005);
constexpr int32_t kEInvalidArg = int32_t(0x80070057);
constexpr int32_t kCoENotInitialized = int32_t(0x800401F0);
// HRESULT_FROM_WIN32 for a non-zero error.
constexpr int32_t HResultFromWin32(uint32_t error) { return int32_t((error & 0xFFFF) | 0x80070000u); }
constexpr uint32_t kStgmRead = 0x0;
constexpr uint32_t kStgmWrite = 0x1;
constexpr uint32_t kStgmReadWrite = 0x2;
constexpr uint32_t kFofSilent = 0x4;
constexpr uint32_t kFofNoConfirmation = 0x10;
}  // namespace win

namespace win {
// SHChangeNotify events and flags.
constexpr uint32_t kShcneAssocChanged = 0x08000000;
constexpr uint32_t kShcnfIdList = 0x0;
constexpr uint32_t kShcnfFlush = 0x1000;
}  // namespace win

namespace win {
// Renames and process start.
constexpr uint32_t kErrorNotSameDevice = 17;
constexpr uint16_t kSwHide = 0;
}  // namespace win
