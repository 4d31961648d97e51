// SPDX-License-Identifier: MIT
// Servers that note how a client started them, for the tests of the
// browsers: each start adds one line to the network's call log.
#ifndef TESTS_SUPPORT_RECORDER_H
#define TESTS_SUPPORT_RECORDER_H

#include "network.h"

#include <string>

// What a recorder writes on its line after its name and its arguments
// (each in angle brackets).
enum RecorderNotes {
    ARGUMENTS_ONLY,
    // Also " (reply file not empty)" when the reply file held anything at
    // its start: the browser should have emptied it.
    REPLY_FILE_LEFT,
};

// A server NAME that adds its line to the call log.
void writeRecorder(TestNetwork& net, const std::string& name, RecorderNotes notes = ARGUMENTS_ONLY);
// The same, and it then leaves exactly the bytes of reply in the reply
// file.
void writeReplier(TestNetwork& net, const std::string& name, const std::string& reply,
                  RecorderNotes notes = ARGUMENTS_ONLY);

// The call log (<root>/calls.log), and its lines so far ("" before the
// first start).
std::string callLogPath(const TestNetwork& net);
std::string recordedCalls(const TestNetwork& net);
// The reply file's content.
std::string replyFileContent(const TestNetwork& net);

#endif
