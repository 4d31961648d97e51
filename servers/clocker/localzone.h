// SPDX-License-Identifier: MIT
// The local time of a moment, as the system's C library (glibc) gives it.
//
// The time server is built on a C library of its own (musl) for a fast
// start, yet its answer must be the machine's local time as every other
// program there sees it. The two libraries read the zone data differently
// (old zone files, leap seconds, TZ values that name both a file and a
// rule), so the zone is read here, by glibc's rules: TZ unset names
// /etc/localtime; a leading ':' is dropped; the value is tried as a zone
// file first (an absolute path, else below TZDIR or /usr/share/zoneinfo),
// then as a POSIX TZ rule; what is neither is UTC.
#ifndef SERVERS_CLOCKER_LOCALZONE_H
#define SERVERS_CLOCKER_LOCALZONE_H

#include <time.h>

// Reads TZ and TZDIR of the environment and the zone file they name, once;
// localTimeOf then answers from what was read.
void readLocalZone();

// The local time of moment in the zone read last: every field as glibc's
// localtime_r sets it (tm_sec is 60 within a leap second of a zone that
// counts them), tm_zone left null. 0 where glibc gives no time, for a
// moment whose year does not fit in an int.
int localTimeOf(time_t moment, struct tm* local);

#endif
