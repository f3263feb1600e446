#include "app/QuillPCApp.h"

#include "app/AppGlobals.h"
#include "app/AppResources.h"
#include "app/ChildFrame.h"
#include "app/DocTemplate.h"
#include "app/MainFrame.h"
#include "app/ModelFiles.h"
#include "app/ProjectClose.h"
#include "app/QuillPCDoc.h"
#include "app/Version.h"
#include "comm/PortScan.h"
#include "model/Dib.h"
#include "platform/CodePage.h"
#include "platform/InstallDir.h"
#include "platform/NestedLoops.h"
#include "platform/QtTranslations.h"
#include "platform/ResourceLibrary.h"
#include "platform/Settings.h"
#include "res/resource.h"
#include "view/PrintJob.h"
#include "view/QuillPCView.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QIconEngine>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QPainter>
#include <QPixmap>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QTextStream>
#include <QTranslator>
#include <QVBoxLayout>

#include <clocale>
#include <map>
#include <memory>
#include <optional>

// Outside any namespace, as Qt's resource initialiser must be.
static void InitIconResources()
{
    Q_INIT_RESOURCE(icons);
}

namespace {

CQuillPCApp *g_pApp = nullptr;

const QString kDefaultLibrary = QStringLiteral("FBDsrc.dll");

QString LibraryOfCommand(int nID)
{
    switch (nID) {
    case ID_LANGUAGE_ENGLISH:
        return QStringLiteral("FBDsrc.dll");
    case ID_LANGUAGE_SIMPLIFIED:
        return QStringLiteral("FBDsrc_Simplified.dll");
    default:
        return QStringLiteral("FBDsrc_Traditional.dll");
    }
}

QString WithoutTrailingSeparator(QString path)
{
    while (path.size() > 1 && (path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\'))))
        path.chop(1);
    return path;
}

void ShowDibMessage(const char *text)
{
    const platform::CNestedLoop loop;
    QMessageBox::warning(nullptr, QString(), QString::fromLatin1(text));
}

} // namespace

namespace {

// The program's icon, drawn from its SVG at each size when that size is first asked for. Drawing
// every size up front took a tenth of the start-up before the first window; the offscreen
// platform never asks, a window system asks for the few it shows. Drawn here rather than through
// Qt's SVG icon plugin, so the icon does not depend on a plugin being installed.
class CProgramIconEngine : public QIconEngine
{
public:
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode, QIcon::State) override
    {
        if (Renderer().isValid())
            Renderer().render(painter, rect);
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        const QString key = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        auto found = m_pixmaps.find(key);
        if (found != m_pixmaps.end())
            return found->second;
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        if (!size.isEmpty() && Renderer().isValid()) {
            QPainter painter(&pixmap);
            Renderer().render(&painter);
        }
        return m_pixmaps.emplace(key, pixmap).first->second;
    }

    // QIcon takes the copy it asks for and owns it.
    QIconEngine *clone() const override { return new CProgramIconEngine; }
    QString key() const override { return QStringLiteral("CProgramIconEngine"); }
    bool isNull() override { return !Renderer().isValid(); }

private:
    QSvgRenderer &Renderer()
    {
        if (!m_pRenderer) {
            // The icons are compiled into the library; naming them once keeps the linker from
            // dropping them.
            InitIconResources();
            m_pRenderer = std::make_unique<QSvgRenderer>(QStringLiteral(":/icons/quillpc.svg"));
        }
        return *m_pRenderer;
    }

    std::unique_ptr<QSvgRenderer> m_pRenderer;
    std::map<QString, QPixmap> m_pixmaps;
};

} // namespace

QIcon ProgramIcon()
{
    return QIcon(std::make_unique<CProgramIconEngine>().release()); // the icon owns its engine
}

CQuillPCApp *AfxGetApp()
{
    return g_pApp;
}

CQuillPCApp::CQuillPCApp()
{
    g_pApp = this;
}

CQuillPCApp::~CQuillPCApp()
{
    ExitInstance();
    if (g_pApp == this)
        g_pApp = nullptr;
}

bool CQuillPCApp::InitInstance(const QStringList &arguments, bool bShowMainWindow)
{
    // Install directory from the settings, else the data folder the program was installed or
    // built with. Relative names are taken from it.
    // A project named on the command line is relative to where the program was started, not to
    // the install directory it moves into below.
    const QString commandLineFile =
        !arguments.isEmpty() && !arguments.front().isEmpty() ? QFileInfo(arguments.front()).absoluteFilePath() : QString();

    CDib::SetMessageHandler(&ShowDibMessage);
    // A close or a read's end waits for the menus of Qt's own widgets too: a scroll bar's menu
    // open on a project's view would otherwise see the view go under it.
    platform::CountWidgetContextMenus();

    // Constructing QApplication gave the C library the desktop's locale, and with it a decimal
    // comma on many desktops. Numbers are shown and read with a point everywhere; the texts follow
    // the language library, and Qt's own number texts its QLocale, which this leaves alone.
    if (const char *numeric = std::setlocale(LC_NUMERIC, nullptr))
        m_strNumericLocale = numeric;
    std::setlocale(LC_NUMERIC, "C");

    // The system's serial ports, asked for in the background: the port dialog lists them at once.
    comm::CPortScan::Start();

    const platform::CSettings settings;
    // An empty "Path" names no folder: it counts as missing.
    const std::optional<QString> stored = settings.InstallPath();
    const QString path = stored && !stored->isEmpty() ? *stored : platform::DefaultInstallDir();
    QDir::setCurrent(path);
    g_strInstallDir = WithoutTrailingSeparator(path);

    // The language library: every menu, dialog text, string and picture comes from it.
    const QString library = settings.LanguageName().value_or(kDefaultLibrary);
    if (!platform::LoadCurrentLibrary(g_strInstallDir, library)) {
        g_strLanguageDll.clear();
        m_dlgMessage.m_strText = platform::BuiltInLibraryMissingText();
        m_dlgMessage.DoModal();
        return false;
    }
    g_strLanguageDll = library;
    m_bLibraryLoaded = true;
    m_pQtTranslator = platform::InstallQtTranslations(library);
    platform::SetProjectCodePage(settings.EffectiveCodePage());

    // Every window of the program carries its own icon.
    QApplication::setWindowIcon(ProgramIcon());

    // The document template and the main frame.
    m_pMainFrame = std::make_unique<CMainFrame>();
    SetMainWnd(m_pMainFrame.get());
    m_pDocTemplate = std::make_unique<CDocTemplate>(m_pMainFrame->MdiArea());
    g_pDocTemplate = m_pDocTemplate.get();
    if (!m_pMainFrame->LoadFrame(IDR_MAINFRAME)) {
        m_dlgMessage.m_strText = app::LoadString(IDS_CANNOT_OPEN_FILE);
        m_dlgMessage.DoModal();
        return false;
    }
    ConnectCommands();
    AddRecentFilesToMenu();
    connect(m_pMainFrame->MdiArea(), &QMdiArea::subWindowActivated, this, [this] { OnActiveFrameChanged(); });
    connect(m_pMainFrame.get(), &CMainFrame::FilesDropped, this, [this](const QStringList &paths) {
        for (const QString &p : paths)
            OpenProject(p);
    });

    // The command line: one optional project file. A file that cannot be opened has been
    // reported; the program runs on without a project.
    if (!commandLineFile.isEmpty())
        OpenProject(commandLineFile);

    if (bShowMainWindow)
        m_pMainFrame->showMaximized();

    // The 16x16 font, open for the whole run. The LCD vocabulary is read from it once, here, for
    // every view: the view of a project named on the command line exists already.
    g_clipGlyphs = {};
    m_pFontFile = std::make_unique<QFile>(InstallFilePath(QStringLiteral("CHS16.FON")));
    if (m_pFontFile->open(QIODevice::ReadOnly)) {
        g_pFontFile = m_pFontFile.get();
        if (!LoadHzGlyphs(*m_pFontFile)) {
            m_dlgMessage.m_strText = app::LoadString(IDS_BAD_FILE);
            m_dlgMessage.DoModal();
        }
    } else {
        m_pFontFile.reset();
        g_pFontFile = nullptr;
        m_dlgMessage.m_strText = app::LoadString(IDS_CANNOT_OPEN_FILE);
        m_dlgMessage.DoModal();
    }

    ProcessHandOverFile();
    return true;
}

int CQuillPCApp::ExitInstance()
{
    if (m_pAbout)
        delete m_pAbout.data();
    app::DropClose();
    if (m_pDocTemplate)
        m_pDocTemplate->CloseAllDocuments();
    if (g_pDocTemplate == m_pDocTemplate.get())
        g_pDocTemplate = nullptr;
    if (AfxGetMainWnd() == m_pMainFrame.get())
        SetMainWnd(nullptr);
    m_pMainFrame.reset();
    m_pDocTemplate.reset();
    if (g_pFontFile == m_pFontFile.get())
        g_pFontFile = nullptr;
    m_pFontFile.reset();
    m_pQtTranslator.reset();
    // The recent-file list may still be on its way to the store.
    platform::FlushSettings();
    if (!m_strNumericLocale.empty()) {
        std::setlocale(LC_NUMERIC, m_strNumericLocale.c_str());
        m_strNumericLocale.clear();
    }
    return 0;
}

void CQuillPCApp::ConnectCommands()
{
    platform::CCommandRegistry &commands = m_pMainFrame->Commands();
    commands.OnCommand(ID_APP_ABOUT, [this] { OnAppAbout(); });
    // No project is made or opened under a live controller: the File menu is off while online,
    // and so are these on the tool bar. Closing all projects waits for online mode and the
    // simulation to end as well.
    const auto updateOpen = [this](QAction &action) {
        const CQuillPCView *view = m_pDocTemplate->ActiveView();
        action.setEnabled(!(view && view->m_bOnline));
    };
    const auto updateCloseAll = [this](QAction &action) {
        const CQuillPCView *view = m_pDocTemplate->ActiveView();
        action.setEnabled(!(view && (view->m_bOnline || view->m_bSimulate)));
    };
    commands.OnCommand(ID_FILE_NEW_MODEL, [this] { OnFileNewModel(); }, updateOpen);
    commands.OnCommand(ID_FILE_NEW, [this] { m_pDocTemplate->OpenDocumentFile(QString()); }, updateOpen);
    commands.OnCommand(ID_FILE_OPEN, [this] { OnFileOpen(); }, updateOpen);
    commands.OnCommand(ID_FILE_CLOSE_ALL, [this] { OnFileCloseAll(); }, updateCloseAll);
    commands.OnCommand(ID_FILE_PRINT_SETUP, [this] { printing::RunPrintSetup(m_pMainFrame.get()); });
    const auto activeDoc = [this]() -> CQuillPCDoc * {
        CQuillPCView *view = m_pDocTemplate->ActiveView();
        return view ? view->GetDocument() : nullptr;
    };
    commands.OnCommand(ID_FILE_CLOSE, [activeDoc] {
        if (CQuillPCDoc *doc = activeDoc())
            doc->OnFileClose();
    });
    const auto updateSave = [activeDoc](QAction &action) {
        CQuillPCDoc *doc = activeDoc();
        action.setEnabled(doc && doc->OnUpdateFileSave());
    };
    commands.OnCommand(
        ID_FILE_SAVE,
        [activeDoc] {
            if (CQuillPCDoc *doc = activeDoc())
                doc->OnFileSave();
        },
        updateSave);
    commands.OnCommand(
        ID_FILE_SAVE_AS,
        [activeDoc] {
            if (CQuillPCDoc *doc = activeDoc())
                doc->OnFileSaveAs();
        },
        updateSave);
    for (int nID : {ID_LANGUAGE_ENGLISH, ID_LANGUAGE_SIMPLIFIED, ID_LANGUAGE_TRADITIONAL}) {
        commands.OnCommand(nID, [this, nID] { OnLanguage(nID); }, [this, nID](QAction &action) {
            action.setCheckable(true);
            action.setChecked(OnUpdateLanguage(nID));
        });
    }
    for (int i = 0; i < platform::kRecentFileCount; ++i) {
        commands.OnCommand(ID_FILE_MRU_FIRST + i, [this, i] {
            const QStringList files = platform::CSettings().RecentFiles();
            if (i >= files.size())
                return;
            // A file removed since the menu was built has been reported; it leaves the list.
            if (!OpenProject(files[i]) && !QFileInfo::exists(files[i]))
                OnActiveFrameChanged();
        });
    }
}

void CQuillPCApp::AddRecentFilesToMenu()
{
    const QList<QAction *> top = m_pMainFrame->menuBar()->actions();
    if (top.isEmpty() || !top.front()->menu())
        return;
    QMenu *file = top.front()->menu();
    QAction *exit =
        m_pMainFrame->Commands().HasAction(ID_APP_EXIT) ? &m_pMainFrame->Commands().Action(ID_APP_EXIT) : nullptr;
    // Projects deleted or moved away since they were used are not offered again.
    const QStringList files = platform::CSettings().RemoveMissingRecentFiles();
    for (int i = 0; i < files.size() && i < platform::kRecentFileCount; ++i) {
        QAction &action = m_pMainFrame->Commands().Action(ID_FILE_MRU_FIRST + i);
        action.setText(QStringLiteral("&%1 %2").arg(i + 1).arg(QFileInfo(files[i]).fileName()));
        action.setStatusTip(QDir::toNativeSeparators(files[i]));
        file->insertAction(exit, &action);
    }
    if (!files.isEmpty())
        file->insertSeparator(exit);
}

void CQuillPCApp::OnActiveFrameChanged()
{
    // The project menu while a project window is active, the start menu otherwise.
    const bool bProject = m_pDocTemplate && m_pDocTemplate->ActiveFrame();
    m_pMainFrame->LoadMenu(bProject ? IDR_PROJECTTYPE : IDR_MAINFRAME);
    AddRecentFilesToMenu();
    m_pMainFrame->OnPaint();
}

// Commands ---------------------------------------------------------------------------------------

void CQuillPCApp::OnAppAbout()
{
    if (m_pAbout)
        delete m_pAbout.data();
    auto *about = new QDialog(m_pMainFrame.get());
    about->setAttribute(Qt::WA_DeleteOnClose);
    about->setObjectName(QStringLiteral("CAboutDlg"));
    about->setWindowTitle(app::DialogCaption(IDD_ABOUTBOX));
    auto *layout = new QVBoxLayout(about);
    layout->addWidget(new QLabel(platform::LoadResString(IDR_MAINFRAME).section(QLatin1Char('\n'), 0, 0), about));
    // Which build a user runs is what a report of a fault needs first.
    QString version = app::DialogControlText(IDD_ABOUTBOX, IDC_ABOUT_VERSION);
    if (!version.contains(QLatin1String("%1")))
        version = QStringLiteral("%1");
    auto *versionLabel = new QLabel(version.arg(app::ProgramVersion()), about);
    versionLabel->setObjectName(QString::number(IDC_ABOUT_VERSION));
    layout->addWidget(versionLabel);
    QString ok = app::DialogControlText(IDD_ABOUTBOX, 1);
    auto *button = new QPushButton(ok.isEmpty() ? QStringLiteral("OK") : ok, about);
    connect(button, &QPushButton::clicked, about, &QDialog::close);
    layout->addWidget(button);
    about->adjustSize();
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect s = screen->geometry();
        about->move(s.width() / 2 - about->width() / 2, s.height() / 2 - about->height() / 2);
    }
    about->show();
    m_pAbout = about;
}

