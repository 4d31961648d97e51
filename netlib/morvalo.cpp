// SPDX-License-Identifier: MIT
// The library's public face for server authors (include/morvalo/morvalo.h):
// C names over the network library's own operations.
//
// An author's program also writes through the C library's streams, so
// each call that may write or read the console first flushes those, and
// flushes its own output and hands back read-ahead before it returns:
// between calls the library holds nothing that could come out of order.
#include "morvalo/morvalo.h"

#include "arguments.h"
#include "capacities.h"
#include "console.h"
#include "netlib.h"
#include "reply.h"
#include "startup.h"

#include <limits.h>
#include <stdio.h>

namespace {

// The public constants are the library's own, under their public names.
constexpr bool same(int publicValue, int ownValue)
{
    return publicValue == ownValue;
}

} // namespace

static_assert(same(MORVALO_NETWORK_TEXT_MAX, NETWORK_TEXT_MAX), "network text");
static_assert(same(MORVALO_FILE_PATH_CAPACITY, FILE_PATH_CAPACITY), "file path");
static_assert(same(MORVALO_REPLY_MAX_CHARS, LINE_MAX_CHARS), "reply line");
static_assert(same(MORVALO_ARGUMENT_TEXT_MAX, ARGUMENT_TEXT_MAX), "argument text");
static_assert(same(MORVALO_SERVER_NAME_MAX, SERVER_NAME_MAX), "server name");
static_assert(same(MORVALO_LAUNCH_DONE, LAUNCH_DONE) && same(MORVALO_LAUNCH_NOT_STARTED, LAUNCH_NOT_STARTED)
                  && same(MORVALO_LAUNCH_WAIT_FAILED, LAUNCH_WAIT_FAILED),
              "launch results");
static_assert(same(MORVALO_REPLY_WRITTEN, REPLY_WRITTEN) && same(MORVALO_REPLY_TOO_LONG, REPLY_TOO_LONG)
                  && same(MORVALO_REPLY_HAS_LINE_FEED, REPLY_HAS_LINE_FEED) && same(MORVALO_REPLY_HAS_NUL, REPLY_HAS_NUL)
                  && same(MORVALO_REPLY_HAS_CARRIAGE_RETURN, REPLY_HAS_CARRIAGE_RETURN)
                  && same(MORVALO_REPLY_HAS_CTRL_Z, REPLY_HAS_CTRL_Z)
                  && same(MORVALO_REPLY_FILE_NOT_REGULAR, REPLY_FILE_NOT_REGULAR)
                  && same(MORVALO_REPLY_NO_NETWORK, REPLY_NO_NETWORK) && same(MORVALO_REPLY_NOT_WRITTEN, REPLY_NOT_WRITTEN)
                  && same(MORVALO_REPLY_NO_TEXT, REPLY_NO_TEXT) && same(MORVALO_REPLY_NO_OWN_FILE, REPLY_NO_OWN_FILE),
              "reply results");
// The header's version is the project's, as the build states it.
static_assert(same(MORVALO_VERSION_MAJOR, MORVALO_BUILT_MAJOR) && same(MORVALO_VERSION_MINOR, MORVALO_BUILT_MINOR),
              "the header's version macros match the project's version");
static_assert(same(MORVALO_BEGIN_REPORTS_SETTING, START_REPORTS_SETTING) && same(MORVALO_BEGIN_NEEDS_KEY, START_NEEDS_KEY)
                  && same(MORVALO_BEGIN_STARTS_SERVERS, START_STARTS_SERVERS),
              "begin rules");

