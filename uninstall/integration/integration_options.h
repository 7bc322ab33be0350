#pragma once
// The user's integration choices, and the archive extension groups they refer to.
#include <cstddef>

#include "platform/utf16.h"

constexpr size_t kExtensionGroupCount = 18;

struct IntegrationOptions {
  bool Associate[kExtensionGroupCount] = {};
  bool Desktop = false;
  bool StartMenu = false;
  bool Programs = false;
  bool ShellExt = false;
  bool CascadedMenu = false;
  bool MenuIcons = false;
  bool LegacyMenu = false;
};

struct ExtensionGroup {
  const WChar* Extensions;  // one or more, each beginning with '.', written together
  const WChar* Primary;
  const WChar* ProgId;
  int CheckBoxId;
};

extern const ExtensionGroup ExtensionGroups[kExtensionGroupCount];

void LoadIntegrationOptions(IntegrationOptions& options);
void SaveIntegrationOptions(const IntegrationOptions& options);
bool IsOwnAssociation(const WChar* extension);
