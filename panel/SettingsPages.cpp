// The station settings page (ID number and setting words) and the analog settings page (gain and
// signed offset of the four analog channels) of the stopped controller's menu. With a port open
// the pages read the controller on entry and write the confirmed field; without one they edit the
// project's own settings.
#include "panel/FrontPanel.h"

#include <algorithm>

namespace {

constexpr LcdCode kDash = 367;
constexpr LcdCode kOn = 498;
constexpr LcdCode kPlus = 290;
constexpr LcdCode kMinus = 292;

LcdCode Digit(int d)
{
    return static_cast<LcdCode>(295 + std::clamp(d, 0, 9));
}

LcdCode FirstWordCode(int v)
{
    switch (v) {
    case 1: return 325;
    case 2: return 324;
    case 3: return 330;
    default: return lcd::kBlank;
    }
}

void WriteText(std::array<LcdCode, lcd::kBufferCells> &cells, int nCell, const char *text)
{
    for (; *text && nCell < lcd::kBufferCells; ++text)
        cells[static_cast<std::size_t>(nCell++)] = lcd::CharToLcdCode(*text);
}

} // namespace

// ===== Station page =====

void CFrontPanel::EnterStationPage()
{
    if (m_pHost && m_pHost->IsPortOpen()) {
        panel::ControllerSettings s = m_pHost->Settings();
        int station = 0;
        if (m_pHost->ReadStationNo(station))
            s.nStationNo = std::clamp(station, 0, 99);
        std::array<int, 6> sr{};
        if (m_pHost->ReadSettingDigits(sr)) {
            s.device[2] = sr[2];
            s.device[0] = sr[3];
            s.device[1] = sr[4];
            s.device[3] = sr[5];
        }
        std::array<int, 2> xr{};
        if (m_pHost->ReadExtraDigits(xr)) {
            s.device[5] = std::clamp(xr[0], 0, 3);
            s.device[4] = xr[1];
        }
        m_pHost->SetSettings(s);
    }
    m_nLcdCursor = 11;
    BuildStationPage();
    StoreCursorGlyph();
}

void CFrontPanel::BuildStationPage()
{
    std::fill_n(m_lcd.begin(), 120, lcd::kBlank);
    const panel::ControllerSettings s = m_pHost ? m_pHost->Settings() : panel::ControllerSettings{};
    const bool editing = m_nPanelEditState == 10;
    auto value = [&](int nCell, int nStored) { return editing ? m_anEditCells[static_cast<std::size_t>(nCell)] : nStored; };
    if (m_nStationScreen == 1) {
        WriteText(m_lcd, 0, "ID");
        WriteText(m_lcd, 12, "MODE");
        WriteText(m_lcd, 24, "BEEP");
        WriteText(m_lcd, 36, "KEY");
        const int station = editing ? m_anEditCells[10] * 10 + m_anEditCells[11] : s.nStationNo;
        m_lcd[10] = Digit(station / 10 % 10);
        m_lcd[11] = Digit(station % 10);
        m_lcd[23] = FirstWordCode(value(23, s.device[0]));
        m_lcd[35] = value(35, s.device[1]) != 0 ? kOn : kDash;
        m_lcd[47] = value(47, s.device[2]) != 0 ? kDash : kOn;
    } else {
        WriteText(m_lcd, 0, "EXP");
        WriteText(m_lcd, 12, "LIGHT");
        WriteText(m_lcd, 24, "KEEP");
        m_lcd[11] = Digit(value(11, s.device[5]));
        m_lcd[23] = value(23, s.device[4]) != 0 ? kDash : kOn;
        m_lcd[35] = value(35, s.device[3]) == 1 ? kOn : kDash;
    }
}

void CFrontPanel::LoadStationEditCells()
{
    const panel::ControllerSettings s = m_pHost ? m_pHost->Settings() : panel::ControllerSettings{};
    if (m_nStationScreen == 1) {
        m_anEditCells[10] = s.nStationNo / 10 % 10;
        m_anEditCells[11] = s.nStationNo % 10;
        m_anEditCells[23] = s.device[0];
        m_anEditCells[35] = s.device[1];
        m_anEditCells[47] = s.device[2];
    } else {
        m_anEditCells[11] = s.device[5];
        m_anEditCells[23] = s.device[4];
        m_anEditCells[35] = s.device[3];
    }
}

