/* SPDX-License-Identifier: MIT */
/*
 * The Morvalo network library for server authors.
 *
 * A server of the network is a program that lives at NAME/NAME.exe in the
 * network folder. It finds that folder through the setting file
 * "C:/NetworkSetting.txt" in its working folder, goes to work only when its
 * argument 1 is the access key (the first line of Key.txt in the network
 * folder), prints on the console it shares with the browser, and may leave
 * one line in the reply file Return.txt, which the browser runs next (or
 * in the browser's own reply file, which the environment variable
 * MORVALO_REPLY_FILE names; morvalo_write_reply chooses).
 *
 * Every name here starts with morvalo_ or MORVALO_; the library exports no
 * other. It is usable from C and C++. See libmorvalo(3) and
 * morvalo-network(5).
 */
#ifndef MORVALO_MORVALO_H
#define MORVALO_MORVALO_H

#include <stddef.h>

/* The version of the library this header belongs to; morvalo_version
 * tells that of the library a program was linked with. */
#define MORVALO_VERSION_MAJOR 3
#define MORVALO_VERSION_MINOR 26
#define MORVALO_VERSION_STRING "3.26"
/* 1000 * major + minor: grows with every release. */
#define MORVALO_VERSION_NUMBER (MORVALO_VERSION_MAJOR * 1000 + MORVALO_VERSION_MINOR)

