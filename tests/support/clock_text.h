// SPDX-License-Identifier: MIT
// The time server's answer as the C library's local time gives it, for
// tests that start the server under a chosen TZ.
#ifndef TESTS_SUPPORT_CLOCK_TEXT_H
#define TESTS_SUPPORT_CLOCK_TEXT_H

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

// "Www Mmm dd hh:mm:ss yyyy\n" for the moment t in the time zone tz,
// formed here from localtime_r's fields.
inline std::string localTimeText(time_t t, const std::string& tz)
{
    const char* old = getenv("TZ");
    std::string saved = old ? old : "";
    setenv("TZ", tz.c_str(), 1);
    tzset();
    struct tm local {};
    localtime_r(&t, &local);
    if (old)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
    static const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char text[64];
    snprintf(text, sizeof text, "%s %s %02d %02d:%02d:%02d %04d\n", days[local.tm_wday],
             months[local.tm_mon], local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
             local.tm_year + 1900);
    return text;
}

// Whether answer is "\n" + the time text + "\n" for some second from
// `from` to `to` (the clock may tick over while the server runs).
inline testing::AssertionResult isClockAnswer(const std::string& answer, const std::string& tz,
                                              time_t from, time_t to)
{
    for (time_t t = from; t <= to; t++)
        if (answer == "\n" + localTimeText(t, tz) + "\n")
            return testing::AssertionSuccess();
    return testing::AssertionFailure() << "answer \"" << answer << "\" is no clock answer for TZ="
                                       << tz << " between " << localTimeText(from, tz) << " and "
                                       << localTimeText(to, tz);
}

#endif
