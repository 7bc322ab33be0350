/*
 * Named copies of the Win32 numbers the program passes to system calls or compares with their
 * answers, grouped by the calls that use them. Each is a constexpr in namespace win, typed
 * uint32_t, int or int32_t to match the parameter or result it meets. Flag groups are or-ed
 * together, while enumerated values such as dispositions, value types and control kinds are passed
 * one at a time. The two constexpr functions derive answers from these numbers.
 */
#pragma once
#include <cstdint>

// Win32 values the logic needs, under names that cannot clash with <windows.h> macros.
namespace win {
// Error codes as GetLastError and the registry calls return them, unsigned to match DWORD;
// kErrorSuccess, 0, is the one success value.
constexpr uint32_t kErrorSuccess = 0;
constexpr uint32_t kErrorInvalidFunction = 1;
constexpr uint32_t kErrorFileNotFound = 2;
constexpr uint32_t kErrorPathNotFound = 3;
constexpr uint32_t kErrorAccessDenied = 5;
constexpr uint32_t kErrorInvalidHandle = 6;
constexpr uint32_t kErrorNotEnoughMemory = 8;
constexpr uint32_t kErrorInvalidData = 13;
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
constexpr uint32_t kErrorCallNotImplemented = 120;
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
// CompareStringW answers 0 on failure, so subtracting kCstrEqual from a non-zero answer gives -1,
// 0 or 1, as a C comparison does.
constexpr int kCstrEqual = 2;
constexpr int kCstrGreaterThan = 3;
constexpr uint32_t kNormIgnoreCase = 0x1;
constexpr uint32_t kSortStringSort = 0x1000;

// The errors that say a file, folder or key is simply not there.
constexpr bool IsNotFound(uint32_t error) { return error == kErrorFileNotFound || error == kErrorPathNotFound; }
}  // namespace win

