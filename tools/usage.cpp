// SPDX-License-Identifier: MIT
// What morvalo-netsetup says on the standard output, each text once: its
// usage (also the complaint when no command is given), its version, and
// what each command did or found.
#include "netsetup.h"

#include "console.h"
#include "text.h"

namespace {

// The writer showUsage hands to writeUsage, to send the usage to the standard output.
void outUsage(const char* text)
{
    outText(text);
}

// The word as a POSIX shell reads it back: in single quotes, each single
// quote in it written as '\''.
void outShellWord(const char* word)
{
    // A single quote cannot be escaped inside single quotes, so the word is closed, an escaped
    // quote put in and the word opened again: it's becomes 'it'\''s'. An empty word still comes
    // out as '', which the shell keeps as an argument.
    outText("'");
    for (const char* at = word; *at; at++) {
        if (*at == '\'')
            outText("'\\''");
        else
            outBytes(at, 1);
    }
    outText("'");
}

// What a state says of the server name: a text, or, where it concerns
// the program, the program's name between "cannot run: " and the text.
const char* const serverStates[] = {
    "can run",
    "cannot run: no request can name it as one word",
    "cannot run: its name is longer than a request's server name",
    " is missing",
    " is no file",
    " is not executable",
};
// The texts are indexed by ServerState, so their order must follow the enum's. This catches a
// state added at the end without a text, but not two texts swapped.
static_assert(sizeof serverStates / sizeof serverStates[0] == SERVER_NOT_RUNNABLE + 1, "each state is worded");

// The state's words for the server name.
void stateWords(ServerState state, const char* name, char* text, int capacity)
{
    // textAppend adds to what is already there, so the text must start out empty. From
    // SERVER_NO_PROGRAM on, the pieces are joined around the name: go with SERVER_NOT_RUNNABLE
    // gives "cannot run: go/go.exe is not executable". The chain stops at the first piece that
    // does not fit.
    text[0] = '\0';
    if (state < SERVER_NO_PROGRAM)
        textCopy(text, capacity, serverStates[state]);
    else
        textAppend(text, capacity, "cannot run: ") && textAppend(text, capacity, name)
            && textAppend(text, capacity, "/") && textAppend(text, capacity, name)
            && textAppend(text, capacity, ".exe") && textAppend(text, capacity, serverStates[state]);
}

} // namespace

// The text goes out through write in three calls, the middle one chosen by settingFileIsFixed, so
// a caller can send the same usage elsewhere than showUsage does. The file names inside it are
// macros joined to the literals around them, so they must stay string literals.
void writeUsage(void (*write)(const char*))
{
    write("usage: morvalo-netsetup create [--new-key | --keep-key] [--show-key]\n"
          "                               [--group GROUP | --no-group] NETDIR WORKDIR\n"
          "       morvalo-netsetup desk NETDIR WORKDIR\n"
          "       morvalo-netsetup add [--replace] NETDIR NAME PROGRAM\n"
          "       morvalo-netsetup list NETDIR\n"
          "       morvalo-netsetup remove NETDIR NAME\n"
          "       morvalo-netsetup check WORKDIR\n"
          "       morvalo-netsetup --help | --version\n"
          "Options may stand anywhere after the command; -- ends them (a NAME that\n"
          "begins with - comes after it).\n"
          "\n"
          "create  lays out the network folder NETDIR (made if missing): a fresh\n"
          "        random access key in " KEY_FILE_NAME ", an empty reply file " REPLY_FILE_NAME ", and\n"
          "        the servers clocker, argecho and go as NAME/NAME.exe, taken from\n"
          "        the folder this tool is in.\n");
    if (settingFileIsFixed)
        write("        Then it writes " SETTING_FILE " naming NETDIR, and makes\n"
              "        WORKDIR if missing: start the programs of the network there.\n");
    else
        write("        Then it writes WORKDIR/" SETTING_FILE " naming NETDIR:\n"
              "        start the programs of the network in WORKDIR.\n");
    write("        Run again, it keeps the group the network is laid out for.\n"
          "          --new-key   replace the key of an existing network\n"
          "          --keep-key  keep the key of an existing network (or make one)\n"
          "          --show-key  print the access key\n"
          "          --group GROUP  lay the network out for the members of GROUP,\n"
          "                      who can then replace each other's servers\n"
          "          --no-group  lay it out for its owner alone\n"
          "desk    makes WORKDIR a working folder of the network NETDIR (its\n"
          "        setting file), touching nothing in the network\n"
          "add     copies PROGRAM (an executable file) into the network NETDIR as\n"
          "        the server NAME, that is NETDIR/NAME/NAME.exe.\n"
          "          --replace   replace a server of that name\n"
          "list    lists the servers of NETDIR, each with whether it can run\n"
          "remove  takes the server NAME, its folder and all in it, out of NETDIR\n"
          "check   says what a request started in WORKDIR would meet, and how to\n"
          "        fix what would fail (exit status 1 then)\n");
}

