#pragma once

// Real network peers for the session's tests: free loopback ports, proxy programs started and
// stopped by the test, and waiting on the event loop for a condition.

#include <string>

#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

#include "platform/qt/wait_for.h" // tests/platform/qt

namespace qfpy::session::testing {

using platform::testing::kPatienceMs;
using platform::testing::WaitFor;

// A loopback port nobody listens on (bound, then let go).
inline quint16 FreePort()
{
    QTcpServer probe;
    EXPECT_TRUE(probe.listen(QHostAddress::LocalHost));
    return probe.serverPort();
}

// A proxy program we started; stopped (and only it) when this goes away.
class ProxyProcess {
public:
    ~ProxyProcess() { Stop(); }

    // Starts the program and waits until it accepts connections on `port`. Empty on success,
    // else what went wrong with the program's output.
    std::string Start(const QString& program, const QStringList& args, quint16 port)
    {
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(program, args);
        if (!m_process.waitForStarted(kPatienceMs))
            return "could not start " + program.toStdString();
        const bool listening = WaitFor([&] {
            if (m_process.state() != QProcess::Running)
                return true;
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, port);
            const bool up = probe.waitForConnected(200);
            probe.abort();
            return up;
        });
        if (!listening || m_process.state() != QProcess::Running)
            return program.toStdString() + " is not listening on port " + std::to_string(port) + ":\n"
                + m_process.readAll().toStdString();
        return {};
    }

    void Stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(kPatienceMs)) {
            m_process.kill();
            m_process.waitForFinished(kPatienceMs);
        }
    }

private:
    QProcess m_process;
};

} // namespace qfpy::session::testing
