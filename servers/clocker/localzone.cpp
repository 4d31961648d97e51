// SPDX-License-Identifier: MIT
// The local time of a moment by glibc's reading of TZ and the zone files.
// Where glibc's way is odd (a rule it cannot read in full, the dates of
// "posixrules" for a TZ value without dates, the time before 1970 under a
// TZ rule) this follows it all the same: the answer must be the one every
// other program on the machine gives.
#include "localzone.h"

#include "text.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

namespace {

const char defaultZoneFile[] = "/etc/localtime";
const char defaultZoneFolder[] = "/usr/share/zoneinfo";
// The file whose dates of change a TZ rule without dates takes, found
// like any relative zone name.
const char defaultRulesName[] = "posixrules";
const int64_t secondsPerDay = 86400;

enum {
    // The largest file of the zone database holds under 4 KiB. A larger
    // file is read from the data it uses on (readZoneFile); data that does
    // not fit makes it no zone file here, and the TZ value is then taken as
    // a rule, as for a file that is missing.
    ZONE_FILE_CAPACITY = 64 * 1024,
    // PATH_MAX: a longer path fails to open anyway.
    ZONE_PATH_CAPACITY = 4096,
    ZONE_HEADER_SIZE = 44,
};

// ---- The calendar ----

int isLeapYear(int64_t year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// Days before each month, in a common and in a leap year.
const unsigned short daysBeforeMonth[2][13] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366}};

int64_t floorDivide(int64_t value, int64_t by)
{
    return value / by - (value % by < 0);
}

int64_t leapDaysThroughEndOf(int64_t year)
{
    return floorDivide(year, 4) - floorDivide(year, 100) + floorDivide(year, 400);
}

// The broken-down time of moment at offset seconds east of UTC; 0 when
// its year does not fit in tm_year.
int breakDownMoment(int64_t moment, int64_t offset, struct tm* local)
{
    int64_t days = moment / secondsPerDay;
    int64_t seconds = moment % secondsPerDay + offset;
    days += floorDivide(seconds, secondsPerDay);
    seconds -= floorDivide(seconds, secondsPerDay) * secondsPerDay;
    local->tm_hour = (int)(seconds / 3600);
    local->tm_min = (int)(seconds / 60 % 60);
    local->tm_sec = (int)(seconds % 60);
    local->tm_wday = (int)((4 + days % 7 + 7) % 7); // 1 January 1970 was a Thursday
    int64_t year = 1970;
    while (days < 0 || days >= (isLeapYear(year) ? 366 : 365)) {
        int64_t guess = year + days / 365 - (days % 365 < 0);
        days -= (guess - year) * 365 + leapDaysThroughEndOf(guess - 1) -
                leapDaysThroughEndOf(year - 1);
        year = guess;
    }
    if (year - 1900 < INT_MIN || year - 1900 > INT_MAX)
        return 0;
    local->tm_year = (int)(year - 1900);
    local->tm_yday = (int)days;
    const unsigned short* monthStarts = daysBeforeMonth[isLeapYear(year)];
    int month = 11;
    while (days < monthStarts[month])
        month--;
    local->tm_mon = month;
    local->tm_mday = (int)(days - monthStarts[month]) + 1;
    return 1;
}

// ---- TZ rules: "std offset [dst [offset] [,start[/time],end[/time]]]" ----

enum RuleKind { DAY_FROM_ZERO, JULIAN_DAY, MONTH_WEEK_DAY }; // n, Jn, Mm.w.d

// One half of the year of a rule zone, [0] standard time and [1] daylight
// saving time: its offset east of UTC, and the rule of the change that
// ends it (for [0] the start of daylight saving time), in its own local
// time. A half whose rule was not read keeps day 0 at midnight, as in
// glibc.
struct ZoneHalf {
    long offset;
    RuleKind kind;
    unsigned short month, week, day;
    int secondsIntoDay;
};

