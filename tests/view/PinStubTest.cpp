#include "ViewFixture.h"

#include "view/ViewGeometry.h"

#include <QString>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

// Every block kind's picture draws a stub for each of its pins: the stub must stand where the pin
// is, at every zoom, or a click on it misses and a wire seems to end beside it.
namespace {

struct KindCase
{
    const char *what;
    int type;
    const char *modeField; // the placement dialog's mode field, nullptr for mode 0
    const char *modeText;
};

const KindCase kKinds[] = {
    {"input I", 2, nullptr, nullptr},
    {"analog input", 3, nullptr, nullptr},
    {"high-speed input", 4, nullptr, nullptr},
    {"output Q", 5, nullptr, nullptr},
    {"input X", 6, nullptr, nullptr},
    {"output Y", 7, nullptr, nullptr},
    {"marker M", 8, nullptr, nullptr},
    {"marker N", 9, nullptr, nullptr},
    {"HMI", 10, nullptr, nullptr},
    {"PWM", 11, nullptr, nullptr},
    {"shift", 12, nullptr, nullptr},
    {"link", 13, nullptr, nullptr},
    {"High", 14, nullptr, nullptr},
    {"Low", 15, nullptr, nullptr},
    {"pulse", 16, nullptr, nullptr},
    {"RS", 17, nullptr, nullptr},
    {"D", 18, nullptr, nullptr},
    {"d", 19, nullptr, nullptr},
    {"timer mode 1", 20, nullptr, nullptr},
    {"timer mode 2", 20, "1002", "2"},
    {"timer mode 7", 20, "1002", "7"},
    {"counter mode 1", 21, nullptr, nullptr},
    {"counter mode 8", 21, "1006", "8"},
    {"clock switch", 22, nullptr, nullptr},
    {"comparator mode 1", 23, nullptr, nullptr},
    {"comparator mode 4", 23, "1002", "4"},
    {"AND", 24, nullptr, nullptr},
    {"AND with edge", 25, nullptr, nullptr},
    {"NAND", 26, nullptr, nullptr},
    {"NAND with edge", 27, nullptr, nullptr},
    {"OR", 28, nullptr, nullptr},
    {"NOR", 29, nullptr, nullptr},
    {"XOR", 30, nullptr, nullptr},
    {"NOT", 31, nullptr, nullptr},
};

// Centres of the runs of dark pixels down one column of the picture, from row top to row bottom.
std::vector<double> DarkRuns(const QImage &image, int x, int top, int bottom)
{
    std::vector<double> centres;
    int start = -1;
    for (int y = top; y <= bottom + 1; ++y) {
        const bool dark = y <= bottom && y >= 0 && y < image.height() && qGray(image.pixel(x, y)) < 128;
        if (dark && start < 0)
            start = y;
        if (!dark && start >= 0) {
            centres.push_back((start + y - 1) / 2.0);
            start = -1;
        }
    }
    return centres;
}

} // namespace

class PinStubTest : public ViewFixture
{
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        m_doc.m_nModelFlags = 0; // a model with the counters' high-speed modes
        SetViewportSize(700, 700); // room for the block at the largest zoom, and fewer pixels to paint
    }

    // Places a block of the case's kind at the page point with its tool, setting its mode in the
    // placement dialog where the case names one.
    int PlaceKind(const KindCase &c, int px, int py)
    {
        m_view->OnTool(c.type);
        platform::ScopedDialogScript script;
        if (c.modeField)
            script.SetText(c.modeField, c.modeText);
        if (c.type >= 20 && c.type <= 23)
            script.Accept();
        ClickPage(px, py);
        m_view->OnToolPointer();
        Move(At(500, 400)); // away, so that no hover caption covers the block
        return m_view->m_items.GetCount() - 1;
    }

    std::vector<const CPinInfo *> PinsOf(const std::string &owner, int direction) const
    {
        std::vector<const CPinInfo *> pins;
        for (const CPinInfo &pin : m_view->m_pins) {
            if (pin.m_strOwner == owner && pin.m_nDirection == direction)
                pins.push_back(&pin);
        }
        return pins;
    }

    // Checks that the drawn stubs on one side of the block stand at its pins at this zoom.
    void ExpectStubsAtPins(const CItemBase &item, int direction, const QImage &image)
    {
        const float zoom = m_view->m_fZoom;
        const view::Centring off = m_view->Mapping().Offsets();
        const auto devX = [&](double u) { return view::PageToDevice(static_cast<int>(u), zoom, 0, off.x); };
        const auto devY = [&](int v) { return view::PageToDevice(v, zoom, 0, off.y); };
        // Two units in from the open end of the stub: clear of the box and of a negation circle.
        const int column = devX(direction == 0 ? item.m_nX + 2 : item.m_nX + 58);
        const std::vector<double> runs = DarkRuns(image, column, devY(item.m_nY - 1), devY(item.m_nY + 58));
        const std::vector<const CPinInfo *> pins = PinsOf(item.m_strName, direction);
        ASSERT_EQ(runs.size(), pins.size()) << "stubs drawn against pins on the "
                                            << (direction == 0 ? "input" : "output") << " side";
        // The picture is 48 pixels for 60 units: a stub's centre can fall half a picture pixel away.
        const double tolerance = 0.5 + 0.65 * zoom;
        for (std::size_t i = 0; i < pins.size(); ++i) {
            // A pin's point is the top left of its device pixel; the pixel's middle is half below.
            const double pinY = devY(pins[i]->m_nY) + 0.5;
            double nearest = runs.front();
            for (double r : runs)
                nearest = std::abs(r + 0.5 - pinY) < std::abs(nearest + 0.5 - pinY) ? r : nearest;
            EXPECT_LE(std::abs(nearest + 0.5 - pinY), tolerance)
                << "pin " << pins[i]->m_strPin << " at y + " << pins[i]->m_nY - item.m_nY;
        }
    }
};

TEST_F(PinStubTest, EveryKindDrawsItsStubsAtItsPinsAtEveryZoom)
{
    for (const KindCase &c : kKinds) {
        SCOPED_TRACE(c.what);
        const int n = PlaceKind(c, 100, 100);
        ASSERT_EQ(n, 0) << "placed";
        const CItemBase &item = *Item(n);
        // The pins of a new block and the pins the automatic layout gives it are the same.
        std::vector<CPinInfo> placed(m_view->m_pins.begin(), m_view->m_pins.end());
        m_view->LayoutItemPins(&item);
        for (std::size_t i = 0; i < placed.size(); ++i) {
            EXPECT_EQ(m_view->m_pins[static_cast<int>(i)].m_nY, placed[i].m_nY)
                << "pin " << placed[i].m_strPin << " moved by the layout";
            EXPECT_EQ(m_view->m_pins[static_cast<int>(i)].m_nX, placed[i].m_nX);
        }
        // From the start zoom, where the picture's 48 pixels fill the block, in every zoom step;
        // further out the picture loses rows and a stub may not be drawn at all.
        m_view->OnZoomReset();
        for (int step = 0; step < 8; ++step) {
            SCOPED_TRACE(testing::Message() << "zoom " << m_view->m_fZoom);
            const QImage image = Render();
            ExpectStubsAtPins(item, 0, image);
            ExpectStubsAtPins(item, 1, image);
            m_view->OnZoomIn();
        }
        m_view->OnZoomReset();
        m_view->OnEditSelectAll();
        m_view->OnEditDelete();
        ASSERT_TRUE(m_view->m_items.IsEmpty());
    }
}
