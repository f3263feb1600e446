// The station settings page (ID number and setting words) and the analog settings page (gain and
// signed offset of the four analog channels) of the stopped controller's menu. With a port open
// the pages read the controller on entry and write the confirmed field, waiting for each exchange
// from the event loop; without one they edit the project's own settings.
#include "panel/FrontPanel.h"

#include "res/resource.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

// With kOn, one of the two glyphs that show a setting's state on the station page.
constexpr LcdCode kDash = 367;
constexpr LcdCode kOn = 498;
constexpr LcdCode kPlus = 290;
constexpr LcdCode kMinus = 292;

// The digit glyphs follow each other from 295, so 7 gives 302. A value outside 0 to 9 is held to
// the nearest digit and cannot select some other glyph.
LcdCode Digit(int d)
{
    return static_cast<LcdCode>(295 + std::clamp(d, 0, 9));
}

// Gives the glyph for device[0], shown in cell 23 of the first screen. Any value other than 1, 2
// or 3, zero included, leaves the cell blank.
LcdCode FirstWordCode(int v)
{
    switch (v) {
    case 1: return 325;
    case 2: return 324;
    case 3: return 330;
    default: return lcd::kBlank;
    }
}

// Stops at the end of the text or of the buffer, whichever comes first.
void WriteText(std::array<LcdCode, lcd::kBufferCells> &cells, int nCell, const char *text)
{
    for (; *text && nCell < lcd::kBufferCells; ++text)
        cells[static_cast<std::size_t>(nCell++)] = lcd::CharToLcdCode(*text);
}

} // namespace

// ===== Station page =====

void CFrontPanel::EnterStationPage()
{
    // Cell 11 holds a field on both screens: the last digit of the ID number on the first, the
    // device[5] digit on the other.
    m_nLcdCursor = 11;
    BuildStationPage();
    StoreCursorGlyph();
    // The page is already complete with the project's values here, so without a host or an open
    // port nothing more is needed.
    if (!m_pHost || !m_pHost->IsPortOpen())
        return;
    // The page shows what the controller holds: its ID number, then its setting words. A read
    // that fails leaves the project's value and is said once all are done.
    BeginPageWait();
    // The callbacks run after this method has returned, so the text is shared between them instead
    // of living on the stack.
    auto failure = std::make_shared<std::string>();
    // Keeps the reason of the first failure only; later ones do not replace it.
    auto note = [failure](const panel::LinkResult &r) {
        if (!r && failure->empty())
            *failure = r.strWhy;
    };
    // The three reads are nested so that each starts when the one before has answered. The next
    // read is started outside the test of the result, so one failed read does not stop the others.
    m_pHost->ReadStationNo(WhilePageWaits<int>([this, note, failure](const panel::LinkResult &r, const int &nStation) {
        note(r);
        if (r) {
            // Each step fetches the settings afresh and changes only its own fields, which keeps
            // what the earlier steps stored.
            panel::ControllerSettings s = m_pHost->Settings();
            s.nStationNo = std::clamp(nStation, 0, 99);
            // Stored directly and not through TakeSettings, so reading the controller does not
            // call MarkModified.
            m_pHost->SetSettings(s);
        }
        m_pHost->ReadSettingDigits(WhilePageWaits<std::array<int, 6>>(
            [this, note, failure](const panel::LinkResult &r, const std::array<int, 6> &sr) {
                note(r);
                if (r) {
                    panel::ControllerSettings s = m_pHost->Settings();
                    // The controller's order differs from the project's: digits 2, 3, 4 and 5 go
                    // to device 2, 0, 1 and 3. ApplyStationPage uses the same pairs in the other
                    // direction, so both must change together. Digits 0 and 1 are not kept.
                    s.device[2] = sr[2];
                    s.device[0] = sr[3];
                    s.device[1] = sr[4];
                    s.device[3] = sr[5];
                    m_pHost->SetSettings(s);
                }
                m_pHost->ReadExtraDigits(WhilePageWaits<std::array<int, 2>>(
                    [this, note, failure](const panel::LinkResult &r, const std::array<int, 2> &xr) {
                        note(r);
                        if (r) {
                            panel::ControllerSettings s = m_pHost->Settings();
                            // The first extra digit is held to 0 to 3 before it is stored; the
                            // second is taken as read.
                            s.device[5] = std::clamp(xr[0], 0, 3);
                            s.device[4] = xr[1];
                            m_pHost->SetSettings(s);
                        }
                        // Reached after success and failure alike, so the wait begun above ends
                        // once, before any message is shown.
                        EndPageWait();
                        if (!failure->empty())
                            m_pHost->ShowFailure(IDS_PANEL_SETTINGS_NOT_READ, *failure);
                    }));
            }));
    }));
}

