#include "app/MainFrame.h"
#include "app/MessageDlg.h"
#include "app/StartUp.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Vorsk"));
    QApplication::setApplicationName(QStringLiteral("QuillPC"));

    QString error;
    const std::unique_ptr<CMainFrame> frame = app::StartApplication(&error);
    if (!frame) {
        ShowMessageText(error);
        return 1;
    }
    frame->showMaximized();
    return QApplication::exec();
}
