#pragma once
// What the process may do beyond a standard user. An elevated process trusts nothing a standard
// user can write (HKCU, the environment, the user's folders, the language folder) to name what it
// runs, opens through the shell, loads as code or deletes.

// True when the token is elevated, or cannot tell (an administrator before Vista runs with
// the full token).
bool RunsElevated();
// True when the process runs as LocalSystem, as deployment tools run it, or the token cannot tell.
bool RunsAsLocalSystem();