// Draws the current screen from the edit cells while the edit state is 10, and otherwise from the
// stored settings. It only reads, so it can be called again after any change.
void CFrontPanel::BuildStationPage()
{
    std::fill_n(m_lcd.begin(), 120, lcd::kBlank);
    const panel::ControllerSettings s = m_pHost ? m_pHost->Settings() : panel::ControllerSettings{};
    const bool editing = m_nPanelEditState == 10;
    // An edit cell has the same index as the LCD cell that shows it, so one number serves for
    // both.
    auto value = [&](int nCell, int nStored) { return editing ? m_anEditCells[static_cast<std::size_t>(nCell)] : nStored; };
    if (m_nStationScreen == 1) {
        WriteLabel(lcd::Label::StationId, 0);
        WriteLabel(lcd::Label::DeviceMode, 12);
        WriteLabel(lcd::Label::Beep, 24);
        WriteLabel(lcd::Label::KeyLock, 36);
        // The two edit digits are joined and split again below: 4 and 2 give 42, shown as "4" and
        // "2". A stored number above 99 would show only its last two digits.
        const int station = editing ? m_anEditCells[10] * 10 + m_anEditCells[11] : s.nStationNo;
        m_lcd[10] = Digit(station / 10 % 10);
        m_lcd[11] = Digit(station % 10);
        m_lcd[23] = FirstWordCode(value(23, s.device[0]));
        m_lcd[35] = value(35, s.device[1]) != 0 ? kOn : kDash;
        // This field is the other way round from the one above: zero shows kOn and any other value
        // the dash. device[4] on the second screen is drawn in the same way.
        m_lcd[47] = value(47, s.device[2]) != 0 ? kDash : kOn;
    } else {
        WriteLabel(lcd::Label::Expansion, 0);
        WriteLabel(lcd::Label::Backlight, 12);
        WriteLabel(lcd::Label::KeepCounts, 24);
        m_lcd[11] = Digit(value(11, s.device[5]));
        m_lcd[23] = value(23, s.device[4]) != 0 ? kDash : kOn;
        // Only the value 1 counts as on here; 2 would show the dash, unlike the fields tested
        // against zero.
        m_lcd[35] = value(35, s.device[3]) == 1 ? kOn : kDash;
    }
}

// Fills the cells that BuildStationPage reads while editing and ApplyStationPage takes back. Cells
// 11, 23 and 35 are used by both screens for different fields, so the cells are valid only for the
// screen they were loaded for.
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

// The comparison has to come before SetSettings, which replaces the old values. SameInProject
// decides what counts as a change, and confirming unchanged values does not mark the project. The
// host must exist.
void CFrontPanel::TakeSettings(const panel::ControllerSettings &settings)
{
    const bool bChanged = !m_pHost->Settings().SameInProject(settings);
    m_pHost->SetSettings(settings);
    if (bChanged)
        m_pHost->MarkModified();
}

// Same order as in TakeSettings: compare, store, then mark the project only if the password
// differs.
void CFrontPanel::TakePassword(int nPassword)
{
    const bool bChanged = m_pHost->Password() != nPassword;
    m_pHost->SetPassword(nPassword);
    if (bChanged)
        m_pHost->MarkModified();
}

