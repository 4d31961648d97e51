// morvalo-2.00E: the oldest release, with its own prompt loop.
#include "browser.h"
#include "releases.h"

const BrowserRelease thisRelease = {
    "2.00E", "\nMorvalo v", "\nDrevanth Browser\nHelp: /?\n\n", oldestHelpText,
    511,     0,             0,                                   0,
    0,       0,
};

int main(int argc, char** argv)
{
    return runOldestBrowser(argc, argv);
}
