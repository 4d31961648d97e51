// SPDX-License-Identifier: MIT
#include "text.h"

#include <string.h>

// Handles zero-terminated text in buffers of fixed capacity, and turns numbers into decimal text
// and back. The copying functions all write through textAppendBytes, which cuts what does not fit,
// still terminates it and returns 0. The number readers answer -1 for text they cannot accept.
int textLength(const char* text)
{
    return (int)strlen(text);
}

int textEqual(const char* left, const char* right)
{
    return strcmp(left, right) == 0;
}

int textAppendBytes(char* dest, int capacity, const char* source, int count)
{
    int used = (int)strnlen(dest, (size_t)capacity);
    if (used >= capacity)
        return 0;
    // One byte is kept for the terminator: with capacity 8 and "abcde" present, room is 2, so
    // appending "xyz" leaves "abcdexy" and returns 0.
    int room = capacity - 1 - used;
    int taken = count < room ? count : room;
    memcpy(dest + used, source, (size_t)taken);
    dest[used + taken] = '\0';
    return taken == count;
}

int textCopy(char* dest, int capacity, const char* source)
{
    if (capacity <= 0)
        return 0;
    dest[0] = '\0';
    return textAppendBytes(dest, capacity, source, textLength(source));
}

int textAppend(char* dest, int capacity, const char* source)
{
    return textAppendBytes(dest, capacity, source, textLength(source));
}

int isWhiteSpace(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

int textFromNumber(char* dest, int capacity, long value)
{
    char digits[24];
    int count = 0;
    // Negated as unsigned, because the lowest long has no positive counterpart.
    unsigned long magnitude = value < 0 ? 0UL - (unsigned long)value : (unsigned long)value;
    do {
        digits[count++] = (char)('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0)
        digits[count++] = '-';
    if (count + 1 > capacity) {
        if (capacity > 0)
            dest[0] = '\0';
        return 0;
    }
    for (int i = 0; i < count; i++)
        dest[i] = digits[count - 1 - i];
    dest[count] = '\0';
    return count;
}

long textNumberAfter(const char* text, const char* head)
{
    for (; *head != '\0'; head++, text++)
        if (*text != *head)
            return -1;
    const char* end;
    long number = textLeadingNumber(text, 999999999, &end);
    // The number is tested first, because end stays unset when the value is too large.
    return number >= 0 && *end == '\0' ? number : -1;
}

// With most 255, "256" fails at its last digit: 25 exceeds (255 - 6) / 10, which is 24.
long textLeadingNumber(const char* text, long most, const char** end)
{
    long number = 0;
    const char* digit = text;
    for (; *digit >= '0' && *digit <= '9'; digit++) {
        // Checked before it grows, so that it never passes what a long holds.
        if (number > (most - (*digit - '0')) / 10)
            return -1;
        number = number * 10 + (*digit - '0');
    }
    *end = digit;
    return digit != text ? number : -1;
}

// The slash is kept: "a/b" gives "a/", "/b" gives "/", and "b" gives ".".
int textFolderOf(char* folder, int capacity, const char* path)
{
    int end = textLength(path);
    while (end > 0 && path[end - 1] != '/')
        end--;
    if (capacity > 0)
        folder[0] = '\0';
    return end > 0 ? textAppendBytes(folder, capacity, path, end) : textCopy(folder, capacity, ".");
}
