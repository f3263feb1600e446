// Pins are found by id however the list was built and changed.
#include "model/Pin.h"

#include <gtest/gtest.h>

namespace {

CPinInfo Pin(int nId, const char *owner = "B01")
{
    CPinInfo pin;
    pin.m_nId = nId;
    pin.m_strOwner = owner;
    return pin;
}

// Pins go in as the ids are given, so an id's place in the braces is the index a search should
// return.
CPinList PinsWithIds(std::initializer_list<int> ids)
{
    CPinList pins;
    for (int id : ids)
        pins.Add(Pin(id));
    return pins;
}

TEST(PinListById, FindsThePinsAsTheListChanges)
{
    // The ids stand at indices 0, 1 and 2, so the pin added next gets index 3.
    CPinList pins = PinsWithIds({5, 7, 9});
    EXPECT_EQ(pins.FindIndexById(7), 1);
    EXPECT_EQ(pins.FindIndexById(8), -1);

    pins.Add(Pin(8));
    EXPECT_EQ(pins.FindIndexById(8), 3);
    pins.InsertAt(0, Pin(11));
    EXPECT_EQ(pins.FindIndexById(11), 0);
    EXPECT_EQ(pins.FindIndexById(7), 2) << "the pins after an insertion move up";
    // The list reads 11, 5, 7, 9, 8 here; taking out index 1 drops id 5 and leaves 9 at index 2.
    pins.RemoveAt(1);
    EXPECT_EQ(pins.FindIndexById(5), -1);
    EXPECT_EQ(pins.FindIndexById(9), 2);
    ASSERT_NE(pins.FindById(8), nullptr);
    EXPECT_EQ(pins.FindById(8)->m_nId, 8);

    pins.RemoveAll();
    EXPECT_EQ(pins.FindIndexById(9), -1);
    pins.Add(Pin(9));
    EXPECT_EQ(pins.FindIndexById(9), 0);
}

TEST(PinListById, TheFirstPinOfAnIdIsTheOneFound)
{
    CPinList pins = PinsWithIds({3, 4, 3});
    EXPECT_EQ(pins.FindIndexById(3), 0);
    pins.Add(Pin(4));
    EXPECT_EQ(pins.FindIndexById(4), 1);
    // From 3, 4, 3, 4 this leaves 4, 3, 4, so the second pin with id 3 now answers, at index 1.
    pins.RemoveAt(0);
    EXPECT_EQ(pins.FindIndexById(3), 1);
}

// The clipboard renumbers the pins of a copy in place.
TEST(PinListById, AnIdChangedInPlaceIsFoundUnderItsNewValueOnly)
{
    CPinList pins = PinsWithIds({1, 2, 3});
    // Searching before the change matters: an answer kept from this search would show up as a
    // wrong one below.
    EXPECT_EQ(pins.FindIndexById(2), 1);
    pins[1].m_nId = 20;
    EXPECT_EQ(pins.FindIndexById(2), -1);
    EXPECT_EQ(pins.FindIndexById(20), 1);
    EXPECT_EQ(pins.FindIndexById(3), 2);
}

TEST(PinListById, ACopyFindsItsOwnPins)
{
    CPinList pins = PinsWithIds({1, 2});
    EXPECT_EQ(pins.FindIndexById(2), 1);
    CPinList copy = pins;
    // Removing from the copy shifts only the copy: id 2 moves to index 0 there and stays at 1 in
    // the original.
    copy.RemoveAt(0);
    EXPECT_EQ(copy.FindIndexById(2), 0);
    EXPECT_EQ(pins.FindIndexById(2), 1);
    const CPinList &constant = copy;
    ASSERT_NE(constant.FindById(2), nullptr);
    EXPECT_EQ(constant.FindById(1), nullptr);
}

} // namespace
