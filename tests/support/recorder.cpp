// SPDX-License-Identifier: MIT
#include "recorder.h"

#include "files.h"

namespace {

// Builds shell script servers that log how they were started. For a server Srv started with "a b"
// and "c", the script appends the line "Srv <a b> <c>". Names and paths stand in single quotes in
// the script, so they must hold none.
std::string recorderBody(const TestNetwork& net, const std::string& name, RecorderNotes notes)
{
    std::string body = "{ printf '%s' '" + name + "'; for a; do printf ' <%s>' \"$a\"; done\n";
    if (notes == REPLY_FILE_LEFT)
        body += "  if [ -s '" + net.netDir() + "Return.txt' ]; then printf ' (reply file not empty)'; fi\n";
    return body + "  printf '\\n'; } >> '" + callLogPath(net) + "'\n";
}

} // namespace

void writeRecorder(TestNetwork& net, const std::string& name, RecorderNotes notes)
{
    net.writeScriptServer(name, recorderBody(net, name, notes));
}

void writeReplier(TestNetwork& net, const std::string& name, const std::string& reply, RecorderNotes notes)
{
    // The reply goes through a file of its own, so no byte of it is read as shell syntax. The log
    // line comes first, while the reply file is still as the client left it.
    std::string replySource = net.root() + "/reply-of-" + name;
    writeFile(replySource, reply);
    net.writeScriptServer(name, recorderBody(net, name, notes) + "cat '" + replySource + "' > '"
                                    + net.netDir() + "Return.txt'\n");
}

std::string callLogPath(const TestNetwork& net)
{
    return net.root() + "/calls.log";
}

std::string recordedCalls(const TestNetwork& net)
{
    return fileExists(callLogPath(net)) ? readFile(callLogPath(net)) : "";
}

std::string replyFileContent(const TestNetwork& net)
{
    return readFile(net.netDir() + "Return.txt");
}
