#pragma once
#include "app/MainFrame.h"
#include "app/QuillPCDoc.h"
#include "model/OperandTable.h"
#include "platform/Dc.h"
#include "platform/DialogRunner.h"
#include "res/resource.h"
#include "support/ViewClicks.h"
#include "view/QuillPCView.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <gtest/gtest.h>

#include <memory>

// A real view on the offscreen platform with a project of a mid-sized model, driven by mouse
// events sent to its viewport as the window system would send them.
class ViewFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // I, Ai, Q, X, Y, H, HS-I, L, M, N, P, S, timers, counters, RTC, comparators.
        m_doc.m_pOperandTable = std::make_unique<COperandTable>(8, 4, 4, 4, 4, 2, 2, 2, 15, 15, 2, 1, 4, 4, 2, 2);
        m_view = std::make_unique<CQuillPCView>();
        m_view->SetDocument(&m_doc);
        m_view->setAttribute(Qt::WA_DontShowOnScreen);
        m_view->show();
        SetViewportSize(1200, 800);
    }

    void TearDown() override { m_view.reset(); }

    void SetViewportSize(int w, int h)
    {
        const QSize frame = m_view->size() - m_view->viewport()->size();
        m_view->resize(QSize(w, h) + frame);
        QApplication::processEvents();
        m_view->UpdateScrollSizes();
    }

    QWidget *Viewport() const { return m_view->viewport(); }

    // The client point that the view maps back to exactly this page point (the nearest one
    // when the zoom makes it unreachable).
    CPoint At(int px, int py) const { return ClientPointOf(*m_view, px, py); }

    void Send(QEvent::Type type, CPoint c, Qt::MouseButton button, Qt::MouseButtons buttons,
              Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        const QPointF local(c.x, c.y);
        QMouseEvent event(type, local, Viewport()->mapToGlobal(local), button, buttons, mods);
        QApplication::sendEvent(Viewport(), &event);
    }

    void Move(CPoint c, Qt::MouseButtons buttons = Qt::NoButton, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        Send(QEvent::MouseMove, c, Qt::NoButton, buttons, mods);
    }
    void Press(CPoint c) { Send(QEvent::MouseButtonPress, c, Qt::LeftButton, Qt::LeftButton); }
    void Release(CPoint c) { Send(QEvent::MouseButtonRelease, c, Qt::LeftButton, Qt::NoButton); }
    void DoubleClick(CPoint c)
    {
        Press(c);
        Release(c);
        Send(QEvent::MouseButtonDblClick, c, Qt::LeftButton, Qt::LeftButton);
        Release(c);
    }
    // Hover, press and release at one point, as a user's click.
    void Click(CPoint c)
    {
        Move(c);
        Press(c);
        Release(c);
    }
    void ClickPage(int px, int py) { Click(At(px, py)); }
    // Press at one page point, drag through a middle point to another, release.
    void DragPage(int x0, int y0, int x1, int y1)
    {
        const CPoint a = At(x0, y0);
        const CPoint b = At(x1, y1);
        Move(a);
        Press(a);
        Move({(a.x + b.x) / 2, (a.y + b.y) / 2}, Qt::LeftButton);
        Move(b, Qt::LeftButton);
        Release(b);
    }

    // Places a block of the type at a page point with its tool, as the user would; the dialog of
    // a timer, counter, clock or comparator is closed with OK, keeping the block's settings.
    int Place(int type, int px, int py)
    {
        m_view->OnTool(type);
        platform::ScopedDialogScript script;
        if (type >= 20 && type <= 23)
            script.Accept();
        ClickPage(px, py);
        m_view->OnToolPointer();
        return m_view->m_items.GetCount() - 1;
    }

    const CItemBase *Item(int i) const { return m_view->m_items.GetAt(i); }

    // Joins two pins directly, as a wire the project file or the wire tool would hold.
    void Wire(int fromPinId, int toPinId)
    {
        CPinInfo *pFrom = m_view->m_pins.FindById(fromPinId);
        CPinInfo *pTo = m_view->m_pins.FindById(toPinId);
        ASSERT_TRUE(pFrom && pTo);
        CWire wire;
        wire.m_strFrom = pFrom->m_strOwner;
        wire.m_strTo = pTo->m_strOwner;
        wire.m_nFromPin = fromPinId;
        wire.m_nToPin = toPinId;
        wire.ApplyDefaultRoute(*pFrom, *pTo);
        pFrom->m_nLinkCount += 1;
        pTo->m_nPeerPin = 1;
        pTo->m_strPeer = pFrom->m_strOwner;
        pTo->m_nPeerIndex = fromPinId;
        m_view->m_wires.Add(wire);
    }

    // Id of the pin of a block with that number and direction, 0 when none.
    int PinOf(const std::string &owner, const std::string &number, int direction) const
    {
        for (const CPinInfo &pin : m_view->m_pins) {
            if (pin.m_strOwner == owner && pin.m_strPin == number && pin.m_nDirection == direction)
                return pin.m_nId;
        }
        return 0;
    }

    QImage Render()
    {
        QImage image(Viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::magenta);
        QPainter painter(&image);
        CDC dc(painter);
        m_view->InvalidateView();
        m_view->DrawDiagram(&dc);
        return image;
    }

    CQuillPCDoc m_doc;
    std::unique_ptr<CQuillPCView> m_view;
};

// The view under a real main frame with its bars and status panes.
class FramedViewFixture : public ViewFixture
{
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        m_frame = std::make_unique<CMainFrame>();
        ASSERT_TRUE(m_frame->LoadFrame(IDR_PROJECTTYPE));
        SetMainWnd(m_frame.get());
    }
    void TearDown() override
    {
        m_view.reset();
        SetMainWnd(nullptr);
        m_frame.reset();
    }

    std::unique_ptr<CMainFrame> m_frame;
};
