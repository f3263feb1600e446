#include "app/InstanceLink.h"
#include "app/MainFrame.h"
#include "app/QuillPCApp.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Vorsk"));
    QApplication::setApplicationName(QStringLiteral("QuillPC"));

    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();

    // A second start hands its project to the running program and ends.
    CInstanceLink link;
    if (link.HandOver(arguments.value(0)))
        return 0;

    CQuillPCApp theApp;
    if (!theApp.InitInstance(arguments))
        return 1;
    link.Listen([&theApp](const QString &path) {
        if (!path.isEmpty())
            theApp.OpenProject(path);
        if (CMainFrame *frame = theApp.MainFrame()) {
            frame->showMaximized();
            frame->raise();
            frame->activateWindow();
        }
    });
    const int result = QApplication::exec();
    theApp.ExitInstance();
    return result;
}
