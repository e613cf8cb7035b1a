#pragma once

#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>

#include "platform/platform.h"

class QNetworkReply;

namespace qfpy::platform {

// Fetches pages with a QNetworkAccessManager. Only http and https are opened. The document is
// decoded as the charset the reply names when it is a known one, otherwise as UTF-8.
class QtWebPage final : public QObject, public WebPage {
    Q_OBJECT

public:
    static constexpr int kTransferLimitMs = 30000;
    static constexpr qint64 kMaxDocumentBytes = 8 * 1024 * 1024;

    explicit QtWebPage(QObject* parent = nullptr);
    ~QtWebPage() override;

    void Navigate(const std::string& url, Handlers handlers) override;

private:
    void Cancel();
    void OnFinished(QNetworkReply* reply, std::uint64_t generation, const std::string& url);

    QNetworkAccessManager m_manager;
    QPointer<QNetworkReply> m_reply;
    Handlers m_handlers;
    std::uint64_t m_generation = 0; // counts navigations; only the latest reports
};

} // namespace qfpy::platform
