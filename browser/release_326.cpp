// morvalo: the current release.
#include "browser.h"
#include "releases.h"

const BrowserRelease thisRelease = {
    "3.26E", framedBannerHead, framedBannerTail, currentHelpText,
    1023,    1,                1,                1,
    1,       1,
};

int main(int argc, char** argv)
{
    return runBrowser(argc, argv);
}
