// SPDX-License-Identifier: MIT
// A fresh access key: letters and digits drawn from the system's random
// source, each of the 62 equally likely.
#include "netsetup.h"

#include "system.h"

namespace {

const char keyAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
const int alphabetSize = (int)sizeof keyAlphabet - 1;
// The largest multiple of the alphabet's size that a byte can hold: a
// byte at or above it is thrown away, so that taking the rest of the
// division favours no symbol.
const int fairBytesEnd = 256 / alphabetSize * alphabetSize;

} // namespace

int makeFreshKey(char* key, int capacity)
{
    if (capacity < KEY_LENGTH + 1)
        return 0;
    int made = 0;
    unsigned char drawn[64];
    while (made < KEY_LENGTH) {
        if (!systemRandomBytes(drawn, (int)sizeof drawn))
            return 0;
        for (int i = 0; i < (int)sizeof drawn && made < KEY_LENGTH; i++)
            if (drawn[i] < fairBytesEnd)
                key[made++] = keyAlphabet[drawn[i] % alphabetSize];
    }
    key[made] = '\0';
    return 1;
}
