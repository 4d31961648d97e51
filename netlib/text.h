// SPDX-License-Identifier: MIT
// Bounded text helpers. Every copy and join in the system goes through
// these: each takes the destination's capacity in bytes (terminator
// included), never writes past it, always terminates, and reports
// whether the whole source fitted.
#ifndef NETLIB_TEXT_H
#define NETLIB_TEXT_H

int textLength(const char* text);
int textEqual(const char* left, const char* right);
int textCopy(char* dest, int capacity, const char* source);
int textAppend(char* dest, int capacity, const char* source);
int textAppendBytes(char* dest, int capacity, const char* source, int count);
int isWhiteSpace(int c);
// Writes value in decimal; returns the number of digits written.
int textFromNumber(char* dest, int capacity, long value);

// The folder part of path: everything up to and including its last "/",
// or "." when it has none. 1 when it fitted.
int textFolderOf(char* folder, int capacity, const char* path);
// The number that text spells in decimal after head ("" for none), as a
// process number or a file descriptor is written in a name: digits only,
// at least one, below a billion; -1 when text is anything else.
long textNumberAfter(const char* text, const char* head);
// The number that the digits text starts with spell in decimal: at least
// one digit, at most most; -1 otherwise. *end is then past the digits.
long textLeadingNumber(const char* text, long most, const char** end);

#endif