void CFrontPanel::ApplyStationPage()
{
    if (m_nPanelEditState != 10 || !m_pHost)
        return;
    m_pHost->MarkModified();
    panel::ControllerSettings s = m_pHost->Settings();
    const bool first = m_nStationScreen == 1;
    const int nNewStation = m_anEditCells[10] * 10 + m_anEditCells[11];
    // A connected controller keeps its old ID number when "IW" fails, so the project takes the new
    // one only once the controller has.
    const bool bWritesStation = first && (m_nLcdCursor == 10 || m_nLcdCursor == 11) && m_pHost->IsPortOpen();
    if (first) {
        if (!bWritesStation)
            s.nStationNo = nNewStation;
        s.device[0] = m_anEditCells[23];
        s.device[1] = m_anEditCells[35];
        s.device[2] = m_anEditCells[47];
    } else {
        s.device[5] = m_anEditCells[11];
        s.device[4] = m_anEditCells[23];
        s.device[3] = m_anEditCells[35];
    }
    m_pHost->SetSettings(s);
    m_nPanelEditState = 0;
    BuildStationPage();
    StoreCursorGlyph();
    if (!m_pHost->IsPortOpen())
        return;

    // Only the field under the cursor is written; the other digits repeat what the controller
    // holds. When a read fails there is nothing safe to repeat, so that write is not sent.
    int ignored = 0;
    m_pHost->ReadStationNo(ignored);
    std::array<int, 6> sr{};
    const bool srRead = m_pHost->ReadSettingDigits(sr);
    std::array<int, 2> xr{};
    const bool xrRead = m_pHost->ReadExtraDigits(xr);
    sr[1] = 1;
    const int cell = m_nLcdCursor;
    if (first && (cell == 10 || cell == 11)) {
        if (m_pHost->WriteStationNo(nNewStation)) {
            s.nStationNo = nNewStation;
            m_pHost->SetSettings(s);
        }
        BuildStationPage();
        StoreCursorGlyph();
    } else if (first && (cell == 23 || cell == 35 || cell == 47)) {
        if (!srRead)
            return;
        if (cell == 23)
            sr[3] = s.device[0];
        else if (cell == 35)
            sr[4] = s.device[1];
        else
            sr[2] = s.device[2];
        m_pHost->WriteSettingDigits(sr);
    } else if (!first && (cell == 11 || cell == 23)) {
        if (!xrRead)
            return;
        if (cell == 11)
            xr[0] = s.device[5];
        else
            xr[1] = s.device[4];
        m_pHost->WriteExtraDigits(xr);
    } else if (!first && cell == 35) {
        if (!srRead)
            return;
        sr[5] = s.device[3];
        m_pHost->WriteSettingDigits(sr);
    }
}

// ===== Analog page =====

void CFrontPanel::EnterAnalogPage()
{
    if (m_pHost && m_pHost->IsPortOpen()) {
        panel::ControllerSettings s = m_pHost->Settings();
        for (int n = 1; n <= 4; ++n) {
            int gain = 0, sign = 1, magnitude = 0;
            if (!m_pHost->ReadAnalogChannel(n, gain, sign, magnitude))
                continue;
            const auto i = static_cast<std::size_t>(n - 1);
            s.analog[i] = std::clamp(gain, 0, 999);
            s.analog[8 + i] = sign ? 1 : 0;
            s.analog[4 + i] = sign ? magnitude : -magnitude;
        }
        m_pHost->SetSettings(s);
    }
    m_nLcdCursor = 9;
    BuildAnalogSettingsPage();
    StoreCursorGlyph();
}