void CQuillPCApp::OnFileNewModel()
{
    g_bSkipModelDialog = 0;
    // The files the new document will read: the description file of the library in use and the
    // model type file.
    const QString descriptionFile = modelfiles::GetSpecFileName(g_strLanguageDll);
    const bool bSpec = !descriptionFile.isEmpty() && QFile(InstallFilePath(descriptionFile)).open(QIODevice::ReadOnly);
    const bool bTypes = QFile(InstallFilePath(QStringLiteral("Tarvik.typ"))).open(QIODevice::ReadOnly);
    if (!bSpec || !bTypes) {
        m_dlgMessage.m_strText = app::LoadString(IDS_CANNOT_OPEN_FILE);
        m_dlgMessage.DoModal();
        return;
    }
    g_pNewDocView = m_pDocTemplate->ActiveView();
    m_pDocTemplate->OpenDocumentFile(QString());
}

void CQuillPCApp::OnFileOpen()
{
    app::FileDialogRequest request;
    request.filter = app::ProjectFileFilter();
    request.defaultSuffix = QStringLiteral("kfb");
    const std::optional<QString> chosen = app::RunFileDialog(request);
    if (chosen)
        OpenProject(*chosen);
}

CQuillPCDoc *CQuillPCApp::OpenProject(const QString &path)
{
    if (QFileInfo(path).suffix().toUpper() != QLatin1String("KFB")) {
        CMessageDlg box;
        box.m_strText = app::LoadString(IDS_BAD_FILE);
        box.m_strCaption = app::LoadString(IDS_FILE_ERROR_CAPTION);
        box.DoModal();
        return nullptr;
    }
    CQuillPCDoc *doc = m_pDocTemplate->FindDocument(path);
    if (doc) {
        if (CChildFrame *frame = doc->GetFrame())
            frame->ActivateFrame();
    } else {
        doc = m_pDocTemplate->OpenDocumentFile(path);
    }
    if (doc)
        m_pMainFrame->SetPaneText(0, QFileInfo(path).fileName());
    return doc;
}

