/*
 * Translates Qt keys to virtual-key codes, by arithmetic for letters, digits and function keys and
 * by table for the others, and reads the live modifier state.
 */
#include "platform/VirtualKeys.h"

#include <QGuiApplication>

namespace {
struct KeyPair {
    int qt;
    UINT vk;
};
// Several Qt keys may share one code (Return and Enter, Plus and Equal), so the mapping cannot be
// reversed.
constexpr KeyPair kKeys[] = {
    {Qt::Key_Backspace, VK_BACK}, {Qt::Key_Tab, VK_TAB},       {Qt::Key_Return, VK_RETURN},
    {Qt::Key_Enter, VK_RETURN},   {Qt::Key_Shift, VK_SHIFT},   {Qt::Key_Control, VK_CONTROL},
    {Qt::Key_Alt, VK_MENU},       {Qt::Key_Escape, VK_ESCAPE}, {Qt::Key_Space, VK_SPACE},
    {Qt::Key_PageUp, VK_PRIOR},   {Qt::Key_PageDown, VK_NEXT}, {Qt::Key_End, VK_END},
    {Qt::Key_Home, VK_HOME},      {Qt::Key_Left, VK_LEFT},     {Qt::Key_Up, VK_UP},
    {Qt::Key_Right, VK_RIGHT},    {Qt::Key_Down, VK_DOWN},     {Qt::Key_Insert, VK_INSERT},
    {Qt::Key_Delete, VK_DELETE},  {Qt::Key_Plus, VK_OEM_PLUS}, {Qt::Key_Minus, VK_OEM_MINUS},
    {Qt::Key_Equal, VK_OEM_PLUS},
};
} // namespace

UINT VkFromQtKey(int key)
{
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return UINT(key);
    // Both ranges are consecutive, so the offset carries over: F5 gives 0x70 + 4 = 0x74.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return VK_F1 + UINT(key - Qt::Key_F1);
    for (const KeyPair& k : kKeys)
        if (k.qt == key)
            return k.vk;
    return 0;
}

bool IsKeyDown(UINT vk)
{
    // Asks the window system for the present state, which may be ahead of the last event handled.
    const Qt::KeyboardModifiers m = QGuiApplication::queryKeyboardModifiers();
    switch (vk) {
    case VK_SHIFT:
        return m & Qt::ShiftModifier;
    case VK_CONTROL:
        return m & Qt::ControlModifier;
    case VK_MENU:
        return m & Qt::AltModifier;
    default:
        return false;
    }
}
