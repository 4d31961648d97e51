// SPDX-License-Identifier: MIT
// Files and folders for the tests and the fuzz targets, byte for byte.
// Every helper throws std::runtime_error when the system refuses, so a
// test never goes on with a file that is not as it asked.
#ifndef TESTS_SUPPORT_FILES_H
#define TESTS_SUPPORT_FILES_H

#include <set>
#include <string>

// Writes content as the whole file (made, or cut to nothing first).
void writeFile(const std::string& path, const std::string& content);
// The same, as a program: executable by everyone.
void writeExecutable(const std::string& path, const std::string& content);
// Every byte of the file. It opens without waiting, so a FIFO in the
// file's place reads as empty instead of blocking the test.
std::string readFile(const std::string& path);
bool fileExists(const std::string& path);
// The names in the folder, "." and ".." left out; none when it cannot be
// read.
std::set<std::string> folderNames(const std::string& path);

// A fresh folder <TMPDIR or /tmp>/<prefix>XXXXXX; its path.
std::string makeTemporaryFolder(const std::string& prefix);
// Removes the folder and all below it, rights and immutable flags that a
// test set included; false if anything is left.
bool removeTree(const std::string& path);

// Makes the regular file at path one that nobody, root included, may
// write (the file system's immutable flag; it stands in for a reply file
// that cannot be emptied); false where the file system or the rights do
// not allow it. removeTree clears the flag again.
bool makeFileUnwritable(const std::string& path);

// The path with every link and "." or ".." resolved, as a program sees
// its own executable; the path itself when it does not exist.
std::string realPath(const std::string& path);

#endif
