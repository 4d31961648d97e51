// SPDX-License-Identifier: MIT
// The time server's own local time against the system's C library's
// localtime_r, field for field: every zone file of the machine, and a
// table of TZ values (rules, names that are both a file and a rule, what
// is neither, zone files of the test's own, larger ones among them, and
// the folder TZDIR names), at moments from 1890 to 2110, at each change of
// offset the system's library shows, and around the leap seconds.
#include "files.h"
#include "localzone.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

namespace {

const std::string zoneFolder = "/usr/share/zoneinfo";

// ---- Zone files of the test's own ----

struct ZoneType {
    int32_t offset;
    bool daylight;
};

struct ZoneData {
    std::vector<int64_t> transitions;
    std::vector<unsigned char> typeOfTransition;
    std::vector<ZoneType> types;
    std::vector<std::pair<int64_t, int32_t>> leaps; // moment, correction
};

std::string bigEndian(int64_t value, int width)
{
    std::string bytes;
    for (int shift = (width - 1) * 8; shift >= 0; shift -= 8)
        bytes += (char)((uint64_t)value >> shift & 0xFF);
    return bytes;
}

// A header and its data, times of width bytes; every type is named "ZZZ".
std::string zoneBlock(char version, const ZoneData& zone, int width)
{
    std::string block = "TZif" + std::string(1, version) + std::string(15, '\0');
    for (size_t count : {(size_t)0, (size_t)0, zone.leaps.size(), zone.transitions.size(),
                         zone.types.size(), (size_t)4})
        block += bigEndian((int64_t)count, 4);
    for (int64_t moment : zone.transitions)
        block += bigEndian(moment, width);
    for (unsigned char type : zone.typeOfTransition)
        block += (char)type;
    for (const ZoneType& type : zone.types)
        block += bigEndian(type.offset, 4) + (char)type.daylight + '\0';
    block += std::string("ZZZ\0", 4);
    for (const auto& leap : zone.leaps)
        block += bigEndian(leap.first, width) + bigEndian(leap.second, 4);
    return block;
}

// Version 1: the 32-bit data alone. Later versions: both, then the rule
// between newlines.
std::string zoneFile(char version, const ZoneData& zone, const std::string& rule = "")
{
    std::string file = zoneBlock(version, zone, 4);
    if (version != '\0')
        file += zoneBlock(version, zone, 8) + "\n" + rule + "\n";
    return file;
}

ZoneData sampleZone()
{
    ZoneData zone;
    zone.transitions = {-1000000000, 0, 1000000000, 2000000000};
    zone.typeOfTransition = {1, 0, 2, 0};
    zone.types = {{3600, false}, {7200, true}, {-1800, false}};
    // A leap second, two in a row, then one taken back.
    zone.leaps = {{100000000, 1}, {200000000, 2}, {200000001, 3}, {300000000, 2}};
    return zone;
}

// The test's zone folders: "zones" with files of its own (no
// "posixrules"), "berlinrules" whose posixrules is Berlin's file, and
// "onetype" whose posixrules has a single type.
void writeZoneFolders(const std::string& root)
{
    const std::string zones = root + "/zones/";
    mkdir((root + "/zones").c_str(), 0755);
    mkdir((root + "/berlinrules").c_str(), 0755);
    mkdir((root + "/onetype").c_str(), 0755);
    ZoneData sample = sampleZone();
    writeFile(zones + "v1", zoneFile('\0', sample));
    writeFile(zones + "v2", zoneFile('2', sample, "<-0130>1:30<+0030>-0:30,J60/-1,300/26"));
    writeFile(zones + "v3", zoneFile('3', sample, "XXX-3YYY-4,M3.5.0/-2,M10.5.0/-1"));
    writeFile(zones + "v4", zoneFile('4', sample, "XXX-10YYY,M10.1.0,M4.1.0/167"));
    writeFile(zones + "emptyrule", zoneFile('2', sample, ""));
    std::string noNewline = zoneFile('2', sample, "XXX5");
    noNewline[noNewline.size() - 6] = ' ';
    writeFile(zones + "rulewithoutnewline", noNewline);
    ZoneData noTransitions;
    noTransitions.types = {{-3600, true}, {5400, false}};
    writeFile(zones + "notransitions", zoneFile('2', noTransitions, "XXX5YYY,M3.2.0,M11.1.0"));
    std::string whole = zoneFile('2', sample, "XXX5");
    writeFile(zones + "truncated", whole.substr(0, whole.size() - 20));
    writeFile(zones + "XXX3", "TZif2 not a zone");
    ZoneData odd;
    odd.types = {{12345, false}};
    writeFile(zones + "EST5EDT", zoneFile('\0', odd));
    // Larger than the zone files of the database: one padded after its
    // rule, one of many transitions.
    std::string newYork = readFile(zoneFolder + "/America/New_York");
    writeFile(zones + "padded", newYork + std::string(70000 - newYork.size(), '\0'));
    ZoneData many;
    for (int i = 0; i < 5000; i++) {
        many.transitions.push_back(i * 100000LL);
        many.typeOfTransition.push_back((unsigned char)(i % 2));
    }
    many.types = {{-18000, false}, {-14400, true}};
    writeFile(zones + "manytransitions", zoneFile('2', many, "XXX5YYY,M3.2.0,M11.1.0"));
    // The last leap record repeats the correction before it, as a table's
    // expiry is written: no leap second there.
    ZoneData expiring = sample;
    expiring.leaps.push_back({400000000, 2});
    writeFile(zones + "expiring", zoneFile('2', expiring, "XXX5"));
    writeFile(root + "/berlinrules/posixrules", readFile(zoneFolder + "/Europe/Berlin"));
    writeFile(root + "/onetype/posixrules", zoneFile('2', odd, "XXX-3:25:45"));
}

// ---- Both answers ----

std::string timeFields(const struct tm& local)
{
    char text[96];
    snprintf(text, sizeof text, "%d-%02d-%02d %02d:%02d:%02d wday %d yday %d dst %d off %ld",
             local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
             local.tm_sec, local.tm_wday, local.tm_yday, local.tm_isdst, local.tm_gmtoff);
    return text;
}

std::string systemLocalTime(time_t moment)
{
    struct tm local {};
    return localtime_r(&moment, &local) ? timeFields(local) : "no time";
}

std::string serverLocalTime(time_t moment)
{
    struct tm local {};
    return localTimeOf(moment, &local) ? timeFields(local) : "no time";
}

void setOrUnset(const char* name, const char* value)
{
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

// The system's library reads a zone again only for a TZ value other than
// the last one, so each zone passes through a value of no file first.
void useZone(const char* tz, const char* tzdir)
{
    setenv("TZ", "UTC0", 1);
    tzset();
    setOrUnset("TZDIR", tzdir);
    setOrUnset("TZ", tz);
    tzset();
    readLocalZone();
}

// The offset and daylight flag of the system's answer.
std::pair<long, int> systemOffset(time_t moment)
{
    struct tm local {};
    if (!localtime_r(&moment, &local))
        return {0, -1};
    return {local.tm_gmtoff, local.tm_isdst};
}

// The moments where the system's offset changes between two moments of
// the sweep, found by halving: the last second before and the first after.
std::vector<time_t> systemChanges(const std::vector<time_t>& sweep)
{
    std::vector<time_t> changes;
    for (size_t i = 1; i < sweep.size(); i++) {
        time_t before = sweep[i - 1], after = sweep[i];
        std::pair<long, int> first = systemOffset(before);
        if (systemOffset(after) == first)
            continue;
        while (after - before > 1) {
            time_t middle = before + (after - before) / 2;
            if (systemOffset(middle) == first)
                before = middle;
            else
                after = middle;
        }
        changes.push_back(before);
        changes.push_back(after);
    }
    return changes;
}

// Compares at every moment; the first difference fails the zone.
void compareZone(const std::string& what, const char* tz, const char* tzdir,
                 const std::vector<time_t>& sweep, const std::vector<time_t>& moments)
{
    useZone(tz, tzdir);
    std::vector<time_t> all = moments;
    for (time_t moment : systemChanges(sweep))
        all.push_back(moment);
    for (time_t moment : all) {
        std::string expected = systemLocalTime(moment);
        std::string actual = serverLocalTime(moment);
        if (actual != expected) {
            ADD_FAILURE() << what << " at " << (long long)moment << ": the system gives "
                          << expected << ", the server " << actual;
            return;
        }
    }
}

// ---- The moments ----

time_t utcMoment(int year, int month, int day)
{
    struct tm utc {};
    utc.tm_year = year - 1900;
    utc.tm_mon = month - 1;
    utc.tm_mday = day;
    return timegm(&utc);
}

// 1890 to 2110, a step of 97 days and an hour so that the time of day and
// the date drift.
std::vector<time_t> sweepMoments()
{
    std::vector<time_t> sweep;
    for (time_t moment = utcMoment(1890, 1, 1); moment < utcMoment(2110, 1, 1);
         moment += 97 * 86400 + 3607)
        sweep.push_back(moment);
    return sweep;
}

std::vector<time_t> chosenMoments()
{
    std::vector<time_t> moments = {utcMoment(1900, 1, 1), utcMoment(1901, 12, 13) - 1, -1,
                                   0, utcMoment(2000, 2, 29), utcMoment(2000, 2, 29) + 86399,
                                   time(nullptr), 2147483647, 2147483648LL,
                                   utcMoment(2100, 1, 1), utcMoment(2100, 3, 1) - 1,
                                   utcMoment(2100, 7, 1)};
    // The leap seconds: a zone that counts them has its clock run the
    // seconds inserted so far ahead, up to 27, of the days that end in one.
    const int leapDays[][2] = {{1972, 7}, {1973, 1}, {1974, 1}, {1975, 1}, {1976, 1}, {1977, 1},
                               {1978, 1}, {1979, 1}, {1980, 1}, {1981, 7}, {1982, 7}, {1983, 7},
                               {1985, 7}, {1988, 1}, {1990, 1}, {1991, 1}, {1992, 7}, {1993, 7},
                               {1994, 7}, {1996, 1}, {1997, 7}, {1999, 1}, {2006, 1}, {2009, 1},
                               {2012, 7}, {2015, 7}, {2017, 1}};
    for (const auto& day : leapDays)
        for (int second = -2; second <= 30; second++)
            moments.push_back(utcMoment(day[0], day[1], 1) + second);
    // The leap seconds of the test's own files.
    for (time_t leap : {100000000, 200000000, 300000000, 400000000})
        for (int second = -2; second <= 3; second++)
            moments.push_back(leap + second);
    return moments;
}

// Every file under the folder that starts as a zone file does, by its
// name relative to the folder.
void findZoneFiles(const std::string& folder, const std::string& prefix,
                   std::vector<std::string>* names)
{
    for (const std::string& name : folderNames(folder)) {
        std::string path = folder + "/" + name;
        struct stat status;
        if (stat(path.c_str(), &status) != 0)
            continue;
        if (S_ISDIR(status.st_mode))
            findZoneFiles(path, prefix + name + "/", names);
        else if (S_ISREG(status.st_mode) && readFile(path).compare(0, 4, "TZif") == 0)
            names->push_back(prefix + name);
    }
}

TEST(LocalZone, SameLocalTimeAsTheSystemsCLibrary)
{
    const std::string root = makeTemporaryFolder("localzone");
    writeZoneFolders(root);
    const std::string zones = root + "/zones";
    const std::string berlinRules = root + "/berlinrules";
    const std::string oneType = root + "/onetype";
    const std::vector<time_t> sweep = sweepMoments();
    const std::vector<time_t> moments = chosenMoments();

    std::vector<std::string> names;
    findZoneFiles(zoneFolder, "", &names);
    ASSERT_FALSE(names.empty()) << "no zone files in " << zoneFolder;
    for (const std::string& name : names)
        compareZone("TZ=" + name, name.c_str(), nullptr, sweep, moments);

    struct Setting {
        const char* tz; // null: unset
        const char* tzdir;
    };
    const std::string absolute = zoneFolder + "/Europe/Paris";
    const std::string v1Path = zones + "/v1";
    const std::vector<Setting> settings = {
        // No TZ, an empty one, and the names of the default.
        {nullptr, nullptr}, {"", nullptr}, {":", nullptr}, {"::", nullptr},
        {"/etc/localtime", nullptr}, {":/etc/localtime", nullptr},
        // Files by every way of naming them.
        {":Asia/Kathmandu", nullptr}, {absolute.c_str(), nullptr},
        {"../zoneinfo/Europe/Berlin", nullptr}, {"Europe/../Asia/Tokyo", nullptr},
        {v1Path.c_str(), nullptr}, {"EST5EDT", nullptr}, {"PST8PDT", nullptr},
        {"CST6CDT", nullptr}, {"MST7MDT", nullptr}, {"right/America/New_York", nullptr},
        // What is no file: a folder, a missing one.
        {"America", nullptr}, {"/nonexistent/Zone", nullptr}, {"Nonexistent/Zone", nullptr},
        // Rules.
        {"XXX-14", nullptr}, {"XXX+12", nullptr}, {"XXX-5:45", nullptr},
        {"<+0545>-5:45", nullptr}, {"UTC0", nullptr}, {"XXX+24:59:59", nullptr},
        {"XXX25", nullptr}, {"XXX-25:70:70", nullptr}, {"XXX65536", nullptr},
        {"XXX- 5", nullptr}, {"XXX--5", nullptr}, {"XXX+", nullptr}, {"XX5", nullptr},
        {"<XX>5", nullptr}, {"<XXX5", nullptr}, {"<X+1-2>5", nullptr},
        {"EST5EDT,M3.2.0,M11.1.0", nullptr}, {"EST5EDT4,M3.2.0/2,M11.1.0/2", nullptr},
        {"AEST-10AEDT,M10.1.0,M4.1.0/3", nullptr}, {"<-03>3<-02>,M3.5.0/-2,M10.5.0/-1", nullptr},
        {"IST-2IDT,M3.4.4/26,M10.5.0", nullptr}, {"EST5EDT,0/0,J365/25", nullptr},
        {"XXX5YYY,J60/1:30,J300/-1:15", nullptr}, {"XXX5YYY,59,60", nullptr},
        {"XXX5YYY4:30,M4.1.0/1:30:15,M9.5.6/167", nullptr}, {"XXX5YYY,M2.5.0,M12.5.6", nullptr},
        {"XXX5YYY,M3.2.0", nullptr}, {"XXX5YYY,M3.2.0,", nullptr},
        {"XXX5YYY,M3.2.0/,M11.1.0", nullptr}, {"XXX5YYY,M3.2.7,M11.1.0", nullptr},
        {"XXX5YYY,M3.6.0,M11.1.0", nullptr}, {"XXX5YYY,M3.2,M11.1.0", nullptr},
        {"XXX5YYY,M 3. 2.0,M11.1.0", nullptr}, {"XXX5YYY,J0,J365", nullptr},
        {"XXX5YYY,366,0", nullptr}, {"XXX5YYY,foo", nullptr}, {"XXX5YYY+-3,M3.2.0,M11.1.0", nullptr},
        {"XXX5YYY-", nullptr}, {"XXX5 YYY", nullptr}, {"XXX5,M3.2.0,M11.1.0", nullptr},
        // Daylight saving time without dates: the dates of "posixrules".
        {"AAA3BBB", nullptr}, {"AAA3BBB,", nullptr}, {"AAA-1BBB-3", nullptr},
        {"AAA3BBB", berlinRules.c_str()}, {"AAA-1BBB-3", berlinRules.c_str()},
        {"AAA3BBB", oneType.c_str()}, {"AAA3BBB", zones.c_str()},
        // The test's own files: every version, rules after the last
        // transition, leap seconds; files that are no zone files, and a
        // name that is a file there and a rule elsewhere.
        {"v1", zones.c_str()}, {"v2", zones.c_str()}, {"v3", zones.c_str()},
        {"v4", zones.c_str()}, {"emptyrule", zones.c_str()},
        {"rulewithoutnewline", zones.c_str()}, {"notransitions", zones.c_str()},
        {"truncated", zones.c_str()}, {"XXX3", zones.c_str()}, {"EST5EDT", zones.c_str()},
        {"padded", zones.c_str()}, {"manytransitions", zones.c_str()}, {"expiring", zones.c_str()},
        {"Europe/Paris", zones.c_str()}, {"Europe/Paris", ""}};
    // The system's library takes the large files as zones (not as UTC, as
    // for a file it refuses), so that the server must too.
    for (const char* large : {"padded", "manytransitions"}) {
        useZone(large, zones.c_str());
        EXPECT_NE(systemOffset(utcMoment(1975, 1, 1)).first, 0) << large;
    }
    std::string longName(5000, 'A');
    compareZone("TZ=" + std::string(20, 'A') + "... (5000 letters)", longName.c_str(), nullptr,
                sweep, moments);
    for (const Setting& setting : settings) {
        std::string what = setting.tz ? "TZ=\"" + std::string(setting.tz) + "\"" : "TZ unset";
        if (setting.tzdir)
            what += " TZDIR=\"" + std::string(setting.tzdir) + "\"";
        compareZone(what, setting.tz, setting.tzdir, sweep, moments);
    }
    unsetenv("TZ");
    unsetenv("TZDIR");
    tzset();
    removeTree(root);
}

} // namespace
