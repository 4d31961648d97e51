/* SPDX-License-Identifier: MIT */
/*
 * A server whose author picked names that the library uses inside
 * (networkPath, replyText, textCopy, loadNetworkSetting). Built as C and,
 * from the same file, as C++ (where a function's name carries its
 * parameter types, as the library's own do), it must link against the
 * installed library, and each side must keep its own. Its reply starts
 * the server hello with a wrong key, which ends without a word.
 */
#include <morvalo/morvalo.h>

#include <stdio.h>

char networkPath[] = "the author's path";
char replyText[] = "the author's reply";

int textCopy(char *dest, int capacity, const char *source)
{
    (void)dest;
    (void)capacity;
    (void)source;
    return 42;
}

int loadNetworkSetting(void)
{
    return 43;
}

int main(int argc, char **argv)
{
    if (!morvalo_begin(&argc, &argv, MORVALO_BEGIN_NEEDS_KEY))
        return 0;
    char path[MORVALO_FILE_PATH_CAPACITY];
    int composed = morvalo_network_file_path("Key.txt", path, sizeof path);
    char small[4] = "abc";
    int fitted = morvalo_network_file_path("Key.txt", small, sizeof small);
    printf("own: %s | %s | %d | %d\n", networkPath, replyText, textCopy(path, 0, ""), loadNetworkSetting());
    printf("library: %s | %s %d | %d %d\n", morvalo_network_path(), path, composed, fitted, small[0]);
    printf("reply: %d\n", morvalo_write_reply("hello wrong-key"));
    return 0;
}