namespace win {
// MessageBoxW flags and answers.
constexpr uint32_t kMbOk = 0x0;
// The button set lies in the lowest hex digit and the icon in the next, so they or together:
// kMbYesNo | kMbIconQuestion = 0x24. kMbRight and kMbRtlReading are the pair ShowMessage adds for
// right-to-left languages.
constexpr uint32_t kMbYesNo = 0x4;
constexpr uint32_t kMbIconQuestion = 0x20;
constexpr uint32_t kMbIconWarning = 0x30;
constexpr uint32_t kMbIconInformation = 0x40;
constexpr uint32_t kMbIconError = 0x10;
constexpr uint32_t kMbSetForeground = 0x10000;
constexpr uint32_t kMbRight = 0x80000;
constexpr uint32_t kMbRtlReading = 0x100000;
// MessageBoxW answers one of these button ids, or 0 when no box could be shown.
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
// The Wow64 bits are or-ed into the access mask to choose the 64-bit or the 32-bit registry view;
// at most one of them is given.
constexpr uint32_t kKeyWow64_64Key = 0x100;
constexpr uint32_t kKeyWow64_32Key = 0x200;
constexpr uint32_t kDelete = 0x10000;
constexpr uint32_t kReadControl = 0x20000;
constexpr uint32_t kWriteDac = 0x40000;
constexpr uint32_t kWriteOwner = 0x80000;
// The derived masks work out as kKeyRead = 0x20000 | 0x1 | 0x8 | 0x10 = 0x20019 and kKeyWrite =
// 0x20000 | 0x2 | 0x4 = 0x20006.
constexpr uint32_t kKeyRead = kReadControl | kKeyQueryValue | kKeyEnumerateSubKeys | kKeyNotify;
constexpr uint32_t kKeyWrite = kReadControl | kKeySetValue | kKeyCreateSubKey;
constexpr uint32_t kKeyAllAccess = 0xF003F;

// Stored text of type kRegSz or kRegExpandSz may lack its terminator, so readers terminate it
// themselves, as ReadUserTextDirect does.
constexpr uint32_t kRegNone = 0;
constexpr uint32_t kRegSz = 1;
constexpr uint32_t kRegExpandSz = 2;
constexpr uint32_t kRegBinary = 3;
constexpr uint32_t kRegDword = 4;
constexpr uint32_t kRegMultiSz = 7;
constexpr uint32_t kRegQword = 11;

// RegCreateKeyExW reports through its disposition whether the key was new or was already there.
constexpr uint32_t kRegCreatedNewKey = 1;
constexpr uint32_t kRegOpenedExistingKey = 2;
// CreateFileW access, sharing, disposition and flags.
constexpr uint32_t kLoadLibrarySearchSystem32 = 0x800;
// The generic rights are the top two bits and combine: kGenericRead | kGenericWrite = 0xC0000000.
// The sharing bits say what other opens may do while this handle is open.
constexpr uint32_t kGenericRead = 0x80000000;
constexpr uint32_t kGenericWrite = 0x40000000;
constexpr uint32_t kFileShareRead = 0x1;
constexpr uint32_t kFileShareWrite = 0x2;
constexpr uint32_t kFileShareDelete = 0x4;
// Creation dispositions are consecutive numbers, not bits, so exactly one is passed.
constexpr uint32_t kCreateNew = 1;
constexpr uint32_t kCreateAlways = 2;
constexpr uint32_t kOpenExisting = 3;
constexpr uint32_t kOpenAlways = 4;
constexpr uint32_t kTruncateExisting = 5;
constexpr uint32_t kFileFlagSequentialScan = 0x08000000;
constexpr uint32_t kFileFlagBackupSemantics = 0x02000000;  // needed to open a folder
constexpr uint32_t kFileFlagOpenReparsePoint = 0x00200000;
// These are specific rights for handles opened for metadata, such as a folder opened with
// kFileFlagBackupSemantics.
constexpr uint32_t kFileListDirectory = 0x1;
constexpr uint32_t kFileReadAttributes = 0x80;
constexpr uint32_t kFileWriteAttributes = 0x100;
constexpr uint32_t kSynchronize = 0x100000;

// File attributes.
constexpr uint32_t kFileAttributeReadonly = 0x1;
constexpr uint32_t kFileAttributeHidden = 0x2;
constexpr uint32_t kFileAttributeSystem = 0x4;
constexpr uint32_t kFileAttributeDirectory = 0x10;
constexpr uint32_t kFileAttributeArchive = 0x20;
constexpr uint32_t kFileAttributeNormal = 0x80;
constexpr uint32_t kFileAttributeReparsePoint = 0x400;
// GetFileAttributesW's failure answer has every bit set, so compare with it before testing any
// bit. Otherwise 0xFFFFFFFF & kFileAttributeDirectory would read as a folder.
constexpr uint32_t kInvalidFileAttributes = 0xFFFFFFFF;

// SetFilePointer methods and its failure value; GetFileType answers.
constexpr uint32_t kFileBegin = 0;
constexpr uint32_t kFileCurrent = 1;
constexpr uint32_t kFileEnd = 2;
// kInvalidSetFilePointer is also a valid low half of a large position, so it means failure only
// when the last error is not kErrorSuccess.
constexpr uint32_t kInvalidSetFilePointer = 0xFFFFFFFF;
constexpr uint32_t kFileTypeUnknown = 0;
constexpr uint32_t kFileTypeDisk = 1;
constexpr uint32_t kFileTypeChar = 2;
constexpr uint32_t kFileTypePipe = 3;
// kRtDialog is the resource type of dialog templates; kFwBold is the font weight of bold text.
constexpr uint32_t kRtDialog = 5;
constexpr int kFwBold = 700;
}  // namespace win

namespace win {
// COM results, storage modes, shell link and shell file operation values.
constexpr int32_t kSOk = 0;
constexpr int32_t kSFalse = 1;
// Failure HRESULTs have the top bit set, so they are negative as int32_t. HResultFromWin32 below
// keeps the error's low 16 bits under 0x80070000: kErrorAccessDenied 5 gives 0x80070005, and
// kErrorInvalidParameter 87 gives 0x80070057, which is kEInvalidArg. Error 0 would give
// 0x80070000, a failure, rather than kSOk.
constexpr int32_t kEFail = int32_t(0x80004005);
constexpr int32_t kEInvalidArg = int32_t(0x80070057);
constexpr int32_t kCoENotInitialized = int32_t(0x800401F0);
// HRESULT_FROM_WIN32 for a non-zero error.
constexpr int32_t HResultFromWin32(uint32_t error) { return int32_t((error & 0xFFFF) | 0x80070000u); }
// kStgmRead is 0, so read-only access is simply the absence of both write bits.
constexpr uint32_t kStgmRead = 0x0;
constexpr uint32_t kStgmWrite = 0x1;
constexpr uint32_t kStgmReadWrite = 0x2;
// These are SHFileOperationW flags: kFofSilent shows no progress window, and kFofNoConfirmation
// asks no questions.
constexpr uint32_t kFofSilent = 0x4;
constexpr uint32_t kFofNoConfirmation = 0x10;
}  // namespace win

