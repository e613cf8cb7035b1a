#pragma once

// The hall's end of the hall link: listens on the Unix socket named after the hall's title,
// reads the tables' 8-byte messages (msg, param, little-endian 32-bit each) and posts codes to
// every connected table.

#include <cstdint>
#include <string>
#include <vector>

#include <QByteArray>
#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

namespace qfpy::hall {

inline constexpr std::uint32_t kSysCommand = 0x0112;
inline constexpr std::uint32_t kRestore = 0xF120;
inline constexpr std::uint32_t kMinimize = 0xF020;

// Codes the hall asks the table.
inline constexpr std::uint32_t kAskBusy = 1125;
inline constexpr std::uint32_t kLeaveUnlessBusy = 771;
inline constexpr std::uint32_t kLeaveNow = 1024;
inline constexpr std::uint32_t kConnectAgain = 22;

class HallLinkServer : public QObject {
    Q_OBJECT

public:
    explicit HallLinkServer(QObject* parent = nullptr);

    // Listens at HallSocketPath(title) in its private folder; false with the reason.
    bool Listen(const QString& title, QString& error);
    QString Path() const { return m_path; }
    // Posts a code to every connected table; the number of tables it went to.
    int Post(std::uint32_t code);
    int Tables() const { return static_cast<int>(m_tables.size()); }

signals:
    void MessageReceived(quint32 msg, quint32 param);
    void TableConnected();

private:
    void OnNewConnection();
    void OnReadable(QLocalSocket* socket);

    QLocalServer* m_server;
    QString m_path;
    std::vector<QLocalSocket*> m_tables;
    std::vector<QByteArray> m_partial;
};

} // namespace qfpy::hall
