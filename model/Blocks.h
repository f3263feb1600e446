#pragma once
#include "model/Item.h"

#include <array>
#include <cstdint>
#include <string>

// One class per block type code. Each constructor sets its type code and input count as the
// factories do, so a block built directly is already consistent. Fields marked "not copied"
// return to their construction values in a Clone.

// 2: digital input I.
class CInput : public CItemBase
{
public:
    CInput();
    std::unique_ptr<CItemBase> Clone() const override;
    int m_nRunValue = 0; // clicked while simulating or monitoring; not copied
};

// 3: analog input Ai.
class CAinput : public CItemBase
{
public:
    CAinput();
    std::unique_ptr<CItemBase> Clone() const override;
    void Draw(CDC *pDC, int orgX, int orgY, int scrollX, int scrollY, float zoom) override;
    std::string Caption() const;
    // The value the block shows: the run's while the diagram runs or a controller's values are
    // shown (online), else its own.
    float ShownValue() const { return m_bStateAlt || m_bShowCurrent ? m_fRunValue : m_fValue; }
    float m_fRunValue = 0.0f; // value of the running simulation or the controller; not copied
    float m_fValue = 0.0f;    // the block's own value, where a run starts; copied and stored
    int m_nFixed = 16;
};

// 4: high-speed input HS-I.
class CHSInput : public CItemBase
{
public:
    CHSInput();
    std::unique_ptr<CItemBase> Clone() const override;
    void Draw(CDC *pDC, int orgX, int orgY, int scrollX, int scrollY, float zoom) override;
    std::string Caption() const;
    // The value the block shows: the run's while the diagram runs, else its own.
    int ShownValue() const { return m_bStateAlt ? m_nRunValue : m_nValue; }
    int m_nValue = 1;     // the block's own value, where a run starts; copied and stored
    int m_nRunValue = 1;  // value of the running simulation, shown while it runs; not copied
    int m_nPrevValue = 1; // run value of the previous step; not copied
};

// 5: digital output Q.
class COutput : public CItemBase
{
public:
    COutput();
    std::unique_ptr<CItemBase> Clone() const override;
};

// 6: X input.
class CX : public CItemBase
{
public:
    CX();
    std::unique_ptr<CItemBase> Clone() const override;
    int m_nFixed = 16;
    int m_nRunValue = 0; // not copied
};

// 7: Y output.
class CYOut : public CItemBase
{
public:
    CYOut();
    std::unique_ptr<CItemBase> Clone() const override;
    int m_nFixed = 16;
};

// 8: marker M.
class CMarker : public CItemBase
{
public:
    CMarker();
    std::unique_ptr<CItemBase> Clone() const override;
    int m_nFixed = 16;
    int m_nRunValue = 0; // not copied
};

// 9: marker N.
class CNMarker : public CItemBase
{
public:
    CNMarker();
    std::unique_ptr<CItemBase> Clone() const override;
    int m_nRunValue = 0; // not copied
};

// 10: HMI message screen H: 4 lines of 12 cells.
class CHMI : public CItemBase
{
public:
    static constexpr int kCells = 48;
    CHMI();
    std::unique_ptr<CItemBase> Clone() const override;
    // Extra drawing hook of the HMI class; draws nothing.
    virtual void DrawScreen(CDC *, int, int, int, float) {}
    int m_nSetting = 0; // 0 the screen is shown; copied and stored
    int m_nFixed = 16;
    std::array<LcdCode, kCells> m_cellAttr;        // glyph code per cell, row by row
    std::array<std::uint8_t, kCells> m_cellChar;   // tag byte per cell (never text)
};

// 11: PWM P.
class CPWM : public CItemBase
{
public:
    CPWM();
    std::unique_ptr<CItemBase> Clone() const override;
    void Draw(CDC *pDC, int orgX, int orgY, int scrollX, int scrollY, float zoom) override;
    std::string Caption() const;
    std::array<int, 8> m_nHigh; // "t:" of each step, 0 each
    std::array<int, 8> m_nLow;  // "T:" of each step, 1 each
    int m_nPrevMode = 0;        // not copied
    int m_nMode = 0;            // selected step 0..7; neither copied nor stored
    int m_nFixed = 16;
};

// 12: shift S.
class CShift : public CItemBase
{
public:
    CShift();
    std::unique_ptr<CItemBase> Clone() const override;
    int m_nOutputKind = 0;       // 0 drives Q outputs, otherwise Y
    int m_nOutputCount = 8;      // number of outputs
    int m_nPrevOutputBank = 0;   // not copied
    int m_nPrevOutputCount = 8;  // not copied
};

