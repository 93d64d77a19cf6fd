/*
 * Translates between Qt key codes and the virtual key codes that stored designs use, and packs Qt
 * modifiers and mouse buttons into shift-state bits. Both key directions search one shared table
 * first. They then fall back on ranges where the two code sets line up: letters and digits pass
 * through unchanged, and function keys shift by a common offset.
 */
#include "platform/ui/QtBridge.h"

#include "platform/ui/Control.h"

namespace orv::platform::ui {

namespace {

// The numeric keypad's "+" and "-".
constexpr int VK_ADD = 107, VK_SUBTRACT = 109;

struct KeyPair
{
    int qt;
    int vk;
};

// Both directions search this table front to back, so where two Qt keys share one virtual key,
// QtKeyFromVirtual returns the earlier entry: VK_RETURN gives Key_Return, and VK_TAB gives
// Key_Tab.
const KeyPair kKeys[] = {
    {Qt::Key_Backspace, VK_BACK}, {Qt::Key_Tab, VK_TAB},       {Qt::Key_Return, VK_RETURN},
    {Qt::Key_Enter, VK_RETURN},   {Qt::Key_Escape, VK_ESCAPE}, {Qt::Key_Space, VK_SPACE},
    {Qt::Key_PageUp, VK_PRIOR},   {Qt::Key_PageDown, VK_NEXT}, {Qt::Key_End, VK_END},
    {Qt::Key_Home, VK_HOME},      {Qt::Key_Left, VK_LEFT},     {Qt::Key_Up, VK_UP},
    {Qt::Key_Right, VK_RIGHT},    {Qt::Key_Down, VK_DOWN},     {Qt::Key_Insert, VK_INSERT},
    {Qt::Key_Delete, VK_DELETE},
    // Shift+Tab arrives as its own key; the program sees Tab with Shift.
    {Qt::Key_Backtab, VK_TAB},
};

} // namespace

int VirtualKeyFromQt(int qtKey, Qt::KeyboardModifiers modifiers)
{
    // The keypad's "+" and "-" are keys of their own; elsewhere they are
    // only characters.
    if (modifiers & Qt::KeypadModifier) {
        // Checked before the table so the keypad modifier decides; without it, Key_Plus matches no
        // entry and no range, and the result is 0.
        if (qtKey == Qt::Key_Plus)
            return VK_ADD;
        if (qtKey == Qt::Key_Minus)
            return VK_SUBTRACT;
    }
    for (const auto& k : kKeys)
        if (k.qt == qtKey)
            return k.vk;
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return qtKey; // same codes
    // Example: Key_F5 is Key_F1 + 4, so it maps to VK_F1 + 4.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return VK_F1 + (qtKey - Qt::Key_F1);
    return 0;
}

int QtKeyFromVirtual(int vk)
{
    for (const auto& k : kKeys)
        if (k.vk == vk)
            return k.qt;
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'))
        return vk;
    // The inverse of the F-key range: the 24 codes from VK_F1 up.
    if (vk >= VK_F1 && vk < VK_F1 + 24)
        return Qt::Key_F1 + (vk - VK_F1);
    return 0;
}

// Each modifier or button present sets its own bit at its ss position; with the default of no
// buttons, only the keyboard bits can be set.
unsigned ShiftFromQt(Qt::KeyboardModifiers m, Qt::MouseButtons b)
{
    unsigned s = 0;
    if (m & Qt::ShiftModifier) s |= 1u << ssShift;
    if (m & Qt::AltModifier) s |= 1u << ssAlt;
    if (m & Qt::ControlModifier) s |= 1u << ssCtrl;
    if (b & Qt::LeftButton) s |= 1u << ssLeft;
    if (b & Qt::RightButton) s |= 1u << ssRight;
    if (b & Qt::MiddleButton) s |= 1u << ssMiddle;
    return s;
}

} // namespace orv::platform::ui
