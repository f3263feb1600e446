#include "app/AppResources.h"

#include "platform/ResourceLibrary.h"

#include <QDialog>

namespace app {

QString LoadString(int nId)
{
    return platform::LoadResString(nId);
}

QString DialogCaption(int nTemplate)
{
    const auto texts = platform::CurrentLibrary().LoadDialog(nTemplate);
    return texts ? texts->caption : QString();
}

QString DialogControlText(int nTemplate, int nControl)
{
    const auto texts = platform::CurrentLibrary().LoadDialog(nTemplate);
    return texts ? texts->Control(nControl) : QString();
}

QImage LoadBitmap(int nId)
{
    return platform::CurrentLibrary().LoadBitmap(nId);
}

int RunModal(QDialog &dialog)
{
    return dialog.exec();
}

QString ToDisplayText(const std::string &bytes)
{
    return QString::fromLocal8Bit(bytes.c_str(), static_cast<qsizetype>(bytes.size()));
}

} // namespace app
