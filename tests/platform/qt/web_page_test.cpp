// The web page loader against a small HTTP server on loopback.
#include "platform/qt/qt_web_page.h"

#include <map>

#include <QStringEncoder>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

#include "wait_for.h"

namespace qfpy::platform {
namespace {

using testing::WaitFor;

// Answers GET requests from a table of canned responses; a path missing from it gets no answer.
class HttpServer {
public:
    HttpServer()
    {
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost));
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, [this, socket] { Serve(socket); });
            }
        });
    }

    std::string Url(const char* path) const
    {
        return "http://127.0.0.1:" + std::to_string(m_server.serverPort()) + path;
    }

    std::map<QByteArray, QByteArray> responses; // path -> whole HTTP response
    std::vector<QByteArray> requested;

private:
    void Serve(QTcpSocket* socket)
    {
        QByteArray& request = m_pending[socket];
        request += socket->readAll();
        if (!request.contains("\r\n\r\n"))
            return;
        const QByteArray path = request.split(' ').value(1);
        requested.push_back(path);
        request.clear();
        const auto it = responses.find(path);
        if (it == responses.end())
            return; // hold the request
        socket->write(it->second);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    std::map<QTcpSocket*, QByteArray> m_pending;
};

QByteArray Response(const QByteArray& status, const QByteArray& headers, const QByteArray& body)
{
    return "HTTP/1.1 " + status + "\r\n" + headers + "Content-Length: " + QByteArray::number(body.size())
        + "\r\nConnection: close\r\n\r\n" + body;
}

struct Outcome {
    std::vector<std::string> events; // "complete <url>: <document>" or "error <url>"
    bool inNavigate = false;

    WebPage::Handlers Handlers()
    {
        return {
            .onComplete =
                [this](const std::string& url, const std::string& document) {
                    events.push_back((inNavigate ? "inside Navigate: " : "") + ("complete " + url + ": " + document));
                },
            .onError =
                [this](const std::string& url, const std::string& error) {
                    EXPECT_FALSE(error.empty());
                    events.push_back((inNavigate ? "inside Navigate: " : "") + ("error " + url));
                },
        };
    }

    void Navigate(QtWebPage& page, const std::string& url)
    {
        inNavigate = true;
        page.Navigate(url, Handlers());
        inNavigate = false;
    }
};

TEST(QtWebPage, LoadsHttpPagesAsUtf8TextInTheirOwnCharset)
{
    HttpServer server;
    const QByteArray chinese = QStringLiteral("<p>松风山居</p>").toUtf8();
    QStringEncoder gbk("GBK");
    const QByteArray chineseGbk = gbk.encode(QStringLiteral("<p>松风山居</p>"));
    ASSERT_FALSE(gbk.hasError());
    server.responses["/utf8"] = Response("200 OK", "Content-Type: text/html\r\n", chinese);
    server.responses["/gbk"] = Response("200 OK", "Content-Type: text/html; charset=GBK\r\n", chineseGbk);
    server.responses["/missing"] = Response("404 Not Found", "", "gone");
    server.responses["/to-file"] = Response("302 Found", "Location: file:///etc/passwd\r\n", "");

    const struct {
        const char* path;
        std::string want;
    } cases[] = {
        {"/utf8", "complete " + server.Url("/utf8") + ": " + chinese.toStdString()},
        {"/gbk", "complete " + server.Url("/gbk") + ": " + chinese.toStdString()},
        {"/missing", "error " + server.Url("/missing")},
        {"/to-file", "error " + server.Url("/to-file")},
    };
    QtWebPage page;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        Outcome outcome;
        outcome.Navigate(page, server.Url(c.path));
        ASSERT_TRUE(WaitFor([&] { return !outcome.events.empty(); }));
        EXPECT_EQ(outcome.events, std::vector<std::string>{c.want});
    }
}

TEST(QtWebPage, OpensNothingButHttpAndHttpsAndAnswersLater)
{
    QtWebPage page;
    for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/x", "javascript:alert(1)", "about:blank",
             "qrc:/GIF/9001.gif", "http://", "not a url"}) {
        SCOPED_TRACE(url);
        Outcome outcome;
        outcome.Navigate(page, url);
        EXPECT_TRUE(outcome.events.empty());
        ASSERT_TRUE(WaitFor([&] { return !outcome.events.empty(); }));
        EXPECT_EQ(outcome.events, std::vector<std::string>{std::string("error ") + url});
    }
}

TEST(QtWebPage, ANewNavigationSilencesTheOneInFlight)
{
    HttpServer server;
    server.responses["/second"] = Response("200 OK", "Content-Type: text/plain\r\n", "second");
    QtWebPage page;
    Outcome first, second;
    first.Navigate(page, server.Url("/held")); // the server never answers this one
    ASSERT_TRUE(WaitFor([&] { return server.requested.size() == 1; }));
    second.Navigate(page, server.Url("/second"));
    ASSERT_TRUE(WaitFor([&] { return !second.events.empty(); }));
    EXPECT_EQ(second.events, std::vector<std::string>{"complete " + server.Url("/second") + ": second"});

    // Also a refused scheme replaced at once by another navigation never reports.
    Outcome refused, third;
    refused.Navigate(page, "file:///etc/passwd");
    third.Navigate(page, server.Url("/second"));
    ASSERT_TRUE(WaitFor([&] { return !third.events.empty(); }));
    WaitFor([] { return false; }, 50);
    EXPECT_TRUE(first.events.empty());
    EXPECT_TRUE(refused.events.empty());
}

} // namespace
} // namespace qfpy::platform