void CFrontPanel::ApplyStationPage()
{
    // Edit state 10 means that a field is being edited; without it there is nothing to confirm.
    if (m_nPanelEditState != 10 || !m_pHost)
        return;
    // The screen and the cursor cell are copied now, because the callbacks that use them run
    // later.
    const bool first = m_nStationScreen == 1;
    const int cell = m_nLcdCursor;
    // The edit as the project keeps it.
    auto edited = [this, first] {
        // Builds the settings when it is called, not here, so it sees the edit cells as they are
        // after the exchange. Fields that are not on this screen keep the host's current values.
        panel::ControllerSettings s = m_pHost->Settings();
        if (first) {
            s.nStationNo = m_anEditCells[10] * 10 + m_anEditCells[11];
            s.device[0] = m_anEditCells[23];
            s.device[1] = m_anEditCells[35];
            s.device[2] = m_anEditCells[47];
        } else {
            s.device[5] = m_anEditCells[11];
            s.device[4] = m_anEditCells[23];
            s.device[3] = m_anEditCells[35];
        }
        return s;
    };
    // The project takes the edit when the controller has taken it; a failure is said and leaves
    // the edit open on the page, to be confirmed again or dropped with back.
    auto finish = [this, edited](const panel::LinkResult &r, int nFailureId) {
        // This also runs when no port is open, where no wait was begun.
        EndPageWait();
        if (!r) {
            m_pHost->ShowFailure(nFailureId, r.strWhy);
            return;
        }
        TakeSettings(edited());
        // Leaving the edit state before the rebuild makes BuildStationPage draw from the settings
        // just stored instead of from the edit cells.
        m_nPanelEditState = 0;
        BuildStationPage();
        StoreCursorGlyph();
        Repaint();
    };
    if (!m_pHost->IsPortOpen()) {
        // Without a port the edit counts as taken at once. The message number 0 is not used, since
        // the result is a success.
        finish({true, {}}, 0);
        return;
    }

    // Only the field under the cursor is written; the other digits repeat what the controller
    // holds, read just before. When that read fails there is nothing safe to repeat, so nothing
    // is sent.
    BeginPageWait();
    // The two digits are one field, so either cursor position sends the whole number: 4 and 2 are
    // sent as 42. No read is needed first, because the write repeats no other field.
    if (first && (cell == 10 || cell == 11)) {
        const int nNewStation = m_anEditCells[10] * 10 + m_anEditCells[11];
        m_pHost->WriteStationNo(nNewStation, WhilePageWaits([finish](const panel::LinkResult &r, const panel::Nothing &) {
            finish(r, IDS_ID_NOT_WRITTEN);
        }));
    } else if ((first && (cell == 23 || cell == 35 || cell == 47)) || (!first && cell == 35)) {
        // These four fields lie in the same group of six digits, which is written as a whole. It
        // is therefore read, changed in one place and sent back. A failed read ends in finish
        // before anything is written.
        m_pHost->ReadSettingDigits(WhilePageWaits<std::array<int, 6>>(
            [this, finish, edited, first, cell](const panel::LinkResult &r, const std::array<int, 6> &read) {
                if (!r) {
                    finish(r, IDS_SETTINGS_NOT_WRITTEN);
                    return;
                }
                const panel::ControllerSettings s = edited();
                std::array<int, 6> sr = read;
                // Sent as 1 in every write of this group, whatever was read.
                sr[1] = 1;
                // The reverse of the pairs in EnterStationPage. With the cursor on cell 23 of the
                // first screen, only sr[3] is replaced, by device[0], and the other digits go back
                // as read.
                if (!first)
                    sr[5] = s.device[3];
                else if (cell == 23)
                    sr[3] = s.device[0];
                else if (cell == 35)
                    sr[4] = s.device[1];
                else
                    sr[2] = s.device[2];
                // The wait begun above covers both the read and this write; finish ends it after
                // the last of them.
                m_pHost->WriteSettingDigits(sr, WhilePageWaits([finish](const panel::LinkResult &w, const panel::Nothing &) {
                    finish(w, IDS_SETTINGS_NOT_WRITTEN);
                }));
            }));
    } else if (!first && (cell == 11 || cell == 23)) {
        // The same read, change and write for the group of two digits: cell 11 replaces the first
        // and cell 23 the second.
        m_pHost->ReadExtraDigits(WhilePageWaits<std::array<int, 2>>(
            [this, finish, edited, cell](const panel::LinkResult &r, const std::array<int, 2> &read) {
                if (!r) {
                    finish(r, IDS_SETTINGS_NOT_WRITTEN);
                    return;
                }
                const panel::ControllerSettings s = edited();
                std::array<int, 2> xr = read;
                if (cell == 11)
                    xr[0] = s.device[5];
                else
                    xr[1] = s.device[4];
                m_pHost->WriteExtraDigits(xr, WhilePageWaits([finish](const panel::LinkResult &w, const panel::Nothing &) {
                    finish(w, IDS_SETTINGS_NOT_WRITTEN);
                }));
            }));
    } else {
        // The cursor is on a cell without a field of its own, so nothing is sent. finish must
        // still run to end the wait.
        finish({true, {}}, 0);
    }
}

