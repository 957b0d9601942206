#pragma once

// Without TZ, the C library looks at /etc/localtime again on every local-time conversion,
// which makes each local QDateTime cost microseconds. Programs call this first thing: it pins
// the zone the system has now for the rest of the run.
void PinLocalTimeZone();