namespace {

// Before the library writes or reads the console: the author's own
// buffered output goes first.
void enterConsole()
{
    fflush(stdout);
}

// Before control goes back to the author: the library's output is out,
// and input it read ahead is handed back.
void leaveConsole()
{
    finishProgram();
}

// Each result in words, by its number.
const char* const replyResultTexts[] = {
    "reply written",
    "reply longer than " LINE_MAX_CHARS_SPELLED " characters",
    "reply holds a line feed",
    "reply holds a NUL byte",
    "reply holds a carriage return",
    "reply holds a Ctrl-Z",
    "reply file is a link, a second name of another file, or no regular file",
    "no network setting loaded, or the reply file's name does not fit",
    "the file system refused to write the reply",
    "no reply text given (a null pointer)",
    "the browser's own reply file is not there to be written",
};
const char* const launchResultTexts[] = {
    "server started and ended",
    "no such server, or it could not be started",
    "server started, but waiting for it failed",
};
static_assert(sizeof replyResultTexts / sizeof replyResultTexts[0] == REPLY_NO_OWN_FILE + 1, "a text for each reply result");
static_assert(sizeof launchResultTexts / sizeof launchResultTexts[0] == LAUNCH_WAIT_FAILED + 1,
              "a text for each launch result");

// Arguments a program can be formed from: the pointers there, and a list
// wherever the count says there are arguments.
int argumentsGiven(const int* argc, char** const* argv)
{
    return argc && argv && (*argv || *argc <= 0);
}

} // namespace

extern "C" {

int morvalo_begin(int* argc, char*** argv, int rules)
{
    if (!argumentsGiven(argc, argv))
        return 0;
    enterConsole();
    // An author's program gets its own path as argument 0 in any case.
    int goesOn = beginProgram(*argc, *argv, rules & ~START_LEAVES_ARGUMENT_ZERO);
    leaveConsole();
    return goesOn;
}

int morvalo_program_arguments(int* argc, char*** argv)
{
    if (!argumentsGiven(argc, argv))
        return 0;
    *argc = programArguments(*argc, *argv);
    return *argc;
}

int morvalo_load_setting(void)
{
    enterConsole();
    int loaded = loadNetworkSetting();
    leaveConsole();
    return loaded;
}

const char* morvalo_network_path(void)
{
    return networkPath;
}

int morvalo_network_file_path(const char* file_name, char* path, size_t capacity)
{
    // Only capacity bytes are ever written; a larger buffer is simply
    // used in part.
    int usable = capacity > (size_t)INT_MAX ? INT_MAX : (int)capacity;
    if (!path)
        return 0;
    if (!file_name) {
        if (usable > 0)
            path[0] = '\0';
        return 0;
    }
    return networkFilePath(file_name, path, usable);
}

int morvalo_check_access_key(const char* candidate)
{
    return candidate ? checkAccessKey(candidate) : 0;
}

int morvalo_start_server(const char* name, const char* argument_text)
{
    if (!name)
        return LAUNCH_NOT_STARTED;
    enterConsole();
    int result = startServer(name, argument_text ? argument_text : "").launch;
    leaveConsole();
    return result;
}

void morvalo_wait_for_enter(void)
{
    enterConsole();
    waitForEnter();
    leaveConsole();
}

int morvalo_write_reply(const char* line)
{
    if (!line)
        return REPLY_NO_TEXT;
    int length = 0;
    while (length <= LINE_MAX_CHARS && line[length] != '\0')
        length++;
    return writeReply(line, length);
}

int morvalo_write_reply_bytes(const char* bytes, size_t length)
{
    if (!bytes)
        return REPLY_NO_TEXT;
    if (length > (size_t)LINE_MAX_CHARS)
        return REPLY_TOO_LONG;
    return writeReply(bytes, (int)length);
}

const char* morvalo_reply_result_text(int result)
{
    if (result < REPLY_WRITTEN || result > REPLY_NO_OWN_FILE)
        return "unknown reply result";
    return replyResultTexts[result];
}

const char* morvalo_launch_result_text(int result)
{
    if (result < LAUNCH_DONE || result > LAUNCH_WAIT_FAILED)
        return "unknown launch result";
    return launchResultTexts[result];
}

int morvalo_version(void)
{
    return MORVALO_VERSION_NUMBER;
}

} // extern "C"
