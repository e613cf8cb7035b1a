#pragma once

// The packet log behind the build switch: one line per packet sent or received, in "log.txt"
// beside the client. The login key of login and reconnect packets is written as zeros.

#include <fstream>
#include <string>

#include "wire/packet.h"

namespace qfpy::session {

class PacketLog {
public:
    // Replaces an old log at `path`; a file that cannot be opened logs nothing.
    explicit PacketLog(const std::string& path);

    void Sent(const wire::Packet& packet);
    void Received(const wire::Packet& packet);

    // The line as written (without the line end), for tests.
    static std::string Line(const char* prefix, const wire::Packet& packet, bool outgoing);

private:
    std::ofstream m_file;
};

} // namespace qfpy::session
