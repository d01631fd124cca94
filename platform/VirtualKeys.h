#pragma once
// Virtual-key codes of the keyboard handlers, and their mapping from Qt keys.

#include "platform/WinTypes.h"

constexpr UINT VK_BACK = 0x08, VK_TAB = 0x09, VK_RETURN = 0x0D, VK_SHIFT = 0x10, VK_CONTROL = 0x11, VK_MENU = 0x12,
               VK_ESCAPE = 0x1B, VK_SPACE = 0x20, VK_PRIOR = 0x21, VK_NEXT = 0x22, VK_END = 0x23, VK_HOME = 0x24,
               VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28, VK_INSERT = 0x2D, VK_DELETE = 0x2E,
               VK_F1 = 0x70, VK_F11 = 0x7A, VK_F12 = 0x7B, VK_ADD = 0x6B, VK_SUBTRACT = 0x6D, VK_OEM_PLUS = 0xBB,
               VK_OEM_MINUS = 0xBD;

// Virtual-key code for a Qt key (letters and digits map to their upper-case ASCII codes);
// 0 for keys without one.
UINT VkFromQtKey(int qtKey);
// TRUE when the key is down at this moment (modifier keys only: shift, control, menu).
bool IsKeyDown(UINT vk);
