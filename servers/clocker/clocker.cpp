// SPDX-License-Identifier: MIT
// clocker: writes the local date and time.
#include "console.h"
#include "netlib.h"
#include "startup.h"
#ifndef _WIN32
#include "localzone.h"
#endif

#include <time.h>

namespace {

const char dayNames[] = "SunMonTueWedThuFriSat";
const char monthNames[] = "JanFebMarAprMayJunJulAugSepOctNovDec";

void putDigits(char* at, int value, int count)
{
    for (int i = count - 1; i >= 0; i--) {
        at[i] = (char)('0' + value % 10);
        value /= 10;
    }
}

// "Www Mmm dd hh:mm:ss yyyy\n", 25 characters.
void formTimeText(const struct tm& local, char* text)
{
    for (int i = 0; i < 3; i++) {
        text[i] = dayNames[local.tm_wday * 3 + i];
        text[4 + i] = monthNames[local.tm_mon * 3 + i];
    }
    text[3] = text[7] = text[10] = text[19] = ' ';
    text[13] = text[16] = ':';
    putDigits(text + 8, local.tm_mday, 2);
    putDigits(text + 11, local.tm_hour, 2);
    putDigits(text + 14, local.tm_min, 2);
    putDigits(text + 17, local.tm_sec, 2);
    int year = local.tm_year + 1900;
    putDigits(text + 20, year >= 0 && year <= 9999 ? year : 0, 4);
    text[24] = '\n';
}

// The local time of now; 0 when the clock cannot be read as local time.
// On POSIX it is the system's C library's local time, whatever C library
// the server itself is built on.
int readLocalTime(time_t now, struct tm* local)
{
#ifdef _WIN32
    return localtime_s(local, &now) == 0;
#else
    readLocalZone();
    return localTimeOf(now, local);
#endif
}

// Now, in the seconds the system's C library's time() counts: on Linux
// that is the clock of the last timer tick, which runs some milliseconds
// behind the clock musl's time() reads; at the turn of a second the two
// tell different seconds, and the server must not answer a second ahead
// of the programs around it.
time_t readNow()
{
#ifdef CLOCK_REALTIME_COARSE
    struct timespec now;
    if (clock_gettime(CLOCK_REALTIME_COARSE, &now) == 0)
        return now.tv_sec;
#endif
    return time(nullptr);
}

} // namespace

int main(int argc, char** argv)
{
    if (!beginProgram(argc, argv, START_NEEDS_KEY))
        return finishProgram();
    time_t now = readNow();
    struct tm local;
    if (!readLocalTime(now, &local))
        return finishProgram();
    char timeText[25];
    formTimeText(local, timeText);
    outText("\n");
    outBytes(timeText, sizeof timeText);
    outText("\n");
    return finishProgram();
}
