/*
 * Lets the user pick a controller model in a modal dialog, from the whole catalogue or from a list
 * of allowed indices. DoModal loads the files and fills the list before the dialog runs; each
 * selection change then refreshes the description and the picture. List positions are turned into
 * catalogue indices by IndexAt, and descriptions, flags and the result all go by that index. OK
 * stores the choice in m_pModel and m_nModel, while Cancel leaves both alone and starts the timers
 * of the open view's active mode.
 */
#include "app/ModelSelectDlg.h"

#include "app/AppGlobals.h"
#include "app/AppResources.h"
#include "app/MessageDlg.h"
#include "app/ModelCatalogue.h"
#include "app/ModelFiles.h"
#include "panel/PanelLayout.h"
#include "sim/ViewTimers.h"
#include "view/QuillPCView.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

constexpr int kTemplate = 153;
constexpr int kPictureSmall = 870; // up to 96 dots per inch
constexpr int kPictureLarge = 871; // above 96 dots per inch
constexpr int kStringFileMissing = 62104;

// The fallback keeps a button labelled when the dialog resource yields no text.
QString ControlText(int nControl, const char *fallback)
{
    const QString text = app::DialogControlText(kTemplate, nControl);
    return text.isEmpty() ? QString::fromLatin1(fallback) : text;
}

} // namespace

CModelSelectDlg::CModelSelectDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CModelSelectDlg"));
    const QString caption = app::DialogCaption(kTemplate);
    setWindowTitle(caption.isEmpty() ? QStringLiteral("Controller model") : caption);

    m_wndModelCombo = new QComboBox(this);
    m_wndModelCombo->setObjectName(QStringLiteral("1000"));
    m_wndDesc = new QPlainTextEdit(this);
    m_wndDesc->setObjectName(QStringLiteral("1001"));
    m_wndDesc->setReadOnly(true);
    m_wndDesc->setFont(QFont(QStringLiteral("Courier New"), 9));
    m_wndPicture = new QLabel(this);
    m_wndPicture->setObjectName(QStringLiteral("1269"));
    m_btnOK = new QPushButton(ControlText(1, "OK"), this);
    m_btnOK->setObjectName(QStringLiteral("1"));
    m_btnOK->setDefault(true);
    m_btnCancel = new QPushButton(ControlText(2, "Cancel"), this);
    m_btnCancel->setObjectName(QStringLiteral("2"));

    auto *left = new QVBoxLayout;
    left->addWidget(m_wndModelCombo);
    left->addWidget(m_wndDesc, 1);
    auto *top = new QHBoxLayout;
    top->addLayout(left, 1);
    top->addWidget(m_wndPicture);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_btnOK);
    buttons->addWidget(m_btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(buttons);
    resize(520, 300);

    connect(m_wndModelCombo, &QComboBox::currentIndexChanged, this, [this] { OnSelChangeModel(); });
    // Both buttons go through the virtual accept and reject, so the keyboard's Enter and Escape
    // take the same path as a click.
    connect(m_btnOK, &QPushButton::clicked, this, &CModelSelectDlg::accept);
    connect(m_btnCancel, &QPushButton::clicked, this, &CModelSelectDlg::reject);
}

CModelSelectDlg::~CModelSelectDlg() = default;

int CModelSelectDlg::DoModal()
{
    OnInitDialog();
    return app::RunModal(*this);
}

// In filtered mode the position selects an entry of m_allowedModels: with {2, 5}, position 1 gives
// index 5 and position 2 gives -1. An index beyond m_pModels also gives -1, so a result of 0 or
// more can be used on m_pModels unchecked.
int CModelSelectDlg::IndexAt(int nPos) const
{
    if (nPos < 0)
        return -1;
    if (m_bFiltered) {
        if (nPos >= static_cast<int>(m_allowedModels.size()))
            return -1;
        const int index = m_allowedModels[static_cast<std::size_t>(nPos)];
        return index >= 0 && index < static_cast<int>(m_pModels.size()) ? index : -1;
    }
    return nPos < static_cast<int>(m_pModels.size()) ? nPos : -1;
}

