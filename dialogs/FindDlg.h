#pragma once
#include <QDialog>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class CItemBase;
class CItemList;
class CMessageBoxWindow;
class CQuillPCView;
class QLineEdit;
class QRadioButton;

namespace finding {

// Block indices from the top of the first page to the bottom of the last, by each block's top;
// blocks with equal tops keep the order an exchange sort leaves them in.
std::vector<int> SearchOrder(const CItemList &items);

enum class SearchBy
{
    Name,
    Comment,
};

// Position in order of the next block whose name (or comment) equals text byte for byte,
// starting next to nPos and going down (bForward) or up; nullopt when none is left. There is no
// wrap-around: the end of the order is the end of the search.
std::optional<int> FindNext(const CItemList &items, const std::vector<int> &order, int nPos, bool bForward,
                            SearchBy by, const std::string &text);

} // namespace finding

// Find (template 258): searches the view's blocks for an exact name or comment, one match per
// press of Find Next, selects the match and scrolls it into the middle of the view. It stays open
// between searches; when nothing more is found a small modeless box says so.
class CFindDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CFindDlg(QWidget *parent = nullptr);
    ~CFindDlg() override;

    void SetView(CQuillPCView *pView) { m_pView = pView; }

    void OnSearchByName();
    void OnSearchByComment();
    void OnDirectionDown();
    void OnDirectionUp();
    void OnFindNext();
    void OnCancelButton();

    // The not-found box while it has been made, else null.
    CMessageBoxWindow *NotFoundBox() const { return m_pNotFoundDlg.get(); }

    QString m_strName;
    QString m_strComment;
    CQuillPCView *m_pView = nullptr; // not owned
    std::vector<int> m_order;
    int m_bForward = 1;
    int m_nSearchBy = 0;
    int m_nPos = -1;

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    void OnInitDialog();
    void ShowNotFound();
    // Where a found block shows on the screen, in global coordinates: the block, the name above
    // it and the caption below it.
    static QRect FoundBlockArea(const CQuillPCView &view, const CItemBase &item);
    // Moves the window off that area when it covers any of it, to a side that lies on the screen.
    void MoveClearOf(const QRect &area);

    static constexpr int kNameHeight = 16; // the name stands this many units over the block

    QLineEdit *m_pName = nullptr;
    QLineEdit *m_pComment = nullptr;
    QRadioButton *m_pByName = nullptr;
    QRadioButton *m_pByComment = nullptr;
    QRadioButton *m_pDown = nullptr;
    QRadioButton *m_pUp = nullptr;
    std::unique_ptr<CMessageBoxWindow> m_pNotFoundDlg;
    bool m_bInitialised = false;
};
