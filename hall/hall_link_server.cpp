/*
 * Serves the hall's end of the hall link over a local socket. Listen must succeed before any table
 * can connect. Each accepted table socket is kept in m_tables with a read buffer at the same index
 * in m_partial, and both entries are dropped together when the socket disconnects. Bytes are
 * gathered per table until whole 8-byte frames can be cut off and emitted as MessageReceived. Post
 * writes one frame per connected table.
 */
#include "hall_link_server.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>

#include "platform/qt/hall_socket_path.h"

namespace qfpy::hall {

namespace {

// One frame is two 4-byte little-endian fields, msg then param.
constexpr qsizetype kFrameBytes = 8;
constexpr int kBitsPerByte = 8;
constexpr int kFieldBytes = 4;

// Byte 0 is the lowest: the bytes 01 02 00 00 give 0x0201.
quint32 ReadLe32(const char* bytes)
{
    quint32 value = 0;
    for (int i = 0; i < kFieldBytes; ++i)
        value |= static_cast<quint32>(static_cast<unsigned char>(bytes[i])) << (kBitsPerByte * i);
    return value;
}

// Writes msg into bytes 0–3 and param into bytes 4–7, each lowest byte first, the inverse of
// ReadLe32.
QByteArray Frame(quint32 msg, quint32 param)
{
    QByteArray frame(kFrameBytes, '\0');
    for (int i = 0; i < kFieldBytes; ++i) {
        frame[i] = static_cast<char>((msg >> (kBitsPerByte * i)) & 0xFF);
        frame[kFieldBytes + i] = static_cast<char>((param >> (kBitsPerByte * i)) & 0xFF);
    }
    return frame;
}

} // namespace

HallLinkServer::HallLinkServer(QObject* parent)
    : QObject(parent)
    , m_server(new QLocalServer(this))
{
    connect(m_server, &QLocalServer::newConnection, this, &HallLinkServer::OnNewConnection);
}

bool HallLinkServer::Listen(const QString& title, QString& error)
{
    if (!platform::EnsurePrivateFolder(platform::HallSocketFolder(), &error))
        return false;
    m_path = platform::HallSocketPath(title);
    // A socket file left by a hall that did not exit cleanly; nobody answers on it.
    QLocalSocket probe;
    probe.connectToServer(m_path);
    // A connection within 100 ms means a live hall owns the path, so it is left alone; a refused
    // or silent probe means any file there is stale.
    if (probe.waitForConnected(100)) {
        error = QStringLiteral("another hall with this title is running (%1)").arg(m_path);
        return false;
    }
    // QLocalServer::listen fails when a file already exists at the path, so a stale file is
    // removed first.
    QFile::remove(m_path);
    // Limits connections to the user who runs the hall.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_path)) {
        error = m_server->errorString();
        return false;
    }
    return true;
}

int HallLinkServer::Post(std::uint32_t code)
{
    int sent = 0;
    // A socket that is still listed but no longer connected is skipped and not counted.
    for (QLocalSocket* table : m_tables) {
        if (table->state() == QLocalSocket::ConnectedState) {
            table->write(Frame(code, 0));
            table->flush();
            ++sent;
        }
    }
    return sent;
}

void HallLinkServer::OnNewConnection()
{
    // Takes every pending connection, since one signal can stand for several.
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        m_tables.push_back(socket);
        // The empty buffer is pushed at the same index as the socket; the disconnect handler
        // erases both at one index so the two vectors stay aligned.
        m_partial.emplace_back();
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnReadable(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            for (std::size_t i = 0; i < m_tables.size(); ++i) {
                if (m_tables[i] == socket) {
                    m_tables.erase(m_tables.begin() + static_cast<std::ptrdiff_t>(i));
                    m_partial.erase(m_partial.begin() + static_cast<std::ptrdiff_t>(i));
                    break;
                }
            }
            socket->deleteLater();
        });
        emit TableConnected();
    }
}

void HallLinkServer::OnReadable(QLocalSocket* socket)
{
    std::size_t index = 0;
    while (index < m_tables.size() && m_tables[index] != socket)
        ++index;
    // A socket that has already been removed on disconnect is ignored.
    if (index == m_tables.size())
        return;
    QByteArray& buffer = m_partial[index];
    buffer += socket->readAll();
    // A read of 13 bytes emits one message and keeps 5 bytes until the next read completes the
    // frame.
    while (buffer.size() >= kFrameBytes) {
        const quint32 msg = ReadLe32(buffer.constData());
        const quint32 param = ReadLe32(buffer.constData() + kFieldBytes);
        buffer.remove(0, kFrameBytes);
        emit MessageReceived(msg, param);
    }
}

} // namespace qfpy::hall
