/*
 * Puts every process-wide object back to its starting state, and releases them at the end of a
 * run.
 */
#include "app/process_state.h"

#include "common/error_handler.h"
#include "common/run_log.h"
#include "common/system_version.h"
#include "integration/settings_dialog.h"
#include "lang/language_file.h"
#include "lang/language_sources.h"
#include "lang/string_lookup.h"
#include "runtime/help_viewer.h"
#include "runtime/process_resources.h"
#include "runtime/run_state.h"
#include "settings/registry_access.h"
#include "settings/settings_file.h"

void ResetProcessState() {
  ResetRunState();
  CloseRunLog();
  ResetSystemVersionCache();
  ResetMessageSink();
  ErrorHandler::ResetExit();
  Language().Clear();
  ResetStringLookup();
  ResetRegistryAccess();
  ResetSettingsFile();
  ResetProcessResources();
  ResetHelpViewer();
  ResetSettingsDialog();
}

void ReleaseProcessObjects() {
  // The settings are written back only while their file is still there, and this happens before
  // they are freed; the resource library is freed last.
  if (SettingsFileStillPresent()) SaveSettingsFile();
  FreeSettings();
  FreeResourceLibrary();
}
