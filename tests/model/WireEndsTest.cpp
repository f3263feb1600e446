// The pins at the ends of the wires as a drawing looks them up: after any change to the pin or wire
// lists the answers are those of a search of the lists as they stand, never those of the lists the
// index was first made for.
#include "model/Geometry.h"
#include "model/ItemType.h"
#include "model/Pin.h"
#include "model/Wire.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <vector>

namespace {

CPinInfo Pin(int nId, int nDirection, int y = 100)
{
    CPinInfo pin;
    pin.m_nId = nId;
    pin.m_nDirection = nDirection;
    pin.m_nX = nDirection == 1 ? 100 : 300;
    pin.m_nY = y;
    return pin;
}

CWire WireBetween(int nFrom, int nTo)
{
    CWire wire;
    wire.m_strFrom = "I01";
    wire.m_strTo = "Q01";
    wire.m_nFromPin = nFrom;
    wire.m_nToPin = nTo;
    return wire;
}

struct Lists
{
    CPinList pins;
    CWireList wires;
};

// Two outputs (10, 20) and their inputs, a wire from a pin that is gone and one to a pin that is gone.
Lists MakeLists()
{
    Lists l;
    for (const CPinInfo &pin : {Pin(10, 1), Pin(11, 0), Pin(12, 0), Pin(20, 1), Pin(21, 0), Pin(30, 0)})
        l.pins.Add(pin);
    for (const CWire &wire : {WireBetween(10, 11), WireBetween(20, 21), WireBetween(10, 12),
                              WireBetween(99, 30), WireBetween(20, 98)})
        l.wires.Add(wire);
    return l;
}

// Compares every answer of the index with a search of the lists.
void ExpectAnswersOfTheLists(const Lists &l)
{
    const CWireEnds &ends = l.wires.Ends(l.pins);
    for (int w = 0; w < l.wires.GetCount(); ++w) {
        EXPECT_EQ(ends.FromPin(w), l.pins.FindIndexById(l.wires[w].m_nFromPin)) << "start of wire " << w;
        EXPECT_EQ(ends.ToPin(w), l.pins.FindIndexById(l.wires[w].m_nToPin)) << "end of wire " << w;
    }
    for (int i = 0; i < l.pins.GetCount(); ++i) {
        std::vector<int> expected;
        for (int w = 0; w < l.wires.GetCount(); ++w) {
            if (l.wires[w].m_nFromPin == l.pins[i].m_nId)
                expected.push_back(w);
        }
        const std::span<const int> leaving = ends.WiresFrom(i);
        EXPECT_EQ(std::vector<int>(leaving.begin(), leaving.end()), expected) << "wires leaving pin " << i;
    }
}

struct ChangeCase
{
    const char *name;
    std::function<void(Lists &)> change;
};

std::ostream &operator<<(std::ostream &os, const ChangeCase &c)
{
    return os << c.name;
}

class WireEndsAfterAChange : public ::testing::TestWithParam<ChangeCase>
{
};

TEST_P(WireEndsAfterAChange, AnswerAsTheListsNowStand)
{
    Lists l = MakeLists();
    ExpectAnswersOfTheLists(l); // made for the lists as they were
    GetParam().change(l);
    ExpectAnswersOfTheLists(l);
}

const ChangeCase kChangeCases[] = {
    {"Nothing", [](Lists &) {}},
    {"AnEndMovedInPlace", [](Lists &l) { l.wires[0].m_nToPin = 30; }},
    {"AStartMovedInPlace", [](Lists &l) { l.wires[1].m_nFromPin = 10; }},
    {"APinRenumberedInPlace", [](Lists &l) { l.pins[2].m_nId = 40; }},
    {"AMissingPinAdded", [](Lists &l) { l.pins.Add(Pin(99, 1)); }},
    {"APinRemoved", [](Lists &l) { l.pins.RemoveAt(0); }},
    // The first pin of an id answers, as the list's own search.
    {"APinOfTheSameIdInFront", [](Lists &l) { l.pins.InsertAt(0, Pin(21, 0, 500)); }},
    {"AWireAdded", [](Lists &l) { l.wires.Add(WireBetween(20, 30)); }},
    {"AWireRemoved", [](Lists &l) { l.wires.RemoveAt(0); }},
    {"AllRemoved",
     [](Lists &l) {
         l.wires.RemoveAll();
         l.pins.RemoveAll();
     }},
    // As an undo does: other lists of the same lengths put in place.
    {"ListsOfTheSameLengthsPutInPlace",
     [](Lists &l) {
         Lists other = MakeLists();
         other.pins[0].m_nId = 50;
         other.wires[2].m_nFromPin = 50;
         l.pins = std::move(other.pins);
         l.wires = std::move(other.wires);
     }},
    // A copy carries the index made for the original's lists; used with other pins it answers for them.
    {"ACopyUsedWithOtherPins",
     [](Lists &l) {
         const CWireList copy = l.wires;
         l.wires = copy;
         l.pins.RemoveAt(1);
     }},
};

INSTANTIATE_TEST_SUITE_P(WireEnds, WireEndsAfterAChange, ::testing::ValuesIn(kChangeCases),
                         [](const ::testing::TestParamInfo<ChangeCase> &info) {
                             return std::string(info.param.name);
                         });

// Drawing routes a wire without bends between its pins and notes their pages: after an end is moved
// to another pin in place, the next drawing uses that pin.
TEST(WireEndsDrawing, ADrawingAfterAnEndMovedUsesTheNewPin)
{
    Lists l = MakeLists();
    l.pins.Add(Pin(40, 0, g_nPageHeight + 100)); // on page 2
    l.wires.DrawPage(nullptr, -1, 0, 0, l.pins, 0, 0, 1.0f);
    ASSERT_EQ(l.wires[0].m_nToPage, 1);

    l.wires[0].m_nToPin = 40;
    l.wires[0].m_points.clear();
    l.wires.DrawPage(nullptr, -1, 0, 0, l.pins, 0, 0, 1.0f);
    EXPECT_EQ(l.wires[0].m_nToPage, 2);
    ASSERT_EQ(l.wires[0].m_points.size(), 2u);
    EXPECT_EQ(l.wires[0].m_points[1].y, g_nPageHeight + 100);
}

} // namespace
