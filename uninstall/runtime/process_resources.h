#pragma once
// Resources that live for the whole run, beside the run state.
#include "common/strings.h"
#include "platform/gdi.h"
#include "platform/utf16.h"

struct ProcessResources {
  platform::IconHandle AppIcon = nullptr;
  platform::FontHandle BoldFont = nullptr;
  WChar ProgramGroupPath[kPathCapacity] = {};
  int DpiCache = 0;  // vertical pixels per logical inch of the screen; 0 until known
};

ProcessResources& Process();
void ResetProcessResources();

// value * (screen pixels per inch) / 96, truncated toward zero; 0 while the screen is unknown.
int ScaleByDpi(int value);
