#pragma once
#include <cstdint>

// Block type codes stored in CItemBase::m_nType, the project file and the transfer records.
// Codes 0, 1 and 32 to 35 are never used for blocks.
enum ItemType : int {
    ITEM_INPUT = 2,           // I
    ITEM_AINPUT = 3,          // Ai
    ITEM_HSINPUT = 4,         // HS-I
    ITEM_OUTPUT = 5,          // Q
    ITEM_X = 6,               // X
    ITEM_Y = 7,               // Y
    ITEM_MARKER = 8,          // M
    ITEM_NMARKER = 9,         // N
    ITEM_HMI = 10,            // H
    ITEM_PWM = 11,            // P
    ITEM_SHIFT = 12,          // S
    ITEM_LINK = 13,           // L
    ITEM_HIGH = 14,           // constant high
    ITEM_LOW = 15,            // constant low
    ITEM_PULSE = 16,
    ITEM_RS = 17,
    ITEM_DIF = 18,            // D block
    ITEM_DDIF = 19,           // d block
    ITEM_TIMER = 20,          // T
    ITEM_COUNTER = 21,        // C
    ITEM_RTC = 22,            // R
    ITEM_ANALOG_COMPARE = 23, // G
    ITEM_AND = 24,
    ITEM_AND_EDGE = 25,
    ITEM_NAND = 26,
    ITEM_NAND_EDGE = 27,
    ITEM_OR = 28,
    ITEM_NOR = 29,
    ITEM_XOR = 30,
    ITEM_NOT = 31,
    ITEM_SPLIT = 36, // wire junction half
};

// Code of one cell of the emulated LCD: 279 blank, digits and letters their character + 247.
using LcdCode = std::int32_t;
inline constexpr LcdCode kLcdBlank = 279;

// Page geometry of the diagram in logical units; pages are stacked vertically. Fixed: a read's
// diagram is laid out on a worker thread, which reads them.
extern const int g_nPageWidth;  // 1090
extern const int g_nPageHeight; // 680
