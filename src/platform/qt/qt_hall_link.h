#pragma once

#include <QByteArray>
#include <QLocalSocket>
#include <QObject>
#include <QString>

#include "platform/platform.h"

namespace qfpy::platform {

// The hall link over a Unix-domain stream socket at HallSocketPath(title). Every message in
// either direction is 8 bytes: msg then param, each a little-endian uint32. The connection is
// kept open and reopened when a message needs the hall and finds it closed; the hall's messages
// arrive on it.
class QtHallLink final : public QObject, public HallLink {
    Q_OBJECT

public:
    static constexpr int kConnectLimitMs = 1000; // a local connect answers at once; a bound
    static constexpr int kFlushLimitMs = 1000;

    explicit QtHallLink(QObject* parent = nullptr);
    ~QtHallLink() override;

    void SetHallTitle(const std::string& title) override;
    bool Exists() override;
    bool PostCode(std::uint32_t code) override;
    bool SendRestore() override;
    bool SendMinimize() override;
    void SetIncomingHandler(std::function<void(HallMessage)> onMessage) override;
    void Flush() override;

private:
    bool Send(HallMessage message, bool waitUntilSent);
    bool PeerStillThere() const;
    void Drop();
    void OnReadyRead();

    QString m_title;
    QLocalSocket* m_socket = nullptr; // owned through the QObject tree; null when not open
    QByteArray m_incoming; // a partial frame waits here for its remaining bytes
    std::function<void(HallMessage)> m_onMessage;
    bool m_delivering = false;
};

} // namespace qfpy::platform
