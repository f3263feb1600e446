#pragma once
// A diagram rebuilt from the controller's records, apart from the project's live diagram: blocks
// from their records, their pins with the sources the records name, then the input and coil
// blocks those names need, and the wires. The live diagram is replaced only by whoever takes the
// finished result, so a failed or refused upload leaves the project as it was.
#include "comm/ProgramImage.h"
#include "model/Diagram.h"
#include "model/OperandTable.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>

class QObject;
class QThreadPool;

class CUploadedDiagram : private CDiagram::IContext
{
public:
    // Counts and names of the project's model; the usage starts empty and follows the blocks
    // this diagram receives.
    explicit CUploadedDiagram(const COperandTable &modelTable);
    ~CUploadedDiagram() = default;
    CUploadedDiagram(const CUploadedDiagram &) = delete;
    CUploadedDiagram &operator=(const CUploadedDiagram &) = delete;

    // One "DRB" reply: an empty block number adds nothing; a valid record adds its block and
    // pins. False, with the message, for a record that cannot be taken; the diagram is unchanged.
    bool AddBlockRecord(const std::string &reply, comm::CRecordError *pError);
    // One "OR" reply of command index nIndex; an operand not in use adds nothing.
    bool AddOperandRecord(const std::string &reply, int nIndex, comm::CRecordError *pError);

    // The pins of a block just appended, with the sources its record names (false and nothing
    // appended when a taken field names no possible source).
    bool BuildUploadedPins(CItemBase &block, const std::string &reply, comm::CRecordError *pError);
    void AddConstantInputPin(CPinInfo pin, const std::string &field);
    void NoteReferencedName(const std::string &name);

    // The input blocks that pins name and no block carries; the outputs and markers that were
    // named but not read; then every pin joined to its source.
    void CreateReferencedInputs();
    void CreateReferencedCoils();
    void ConnectUploadedPins();
    // The three steps above, then the automatic layout. It touches nothing but this diagram, so
    // it may run on any one thread at a time (CUploadLayout runs it on a worker).
    void Complete();

    CDiagram &Diagram() { return m_diagram; }
    const CDiagram &Diagram() const { return m_diagram; }
    const COperandTable &OperandTable() const { return m_table; }
    const std::deque<std::string> &ReferencedNames() const { return m_referencedNames; }

    // Name of the constant blocks the constant inputs are routed to.
    static constexpr const char *kHighName = "High01";
    static constexpr const char *kLowName = "Low01";

private:
    // CDiagram::IContext
    COperandTable *GetOperandTable() const override { return const_cast<COperandTable *>(&m_table); }
    void SetHighModeCounters(int) override {}
    std::optional<int> GetStationNumber() const override { return std::nullopt; }
    CDiagram::CRunImage GetRunImage() override { return {}; }
    CPoint GetNewBlockPosition() const override { return CPoint{100, 100}; }

    bool TakeNumber(COperandPool &pool, int nNumber, comm::CRecordError *pError, const std::string &what);

    CDiagram m_diagram;
    COperandTable m_table;
    comm::CRecordLimits m_limits;
    std::deque<std::string> m_referencedNames;
};

// Completes a finished upload off the window's thread: the layout of the largest program takes
// longer than a frame, and the window goes on painting and taking Cancel meanwhile. Complete()
// runs on a worker thread of its own, the diagram the worker's alone until done gets it back,
// from the receiver's event loop. Destroying this object first abandons the layout: done is never
// called, and the worker drops the diagram when it is through with it.
class CUploadLayout
{
public:
    using Done = std::function<void(std::unique_ptr<CUploadedDiagram>)>;

    // The receiver outlives this object; done runs on its thread.
    CUploadLayout(std::unique_ptr<CUploadedDiagram> pUpload, QObject &receiver, Done done);
    ~CUploadLayout();
    CUploadLayout(const CUploadLayout &) = delete;
    CUploadLayout &operator=(const CUploadLayout &) = delete;

    // The layouts' one worker thread. Not the application's shared pool: the painting of the
    // window hands its own work to that one and waits for it.
    static QThreadPool &Workers();

private:
    struct CShared;
    std::shared_ptr<CShared> m_pShared;
};
