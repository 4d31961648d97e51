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

#endif