namespace win {
// SHChangeNotify events and flags.
constexpr uint32_t kShcneAssocChanged = 0x08000000;
// kShcnfIdList is 0 and suits an association change, which passes no items. kShcnfFlush makes
// SHChangeNotify return only once the notice is handled.
constexpr uint32_t kShcnfIdList = 0x0;
constexpr uint32_t kShcnfFlush = 0x1000;
}  // namespace win

namespace win {
// Renames and process start.
constexpr uint32_t kErrorNotSameDevice = 17;
// kSwHide is uint16_t to match the wShowWindow field of the process start-up information, unlike
// the int ShowWindow commands below.
constexpr uint16_t kSwHide = 0;
}  // namespace win

namespace win {
constexpr uint32_t kErrorInvalidWindowHandle = 1400;
constexpr uint32_t kErrorCannotFindWndClass = 1407;

// Window messages and their answers.
constexpr uint32_t kWmDestroy = 0x0002;
// kWmCommand's wParam carries the control id in its low word and a notification such as kBnClicked
// or kEnChange in its high word; CommonDialogProc finds kIdHelp this way.
constexpr uint32_t kWmSetText = 0x000C;
constexpr uint32_t kWmGetText = 0x000D;
constexpr uint32_t kWmClose = 0x0010;
constexpr uint32_t kWmSetFont = 0x0030;
constexpr uint32_t kWmGetFont = 0x0031;
constexpr uint32_t kWmHelp = 0x0053;
constexpr uint32_t kWmSetIcon = 0x0080;
constexpr uint32_t kWmInitDialog = 0x0110;
constexpr uint32_t kWmCommand = 0x0111;
// kBmGetCheck answers kBstUnchecked or kBstChecked, and kBmSetCheck takes one of them as wParam.
constexpr uint32_t kBmGetCheck = 0x00F0;
constexpr uint32_t kBmSetCheck = 0x00F1;
constexpr uint32_t kBmClick = 0x00F5;
constexpr uint32_t kCbGetDroppedControlRect = 0x0152;
constexpr uint32_t kEmSetBkgndColor = 0x0443;
constexpr uint32_t kDmGetDefId = 0x0400;
constexpr uint32_t kBnClicked = 0;
constexpr uint32_t kEnChange = 0x0300;
// kIconBig is the wParam of kWmSetIcon that sets the large icon.
constexpr uint32_t kIconBig = 1;
constexpr uint32_t kBstUnchecked = 0;
constexpr uint32_t kBstChecked = 1;
constexpr int kIdHelp = 9;

// Window styles, extended styles and the style bits of dialogs and controls.
constexpr uint32_t kWsPopup = 0x80000000;
// kWsCaption is kWsBorder | kWsDlgFrame, 0x00800000 | 0x00400000 = 0x00C00000, so testing for a
// caption needs both bits set.
constexpr uint32_t kWsChild = 0x40000000;
constexpr uint32_t kWsVisible = 0x10000000;
constexpr uint32_t kWsDisabled = 0x08000000;
constexpr uint32_t kWsClipSiblings = 0x04000000;
constexpr uint32_t kWsCaption = 0x00C00000;
constexpr uint32_t kWsBorder = 0x00800000;
constexpr uint32_t kWsDlgFrame = 0x00400000;
constexpr uint32_t kWsVScroll = 0x00200000;
constexpr uint32_t kWsHScroll = 0x00100000;
constexpr uint32_t kWsSysMenu = 0x00080000;
constexpr uint32_t kWsThickFrame = 0x00040000;
constexpr uint32_t kWsGroup = 0x00020000;
constexpr uint32_t kWsTabStop = 0x00010000;
// kWsExLayoutRtl mirrors a window, so its children's client coordinates run from the right edge.
constexpr uint32_t kWsExDlgModalFrame = 0x00000001;
constexpr uint32_t kWsExNoParentNotify = 0x00000004;
constexpr uint32_t kWsExWindowEdge = 0x00000100;
constexpr uint32_t kWsExClientEdge = 0x00000200;
constexpr uint32_t kWsExRtlReading = 0x00002000;
constexpr uint32_t kWsExControlParent = 0x00010000;
constexpr uint32_t kWsExLayoutRtl = 0x00400000;
constexpr uint32_t kDsSetFont = 0x40;
constexpr uint32_t kDs3dLook = 0x04;
constexpr uint32_t kDsFixedSys = 0x08;
constexpr uint32_t kDsModalFrame = 0x80;
constexpr uint32_t kDsCenter = 0x800;
// Button kinds are numbers inside a mask, not bits, so compare style & kBsTypeMask with a kind:
// (kBsAutoCheckBox | kWsTabStop) & 0x0F = 0x3. A bit test would take kBsAuto3State 0x6 for
// kBsRadioButton 0x4.
constexpr uint32_t kBsTypeMask = 0x0F;
constexpr uint32_t kBsPushButton = 0x0;
constexpr uint32_t kBsDefPushButton = 0x1;
constexpr uint32_t kBsCheckBox = 0x2;
constexpr uint32_t kBsAutoCheckBox = 0x3;
constexpr uint32_t kBsRadioButton = 0x4;
constexpr uint32_t kBs3State = 0x5;
constexpr uint32_t kBsAuto3State = 0x6;
constexpr uint32_t kBsGroupBox = 0x7;
constexpr uint32_t kBsAutoRadioButton = 0x9;
// The combo box kind lies in its own two-bit mask; kCbsDropDownList, 0x3, contains the bits of
// both other kinds.
constexpr uint32_t kCbsTypeMask = 0x3;
constexpr uint32_t kCbsSimple = 0x1;
constexpr uint32_t kCbsDropDown = 0x2;
constexpr uint32_t kCbsDropDownList = 0x3;
constexpr uint32_t kCbsNoIntegralHeight = 0x400;
constexpr uint32_t kSsIcon = 0x3;
constexpr uint32_t kEsMultiline = 0x4;
constexpr uint32_t kEsReadOnly = 0x800;

// GetWindowLongW indexes, GetWindow relations, ShowWindow commands, SetWindowPos flags.
constexpr int kGwlStyle = -16;
// Negative indexes choose the built-in window fields that WindowLong and ChangeWindowLong read and
// write.
constexpr int kGwlExStyle = -20;
constexpr int kGwlId = -12;
// To walk a window's children, ask for kGwChild once, then kGwHwndNext until null.
constexpr uint32_t kGwHwndNext = 2;
constexpr uint32_t kGwHwndPrev = 3;
constexpr uint32_t kGwOwner = 4;
constexpr uint32_t kGwChild = 5;
constexpr int kSwShowNormal = 1;  // SW_HIDE is above, with the process start
constexpr int kSwRestore = 9;
// These flags keep the size, position or Z order unchanged, and SetWindowPos then ignores the
// matching arguments.
constexpr uint32_t kSwpNoSize = 0x1;
constexpr uint32_t kSwpNoMove = 0x2;
constexpr uint32_t kSwpNoZOrder = 0x4;
constexpr uint32_t kSwpNoOwnerZOrder = 0x200;

// GetSystemMetrics indexes and GetSysColor colours.
constexpr int kSmCxScreen = 0;
constexpr int kSmCyScreen = 1;
constexpr int kSmCyCaption = 4;
constexpr int kSmCxBorder = 5;
constexpr int kSmCyBorder = 6;
constexpr int kSmCxDlgFrame = 7;
constexpr int kSmCyDlgFrame = 8;
constexpr int kSmCxIcon = 11;
constexpr int kSmCyIcon = 12;
// GetSysColor indexes; SystemColor answers a COLORREF, 0x00BBGGRR.
constexpr int kColorWindow = 5;
constexpr int kColorWindowText = 8;
constexpr int kColorBtnFace = 15;

// HtmlHelpW commands.
constexpr uint32_t kHhDisplayTopic = 0;
// OpenHelp passes kHhDisplayTopic with a "file::/page" path, and kHhDisplayToc with the file
// alone.
constexpr uint32_t kHhDisplayToc = 1;
}  // namespace win
