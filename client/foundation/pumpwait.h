#pragma once

// Waits the given time while the window keeps processing its events.
void PumpWait(int milliseconds);
