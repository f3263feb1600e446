// A user's session with the whole program: a new project, blocks from the palettes, a wire,
// undo, all through the main frame's commands and mouse events on the project window's view.
#include "app/AppGlobals.h"
#include "app/DocTemplate.h"
#include "app/MainFrame.h"
#include "app/ModelSelectDlg.h"
#include "app/QuillPCApp.h"
#include "app/QuillPCDoc.h"
#include "platform/DialogRunner.h"
#include "platform/Settings.h"
#include "res/resource.h"
#include "view/QuillPCView.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QMouseEvent>
#include <QToolBar>
#include <gtest/gtest.h>

namespace {

void Click(QWidget *target, QPoint at)
{
    for (QEvent::Type type : {QEvent::MouseMove, QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
        QMouseEvent event(type, QPointF(at), target->mapToGlobal(QPointF(at)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }
}

} // namespace

TEST(EditorSession, PlaceFromThePalettesWireAndUndoThroughTheMainFrame)
{
    // Start-up moves into the install directory; the tests after this one expect to stay put.
    struct RestoreDirectory
    {
        QString path = QDir::currentPath();
        ~RestoreDirectory() { QDir::setCurrent(path); }
    } restore;
    platform::ScopedTestSettings settings;
    platform::ScopedDialogScript script;
    CQuillPCApp app;
    ASSERT_TRUE(app.InitInstance({}, false));
    CMainFrame *frame = app.MainFrame();
    ASSERT_NE(frame, nullptr);
    frame->resize(1400, 1000);
    frame->show();

    script.Then([](QDialog &d) { static_cast<CModelSelectDlg &>(d).ModelCombo()->setCurrentIndex(0); }).Accept();
    app.OnFileNewModel();
    QApplication::processEvents();
    ASSERT_EQ(g_pDocTemplate->GetDocuments().size(), 1u);
    CQuillPCView *view = g_pDocTemplate->ActiveView();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(CQuillPCView::ActiveDiagramView(), view) << "the project window's activation reached the view";
    EXPECT_TRUE(frame->m_wndDiagramBar->isVisible());

    // The I/O palette: its default tool is the digital input.
    QAction &io = frame->Commands().Action(ID_PALETTE_IO);
    io.trigger();
    EXPECT_TRUE(frame->m_wndIoPalette->isVisible());
    EXPECT_TRUE(io.isChecked());
    const auto client = [&](int px, int py) {
        const view::Pt c = view->Mapping().PageToClient(px, py);
        return QPoint(c.x + 1, c.y + 1);
    };
    Click(view->viewport(), client(100, 100));
    frame->Commands().Action(ID_TOOL_OUTPUT).trigger();
    Click(view->viewport(), client(400, 100));
    ASSERT_EQ(view->m_items.GetCount(), 2);
    EXPECT_EQ(view->m_items[0]->m_strName, "I01");
    EXPECT_EQ(view->m_items[1]->m_strName, "Q01");

    // The wire tool from the diagram bar joins the input's output to the output's input.
    frame->Commands().Action(ID_TOOL_WIRE).trigger();
    EXPECT_FALSE(frame->m_wndIoPalette->isVisible());
    const CPinInfo &out = view->m_pins[0];
    const CPinInfo &in = view->m_pins[2];
    Click(view->viewport(), client(out.m_nX, out.m_nY));
    Click(view->viewport(), client(in.m_nX, in.m_nY));
    ASSERT_EQ(view->m_wires.GetCount(), 1);
    EXPECT_TRUE(view->GetDocument()->IsModified());

    QAction &undo = frame->Commands().Action(ID_EDIT_UNDO);
    EXPECT_TRUE(undo.isEnabled());
    undo.trigger();
    EXPECT_EQ(view->m_wires.GetCount(), 0);
    frame->Commands().Action(ID_EDIT_REDO).trigger();
    EXPECT_EQ(view->m_wires.GetCount(), 1);

    frame->Commands().Action(ID_TOOL_POINTER).trigger();
    // The working directory is the install directory now: the picture goes elsewhere.
    frame->grab().save(QDir::temp().filePath("editor_session.png"));
}
