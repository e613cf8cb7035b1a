#include "platform/qt/qt_tcp_link.h"

#include <QDeadlineTimer>

namespace qfpy::platform {
namespace {

constexpr int kClosingLimitMs = 10000; // a let-go socket that cannot finish sending is aborted

} // namespace

QtTcpLink::QtTcpLink(int connectLimitMs, QObject* parent)
    : QObject(parent)
{
    m_connectTimer.setSingleShot(true);
    m_connectTimer.setTimerType(Qt::PreciseTimer); // a coarse one may give up 5 % early
    m_connectTimer.setInterval(connectLimitMs);
    connect(&m_connectTimer, &QTimer::timeout, this, &QtTcpLink::OnConnectTimeout);
}

QtTcpLink::~QtTcpLink()
{
    // Sockets are children of this object; none may call back into a half-destroyed link.
    if (m_socket)
        m_socket->disconnect(this);
    for (const auto& socket : m_closing)
        if (socket)
            socket->disconnect(this);
}

void QtTcpLink::SetHandlers(Handlers handlers)
{
    m_handlers = std::move(handlers);
}

void QtTcpLink::Connect(const std::string& host, std::uint16_t port)
{
    LetGo();
    const std::uint64_t generation = m_generation;
    m_socket = new QTcpSocket(this);
    QTcpSocket* socket = m_socket;
    connect(socket, &QTcpSocket::connected, this, [this, generation] {
        if (generation == m_generation)
            OnConnected();
    });
    connect(socket, &QTcpSocket::stateChanged, this, [this, generation](QAbstractSocket::SocketState s) {
        if (generation == m_generation)
            OnSocketStateChanged(s);
    });
    connect(socket, &QTcpSocket::readyRead, this, [this, generation] {
        if (generation == m_generation)
            OnReadyRead();
    });
    m_state = LinkState::Connecting;
    m_connectTimer.start();
    socket->connectToHost(QString::fromStdString(host), port);
}

LinkState QtTcpLink::State() const
{
    return m_state;
}

bool QtTcpLink::Write(std::span<const std::uint8_t> bytes)
{
    if (m_state != LinkState::Connected || !m_socket)
        return false;
    if (bytes.empty())
        return true;
    const qint64 written
        = m_socket->write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    return written == static_cast<qint64>(bytes.size());
}

void QtTcpLink::Flush()
{
    const QDeadlineTimer deadline(kFlushLimitMs);
    auto drain = [&deadline](QTcpSocket* socket) {
        if (!socket)
            return;
        while (socket->bytesToWrite() > 0 && !deadline.hasExpired()
            && (socket->state() == QAbstractSocket::ConnectedState
                || socket->state() == QAbstractSocket::ClosingState)) {
            if (!socket->waitForBytesWritten(static_cast<int>(deadline.remainingTime())))
                return;
        }
    };
    if (m_state == LinkState::Connected)
        drain(m_socket);
    for (const auto& socket : m_closing)
        drain(socket.data());
}

void QtTcpLink::Close()
{
    LetGo();
    m_state = LinkState::Closed;
}

void QtTcpLink::LetGo()
{
    ++m_generation;
    m_connectTimer.stop();
    m_closing.removeAll(nullptr);
    QTcpSocket* socket = m_socket;
    m_socket = nullptr;
    if (!socket)
        return;
    socket->disconnect(this);
    if (socket->state() != QAbstractSocket::ConnectedState) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    // A graceful close: whatever was written is still sent, then the socket goes away.
    m_closing.append(socket);
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    QTimer::singleShot(kClosingLimitMs, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
    socket->disconnectFromHost();
}

void QtTcpLink::SetState(LinkState state)
{
    if (state == m_state)
        return;
    m_state = state;
    if (m_handlers.onStateChanged) {
        const auto handler = m_handlers.onStateChanged;
        handler(state);
    }
}

void QtTcpLink::OnConnected()
{
    m_connectTimer.stop();
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    SetState(LinkState::Connected);
}

void QtTcpLink::OnSocketStateChanged(QAbstractSocket::SocketState socketState)
{
    if (socketState != QAbstractSocket::UnconnectedState)
        return;
    if (m_state == LinkState::Connecting) {
        // A refusal on loopback can be reported inside connectToHost(), that is inside Connect():
        // the handler runs from the event loop instead.
        QMetaObject::invokeMethod(
            this, [this, generation = m_generation] { ReportFailed(generation); }, Qt::QueuedConnection);
        return;
    }
    if (m_state != LinkState::Connected)
        return;
    // The peer closed (or the connection broke). Bytes that came before the close are delivered
    // first, so the last packet the server sent is not lost.
    const std::uint64_t generation = m_generation;
    OnReadyRead();
    if (generation != m_generation || m_state != LinkState::Connected)
        return; // a data handler already closed or reconnected
    LetGo();
    m_state = LinkState::Closed;
    if (m_handlers.onClosedByPeer) {
        const auto handler = m_handlers.onClosedByPeer;
        handler();
    }
    // Not when the closed-by-peer handler connected again meanwhile.
    if (m_state == LinkState::Closed && m_handlers.onStateChanged) {
        const auto handler = m_handlers.onStateChanged;
        handler(LinkState::Closed);
    }
}

void QtTcpLink::OnReadyRead()
{
    // A handler that waits (processing events) may see more bytes arrive; those are picked up by
    // this loop rather than by a nested call, so data is delivered in order, once.
    if (m_reading)
        return;
    struct ReadingScope {
        bool& flag;
        ~ReadingScope() { flag = false; }
    } scope{m_reading};
    m_reading = true;
    while (m_socket && m_state == LinkState::Connected && m_socket->bytesAvailable() > 0) {
        const QByteArray bytes = m_socket->readAll();
        if (bytes.isEmpty() || !m_handlers.onData)
            continue;
        const auto handler = m_handlers.onData;
        handler(std::span(
            reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())));
    }
}

void QtTcpLink::OnConnectTimeout()
{
    ReportFailed(m_generation);
}

void QtTcpLink::ReportFailed(std::uint64_t generation)
{
    if (generation != m_generation || m_state != LinkState::Connecting)
        return;
    LetGo();
    SetState(LinkState::Failed);
}

} // namespace qfpy::platform
