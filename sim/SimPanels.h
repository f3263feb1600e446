#pragma once
// The modeless simulation panels: the digital I/O panel, the link (toggle) panel, the two analog
// input panels and the value dialog of one analog or high-speed input block. Each is a thin
// window over the view's I/O image and blocks; the rules they follow live in sim/PanelLogic.h.
// Controls are objects named by their template ids, so the shell and tests find them.
#include <QDialog>
#include <QPixmap>
#include <QWidget>

#include <array>
#include <string>

class CQuillPCView;
class CHoverButton;
class CMaskedEdit;
class QAbstractButton;
class QLabel;
class QSlider;
class QToolButton;

// An up-down control: a position in a range that its two arrows step by one. Every step reports
// the end of a thumb move with the new position, as the panels expect of a spin button.
class CSpinButton : public QWidget
{
    Q_OBJECT
public:
    explicit CSpinButton(QWidget *parent = nullptr);
    void SetRange(int nLow, int nHigh);
    void SetPos(int nPos);
    int GetPos() const { return m_nPos; }
    int Low() const { return m_nLow; }
    int High() const { return m_nHigh; }
    // One click on an arrow: +1 up, -1 down.
    void Step(int nDelta);

Q_SIGNALS:
    void scrolled(int nCode, int nPos);

private:
    int m_nLow = 0;
    int m_nHigh = 100;
    int m_nPos = 0;
};

// What the panels share: the owning view, a template's caption and texts, controls by id, and a
// keyboard that leaves the modeless window open (Enter and Escape do nothing).
class CSimPanelDlg : public QDialog
{
    Q_OBJECT
public:
    CQuillPCView *m_pView = nullptr;
    int TemplateId() const { return m_nTemplate; }
    QWidget *Control(int nId) const;

protected:
    CSimPanelDlg(int nTemplate, CQuillPCView *pView, QWidget *parent);
    QString ControlText(int nId) const;
    // Names a control by its id.
    template <class T>
    T *Named(T *pControl, int nId)
    {
        pControl->setObjectName(QString::number(nId));
        return pControl;
    }
    // The Close button (2): hides the window, which the panel's command shows again.
    QAbstractButton *AddCloseButton();
    void keyPressEvent(QKeyEvent *event) override;
    int ModelFlags() const;

    int m_nTemplate;
};

// Digital I/O panel (template 555): buttons for I1..I12, X1..X12, M1..M15, N1..N15 and lamps
// for Q1..Q8, Y1..Y12, each showing one of the four hidden pictures 1265..1268.
class CIOSimDlg : public CSimPanelDlg
{
    Q_OBJECT
public:
    explicit CIOSimDlg(CQuillPCView *pView, QWidget *parent = nullptr);

    // Every button and lamp shows its point of the view's I/O image.
    void UpdateStates(CQuillPCView &view);
    // A click on the button with that id.
    void OnCommand(int nId);
    // The point's block, when the diagram has one and nothing forced it this step.
    void SetOperandState(const std::string &prefix, int nIndex, int nState);
    // 1 when the control shows an "on" picture, 0 "off", -1 for no such control.
    int ShownState(int nId) const;

private:
    void Show(int nId, int nState);

    std::array<QPixmap, 4> m_pictures; // button on, button off, lamp on, lamp off
};

// Link panel (template 569): 64 buttons captioned "1" or "0" for the entries of the toggle table.
class CTogglePanelDlg : public CSimPanelDlg
{
    Q_OBJECT
public:
    explicit CTogglePanelDlg(CQuillPCView *pView, QWidget *parent = nullptr);

    void Refresh();
    void OnCommand(int nId);
    void Toggle(int nId);

    std::array<int, 64> m_anState{};
};

// Analog input panel (template 2000): Ai01..Ai04 with an edit, a spin button, a slider and the
// on and off lamps of the channel's digital echo on inputs 9 to 12.
class CAnalogInputDlg : public CSimPanelDlg
{
    Q_OBJECT
public:
    explicit CAnalogInputDlg(CQuillPCView *pView, QWidget *parent = nullptr);

    void SetChannelValue(int c, float fValue);
    void UpdateDigitalState(int c, int nPosition);
    void ApplyChannelValue(int c, float fValue);
    // Shows a value another window set for the channel; the echo follows it.
    void FollowChannel(int c, float fValue);
    void OnChangeValue(int c);
    void OnHScroll(int nCode, int nPos, int nSliderId);
    void OnVScroll(int nCode, int nPos, int nSpinId);
    // Lamp commands 2013..2020; false for ids of the default handling.
    bool OnCommand(int nId);
    // Channels shown for the model.
    int ChannelCount() const { return m_nChannels; }

    std::array<float, 4> m_fValue{};
    std::array<int, 4> m_bDigital{};

private:
    CMaskedEdit *Edit(int c) const;
    CSpinButton *Spin(int c) const;
    QSlider *Slider(int c) const;
    CHoverButton *Lamp(int c, bool bOn) const;
    // The echo input of the channel (I09 to I0C) takes the echo state.
    void ApplyEcho(int c);

    int m_nChannels = 4;
    bool m_bFollowing = false; // FollowChannel is writing the controls
};

// Analog simulation panel (template 846): Ai05..Ai08 with an edit, a slider and a spin button.
class CAnalogSimDlg : public CSimPanelDlg
{
    Q_OBJECT
public:
    explicit CAnalogSimDlg(CQuillPCView *pView, QWidget *parent = nullptr);

    void OnChangeValue(int c);
    void OnHScroll(int nCode, int nPos, int nSliderId);
    void OnVScroll(int nCode, int nPos, int nSpinId);
    void SetChannelValue(int c, float fValue);
    void ShowValue(int c, float fValue);
    // Shows a value another window set for the channel.
    void FollowChannel(int c, float fValue);

    std::array<float, 4> m_fValue{};

    static int EditId(int c);

private:
    CMaskedEdit *Edit(int c) const;
    CSpinButton *Spin(int c) const;
    QSlider *Slider(int c) const;

    bool m_bFollowing = false; // FollowChannel is writing the controls
};

// The value of one analog input (type 3) or high-speed input (type 4) block (template 568).
class CValueDlg : public CSimPanelDlg
{
    Q_OBJECT
public:
    explicit CValueDlg(CQuillPCView *pView, QWidget *parent = nullptr);

    void SetRangeByType();
    void ApplyValue();
    void OnHScroll(int nCode, int nPos);
    void OnVScroll(int nCode, int nPos);
    void OnChangeValue();
    // Shows the value another window set for the input.
    void FollowValue(float fValue);

    int m_nPos = 0;
    float m_fValue = 0;
    int m_nType = 4;
    int m_nItem = -1;

private:
    // The block's value from m_fValue: the run's, which the project does not store; the block
    // keeps its own.
    void UpdateBlock();

    bool m_bShowing = false; // ApplyValue is writing the edit
};
