#include "app/AppResources.h"

#include <QDialog>

namespace app {

QString LoadString(int)
{
    return {};
}

QString DialogCaption(int)
{
    return {};
}

QString DialogControlText(int, int)
{
    return {};
}

int RunModal(QDialog &dialog)
{
    return dialog.exec();
}

} // namespace app