#ifdef __cplusplus
extern "C" {
#endif

/* Capacities, in characters (terminator not counted) or bytes. */
enum {
    /* The network path and the access key: at most 254 characters. */
    MORVALO_NETWORK_TEXT_MAX = 254,
    /* A buffer that holds every name the network composes. */
    MORVALO_FILE_PATH_CAPACITY = 256,
    /* The longest reply line the browser takes. */
    MORVALO_REPLY_MAX_CHARS = 1023,
    /* The longest argument text a server can be started with. */
    MORVALO_ARGUMENT_TEXT_MAX = 504,
    /* The longest server name. */
    MORVALO_SERVER_NAME_MAX = 63
};

/* Launch results of morvalo_start_server; morvalo_launch_result_text
 * names each in words. */
enum {
    MORVALO_LAUNCH_DONE = 0,        /* started, and it has ended */
    MORVALO_LAUNCH_NOT_STARTED = 1, /* no such server, or it could not start */
    MORVALO_LAUNCH_WAIT_FAILED = 2  /* started, but waiting for it failed */
};

/* Results of morvalo_write_reply; every one but MORVALO_REPLY_WRITTEN
 * names why the reply was refused, and the reply file is left as it was.
 * morvalo_reply_result_text names each in words. */
enum {
    MORVALO_REPLY_WRITTEN = 0,
    MORVALO_REPLY_TOO_LONG = 1,            /* over MORVALO_REPLY_MAX_CHARS */
    MORVALO_REPLY_HAS_LINE_FEED = 2,
    MORVALO_REPLY_HAS_NUL = 3,
    MORVALO_REPLY_HAS_CARRIAGE_RETURN = 4, /* the reading rule drops it */
    MORVALO_REPLY_HAS_CTRL_Z = 5,          /* the reading rule ends there */
    MORVALO_REPLY_FILE_NOT_REGULAR = 6,    /* a link, a second name of
                                              another file, a FIFO, a
                                              folder, a device */
    MORVALO_REPLY_NO_NETWORK = 7,          /* no setting loaded */
    MORVALO_REPLY_NOT_WRITTEN = 8,         /* the file system refused it */
    MORVALO_REPLY_NO_TEXT = 9,             /* a null pointer for the text */
    MORVALO_REPLY_NO_OWN_FILE = 10         /* the file MORVALO_REPLY_FILE
                                              names is not there to be
                                              written; Return.txt is then
                                              never written instead */
};

/* What morvalo_begin does besides forming the arguments and loading the
 * setting; combine with |. */
enum {
    /* A setting that cannot be loaded is followed by "error" and a wait
     * for Enter (the setting file's own message comes first in any case). */
    MORVALO_BEGIN_REPORTS_SETTING = 1,
    /* The program goes on only when its argument 1 is the access key. */
    MORVALO_BEGIN_NEEDS_KEY = 2,
    /* The program starts servers: inherited signal settings that would
     * break waiting for them are put back to their defaults. */
    MORVALO_BEGIN_STARTS_SERVERS = 4
};

/* The usual start of a server, in one call: the arguments by the network's
 * rule (morvalo_program_arguments), the setting (morvalo_load_setting), and
 * the gates that rules name. Returns 1 when the program goes on, 0 when it
 * should end now, with exit status 0. A null argc or argv (or a null *argv
 * with *argc above 0) gives 0 at once, and nothing is done. */
int morvalo_begin(int *argc, char ***argv, int rules);

/* Forms the program's arguments by the network's one rule on every
 * platform: argument 0 becomes the full path of the executable (at most
 * 254 characters); on Windows arguments 1, 2, ... are read from the
 * command line itself. Updates *argc and *argv and returns the count. A
 * null argc or argv (or a null *argv with *argc above 0) gives 0, and
 * nothing is changed. */
int morvalo_program_arguments(int *argc, char ***argv);

/* Reads the network path from the setting file. 1 on success; 0 after one
 * of the setting file's two messages has been written to standard output. */
int morvalo_load_setting(void);

/* The network path as loaded, with its trailing separator; empty before a
 * setting was loaded. The text belongs to the library. */
const char *morvalo_network_path(void);

/* Writes the network path followed by file_name into path (capacity bytes,
 * terminator included). 1 when it fitted; 0, and an empty path, when not.
 * A null file_name gives 0 and an empty path; a null path gives 0. */
int morvalo_network_file_path(const char *file_name, char *path, size_t capacity);

/* 1 when candidate equals the access key exactly, byte for byte; 0
 * otherwise, when the key file is missing or empty, and for a null
 * candidate (argv[1] of a server started with no words). */
int morvalo_check_access_key(const char *candidate);

/* Starts the server name of the network with the argument text (its words
 * become the server's arguments 1, 2, ...), and waits for it to end.
 * Standard output is flushed first. Returns a MORVALO_LAUNCH_ result. A
 * null name is no server (MORVALO_LAUNCH_NOT_STARTED); a null
 * argument_text is an empty one. */
int morvalo_start_server(const char *name, const char *argument_text);

/* Waits for Enter: takes one line of standard input, never more, so the
 * lines after it stay for the program that started this one. Returns at
 * once at the end of input. Standard output is flushed first. */
void morvalo_wait_for_enter(void);

/* Leaves line as the reply file's only content, with no line break after
 * it; the browser runs it as the next line once this server has ended.
 * An empty line leaves no reply. Returns a MORVALO_REPLY_ result; a null
 * line gives MORVALO_REPLY_NO_TEXT.
 *
 * When the environment variable MORVALO_REPLY_FILE names a file (the
 * browser's own reply file), the reply goes there and nowhere else: it is
 * written in place when that is a regular file of this user's own (not a
 * link, and with no second name), and refused with
 * MORVALO_REPLY_NO_OWN_FILE otherwise. Without the variable it goes to
 * Return.txt in the network folder, replaced whole through a temporary
 * file of an unpredictable name beside it, or written in place where no
 * temporary file can be made there. See libmorvalo(3). */
int morvalo_write_reply(const char *line);

/* The same for length bytes that need not end in a NUL (a byte string that
 * holds a NUL is refused; null bytes give MORVALO_REPLY_NO_TEXT). */
int morvalo_write_reply_bytes(const char *bytes, size_t length);

/* The result of morvalo_write_reply in words, as strerror names an error
 * number: one line without a line break, owned by the library. A number
 * that is no result gives a text that says so; never a null pointer. */
const char *morvalo_reply_result_text(int result);

/* The same for a result of morvalo_start_server. */
const char *morvalo_launch_result_text(int result);

/* The version of the library linked: MORVALO_VERSION_NUMBER as it was when
 * the library was built. */
int morvalo_version(void);

#ifdef __cplusplus
}
#endif

#endif
