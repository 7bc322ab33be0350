#pragma once

// Puts every process-wide object back to its state before the entry runs, as in a new process.
void ResetProcessState();

// What happens to the process-wide objects when the process ends: the settings file written back
// when allowed, the resource library freed.
void ReleaseProcessObjects();
