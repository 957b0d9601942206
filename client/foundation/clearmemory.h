#pragma once

// Gives the heap the process no longer uses back to the system and lets pending events run.
void ClearMemory();
