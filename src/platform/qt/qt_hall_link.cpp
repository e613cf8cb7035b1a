#include "platform/qt/qt_hall_link.h"

#include <cerrno>

#include <sys/socket.h>

#include <QDeadlineTimer>

#include "platform/qt/hall_socket_path.h"

namespace qfpy::platform {
namespace {

constexpr qsizetype kFrameSize = 8; // bytes 0-3: msg, bytes 4-7: param, little-endian

QByteArray Encode(HallMessage message)
{
    QByteArray frame(kFrameSize, '\0');
    for (int i = 0; i < 4; ++i) {
        frame[i] = static_cast<char>((message.msg >> (8 * i)) & 0xFFu);
        frame[4 + i] = static_cast<char>((message.param >> (8 * i)) & 0xFFu);
    }
    return frame;
}

std::uint32_t ReadU32(const char* bytes)
{
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
    return value;
}

} // namespace

QtHallLink::QtHallLink(QObject* parent)
    : QObject(parent)
{
}

QtHallLink::~QtHallLink()
{
    if (m_socket)
        m_socket->disconnect(this);
}

void QtHallLink::SetHallTitle(const std::string& title)
{
    m_title = QString::fromStdString(title);
}

bool QtHallLink::Exists()
{
    if (m_socket && m_socket->state() == QLocalSocket::ConnectedState && PeerStillThere())
        return true;
    Drop();
    // A hall in a folder that is not private to us is not trusted.
    if (!EnsurePrivateFolder(HallSocketFolder()))
        return false;
    m_socket = new QLocalSocket(this);
    QLocalSocket* socket = m_socket;
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
        if (socket == m_socket)
            OnReadyRead();
    });
    connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
        if (socket == m_socket)
            OnReadyRead(); // the hall's last messages before it went away
    });
    socket->connectToServer(HallSocketPath(m_title));
    if (socket->state() != QLocalSocket::ConnectedState && !socket->waitForConnected(kConnectLimitMs)) {
        Drop();
        return false;
    }
    return true;
}

bool QtHallLink::PostCode(std::uint32_t code)
{
    return Send({code, 0}, false);
}

bool QtHallLink::SendRestore()
{
    return Send({kSysCommand, kSysCommandRestore}, true);
}

bool QtHallLink::SendMinimize()
{
    return Send({kSysCommand, kSysCommandMinimize}, true);
}

void QtHallLink::SetIncomingHandler(std::function<void(HallMessage)> onMessage)
{
    m_onMessage = std::move(onMessage);
}

void QtHallLink::Flush()
{
    if (!m_socket)
        return;
    const QDeadlineTimer deadline(kFlushLimitMs);
    while (
        m_socket->bytesToWrite() > 0 && m_socket->state() == QLocalSocket::ConnectedState && !deadline.hasExpired()) {
        if (!m_socket->waitForBytesWritten(static_cast<int>(deadline.remainingTime())))
            return;
    }
}

bool QtHallLink::Send(HallMessage message, bool waitUntilSent)
{
    if (!Exists())
        return false;
    const QByteArray frame = Encode(message);
    if (m_socket->write(frame) != frame.size()) {
        Drop();
        return false;
    }
    if (waitUntilSent)
        Flush();
    else
        m_socket->flush(); // as much as goes without blocking
    return true;
}

// The socket state only changes when events are processed, so a hall that went away since then
// still looks connected. A peek without blocking tells: end of stream means it is gone.
bool QtHallLink::PeerStillThere() const
{
    const qintptr fd = m_socket->socketDescriptor();
    if (fd < 0)
        return false;
    char byte = 0;
    const ssize_t got = ::recv(static_cast<int>(fd), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    if (got > 0)
        return true;
    if (got == 0)
        return false;
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
}

void QtHallLink::Drop()
{
    QLocalSocket* socket = m_socket;
    m_socket = nullptr;
    m_incoming.clear();
    if (!socket)
        return;
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

void QtHallLink::OnReadyRead()
{
    // Frames that arrive while a handler waits (processing events) are collected here and
    // delivered in order by the outer call once the handler returns.
    if (m_socket)
        m_incoming.append(m_socket->readAll());
    if (m_delivering)
        return;
    struct DeliveringScope {
        bool& flag;
        ~DeliveringScope() { flag = false; }
    } scope{m_delivering};
    m_delivering = true;
    while (m_incoming.size() >= kFrameSize) {
        const HallMessage message{ReadU32(m_incoming.constData()), ReadU32(m_incoming.constData() + 4)};
        m_incoming.remove(0, kFrameSize);
        if (m_onMessage) {
            const auto handler = m_onMessage;
            handler(message);
        }
        if (m_socket)
            m_incoming.append(m_socket->readAll());
    }
}

} // namespace qfpy::platform
