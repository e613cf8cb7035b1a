/*
 * Stands in for the hall: it listens on the local socket path that the link derives from a title,
 * after making the folder private and removing any stale socket file. Every accepted connection
 * appends whatever it reads to one shared buffer, so WaitForBytes returns the bytes of all
 * connections in the order they arrived. Table hands back the newest connection, and Frame builds
 * the eight-byte frames that the tests compare.
 */
#pragma once

// A hall for tests of the real hall link: listens where the client looks for it and keeps what
// each connection sent.

#include <cstdint>
#include <vector>

#include <QByteArray>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QString>
#include <gtest/gtest.h>

#include "platform/qt/hall_socket_path.h"
#include "wait_for.h"

namespace qfpy::platform::testing {

class HallServer {
public:
    explicit HallServer(const QString& title)
        : m_path(HallSocketPath(title))
    {
        EXPECT_TRUE(EnsurePrivateFolder(HallSocketFolder()));
        // Removes a socket file left at this path, which would otherwise make listen fail.
        QLocalServer::removeServer(m_path);
        m_server.setSocketOptions(QLocalServer::UserAccessOption);
        EXPECT_TRUE(m_server.listen(m_path)) << m_server.errorString().toStdString();
        QObject::connect(&m_server, &QLocalServer::newConnection, [this] {
            while (QLocalSocket* socket = m_server.nextPendingConnection()) {
                m_connections.push_back(socket);
                QObject::connect(socket, &QLocalSocket::readyRead, [this, socket] { m_received += socket->readAll(); });
            }
        });
    }

    QByteArray WaitForBytes(qsizetype count)
    {
        EXPECT_TRUE(WaitFor([&] { return m_received.size() >= count; }));
        return m_received;
    }

    QLocalSocket* Table()
    {
        EXPECT_TRUE(WaitFor([&] { return !m_connections.empty(); }));
        return m_connections.empty() ? nullptr : m_connections.back().data();
    }

    std::size_t Connections() const { return m_connections.size(); }

private:
    QString m_path;
    QLocalServer m_server;
    // QPointer turns null if a socket is deleted, so Table can return null.
    std::vector<QPointer<QLocalSocket>> m_connections;
    QByteArray m_received;
};

// Message, then parameter, each as four bytes with the low byte first; for example, Frame(1024, 0)
// gives 00 04 00 00 00 00 00 00.
inline QByteArray Frame(std::uint32_t msg, std::uint32_t param)
{
    QByteArray bytes;
    for (const std::uint32_t value : {msg, param})
        for (int i = 0; i < 4; ++i)
            bytes.append(static_cast<char>((value >> (8 * i)) & 0xFF));
    return bytes;
}

} // namespace qfpy::platform::testing
