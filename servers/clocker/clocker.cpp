// SPDX-License-Identifier: MIT
// clocker: writes the local date and time.
#include "console.h"
#include "netlib.h"
#include "now.h"
#include "startup.h"

#include <time.h>

namespace {

// Three letters a name with no separators, so a name starts at its index times 3: tm_wday 2 gives
// 6, "Tue".
const char dayNames[] = "SunMonTueWedThuFriSat";
const char monthNames[] = "JanFebMarAprMayJunJulAugSepOctNovDec";

void putDigits(char* at, int value, int count)
{
    // Filled from the right and padded with zeros: 7 in two places gives "07". Digits beyond count
    // are dropped.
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
    // A year that four digits cannot hold is written as 0000; a negative one would give characters
    // that are no digits.
    putDigits(text + 20, year >= 0 && year <= 9999 ? year : 0, 4);
    text[24] = '\n';
}

} // namespace

int main(int argc, char** argv)
{
    if (!beginProgram(argc, argv, START_NEEDS_KEY | START_LEAVES_ARGUMENT_ZERO))
        return finishProgram();
    time_t now = readNow();
    struct tm local;
    if (!readLocalTime(now, &local))
        return finishProgram();
    // Room for the 25 characters and no terminator, so it is written by size with outBytes, not as
    // a string.
    char timeText[25];
    formTimeText(local, timeText);
    outText("\n");
    outBytes(timeText, sizeof timeText);
    outText("\n");
    return finishProgram();
}
