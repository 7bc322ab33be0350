#pragma once

// Puts every process-wide object back to its state before the entry runs, as in a new process.
void ResetProcessState();
