// morvalo-3.25E: no access key, shorter lines, most commands only as the
// whole line, a silent end, and no look at the launch result.
#include "browser.h"
#include "releases.h"

const BrowserRelease thisRelease = {
    "3.25E", framedBannerHead, framedBannerTail, currentHelpText,
    511,     1,                0,                0,
    0,       0,
};

int main(int argc, char** argv)
{
    return runBrowser(argc, argv);
}
