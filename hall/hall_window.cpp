/*
 * Shows the hall's title and status above five buttons: one runs actions.launch, and four pass a
 * hall code to actions.ask.
 */
#include "hall_window.h"

#include <QPushButton>
#include <QVBoxLayout>

#include "hall_link_server.h"

namespace qfpy::hall {

HallWindow::HallWindow(const QString& title, Actions actions)
    : m_status(new QLabel(QStringLiteral("欢迎来到%1").arg(title)))
{
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_status);
    // Each button is added to the layout in call order; the lambdas hold copies of actions, so
    // they stay valid after the constructor returns.
    const auto button = [&](const QString& text, std::function<void()> onClick) {
        auto* b = new QPushButton(text);
        connect(b, &QPushButton::clicked, this, std::move(onClick));
        layout->addWidget(b);
    };
    button(QStringLiteral("进入牌桌"), actions.launch);
    button(QStringLiteral("牌局进行中吗？ (1125)"), [actions] { actions.ask(kAskBusy); });
    button(QStringLiteral("空闲时离开 (771)"), [actions] { actions.ask(kLeaveUnlessBusy); });
    button(QStringLiteral("立即离开 (1024)"), [actions] { actions.ask(kLeaveNow); });
    button(QStringLiteral("重新连接 (22)"), [actions] { actions.ask(kConnectAgain); });
}

void HallWindow::ShowStatus(const QString& text)
{
    m_status->setText(text);
}

} // namespace qfpy::hall
