/*
 * Fetches one page at a time over http or https and passes the decoded text to the handlers given
 * with the navigation. Navigate cancels whatever was in flight and raises a generation counter. It
 * then either posts an error for a rejected address or starts a GET whose progress, redirect and
 * finish signals are watched. Handlers are taken out with std::exchange before they are called, so
 * each navigation reports at most once, and only if it is still the latest.
 */
#include "platform/qt/qt_web_page.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTimer>
#include <QUrl>

namespace qfpy::platform {
namespace {

// The charset parameter of a Content-Type header, e.g. "text/html; charset=gbk" -> "gbk".
QByteArray CharsetOf(const QByteArray& contentType)
{
    // Static, so the pattern is compiled once; the optional quote lets charset="utf-8" match, and
    // the capture stops at a closing quote or semicolon.
    static const QRegularExpression pattern(
        QStringLiteral("charset\\s*=\\s*\"?([A-Za-z0-9._:-]+)"), QRegularExpression::CaseInsensitiveOption);
    const auto match = pattern.match(QString::fromLatin1(contentType));
    return match.hasMatch() ? match.captured(1).toLatin1() : QByteArray();
}

std::string Decode(const QByteArray& body, const QByteArray& charset)
{
    // A charset the decoder does not know falls back to UTF-8 instead of failing.
    if (!charset.isEmpty()) {
        QStringDecoder decoder(charset.constData());
        if (decoder.isValid())
            return QString(decoder.decode(body)).toStdString();
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    return QString(utf8.decode(body)).toStdString();
}

} // namespace

QtWebPage::QtWebPage(QObject* parent)
    : QObject(parent)
{
    // Each redirect is checked below: it may lead to http or https only.
    m_manager.setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
    m_manager.setTransferTimeout(kTransferLimitMs);
}

QtWebPage::~QtWebPage()
{
    Cancel();
}

void QtWebPage::Navigate(const std::string& url, Handlers handlers)
{
    Cancel();
    // Cancel has already raised the counter; this raise gives the new request its own number,
    // which the lambdas capture to tell whether they are stale.
    const std::uint64_t generation = ++m_generation;
    m_handlers = std::move(handlers);

    const QUrl address(QString::fromStdString(url), QUrl::StrictMode);
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        || address.host().isEmpty()) {
        const std::string why = address.isValid() ? "only http and https addresses are opened" : "not a valid address";
        // Posted to the event loop so the error handler never runs inside Navigate; a newer
        // Navigate or Cancel before then changes the generation and silences it.
        QTimer::singleShot(0, this, [this, generation, url, why] {
            if (generation != m_generation)
                return;
            const Handlers handlers = std::exchange(m_handlers, {});
            if (handlers.onError)
                handlers.onError(url, why);
        });
        return;
    }

    QNetworkRequest request(address);
    request.setMaximumRedirectsAllowed(5);
    QNetworkReply* reply = m_manager.get(request);
    m_reply = reply;
    // Aborting ends the reply with an error, so an oversized page reaches onError, never
    // onComplete.
    connect(reply, &QNetworkReply::downloadProgress, this, [reply](qint64 received, qint64) {
        if (received > kMaxDocumentBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::redirected, this, [reply](const QUrl& target) {
        const QString scheme = target.scheme().toLower();
        // https may always be followed; http only from an http address, so an https fetch never
        // drops to plain http.
        if (scheme == QLatin1String("https")
            || (scheme == QLatin1String("http") && reply->url().scheme().toLower() == scheme))
            emit reply->redirectAllowed();
        else
            reply->abort(); // to another scheme, or from https down to http
    });
    connect(
        reply, &QNetworkReply::finished, this, [this, reply, generation, url] { OnFinished(reply, generation, url); });
}

void QtWebPage::Cancel()
{
    ++m_generation;
    m_handlers = {};
    if (QNetworkReply* reply = m_reply.data()) {
        m_reply = nullptr;
        // Disconnecting first keeps the abort's finished signal from reaching OnFinished for a
        // navigation already given up.
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

void QtWebPage::OnFinished(QNetworkReply* reply, std::uint64_t generation, const std::string& url)
{
    // Scheduled before the generation check so that stale replies are released too.
    reply->deleteLater();
    if (generation != m_generation)
        return;
    m_reply = nullptr;
    const Handlers handlers = std::exchange(m_handlers, {});
    if (reply->error() != QNetworkReply::NoError) {
        if (handlers.onError)
            handlers.onError(url, reply->errorString().toStdString());
        return;
    }
    const QByteArray body = reply->read(kMaxDocumentBytes);
    const std::string document
        = Decode(body, CharsetOf(reply->header(QNetworkRequest::ContentTypeHeader).toByteArray()));
    if (handlers.onComplete)
        handlers.onComplete(url, document);
}

} // namespace qfpy::platform
