#pragma once
// The restoration record: for every class key the archiver takes over (an extension, an
// old-style volume, ".rev"), its state from before, kept where only administrators can write
// (HKEY_LOCAL_MACHINE\Software\Norvex\Restore, in this program's own registry view) so that
// whoever uninstalls, and whatever settings file appears, gives it back byte for byte. The
// per-user values "Exist", "Type" and "ShellNew" are still written for stored settings and older
// versions; they give back only what an older version took over.
//
// Per key, "Restore\<key>" holds: "Default", the former default value with its type and bytes
// (none when there was none); for the NVX and ZIP extensions "ShellNew" (DWORD: whether the
// New-menu key existed) and the subkey "ShellNew" with every former value of that key; and last
// "Key" (DWORD: whether the class key existed). Without "Key" the record is incomplete and
// counts as none.
#include "platform/utf16.h"

// Absolute, so that no settings file ever serves it.
inline constexpr WChar kRestoreKey[] = u"\\Software\\Norvex\\Restore";

// Whether the class key's default value names one of the archiver's ProgIDs.
bool HoldsOwnProgId(const WChar* key);
// Whether HKCR\<key>\ShellNew copies one of the archiver's templates, from wherever it was
// installed.
bool HoldsOwnNewEntry(const WChar* key);

// Records the state of HKCR\<key> before the archiver takes it over. Parts that are the
// archiver's own already (its ProgID, or a New-menu entry of its template left since an earlier
// setup) keep what an earlier record holds. False, with no record, when it cannot be written: the
// key must then not be taken over.
bool RecordPriorState(const WChar* key, bool withShellNew);
// Before the archiver puts its New-menu entry into a recorded key: records an entry another
// program put there since. False when that cannot be recorded; true without a record.
bool RecordPriorNewEntry(const WChar* key);

// Gives back from the record: the New-menu entry (`newEntry`), and with `whole` the default
// value, the key itself when it did not exist and nothing of another program is in it, and then
// the record goes. Each part comes back only while it is still the archiver's: what another
// program wrote since setup stays its own. False when there is no record.
bool GiveBackFromRecord(const WChar* key, bool newEntry, bool whole);

// Notes that setup writes to the registry, and whether it keeps the product's own keys there
// (HKCU and HKLM "Software\Norvex", without a settings file), so that an uninstall that finds a
// settings file later still removes them there.
void NoteSetupRun(bool ownKeysInRegistry);
bool OwnKeysWereInRegistry();
// Whether any record exists, looked up past any settings file: it shows that setup wrote to the
// registry.
bool RestorationRecordExists();
// Every record, once all was given back.
void ForgetAllRecords();