struct RuleZone {
    ZoneHalf halves[2];
    // Names daylight saving time but no dates of change.
    int lacksDates;
};

int isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

int isSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Decimal digits at text as strtoul reads them (ULONG_MAX past its
// range); the number of digits.
int readDecimal(const char* text, unsigned long* value)
{
    int used = 0;
    int tooLarge = 0;
    unsigned long number = 0;
    for (; isDigit(text[used]); used++) {
        unsigned long digit = (unsigned long)(text[used] - '0');
        if (number > (ULONG_MAX - digit) / 10)
            tooLarge = 1;
        else
            number = number * 10 + digit;
    }
    *value = tooLarge ? ULONG_MAX : number;
    return used;
}

// A number as scanf's "%hu" takes it: blanks, a sign, digits, the value
// cut to 16 bits. The characters used; 0 (value untouched) when there is
// no number.
int scanShort(const char* text, unsigned short* value)
{
    int at = 0;
    while (isSpace(text[at]))
        at++;
    int negative = text[at] == '-';
    if (text[at] == '+' || text[at] == '-')
        at++;
    unsigned long number;
    int digits = readDecimal(text + at, &number);
    if (digits == 0)
        return 0;
    if (negative && number != ULONG_MAX)
        number = 0 - number;
    *value = (unsigned short)number;
    return at + digits;
}

// Up to count numbers separated by `separator`, as scanf's "%hu<sep>%hu..."
// takes them; how many were read, the characters they span in *used.
int scanShorts(const char* text, char separator, unsigned short* values[], int count, int* used)
{
    int at = 0;
    for (int read = 0; read < count; read++) {
        int start = read == 0 ? at : at + 1;
        if (read > 0 && text[at] != separator)
            return read;
        int length = scanShort(text + start, values[read]);
        if (length == 0)
            return read;
        at = start + length;
        *used = at;
    }
    return count;
}

// "hh[:mm[:ss]]"; how many fields were read.
int scanClock(const char* text, unsigned short* hours, unsigned short* minutes,
              unsigned short* seconds, int* used)
{
    unsigned short* fields[] = {hours, minutes, seconds};
    return scanShorts(text, ':', fields, 3, used);
}

// Three or more letters, or "<...>" around three or more letters, digits
// and signs.
int skipZoneName(const char** text)
{
    const char* at = *text;
    while (isLetter(*at))
        at++;
    if (at - *text < 3) {
        at = *text;
        if (*at++ != '<')
            return 0;
        const char* start = at;
        while (isLetter(*at) || isDigit(*at) || *at == '+' || *at == '-')
            at++;
        if (*at != '>' || at - start < 3)
            return 0;
        at++;
    }
    *text = at;
    return 1;
}

// An offset west of UTC, "[+-]hh[:mm[:ss]]", hours up to 24. Standard
// time must have one; daylight saving time without one is an hour ahead.
int readOffset(const char** text, RuleZone* zone, int half)
{
    const char* at = *text;
    if (half == 0 && *at != '+' && *at != '-' && !isDigit(*at))
        return 0;
    long sign = -1;
    if (*at == '+' || *at == '-')
        sign = *at++ == '-' ? 1 : -1;
    *text = at;
    unsigned short hours, minutes = 0, seconds = 0;
    int used = 0;
    if (scanClock(at, &hours, &minutes, &seconds, &used) > 0) {
        long magnitude = (hours < 24 ? hours : 24) * 3600L + (minutes < 59 ? minutes : 59) * 60L +
                         (seconds < 59 ? seconds : 59);
        zone->halves[half].offset = sign * magnitude;
    } else if (half == 0) {
        zone->halves[0].offset = 0;
        return 0;
    } else {
        zone->halves[1].offset = zone->halves[0].offset + 3600;
    }
    *text = at + used;
    return 1;
}

// "Mm.w.d"; 0 when it is not a valid one (the fields read stay set).
int readMonthWeekDay(const char** text, ZoneHalf* half)
{
    unsigned short* fields[] = {&half->month, &half->week, &half->day};
    int used = 0;
    int count = scanShorts(*text + 1, '.', fields, 3, &used);
    int valid = count == 3 && half->month >= 1 && half->month <= 12 && half->week >= 1 &&
                half->week <= 5 && half->day <= 6;
    // glibc reads outside its month table for a month out of range; here
    // such a rule counts from January.
    if (half->month < 1 || half->month > 12)
        half->month = 1;
    if (!valid)
        return 0;
    *text += 1 + used;
    return 1;
}

// The date of a change, "Jn", "n" or "Mm.w.d" after an optional comma,
// then "/time" (2:00 when not given). With no date at all, the dates of
// the United States since 2007: the second Sunday of March, the first of
// November.
int readRule(const char** text, ZoneHalf* half, int which)
{
    const char* at = *text;
    if (*at == ',')
        at++;
    if (*at == 'J' || isDigit(*at)) {
        half->kind = *at == 'J' ? JULIAN_DAY : DAY_FROM_ZERO;
        if (half->kind == JULIAN_DAY && !isDigit(*++at))
            return 0;
        unsigned long day;
        at += readDecimal(at, &day);
        if (day > 365 || (half->kind == JULIAN_DAY && day == 0))
            return 0;
        half->day = (unsigned short)day;
    } else if (*at == 'M') {
        half->kind = MONTH_WEEK_DAY;
        if (!readMonthWeekDay(&at, half))
            return 0;
    } else if (*at == '\0') {
        half->kind = MONTH_WEEK_DAY;
        half->month = which == 0 ? 3 : 11;
        half->week = which == 0 ? 2 : 1;
        half->day = 0;
    } else {
        return 0;
    }
    if (*at != '\0' && *at != '/' && *at != ',')
        return 0;
    if (*at != '/') {
        half->secondsIntoDay = 2 * 3600;
    } else {
        at++;
        if (*at == '\0')
            return 0;
        int negative = *at == '-';
        at += negative;
        unsigned short hours = 2, minutes = 0, seconds = 0;
        int used = 0;
        scanClock(at, &hours, &minutes, &seconds, &used);
        at += used;
        half->secondsIntoDay = (negative ? -1 : 1) * (hours * 3600 + minutes * 60 + seconds);
    }
    *text = at;
    return 1;
}

// A TZ rule; what it does not say stays UTC.
void readRuleZone(const char* text, RuleZone* zone)
{
    memset(zone, 0, sizeof *zone);
    if (!skipZoneName(&text) || !readOffset(&text, zone, 0))
        return;
    if (*text == '\0') {
        zone->halves[1].offset = zone->halves[0].offset;
        return;
    }
    if (skipZoneName(&text)) {
        readOffset(&text, zone, 1);
        zone->lacksDates = *text == '\0' || (text[0] == ',' && text[1] == '\0');
    }
    if (readRule(&text, &zone->halves[0], 0))
        readRule(&text, &zone->halves[1], 1);
}

// The moment of the change that ends half, in year. Years up to 1970 all
// count from 1 January 1970, as in glibc.
int64_t changeMoment(const ZoneHalf* half, int year)
{
    int64_t moment = 0;
    if (year > 1970)
        moment = ((int64_t)(year - 1970) * 365 + ((year - 1) / 4 - 1970 / 4) -
                  ((year - 1) / 100 - 1970 / 100) + ((year - 1) / 400 - 1970 / 400)) *
                 secondsPerDay;
    int leap = isLeapYear(year);
    if (half->kind == JULIAN_DAY) {
        moment += (half->day - 1) * secondsPerDay;
        if (half->day >= 60 && leap)
            moment += secondsPerDay;
    } else if (half->kind == DAY_FROM_ZERO) {
        moment += half->day * secondsPerDay;
    } else {
        const unsigned short* monthStart = &daysBeforeMonth[leap][half->month];
        moment += monthStart[-1] * secondsPerDay;
        // Zeller's congruence: the weekday of the first of the month.
        int shiftedMonth = (half->month + 9) % 12 + 1;
        int shiftedYear = half->month <= 2 ? year - 1 : year;
        int century = shiftedYear / 100;
        int yearOfCentury = shiftedYear % 100;
        int firstWeekday = ((26 * shiftedMonth - 2) / 10 + 1 + yearOfCentury + yearOfCentury / 4 +
                            century / 4 - 2 * century) %
                           7;
        if (firstWeekday < 0)
            firstWeekday += 7;
        int day = half->day - firstWeekday;
        if (day < 0)
            day += 7;
        for (int week = 1; week < half->week; week++) {
            if (day + 7 >= monthStart[0] - monthStart[-1])
                break;
            day += 7;
        }
        moment += day * secondsPerDay;
    }
    return moment - half->offset + half->secondsIntoDay;
}

// Whether moment falls in daylight saving time, by the changes of its
// year in UTC. A start after the end is a zone of the southern half of
// the world, in daylight saving time across the new year.
int isDaylightTime(const RuleZone* zone, int64_t moment, int utcYear)
{
    int64_t start = changeMoment(&zone->halves[0], utcYear);
    int64_t end = changeMoment(&zone->halves[1], utcYear);
    if (start > end)
        return moment < end || moment >= start;
    return moment >= start && moment < end;
}

// ---- Zone files (TZif) ----

// A zone file as read into zoneData, its parts in place. Its times are
// four bytes in a version 1 file, eight in the second part of a later one.
struct ZoneFile {
    unsigned timeWidth;
    uint32_t transitionCount, typeCount, nameBytes, leapCount, standardFlagCount,
        universalFlagCount;
    const unsigned char* transitionTimes;
    const unsigned char* transitionTypes;
    const unsigned char* typeRecords; // offset (4 bytes), daylight (1), name index (1)
    const unsigned char* leapRecords; // moment (timeWidth), correction (4)
    const unsigned char* standardFlags;
    const unsigned char* universalFlags;
    // The TZ rule for moments after the last transition, or null.
    const char* lastRule;
    // The offset of the latest transition to standard time (0 for none).
    long standardOffset;
    // Set when the file gives only the dates of change of a TZ rule
    // without dates: its two types are then the rule's, and its local
    // transition times move by the difference of the offsets (the file's
    // daylight offset taken as glibc takes it, rememberedDaylightOffset).
    int takesRuleOffsets;
    long ruleStandardOffset, ruleDaylightOffset, fileDaylightOffset;
};

// The zone's buffer goes after all other data of the program, in the
// section x86-64 keeps for large data: the small data every start touches
// then lies together in a few pages, the first of this buffer among them,
// instead of this buffer pushing it into pages of its own, each a page
// fault at every start.
#if defined(__x86_64__) && defined(__ELF__)
__attribute__((section(".lbss")))
#endif
unsigned char zoneData[ZONE_FILE_CAPACITY];

// The daylight offset glibc takes for the file's when it moves the dates
// of "posixrules" to a rule's offsets: not the file's own, but one it
// remembers from before, set by a zone file without transitions (its only
// type's offset) and by each rule that took the dates (its own daylight
// offset); 0 at first. A program that reads one zone, as the server does,
// always has 0; a test that reads many follows glibc's memory.
long rememberedDaylightOffset;

int64_t bigEndian(const unsigned char* at, unsigned width)
{
    uint64_t value = 0;
    for (unsigned i = 0; i < width; i++)
        value = value << 8 | at[i];
    if (width == 4)
        return (int32_t)(uint32_t)value;
    return (int64_t)value;
}

const unsigned char* typeRecord(const ZoneFile* zone, unsigned type)
{
    return zone->typeRecords + 6 * type;
}

int fileTypeIsDaylight(const ZoneFile* zone, unsigned type)
{
    return typeRecord(zone, type)[4];
}

unsigned typeCount(const ZoneFile* zone)
{
    return zone->takesRuleOffsets ? 2 : zone->typeCount;
}

int typeIsDaylight(const ZoneFile* zone, unsigned type)
{
    return zone->takesRuleOffsets ? (int)type : fileTypeIsDaylight(zone, type);
}

long typeOffset(const ZoneFile* zone, unsigned type)
{
    if (zone->takesRuleOffsets)
        return type ? zone->ruleDaylightOffset : zone->ruleStandardOffset;
    return (long)bigEndian(typeRecord(zone, type), 4);
}

unsigned transitionType(const ZoneFile* zone, uint32_t index)
{
    unsigned type = zone->transitionTypes[index];
    return zone->takesRuleOffsets ? (unsigned)fileTypeIsDaylight(zone, type) : type;
}

// A transition given in local time moves by the difference of the rule's
// offset and the file's of the time in force before it; one given in
// universal time stays. (For daylight saving time the file's offset is
// the one glibc remembers, see rememberedDaylightOffset.)
int64_t ruleOffsetsShift(const ZoneFile* zone, uint32_t index)
{
    unsigned type = zone->transitionTypes[index];
    if (type < zone->universalFlagCount && zone->universalFlags[type])
        return 0;
    int isStandardTime = type < zone->standardFlagCount && zone->standardFlags[type];
    int daylightBefore = index > 0 && fileTypeIsDaylight(zone, zone->transitionTypes[index - 1]);
    if (daylightBefore && !isStandardTime)
        return zone->ruleDaylightOffset - zone->fileDaylightOffset;
    return zone->ruleStandardOffset - zone->standardOffset;
}

int64_t transitionMoment(const ZoneFile* zone, uint32_t index)
{
    int64_t moment = bigEndian(zone->transitionTimes + index * zone->timeWidth, zone->timeWidth);
    if (zone->takesRuleOffsets)
        moment += ruleOffsetsShift(zone, index);
    return moment;
}

// The counts of a header; 0 when it is none.
struct ZoneCounts {
    uint64_t universalFlags, standardFlags, leaps, transitions, types, nameBytes;
};

int readHeader(const unsigned char* at, uint64_t available, ZoneCounts* counts)
{
    if (available < ZONE_HEADER_SIZE || memcmp(at, "TZif", 4) != 0)
        return 0;
    counts->universalFlags = (uint32_t)bigEndian(at + 20, 4);
    counts->standardFlags = (uint32_t)bigEndian(at + 24, 4);
    counts->leaps = (uint32_t)bigEndian(at + 28, 4);
    counts->transitions = (uint32_t)bigEndian(at + 32, 4);
    counts->types = (uint32_t)bigEndian(at + 36, 4);
    counts->nameBytes = (uint32_t)bigEndian(at + 40, 4);
    return counts->standardFlags <= counts->types && counts->universalFlags <= counts->types;
}

uint64_t dataSize(const ZoneCounts* counts, unsigned timeWidth)
{
    return counts->transitions * (timeWidth + 1) + counts->types * 6 + counts->nameBytes +
           counts->leaps * (timeWidth + 4) + counts->standardFlags + counts->universalFlags;
}

// Places the parts of the data at `at` that counts describe.
void placeParts(ZoneFile* zone, const ZoneCounts* counts, const unsigned char* at)
{
    zone->transitionCount = (uint32_t)counts->transitions;
    zone->typeCount = (uint32_t)counts->types;
    zone->nameBytes = (uint32_t)counts->nameBytes;
    zone->leapCount = (uint32_t)counts->leaps;
    zone->standardFlagCount = (uint32_t)counts->standardFlags;
    zone->universalFlagCount = (uint32_t)counts->universalFlags;
    zone->transitionTimes = at;
    zone->transitionTypes = zone->transitionTimes + zone->transitionCount * zone->timeWidth;
    zone->typeRecords = zone->transitionTypes + zone->transitionCount;
    zone->leapRecords = zone->typeRecords + zone->typeCount * 6 + zone->nameBytes;
    zone->standardFlags = zone->leapRecords + zone->leapCount * (zone->timeWidth + 4);
    zone->universalFlags = zone->standardFlags + zone->standardFlagCount;
}

// What glibc refuses in a file: a transition to no type, a type whose
// daylight flag is neither 0 nor 1 or whose name lies past the names.
int partsAreSound(const ZoneFile* zone)
{
    if (zone->typeCount == 0)
        return 0;
    for (uint32_t i = 0; i < zone->transitionCount; i++)
        if (zone->transitionTypes[i] >= zone->typeCount)
            return 0;
    for (uint32_t type = 0; type < zone->typeCount; type++)
        if (typeRecord(zone, type)[4] > 1 || typeRecord(zone, type)[5] > zone->nameBytes)
            return 0;
    return 1;
}

// After the data of a later version: a newline, the rule, one byte more
// (the closing newline), which becomes the rule's end.
void placeLastRule(ZoneFile* zone, unsigned char* footer, uint64_t footerSize)
{
    zone->lastRule = nullptr;
    if (footer[0] != '\n')
        return;
    footer[footerSize - 1] = '\0';
    if (footer[1] != '\0')
        zone->lastRule = (const char*)footer + 1;
}

void findLatestStandardOffset(ZoneFile* zone)
{
    zone->standardOffset = 0;
    for (uint32_t i = zone->transitionCount; i-- > 0;) {
        unsigned type = zone->transitionTypes[i];
        if (!fileTypeIsDaylight(zone, type)) {
            zone->standardOffset = typeOffset(zone, type);
            return;
        }
    }
}

// Where the header of the data a zone file is read by lies, in the file
// whose first available bytes are at `file`: at the start of a version 1
// file; after the 32-bit data of a later version, whose data follows again
// with 64-bit times. -1 when the file starts with no header.
int64_t usedHeaderOffset(const unsigned char* file, uint64_t available)
{
    ZoneCounts counts;
    if (!readHeader(file, available, &counts))
        return -1;
    return file[4] == '\0' ? 0 : ZONE_HEADER_SIZE + (int64_t)dataSize(&counts, 4);
}

// The zone whose used header is at `header`, available bytes from there
// on, times of timeWidth bytes; 0 when glibc would not take it.
int placeZoneData(ZoneFile* zone, unsigned char* header, uint64_t available, unsigned timeWidth)
{
    memset(zone, 0, sizeof *zone);
    ZoneCounts counts;
    if (!readHeader(header, available, &counts))
        return 0;
    zone->timeWidth = timeWidth;
    uint64_t needed = dataSize(&counts, timeWidth);
    // The later versions' rule takes at least its two newlines.
    uint64_t footerSize = timeWidth == 8 ? 2 : 0;
    uint64_t afterHeader = available - ZONE_HEADER_SIZE;
    if (needed + footerSize > afterHeader)
        return 0;
    unsigned char* data = header + ZONE_HEADER_SIZE;
    placeParts(zone, &counts, data);
    if (!partsAreSound(zone))
        return 0;
    if (timeWidth == 8)
        placeLastRule(zone, data + needed, afterHeader - needed);
    findLatestStandardOffset(zone);
    return 1;
}

// Fills zoneData from the file's position on; the bytes read (all of
// zoneData when the file may go on past it), or -1.
long fillZoneData(int file)
{
    long size = 0;
    while ((size_t)size < sizeof zoneData) {
        ssize_t got = read(file, zoneData + size, sizeof zoneData - (size_t)size);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        size += got;
    }
    return size;
}

// The zone file at path, through zoneData; 0 when it cannot be read or
// glibc would not take it. A file that fits is read whole, in one pass. A
// larger one (padded after its rule, say, or of many transitions) is read
// again from its used header on, past the 32-bit data that a later
// version never uses, and what lies beyond zoneData then is left unread:
// the rule after the data is cut at zoneData's end where glibc reads it
// whole, which only a rule of many kilobytes would show.
int readZoneFile(const char* path, ZoneFile* zone)
{
    // openat, not open: the C library's open may spend a call of its own on
    // the close-on-exec flag.
    int file = openat(AT_FDCWD, path, O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return 0;
    long size = fillZoneData(file);
    int64_t used = size < 0 ? -1 : usedHeaderOffset(zoneData, (uint64_t)size);
    int64_t readFrom = 0; // where in the file zoneData starts
    if (used > 0 && (size_t)size == sizeof zoneData) {
        readFrom = used;
        size = lseek(file, (off_t)used, SEEK_SET) == (off_t)used ? fillZoneData(file) : -1;
    }
    close(file);
    if (used < 0 || size < 0 || used - readFrom > size)
        return 0;
    int64_t headerAt = used - readFrom;
    return placeZoneData(zone, zoneData + headerAt, (uint64_t)(size - headerAt), used == 0 ? 4 : 8);
}

// The file a zone name stands for: an absolute path as it is, anything
// else below TZDIR (or the database's folder when that is unset or
// empty). ".." is not refused: glibc refuses it only to programs running
// with another user's rights, which this server never does.
int zoneFilePath(const char* name, char* path)
{
    if (name[0] == '/')
        return textCopy(path, ZONE_PATH_CAPACITY, name);
    const char* folder = getenv("TZDIR");
    if (!folder || !*folder)
        folder = defaultZoneFolder;
    return textCopy(path, ZONE_PATH_CAPACITY, folder) &&
           textAppend(path, ZONE_PATH_CAPACITY, "/") && textAppend(path, ZONE_PATH_CAPACITY, name);
}

int loadZoneFile(const char* name, ZoneFile* zone)
{
    // Kept with the server's other data rather than on the stack, where a
    // path this long would cost a page of its own at every start.
    static char path[ZONE_PATH_CAPACITY];
    if (!*name || !zoneFilePath(name, path))
        return 0;
    if (!readZoneFile(path, zone))
        return 0;
    if (zone->transitionCount == 0)
        rememberedDaylightOffset = typeOffset(zone, 0);
    return 1;
}

// The dates of change of the default rules' file with the offsets of
// rules; 0 when there is no such file of two types or more.
int loadDefaultRules(const RuleZone* rules, ZoneFile* zone)
{
    if (!loadZoneFile(defaultRulesName, zone) || zone->typeCount < 2)
        return 0;
    zone->takesRuleOffsets = 1;
    zone->ruleStandardOffset = rules->halves[0].offset;
    zone->ruleDaylightOffset = rules->halves[1].offset;
    zone->fileDaylightOffset = rememberedDaylightOffset;
    rememberedDaylightOffset = zone->ruleDaylightOffset;
    return 1;
}

// ---- The local time ----

// What decides a moment's local time: its offset, whether it is daylight
// saving time, and the leap seconds counted up to it.
struct ZoneAnswer {
    long offset;
    int isDaylight;
    long leapCorrection;
    int leapSecondsHit;
};

// A moment within inserted leap seconds shows them as seconds 60 and up.
void countLeapSeconds(const ZoneFile* zone, int64_t moment, ZoneAnswer* answer)
{
    unsigned recordSize = zone->timeWidth + 4;
    uint32_t i = zone->leapCount;
    int64_t leapMoment;
    do {
        if (i-- == 0)
            return;
        leapMoment = bigEndian(zone->leapRecords + i * recordSize, zone->timeWidth);
    } while (moment < leapMoment);
    long correction = (long)bigEndian(zone->leapRecords + i * recordSize + zone->timeWidth, 4);
    answer->leapCorrection = correction;
    long previous = i > 0 ? (long)bigEndian(zone->leapRecords + (i - 1) * recordSize +
                                                zone->timeWidth, 4)
                          : 0;
    if (moment != leapMoment || correction <= previous)
        return;
    answer->leapSecondsHit = 1;
    while (i > 0) {
        int64_t earlier = bigEndian(zone->leapRecords + (i - 1) * recordSize, zone->timeWidth);
        long earlierCorrection =
            (long)bigEndian(zone->leapRecords + (i - 1) * recordSize + zone->timeWidth, 4);
        long laterCorrection =
            (long)bigEndian(zone->leapRecords + i * recordSize + zone->timeWidth, 4);
        if (leapMoment != earlier + 1 || laterCorrection != earlierCorrection + 1)
            break;
        answer->leapSecondsHit++;
        leapMoment = earlier;
        i--;
    }
}

void answerFromRules(const RuleZone* rules, int64_t moment, int utcYear, ZoneAnswer* answer)
{
    answer->isDaylight = isDaylightTime(rules, moment, utcYear);
    answer->offset = rules->halves[answer->isDaylight].offset;
}

// The type in force: before the first transition the first standard type
// (or the first of all), after the last one the file's rule where it has
// one.
void answerFromFile(const ZoneFile* zone, int64_t moment, ZoneAnswer* answer)
{
    uint32_t count = zone->transitionCount;
    unsigned type = 0;
    if (count == 0 || moment < transitionMoment(zone, 0)) {
        while (type < typeCount(zone) && typeIsDaylight(zone, type))
            type++;
        if (type == typeCount(zone))
            type = 0;
    } else if (moment >= transitionMoment(zone, count - 1)) {
        struct tm utc;
        if (zone->lastRule && breakDownMoment(moment, 0, &utc)) {
            RuleZone rules;
            readRuleZone(zone->lastRule, &rules);
            answerFromRules(&rules, moment, utc.tm_year + 1900, answer);
            countLeapSeconds(zone, moment, answer);
            return;
        }
        type = transitionType(zone, count - 1);
    } else {
        // transitions[low] <= moment < transitions[high]
        uint32_t low = 0, high = count - 1;
        while (low + 1 < high) {
            uint32_t middle = low + (high - low) / 2;
            if (moment < transitionMoment(zone, middle))
                high = middle;
            else
                low = middle;
        }
        type = transitionType(zone, low);
    }
    answer->offset = typeOffset(zone, type);
    answer->isDaylight = typeIsDaylight(zone, type);
    countLeapSeconds(zone, moment, answer);
}

// The zone read last: a file, or else a rule.
int zoneIsFile;
ZoneFile loadedFile;
RuleZone loadedRules;

} // namespace

void readLocalZone()
{
    const char* name = getenv("TZ");
    if (name && !*name)
        name = "Universal";
    if (name && *name == ':')
        name++;
    if (!name)
        name = defaultZoneFile;
    zoneIsFile = loadZoneFile(name, &loadedFile);
    if (zoneIsFile)
        return;
    if (!*name || textEqual(name, defaultZoneFile)) {
        memset(&loadedRules, 0, sizeof loadedRules);
        return;
    }
    readRuleZone(name, &loadedRules);
    if (loadedRules.lacksDates)
        zoneIsFile = loadDefaultRules(&loadedRules, &loadedFile);
}

int localTimeOf(time_t moment, struct tm* local)
{
    ZoneAnswer answer = {0, 0, 0, 0};
    if (zoneIsFile) {
        answerFromFile(&loadedFile, moment, &answer);
    } else {
        if (!breakDownMoment(moment, 0, local))
            return 0;
        answerFromRules(&loadedRules, moment, local->tm_year + 1900, &answer);
    }
    if (!breakDownMoment(moment, answer.offset - answer.leapCorrection, local))
        return 0;
    local->tm_sec += answer.leapSecondsHit;
    local->tm_isdst = answer.isDaylight;
    local->tm_gmtoff = answer.offset;
    local->tm_zone = nullptr;
    return 1;
}
