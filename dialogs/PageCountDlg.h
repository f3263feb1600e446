#pragma once
#include <QDialog>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>

class CItemList;
class CQuillPCView;
class QComboBox;

namespace pagecount {

// The highest page that holds a block (1 for a diagram without blocks), from each block's top as
// the painter pages it; a block not yet drawn counts as well.
int HighestPage(const CItemList &items);

// Choosing nSel + 1 pages leaves blocks outside the diagram: the user must confirm it.
bool NeedsConfirmation(int nSel, int nHighestPage);

// List position to return to when that question is cancelled.
int PositionAfterCancel(int nPagesAtOpen, int nHighestPage);

// Where the view's modeless dialogs open: centred on the view's width and a third of the way
// down its height, then moved only as far as needed to lie whole within the screen's available
// area (a small or far-off view would otherwise put the dialog partly off the screen).
QPoint ModelessDialogPosition(QSize view, QSize dialog, const QRect &available);

} // namespace pagecount

// Page count (template 261): a modeless dialog of its view in which the user picks one to eight
// pages. A count below the highest page that holds a block needs confirmation; OK stores the
// count in the view that opened the dialog, whichever project is active by then.
class CPageCountDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CPageCountDlg(CQuillPCView *pView, QWidget *parent = nullptr);
    ~CPageCountDlg() override;

    void OnSelChangePages();
    void OnOK();
    // The view's diagram was replaced under the open window (a program read): the window counts
    // the pages of the new one, as if opened now, so that OK cannot cut off its blocks unasked.
    void FollowView();

    QComboBox *Combo() const { return m_comboPages; }

    int m_nSel = 0;
    int m_nHighestPage = 1;
    int m_nPagesAtOpen = 1;

public Q_SLOTS:
    void accept() override;

private:
    void OnInitDialog();

    QComboBox *m_comboPages = nullptr;
    QPointer<CQuillPCView> m_pView;
    bool m_bReverting = false; // a cancelled question puts the list back
};