// ===== Analog page =====

void CFrontPanel::EnterAnalogPage()
{
    // Cell 9 is the hundreds digit of the first shown channel's gain.
    m_nLcdCursor = 9;
    BuildAnalogSettingsPage();
    StoreCursorGlyph();
    if (!m_pHost || !m_pHost->IsPortOpen())
        return;
    BeginPageWait();
    // All four channels are read, although the page shows two at a time, so the other half is up
    // to date when it is shown.
    ReadAnalogChannels(1, std::make_shared<std::string>());
}

// Each call starts one read and returns; the answer calls it again with the next channel, and 5
// ends the chain. A failed channel does not stop the rest, and only the first reason is reported.
void CFrontPanel::ReadAnalogChannels(int nChannel, std::shared_ptr<std::string> failure)
{
    if (nChannel > 4) {
        EndPageWait();
        if (!failure->empty())
            m_pHost->ShowFailure(IDS_PANEL_SETTINGS_NOT_READ, *failure);
        return;
    }
    // A channel that cannot be read keeps the project's values.
    m_pHost->ReadAnalogChannel(nChannel, WhilePageWaits<panel::AnalogChannel>(
        [this, nChannel, failure](const panel::LinkResult &r, const panel::AnalogChannel &c) {
            if (r) {
                panel::ControllerSettings s = m_pHost->Settings();
                const auto i = static_cast<std::size_t>(nChannel - 1);
                // The analog array holds gains in 0 to 3, signed offsets in 4 to 7 and sign flags
                // in 8 to 11. For channel 2 with sign 0 and magnitude 15, analog[9] becomes 0 and
                // analog[5] becomes -15. The flag is kept apart because an offset of zero could
                // not carry a minus.
                s.analog[i] = std::clamp(c.nGain, 0, 999);
                s.analog[8 + i] = c.nSign ? 1 : 0;
                s.analog[4 + i] = c.nSign ? c.nMagnitude : -c.nMagnitude;
                m_pHost->SetSettings(s);
            } else if (failure->empty()) {
                *failure = r.strWhy;
            }
            ReadAnalogChannels(nChannel + 1, failure);
        }));
}