void showUsage()
{
    writeUsage(outUsage);
}

void showVersion()
{
    outText(toolName);
    outText(" " NETWORK_VERSION "\n");
}

// A null key means it is not to be shown, and the file that holds it is named instead. A key that
// is given is written by its length, so it needs no NUL at its end. The key file's name follows
// netPath directly, so netPath must end in a separator, as fullFolderPath leaves it.
void showLaidOut(const char* netPath, const char* settingFile, const char* key, int keyLength)
{
    outText("network laid out in ");
    outText(netPath);
    outText("\nsetting file ");
    outText(settingFile);
    outText("\n");
    if (!key) {
        outText("access key in ");
        outText(netPath);
        outText(keyFileName);
        outText("\n");
        return;
    }
    outText("access key: ");
    outBytes(key, keyLength);
    outText("\n");
}

void showKeptGroup(const char* group)
{
    outText("kept: laid out for the group ");
    outText(group);
    outText(" (give --no-group to make it its owner's alone)\n");
}

void showAdded(const char* name, const char* target)
{
    outText("server ");
    outText(name);
    outText(" added as ");
    outText(target);
    outText("\n");
}

void showRemoved(const char* name, const char* net)
{
    outText("server ");
    outText(name);
    outText(" removed from ");
    outText(net);
    outText("\n");
}

// Prints commands to be pasted as they stand, for cmd or for a POSIX shell. The cmd form builds
// the key file's path from netPath, which must end in a separator; the shell form uses keyFile.
void showDesk(const char* settingFile, const char* netPath, const char* keyFile, const char* work)
{
    outText("setting file ");
    outText(settingFile);
    outText(" names ");
    outText(netPath);
    outText("\nstart the browser there with the network's key:\n");
    if (commandsForCmd) {
        // The /d lets cd change the drive too, and set /p reads the first line of the key file
        // into KEY.
        outText("    cd /d \"");
        outText(work);
        outText("\"\n    set /p KEY=<\"");
        outText(netPath);
        outText(keyFileName);
        outText("\"\n    morvalo %KEY%\n");
        return;
    }
    outText("    cd ");
    outShellWord(work);
    // The $( ) starts quoting afresh, so the single-quoted file name works inside the double
    // quotes. It also drops the newline at the end of the file, and the double quotes keep the key
    // one argument.
    outText(" && morvalo \"$(cat ");
    outShellWord(keyFile);
    outText(")\"\n");
}

void showServer(const char* name, ServerState state)
{
    char words[TOOL_PATH_CAPACITY];
    stateWords(state, name, words, sizeof words);
    outText(name);
    outText("  ");
    outText(words);
    outText("\n");
}

// Writes one line from its pieces, with nothing put between them, so callers supply their own
// spaces. The verdict is used as an index unchecked and must be 0, 1 or 2; its words are padded to
// six characters so that the texts after them line up.
void showChecked(int verdict, const char* a, const char* b, const char* c, const char* d, const char* e,
                 const char* f)
{
    const char* const verdicts[] = {"ok    ", "FAIL  ", "note  "};
    const char* const pieces[] = {verdicts[verdict], a, b, c, d, e, f, "\n"};
    for (const char* piece : pieces)
        outText(piece);
}

void showCheckedServer(const char* net, const char* name, ServerState state)
{
    char words[TOOL_PATH_CAPACITY];
    stateWords(state, name, words, sizeof words);
    // Every state but SERVER_RUNS counts as a failure. With the net /srv/net/ and the name go the
    // line reads "ok    server /srv/net/go: can run".
    showChecked(state == SERVER_RUNS ? CHECK_OK : CHECK_FAILS, "server ", net, name, ": ", words);
}

void describeAccess(const PathFacts& facts, char* text, int capacity)
{
    text[0] = '\0';
    // factsOf leaves the mode at -1 where there is none to tell, and the text then stays empty.
    if (facts.mode < 0)
        return;
    char mode[] = "mode 0000";
    // Fills the four zeros from the right, three bits to an octal digit: 02775 gives 5, 7, 7 and
    // then 2, so "mode 2775". The leftmost digit holds the set-user-ID, set-group-ID and sticky
    // bits.
    for (int digit = 0; digit < 4; digit++)
        mode[8 - digit] = (char)('0' + ((facts.mode >> (3 * digit)) & 7));
    char owner[24];
    char group[NAME_CAPACITY];
    textFromNumber(owner, sizeof owner, facts.owner);
    // The owner is shown as a number, the group by name where nameOfGroup finds one and otherwise
    // by number, as in "mode 2775, owner 1000, group staff".
    nameOfGroup(facts.group, group, sizeof group);
    textAppend(text, capacity, mode) && textAppend(text, capacity, ", owner ") && textAppend(text, capacity, owner)
        && textAppend(text, capacity, ", group ") && textAppend(text, capacity, group);
}
