#pragma once

#include <QObject>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include "platform/platform.h"

namespace qfpy::platform {

// A TcpLink on a QTcpSocket. Each connection gets a fresh socket; a closed one is let go
// gracefully (bytes already queued still go out) and never reports to the handlers again.
class QtTcpLink final : public QObject, public TcpLink {
    Q_OBJECT

public:
    static constexpr int kConnectLimitMs = 15000; // no answer by then: Failed
    static constexpr int kFlushLimitMs = 2000; // Flush() waits at most this long in all

    // `connectLimitMs` is for tests; the link is specified with the 15 s limit.
    explicit QtTcpLink(int connectLimitMs = kConnectLimitMs, QObject* parent = nullptr);
    ~QtTcpLink() override;

    void SetHandlers(Handlers handlers) override;
    void Connect(const std::string& host, std::uint16_t port) override;
    LinkState State() const override;
    bool Write(std::span<const std::uint8_t> bytes) override;
    void Flush() override;
    void Close() override;

private:
    void LetGo();
    void SetState(LinkState state);
    void OnConnected();
    void OnSocketStateChanged(QAbstractSocket::SocketState socketState);
    void OnReadyRead();
    void OnConnectTimeout();
    void ReportFailed(std::uint64_t generation);

    Handlers m_handlers;
    QTcpSocket* m_socket = nullptr; // owned through the QObject tree; null when closed
    QList<QPointer<QTcpSocket>> m_closing; // let go, still sending their last bytes
    QTimer m_connectTimer;
    LinkState m_state = LinkState::Closed;
    std::uint64_t m_generation = 0; // counts connections; events of older ones are ignored
    bool m_reading = false;
};

} // namespace qfpy::platform
