#pragma once
#include "model/Dib.h"
#include "model/Geometry.h"
#include "model/ItemType.h"

#include <memory>
#include <string>

class CDC;

// Picture id by run-time state: off when the state is 0, on, or on-alternative with m_bStateAlt.
int PictureByState(int nState, int bStateAlt, int nOff, int nOn, int nOnAlt);

// Base of every block of a diagram. Blocks are identified by name in pins and wires and by their
// index in the view's block list elsewhere. Texts are bytes in the project's code page.
class CItemBase
{
public:
    CItemBase() = default;
    virtual ~CItemBase() = default;
    CItemBase(const CItemBase &) = delete;
    CItemBase &operator=(const CItemBase &) = delete;

    // A new block of the same class holding the stored and copied fields of this one; run-time
    // state, page fields and selection start as in a new block. The base class returns null.
    virtual std::unique_ptr<CItemBase> Clone() const { return nullptr; }

    virtual void SetName(std::string strName) { m_strName = std::move(strName); }
    virtual void SetComment(std::string strComment) { m_strComment = std::move(strComment); }
    virtual void SetExtraText(std::string strExtra) { m_strExtra = std::move(strExtra); }

    // Screen drawing: diagram point (u, v) lands at trunc(zoom * u - scroll + org).
    virtual void Draw(CDC *pDC, int orgX, int orgY, int scrollX, int scrollY, float zoom);
    // Printer drawing: the picture always comes from the base language library.
    void DrawPrint(CDC *pDC, int orgX, int orgY, int scrollX, int scrollY, float zoom);

    // Point test over the picture's drawn content (x + 6 .. x + 54 by y .. y + 60).
    bool HitTest(int x, int y) const;
    // Rectangle test over the block's full square.
    bool HitTestRect(CRect rc) const;

    // Picture id for the current state from the base picture table, 0 when the type has none.
    int PictureId() const;
    // Size of the block in diagram units (60 x 60; a wire junction 48 x 24).
    int Width() const;
    int Height() const;

    // --- stored and edited fields ---
    CDib m_dib;                // printed picture, refilled at each printed drawing
    int m_bPlaced = 0;         // the automatic layout gave the block its grid cell
    float m_fFactor = 1.0f;    // carried through copies and files; nothing reads it
    int m_bSelected = 0;       // selected; drawing adds the selection marks
    int m_nType = 0;           // ItemType code
    std::string m_strName;     // operand name, key for pins and wires
    std::string m_strComment;  // drawn above the block
    std::string m_strExtra;    // value caption of the last drawing; not stored in files
    int m_nX = 0;              // left edge, diagram units
    int m_nY = 20;             // top edge, diagram units, across all pages

    // --- run-time state (simulation and monitoring) ---
    int m_nRunFlag = 0;        // simulator's per-type flag
    int m_nState = 0;          // 0 off, otherwise on (or a value for value blocks)
    int m_bEvaluated = 0;      // evaluated in the current step
    int m_bEvaluating = 0;     // being evaluated: cuts feedback loops
    int m_nPrevState = 0;      // state of the previous step / before the last toggle
    int m_bForced = 0;         // state set from outside the evaluator for this step

    int m_nInputCount = 0;     // pin count used to space the input pins

    // --- drawing results ---
    CPoint m_ptScreen;         // device top-left of the last drawing, without scroll
    int m_nPage = 0;           // 1-based page, computed by every drawing
    int m_nPage2 = 0;          // second page a straddling block is also drawn on; only grows
    int m_nDrawPage = 0;       // page being drawn, set by the block list
    int m_bPageMode = 0;       // drawing shifts the block's own page to the top (printing)
    int m_bStateAlt = 0;       // with a state on: the alternative picture set
    int m_bShowCurrent = 0;    // run-time values are shown (online, panel)

protected:
    // Copies the fields every Clone copies: factor, input count, type, position and the three texts.
    void CopyBaseTo(CItemBase &copy) const;

    // Drawing helpers shared by the captioned blocks.
    friend class CItemDrawer;
};