void CQuillPCApp::OnFileCloseAll()
{
    app::CloseProjects(app::CloseRequest(m_pDocTemplate->GetDocuments(), app::CloseKind::EachProject));
}

void CQuillPCApp::OnLanguage(int nID)
{
    CConfirmDlg confirm;
    confirm.m_strText = app::LoadString(IDS_CONFIRM_LANGUAGE);
    if (confirm.DoModal() != 1)
        return;
    if (!platform::CSettings().SetLanguageName(LibraryOfCommand(nID))) {
        CMessageDlg box;
        box.m_strText = app::LoadString(IDS_LANGUAGE_NOT_STORED);
        box.DoModal();
    }
}

bool CQuillPCApp::OnUpdateLanguage(int nID) const
{
    switch (nID) {
    case ID_LANGUAGE_ENGLISH:
    case ID_LANGUAGE_SIMPLIFIED:
    case ID_LANGUAGE_TRADITIONAL:
        return g_strLanguageDll == LibraryOfCommand(nID);
    default:
        return false;
    }
}

// Hand-over file ----------------------------------------------------------------------------------

QStringList CQuillPCApp::HandOverFilePaths()
{
    QStringList paths{InstallFilePath(QStringLiteral("curfile.ini"))};
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (!data.isEmpty())
        paths << data + QStringLiteral("/curfile.ini");
    return paths;
}

void CQuillPCApp::ProcessHandOverFile()
{
    for (const QString &path : HandOverFilePaths()) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        QTextStream in(&file);
        const QString first = in.readLine();
        QString project;
        if (first == QLatin1String("1") && !in.atEnd())
            project = in.readLine();
        file.close();
        file.remove();
        if (!project.isEmpty())
            OpenProject(project);
        return;
    }
}
