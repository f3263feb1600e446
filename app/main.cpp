#include "app/InstanceLink.h"
#include "app/MainFrame.h"
#include "app/QuillPCApp.h"

#include <QApplication>
#include <QTimer>

#include <cstdlib>

namespace {

// QUILLPC_QUIT_AFTER_FIRST_PAINT set: the program ends once its main window has been painted for
// the first time, so the time from start to a usable window can be measured from outside. It ends
// at once, without closing down, so the measure holds the start alone.
class CQuitAfterFirstPaint : public QObject
{
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            qApp->removeEventFilter(this);
            // The whole window is painted in this one pass; end once it is through.
            QTimer::singleShot(0, qApp, [] { std::_Exit(0); });
        }
        return false;
    }
};

} // namespace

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
    CQuitAfterFirstPaint quitAfterFirstPaint;
    if (qEnvironmentVariableIsSet("QUILLPC_QUIT_AFTER_FIRST_PAINT"))
        qApp->installEventFilter(&quitAfterFirstPaint);
    const int result = QApplication::exec();
    theApp.ExitInstance();
    return result;
}
