#pragma once

namespace orv::core {

// A window that can hold changes not saved yet (an editor, a designer).
// Before the program ends, the main window asks each open one in turn, so
// that closing the program loses no work without a word.
class IUnsavedWork
{
public:
    virtual ~IUnsavedWork() = default;
    // Asks the user about the changes the window holds, when it holds any:
    // Yes saves them, No drops them. False when the user cancels: the
    // window keeps its changes and the program stays open.
    virtual bool SaveOrDropUnsavedWork() = 0;
};

} // namespace orv::core
