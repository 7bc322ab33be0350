#pragma once
// Names the integration writers share: the archiver's ProgIDs and where the per-extension
// settings live.
#include "platform/utf16.h"

inline constexpr WChar kArchiveProgId[] = u"Norvex";
inline constexpr WChar kZipProgId[] = u"Norvex.ZIP";
inline constexpr WChar kRecoveryProgId[] = u"Norvex.REV";

// The empty-archive templates of the New menu, beside this tool.
inline constexpr WChar kNvxTemplateName[] = u"nvxnew.dat";
inline constexpr WChar kZipTemplateName[] = u"zipnew.dat";

// Per-extension settings key, relative to Software\Norvex: "Setup\.gz".
inline constexpr WChar kSetupKeyFormat[] = u"Setup\\%s";
inline constexpr WChar kMenuItemsKey[] = u"Setup\\MenuItems";
