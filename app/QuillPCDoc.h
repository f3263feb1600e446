#pragma once
#include "app/ModelInfo.h"
#include "model/OperandTable.h"

#include <QString>
#include <memory>
#include <string>
#include <vector>

// The record of one open project: its controller model, the catalogue it can switch to, its
// operand-name table and its controller ID number. The diagram itself lives in the view.
class CQuillPCDoc
{
public:
    CQuillPCDoc() = default;
    virtual ~CQuillPCDoc() = default;
    CQuillPCDoc(const CQuillPCDoc &) = delete;
    CQuillPCDoc &operator=(const CQuillPCDoc &) = delete;

    // --- project data ---
    std::string m_strVersion = "ZVRFBD Ver:1.1"; // header text of the project file
    int m_bUntitled = 1;                         // no file of its own yet
    int m_nStationNo = 0;                        // controller ID number 0..99
    int m_nHighModeCounters = 0;                 // counters in modes 6 and 7
    std::unique_ptr<CModelInfo> m_pModel = std::make_unique<CModelInfo>();          // current model
    std::unique_ptr<COperandTable> m_pOperandTable = std::make_unique<COperandTable>(); // its operands
    std::vector<CModelInfo> m_pModels;           // the model catalogue
    std::vector<std::string> m_astrModelDesc;    // one description per model
    int m_nModelCount = 0;                       // "Total" of the description file
    int m_nModel = 0;                            // catalogue index of the current model
    int m_nModelFlags = 8;                       // feature flags byte of the current model

    // --- document state kept by the framework on other platforms ---
    const QString &GetPathName() const { return m_strPathName; }
    void SetPathName(const QString &path) { m_strPathName = path; }
    const QString &GetTitle() const { return m_strTitle; }
    void SetTitle(const QString &title) { m_strTitle = title; }
    bool IsModified() const { return m_bModified; }
    void SetModifiedFlag(bool bModified = true) { m_bModified = bModified; }

private:
    QString m_strPathName;
    QString m_strTitle;
    bool m_bModified = false;
};
