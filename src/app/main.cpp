// The table client. Until the session arrives it only opens the Qt platform and shows an empty
// table window.
#include <QApplication>

#include "platform/qt/qt_view.h"
#include "platform/ui/form.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    qfpy::ui::Form mainForm{"MainForm"};
    mainForm.SetCaption("qfpy");
    mainForm.Move(0, 0, 1024, 768);
    qfpy::qt::View view;
    view.Attach(mainForm);
    mainForm.Show();
    return QApplication::exec();
}