// 13: I/O link L.
class CLink : public CItemBase
{
public:
    CLink();
    std::unique_ptr<CItemBase> Clone() const override;
    int m_nAddressMode = 0; // 0: station and first address follow the ID number (and: send)
    int m_nParam1 = 0;      // kind 0..5 = I, X, Q, Y, M, N
    int m_nParam2 = 1;      // first point number
    int m_nAddress = 1;     // first address
    int m_nParam3 = 8;      // number of points
    int m_nStation = 0;     // station number modulo 8
};

// 14, 15: constant inputs.
class CHighInput : public CItemBase
{
public:
    CHighInput();
    std::unique_ptr<CItemBase> Clone() const override;
};

class CLowInput : public CItemBase
{
public:
    CLowInput();
    std::unique_ptr<CItemBase> Clone() const override;
};

// 16 to 19: pulse, RS trigger, D and d blocks.
class CPulse : public CItemBase
{
public:
    CPulse();
    std::unique_ptr<CItemBase> Clone() const override;
};

class CRSTrigger : public CItemBase
{
public:
    CRSTrigger();
    std::unique_ptr<CItemBase> Clone() const override;
};

class CDif : public CItemBase
{
public:
    CDif();
    std::unique_ptr<CItemBase> Clone() const override;
};

class CDdif : public CItemBase
{
public:
    CDdif();
    std::unique_ptr<CItemBase> Clone() const override;
};

// 20: timer T.
class CTimer : public CItemBase
{
public:
    CTimer();
    std::unique_ptr<CItemBase> Clone() const override;
    void Draw(CDC *pDC, int orgX, int orgY, int scrollX, int scrollY, float zoom) override;
    std::string Caption() const;
    int PictureIdFor() const;
    // The current values the block shows: the controller's while online, else its own (which a
    // simulation runs on).
    float ShownCurrent1() const { return m_bShowCurrent ? m_fLiveCurrent1 : m_fCurrent1; }
    float ShownCurrent2() const { return m_bShowCurrent ? m_fLiveCurrent2 : m_fCurrent2; }
    int m_nMode = 0;            // mode 6 uses two times and two numbers
    int m_nTimeBase1 = 0;       // 0 = 0.01 s, 1 = 0.1 s, other = 1 s / 1 min
    int m_nTimeBase2 = 0;
    float m_fCurrent1 = 0.0f;   // current values (run time, copied)
    float m_fCurrent2 = 0.0f;
    float m_fLiveCurrent1 = 0.0f; // the controller's current values while online; not copied
    float m_fLiveCurrent2 = 0.0f;
    float m_fRunPreset1 = 0.0f; // run-time copies of the presets (copied)
    float m_fRunPreset2 = 0.0f;
    int m_bRunning = 0;         // simulator state (copied)
    int m_bRunning2 = 0;
    int m_nElapsed = 0;
    int m_nElapsed2 = 0;
    float m_fPreset1 = 0.0f;
    float m_fPreset2 = 0.0f;
    int m_nFixed = 16;
    int m_nNumber = 0;          // timer number
    int m_nNumber2 = 0;         // second timer number (mode 6)
};

// 21: counter C.
class CCounter : public CItemBase
{
public:
    CCounter();
    std::unique_ptr<CItemBase> Clone() const override;
    void Draw(CDC *pDC, int orgX, int orgY, int scrollX, int scrollY, float zoom) override;
    // Builds the caption; clears a current fixed time that is not positive, as the drawing does.
    std::string Caption();
    int PictureIdFor() const;
    // The count the block shows: the controller's while online, else its own (which a simulation
    // counts with).
    int ShownCurrent() const { return m_bShowCurrent ? m_nLiveCurrent : m_nCurrent; }
    int m_nCurrent = 0;            // copied
    int m_nLiveCurrent = 0;        // the controller's count while online; not copied
    int m_nPreset = 0;
    int m_nMode = 0;               // 0..7; mode 7 uses fixed time and limits
    int m_nRunPreset = 0;          // run-time copies: not copied
    float m_fFixedTime = 0.0f;
    float m_fRunFixedTime = 0.0f;
    int m_nLower = 0;
    int m_nRunLower = 0;
    int m_nUpper = 0;
    int m_nRunUpper = 0;
    int m_nRunState = 0;           // simulator state (copied)
    float m_fCurFixedTime = 0.0f;  // current fixed time of mode 7; not copied
    int m_bFirstScan = 1;          // a copy starts with 1
    int m_nNumber = 0;
};

