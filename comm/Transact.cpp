// The link's shared state: the view a connection belongs to, the search choice, the controller's
// clock as last read, and the port the exchanges use.
#include "comm/Protocol.h"

#include "comm/SerialPort.h"
#include "view/QuillPCView.h"

QPointer<CQuillPCView> g_pCommView;
int g_bAutoStationSearch = 0;
int g_nClockYear = 3;
int g_nClockMonth = 1;
int g_nClockDay = 1;
int g_nClockWeekday = 1;
int g_nClockHour = 1;
int g_nClockMinute = 1;

namespace {

CSerialPort *s_pPortOverride = nullptr;

} // namespace

CSerialPort &CProtocol::Port()
{
    return s_pPortOverride ? *s_pPortOverride : g_serialPort;
}

void CProtocol::SetPort(CSerialPort *pPort)
{
    s_pPortOverride = pPort;
}