void CFrontPanel::BuildAnalogSettingsPage()
{
    m_lcd.fill(lcd::kBlank);
    const panel::ControllerSettings s = m_pHost ? m_pHost->Settings() : panel::ControllerSettings{};
    const bool editing = m_nPanelEditState == 10;
    for (int k = 0; k < 2; ++k) {
        const int channel = m_nAnalogHalf * 2 + k + 1;
        const auto i = static_cast<std::size_t>(channel - 1);
        const int base = k * 24; // channel A on lines 0 and 1, B on lines 2 and 3
        WriteText(m_lcd, base, "A");
        m_lcd[static_cast<std::size_t>(base) + 1] = Digit(channel);
        WriteText(m_lcd, base + 3, "GAIN");
        WriteText(m_lcd, base + 15, "OFFS");
        int gain, sign, magnitude;
        if (editing) {
            gain = m_anEditCells[static_cast<std::size_t>(base + 9)] * 100 +
                   m_anEditCells[static_cast<std::size_t>(base + 10)] * 10 + m_anEditCells[static_cast<std::size_t>(base + 11)];
            sign = m_anEditCells[static_cast<std::size_t>(base + 21)] != 0;
            magnitude = m_anEditCells[static_cast<std::size_t>(base + 22)] * 10 + m_anEditCells[static_cast<std::size_t>(base + 23)];
        } else {
            gain = std::clamp(s.analog[i], 0, 999);
            sign = s.analog[8 + i] != 0;
            magnitude = std::min(std::abs(s.analog[4 + i]), 99);
        }
        m_lcd[static_cast<std::size_t>(base) + 9] = Digit(gain / 100);
        m_lcd[static_cast<std::size_t>(base) + 10] = Digit(gain / 10 % 10);
        m_lcd[static_cast<std::size_t>(base) + 11] = Digit(gain % 10);
        m_lcd[static_cast<std::size_t>(base) + 21] = sign ? kPlus : kMinus;
        m_lcd[static_cast<std::size_t>(base) + 22] = Digit(magnitude / 10);
        m_lcd[static_cast<std::size_t>(base) + 23] = Digit(magnitude % 10);
    }
}

void CFrontPanel::LoadAnalogEditCells()
{
    const panel::ControllerSettings s = m_pHost ? m_pHost->Settings() : panel::ControllerSettings{};
    for (int k = 0; k < 2; ++k) {
        const auto i = static_cast<std::size_t>(m_nAnalogHalf * 2 + k);
        const auto base = static_cast<std::size_t>(k * 24);
        const int gain = std::clamp(s.analog[i], 0, 999);
        const int magnitude = std::min(std::abs(s.analog[4 + i]), 99);
        m_anEditCells[base + 9] = gain / 100;
        m_anEditCells[base + 10] = gain / 10 % 10;
        m_anEditCells[base + 11] = gain % 10;
        m_anEditCells[base + 21] = s.analog[8 + i] != 0 ? 1 : 0;
        m_anEditCells[base + 22] = magnitude / 10;
        m_anEditCells[base + 23] = magnitude % 10;
    }
}

void CFrontPanel::ApplyAnalogSettings()
{
    if (m_nPanelEditState != 10 || !m_pHost)
        return;
    m_pHost->MarkModified();
    panel::ControllerSettings s = m_pHost->Settings();
    for (int k = 0; k < 2; ++k) {
        const auto i = static_cast<std::size_t>(m_nAnalogHalf * 2 + k);
        const auto base = static_cast<std::size_t>(k * 24);
        s.analog[i] = m_anEditCells[base + 9] * 100 + m_anEditCells[base + 10] * 10 + m_anEditCells[base + 11];
        s.analog[8 + i] = m_anEditCells[base + 21] != 0 ? 1 : 0;
        const int magnitude = m_anEditCells[base + 22] * 10 + m_anEditCells[base + 23];
        s.analog[4 + i] = s.analog[8 + i] ? magnitude : -magnitude;
    }
    m_pHost->SetSettings(s);
    if (m_pHost->IsPortOpen()) {
        for (std::size_t i = 0; i < 4; ++i)
            if (!m_pHost->WriteAnalogChannel(static_cast<int>(i) + 1, s.analog[i], s.analog[8 + i],
                                             std::min(std::abs(s.analog[4 + i]), 99)))
                break;
    }
    m_nPanelEditState = 0;
    BuildAnalogSettingsPage();
    StoreCursorGlyph();
}