// 22: real-time clock switch R.
class CRTC : public CItemBase
{
public:
    CRTC();
    std::unique_ptr<CItemBase> Clone() const override;
    void Draw(CDC *pDC, int orgX, int orgY, int scrollX, int scrollY, float zoom) override;
    std::string Caption() const;
    int m_nMode = 0;        // 2 switches on dates, the others on weekdays and times
    int m_nDayFrom = 0;     // 0 Sunday .. 6 Saturday
    int m_nDayTo = 0;
    int m_nRunState = 0;    // simulator state (copied)
    std::string m_strOffYear = "03";
    std::string m_strOnYear = "03";
    int m_nOffDay = 1;
    int m_nOffHour = 0;
    int m_nOffMinute = 0;
    int m_nOffMonth = 1;
    int m_nOnDay = 1;
    int m_nOnHour = 0;
    int m_nOnMinute = 0;
    int m_nOnMonth = 1;
    // Run-time copies in effect for a simulation step; not copied.
    int m_nRunOffDay = 0;
    int m_nRunOffHour = 0;
    int m_nRunOffMinute = 0;
    int m_nRunOffMonth = 0;
    int m_nRunOnDay = 0;
    int m_nRunOnHour = 0;
    int m_nRunOnMinute = 0;
    int m_nRunOnMonth = 0;
    int m_nRunDayFrom = 0;
    int m_nRunDayTo = 0;
    std::string m_strRunOffYear;
    std::string m_strRunOnYear;
    int m_nNumber = 0;
};

// 23: analog comparator G.
class CAnalogCompare : public CItemBase
{
public:
    CAnalogCompare();
    std::unique_ptr<CItemBase> Clone() const override;
    void Draw(CDC *pDC, int orgX, int orgY, int scrollX, int scrollY, float zoom) override;
    std::string Caption() const;
    int PictureIdFor() const;
    // The compared values the block shows: the run's while the diagram runs or a controller's
    // values are shown (online), else its own.
    float ShownValue1() const { return m_bStateAlt || m_bShowCurrent ? m_fRunValue1 : m_fValue1; }
    float ShownValue2() const { return m_bStateAlt || m_bShowCurrent ? m_fRunValue2 : m_fValue2; }
    int m_nMode = 0;
    float m_fValue1 = 0.0f; // the block's own values, as its dialog sets them (copied)
    float m_fValue2 = 0.0f;
    float m_fRunValue1 = 0.0f; // compared values of the run's last evaluation or of the controller; not copied
    float m_fRunValue2 = 0.0f;
    float m_fRef = 0.0f;    // reference value
    int m_nParam = 1;       // parameter edited with the reference
    float m_fRunRef = 0.0f; // not copied
    int m_nNumber = 0;
};

// 24 to 31: logic gates.
class CAnd : public CItemBase
{
public:
    CAnd();
    std::unique_ptr<CItemBase> Clone() const override;
};

class CAndEdge : public CItemBase
{
public:
    CAndEdge();
    std::unique_ptr<CItemBase> Clone() const override;
    int m_nFixed = 16;
};

class CNAnd : public CItemBase
{
public:
    CNAnd();
    std::unique_ptr<CItemBase> Clone() const override;
    int m_nFixed = 16;
};

class CNAndEdge : public CItemBase
{
public:
    CNAndEdge();
    std::unique_ptr<CItemBase> Clone() const override;
};

class COR : public CItemBase
{
public:
    COR();
    std::unique_ptr<CItemBase> Clone() const override;
};

class CNOR : public CItemBase
{
public:
    CNOR();
    std::unique_ptr<CItemBase> Clone() const override;
};

class CXOR : public CItemBase
{
public:
    CXOR();
    std::unique_ptr<CItemBase> Clone() const override;
};

class CNOT : public CItemBase
{
public:
    CNOT();
    std::unique_ptr<CItemBase> Clone() const override;
};

// 36: one half of a wire junction pair (48 x 24 units).
class CSplitBlock : public CItemBase
{
public:
    CSplitBlock();
    std::unique_ptr<CItemBase> Clone() const override;
    void Draw(CDC *pDC, int orgX, int orgY, int scrollX, int scrollY, float zoom) override;
    int PictureIdFor() const;
    int m_nValue = 0; // 0 entry half, 1 exit half
};

// Registered classes without type code; nothing creates them.
class CSet : public CItemBase
{
};

class CReset : public CItemBase
{
};

