#pragma once

// The game server the hall starts for itself when it is given none: qfpy-server with three
// computer players on a free loopback port. The secret the two share, the server's store and
// both logs live in the user's private state folder, never beside the programs.

#include <QProcess>
#include <QString>

namespace qfpy::hall {

// $XDG_STATE_HOME/qfpy, or ~/.local/state/qfpy: made when missing, then set to mode 0700.
// Empty, with `error` set, when it cannot be made.
QString StateFolder(QString& error);

// `folder`/secret, made once with mode 0600 from 32 random bytes in base64 and kept after that.
// Empty, with `error` set, when it cannot be read or made.
QString SecretFileIn(const QString& folder, QString& error);

// Between fork and exec of a program the hall starts (system calls only): SIGINT and SIGTERM
// unblocked and at their default actions (the hall blocks them for its signal descriptor), and
// SIGTERM when the hall dies, so no child outlives it.
void PrepareChild(pid_t hall);

class LocalServer {
public:
    LocalServer() = default;
    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;
    ~LocalServer() { Stop(); }

    struct Files {
        QString secret; // --secret-file
        QString database; // the store
        QString log; // its standard error, written afresh at each start
        QString phrases; // the clients' "chat.ini", for the computer players' quick phrases
        QString config; // --config, when not empty
    };
    // Starts `program` and waits up to `timeoutMs` for the port it listens on; false, with
    // `error` set, when it ended or said nothing in time.
    bool Start(const QString& program, const Files& files, int timeoutMs, QString& error);
    quint16 Port() const { return m_port; }
    // SIGTERM, then SIGKILL after a few seconds. Its table hears of a leaving client first.
    void Stop();

private:
    QProcess m_process;
    quint16 m_port = 0;
};

} // namespace qfpy::hall
