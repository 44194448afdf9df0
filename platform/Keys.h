// The key codes and shift states that key and wheel events carry, as the component library
// names them.
#pragma once

#include "platform/Types.h"

#include <cstdint>

// The shift state's bits.
inline constexpr TShiftState ssShift = 1;
inline constexpr TShiftState ssAlt = 2;
inline constexpr TShiftState ssCtrl = 4;

// The virtual key codes a key event names; 0 means the key was taken by a handler.
inline constexpr uint16_t VK_BACK = 0x08;
inline constexpr uint16_t VK_RETURN = 0x0D; // Enter, on the keypad too
inline constexpr uint16_t VK_ESCAPE = 0x1B;
inline constexpr uint16_t VK_PRIOR = 0x21; // Page Up
inline constexpr uint16_t VK_NEXT = 0x22;  // Page Down
inline constexpr uint16_t VK_END = 0x23;
inline constexpr uint16_t VK_HOME = 0x24;
inline constexpr uint16_t VK_LEFT = 0x25;
inline constexpr uint16_t VK_UP = 0x26;
inline constexpr uint16_t VK_RIGHT = 0x27;
inline constexpr uint16_t VK_DOWN = 0x28;
inline constexpr uint16_t VK_INSERT = 0x2D;
inline constexpr uint16_t VK_DELETE = 0x2E;

// One notch of a mouse wheel, as WheelDelta counts it.
inline constexpr int WHEEL_DELTA = 120;