void CModelSelectDlg::OnInitDialog()
{
    m_nModelCount = 0;
    // Clearing the list and adding its first entry would otherwise emit currentIndexChanged and
    // run OnSelChangeModel on half-loaded data.
    m_wndModelCombo->blockSignals(true);
    m_wndModelCombo->clear();

    bool bFilesOk = true;
    if (auto descriptions = ReadModelDescriptions(g_strInstallDir, g_strLanguageDll)) {
        m_astrDesc = std::move(*descriptions);
        m_nModelCount = static_cast<int>(m_astrDesc.size());
    } else {
        m_astrDesc.clear();
        bFilesOk = false;
    }

    if (m_bFiltered) {
        // Without the descriptions the dialog offers nothing, filtered or not: a model chosen
        // there could not be described, and the message has said that a file is missing.
        if (bFilesOk) {
            // This range test must match the one that erases entries below, or list rows and
            // m_allowedModels drift apart. With ten models, {1, 99, 3} shows two rows and shrinks
            // to {1, 3}, so row 1 still means index 3.
            for (int index : m_allowedModels)
                if (index >= 0 && index < static_cast<int>(m_pModels.size()))
                    m_wndModelCombo->addItem(
                        QString::fromStdString(m_pModels[static_cast<std::size_t>(index)].m_strName));
        }
        // Indices the catalogue does not hold are not offered.
        std::erase_if(m_allowedModels,
                      [this](int index) { return index < 0 || index >= static_cast<int>(m_pModels.size()); });
    } else {
        // Unfiltered, the dialog loads its own catalogue; in filtered mode m_pModels must be
        // filled before DoModal.
        m_pModels.clear();
        if (bFilesOk) {
            if (auto catalogue = ReadModelCatalogue(g_strInstallDir, g_strLanguageDll)) {
                m_pModels = std::move(catalogue->models);
            } else {
                // One flag covers both files, so the user gets a single message whichever of them
                // failed.
                bFilesOk = false;
            }
        }
        for (const CModelInfo &model : m_pModels)
            m_wndModelCombo->addItem(QString::fromStdString(model.m_strName));
    }
    if (!bFilesOk)
        ShowMessage(kStringFileMissing);

    // m_nModel is a catalogue index and counts only when m_pModel is set. The filtered list needs
    // its position instead: index 5 in {2, 5} selects row 1. An index that is not offered falls
    // back to the first row.
    int selection = 0;
    if (m_pModel) {
        if (m_bFiltered) {
            const auto it = std::find(m_allowedModels.begin(), m_allowedModels.end(), m_nModel);
            selection = it == m_allowedModels.end() ? 0 : static_cast<int>(it - m_allowedModels.begin());
        } else {
            selection = m_nModel;
        }
    }
    if (selection < 0 || selection >= m_wndModelCombo->count())
        selection = 0;
    m_wndModelCombo->setCurrentIndex(m_wndModelCombo->count() > 0 ? selection : -1);
    m_wndModelCombo->blockSignals(false);
    // Nothing to choose from: OK would name no model.
    m_btnOK->setEnabled(m_wndModelCombo->count() > 0);

    const QScreen *screen = QGuiApplication::primaryScreen();
    // Without a screen 96 is assumed, which selects the small picture.
    const qreal dpi = screen ? screen->logicalDotsPerInchX() : 96.0;
    m_nPictureId = dpi > 96.0 ? kPictureLarge : kPictureSmall;
    // Signals were blocked while the row was set, so the first refresh is made by hand. It has to
    // follow the choice of m_nPictureId, which ShowModelPicture loads.
    OnSelChangeModel();
}

void CModelSelectDlg::ShowModelPicture(int nIndex)
{
    // The picture keeps the size the screen's resolution gives it; in it stands the chosen model's
    // own controller (its name, terminals and outputs), or the plain picture when none is chosen.
    const QImage frame = app::LoadBitmap(m_nPictureId);
    // An nIndex of -1 skips the lookup, and an id of 0 stands for no controller picture.
    const int nControllerId = nIndex >= 0 ? panel::ControllerPictureId(ModelFlagsOf(nIndex), false) : 0;
    const QImage controller = nControllerId ? app::LoadBitmap(nControllerId) : QImage();
    // A missing frame also ends here, since its size is what the controller picture is scaled to.
    if (controller.isNull() || frame.isNull()) {
        m_nModelPictureId = 0;
        m_wndPicture->setPixmap(QPixmap::fromImage(frame));
        return;
    }
    m_nModelPictureId = nControllerId;
    // The picture fits inside the frame undistorted: 400 by 400 in a frame of 200 by 100 becomes
    // 100 by 100.
    m_wndPicture->setPixmap(
        QPixmap::fromImage(controller.scaled(frame.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void CModelSelectDlg::OnSelChangeModel()
{
    const int index = IndexAt(m_wndModelCombo->currentIndex());
    // The bound is checked separately from IndexAt, because in filtered mode the models do not
    // come from the files read here and may outnumber the descriptions.
    if (index >= 0 && index < static_cast<int>(m_astrDesc.size()))
        m_strDesc = app::ToDisplayText(m_astrDesc[static_cast<std::size_t>(index)]);
    else
        m_strDesc.clear();
    m_wndDesc->setPlainText(m_strDesc);
    ShowModelPicture(index);
}

void CModelSelectDlg::OnOK()
{
    const int index = IndexAt(m_wndModelCombo->currentIndex());
    if (index < 0)
        return; // an empty list has nothing to choose
    // Points into the dialog's own vector, so it is valid only while the dialog lives and
    // m_pModels is not changed.
    m_pModel = &m_pModels[static_cast<std::size_t>(index)];
    m_nModel = index;
    // The base class is named on purpose: a plain accept() would call the override below, which
    // calls OnOK again without end.
    QDialog::accept();
}

void CModelSelectDlg::accept()
{
    OnOK();
}

// Simulation and online mode are tested independently, each starting its own timers before the
// dialog closes. OnOK starts none, so after a choice that is left to the caller.
void CModelSelectDlg::OnCancelModel()
{
    if (g_pNewDocView) {
        if (g_pNewDocView->m_bSimulate) {
            g_pNewDocView->StartViewTimer(viewtimers::kSimulationStep);
            g_pNewDocView->StartViewTimer(viewtimers::kTiming);
        }
        if (g_pNewDocView->m_bOnline)
            g_pNewDocView->StartViewTimer(viewtimers::kConnection);
    }
    QDialog::reject();
}

// Escape and the window's close button arrive here too, so they start the timers just as Cancel
// does.
void CModelSelectDlg::reject()
{
    OnCancelModel();
}
