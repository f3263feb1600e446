#pragma once

// What a print job tells the view's print operations: the printer, the page range and the
// page being printed with its drawing rectangle.

#include "platform/Geometry.h"

class QPrinter;

struct CPrintInfo
{
    QPrinter *m_pPrinter = nullptr; // the job's printer or PDF writer; null when pages go to an image
    bool m_bPreview = false;        // the pages go to the print preview
    bool m_bDirect = false;         // no print dialog: the printer is set up already
    int m_nMinPage = 1;
    int m_nMaxPage = 0;             // pages of the job, set by the view's preparation
    int m_nFromPage = 1;            // range the user chose; m_nToPage 0 means up to the last page
    int m_nToPage = 0;
    int m_nCurPage = 1;             // page being printed, from 1
    CRect m_rectDraw;               // drawing rectangle of the page, device units, top-left (0, 0)

    void SetMaxPage(int nMaxPage) { m_nMaxPage = nMaxPage; }
    int GetMaxPage() const { return m_nMaxPage; }
    // Last page to print: the chosen end, clamped to the job.
    int LastPage() const { return m_nToPage > 0 && m_nToPage < m_nMaxPage ? m_nToPage : m_nMaxPage; }
};
