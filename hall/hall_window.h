#pragma once

// The hall's small window: the table's last message, and buttons for the hall's launch and
// its four questions to the table.

#include <functional>

#include <QLabel>
#include <QWidget>

namespace qfpy::hall {

class HallWindow : public QWidget {
public:
    struct Actions {
        std::function<void()> launch;
        std::function<void(quint32)> ask;
    };

    HallWindow(const QString& title, Actions actions);
    void ShowStatus(const QString& text);

private:
    QLabel* m_status;
};

} // namespace qfpy::hall