void CFrontPanel::BuildAnalogSettingsPage()
{
    m_lcd.fill(lcd::kBlank);
    const panel::ControllerSettings s = m_pHost ? m_pHost->Settings() : panel::ControllerSettings{};
    const bool editing = m_nPanelEditState == 10;
    for (int k = 0; k < 2; ++k) {
        // Half 0 shows channels 1 and 2, half 1 shows channels 3 and 4.
        const int channel = m_nAnalogHalf * 2 + k + 1;
        const auto i = static_cast<std::size_t>(channel - 1);
        const int base = k * 24; // channel A on lines 0 and 1, B on lines 2 and 3
        WriteText(m_lcd, base, "A");
        m_lcd[static_cast<std::size_t>(base) + 1] = Digit(channel);
        WriteLabel(lcd::Label::Gain, base + 3);
        WriteLabel(lcd::Label::Offset, base + 15);
        int gain, sign, magnitude;
        if (editing) {
            // The gain is put together from three digits: 2, 5 and 0 give 250. The sign cell is a
            // flag, not a digit.
            gain = m_anEditCells[static_cast<std::size_t>(base + 9)] * 100 +
                   m_anEditCells[static_cast<std::size_t>(base + 10)] * 10 + m_anEditCells[static_cast<std::size_t>(base + 11)];
            sign = m_anEditCells[static_cast<std::size_t>(base + 21)] != 0;
            magnitude = m_anEditCells[static_cast<std::size_t>(base + 22)] * 10 + m_anEditCells[static_cast<std::size_t>(base + 23)];
        } else {
            // Stored values are held to what the cells can show: a gain of 1200 appears as 999 and
            // an offset of -150 as 99. The sign comes from its flag, not from the offset.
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

// Splits the values of the two shown channels into the cells that EditedAnalogSettings joins
// again. A value beyond the shown range is cut here, so confirming the page stores the cut value.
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

// Starts from the host's settings and replaces only the two shown channels; the other half passes
// through unchanged. The host must exist, which ApplyAnalogSettings checks before the writes
// begin.
panel::ControllerSettings CFrontPanel::EditedAnalogSettings() const
{
    panel::ControllerSettings s = m_pHost->Settings();
    for (int k = 0; k < 2; ++k) {
        const auto i = static_cast<std::size_t>(m_nAnalogHalf * 2 + k);
        const auto base = static_cast<std::size_t>(k * 24);
        s.analog[i] = m_anEditCells[base + 9] * 100 + m_anEditCells[base + 10] * 10 + m_anEditCells[base + 11];
        s.analog[8 + i] = m_anEditCells[base + 21] != 0 ? 1 : 0;
        const int magnitude = m_anEditCells[base + 22] * 10 + m_anEditCells[base + 23];
        // Flag and signed offset are stored together and must agree: sign 0 with digits 1 and 5
        // gives flag 0 and offset -15.
        s.analog[4 + i] = s.analog[8 + i] ? magnitude : -magnitude;
    }
    return s;
}

void CFrontPanel::ApplyAnalogSettings()
{
    if (m_nPanelEditState != 10 || !m_pHost)
        return;
    if (!m_pHost->IsPortOpen()) {
        // Starting beyond the last channel skips every write and goes straight to storing the edit
        // in the project.
        WriteAnalogChannels(5);
        return;
    }
    BeginPageWait();
    WriteAnalogChannels(1);
}

// A chain like ReadAnalogChannels, but one that stops at the first failure. If channel 3 fails,
// the controller already has channels 1 and 2 while the project still has its old values;
// confirming again starts over from channel 1. All four channels are sent, not just the two on the
// page.
void CFrontPanel::WriteAnalogChannels(int nChannel)
{
    if (nChannel > 4) {
        // Every channel was written: the project takes the edit.
        EndPageWait();
        TakeSettings(EditedAnalogSettings());
        m_nPanelEditState = 0;
        BuildAnalogSettingsPage();
        StoreCursorGlyph();
        Repaint();
        return;
    }
    // Worked out anew for each channel, so the edit cells and the shown half must stay the same
    // until the chain ends.
    const panel::ControllerSettings s = EditedAnalogSettings();
    const auto i = static_cast<std::size_t>(nChannel - 1);
    // The offset is sent as a flag and a magnitude of at most 99, the form in which
    // ReadAnalogChannels receives it.
    const panel::AnalogChannel channel{s.analog[i], s.analog[8 + i], std::min(std::abs(s.analog[4 + i]), 99)};
    m_pHost->WriteAnalogChannel(nChannel, channel, WhilePageWaits([this, nChannel](const panel::LinkResult &r, const panel::Nothing &) {
        if (!r) {
            // The first failure ends the write; the edit stays open to be confirmed again.
            EndPageWait();
            m_pHost->ShowFailure(IDS_ANALOG_NOT_WRITTEN, r.strWhy);
            return;
        }
        WriteAnalogChannels(nChannel + 1);
    }));
}
