/*
 * Declares picker components to place on forms: open and save file dialogs sharing one options
 * block and file name, with the save dialog overriding only Execute, plus font and colour pickers
 * that own their value. The setters only store values; nothing reaches a dialog until Execute
 * hands the stored state to the dialog service.
 */
#pragma once

#include "platform/component/Component.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Graphics.h"

#include <memory>

namespace orv::platform::ui {

// Pickers as components placed on forms; Execute asks through the dialog
// service, so tests answer them in advance like any other dialog.
class TOpenDialog : public component::TComponent
{
    ORV_CLASS(TOpenDialog, component::TComponent)

public:
    explicit TOpenDialog(component::TComponent* owner);

    const std::string& FileName() const { return m_fileName; }
    void SetFileName(const std::string& v) { m_fileName = v; }
    const std::string& Filter() const { return m_options.filter; }
    void SetFilter(const std::string& v) { m_options.filter = v; }
    int FilterIndex() const { return m_options.filterIndex; }
    void SetFilterIndex(int v) { m_options.filterIndex = v; }
    const std::string& InitialDir() const { return m_options.initialDir; }
    void SetInitialDir(const std::string& v) { m_options.initialDir = v; }
    const std::string& DefaultExt() const { return m_options.defaultExt; }
    void SetDefaultExt(const std::string& v) { m_options.defaultExt = v; }
    const std::string& Title() const { return m_options.title; }
    void SetTitle(const std::string& v) { m_options.title = v; }
    // See TFileDialogOptions.
    void SetConfirmOverwrite(bool v) { m_options.confirmOverwrite = v; }
    void SetAcceptLabel(const std::string& v) { m_options.acceptLabel = v; }

    // Virtual, so a TSaveDialog reached through a TOpenDialog pointer still shows the save dialog.
    virtual bool Execute();

protected:
    // Protected, so TSaveDialog's Execute can pass the same options and file name that the
    // inherited setters fill.
    TFileDialogOptions m_options;
    std::string m_fileName;
};

class TSaveDialog : public TOpenDialog
{
    ORV_CLASS(TSaveDialog, TOpenDialog)

public:
    explicit TSaveDialog(component::TComponent* owner) : TOpenDialog(owner) {}
    bool Execute() override;
};

class TFontDialog : public component::TComponent
{
    ORV_CLASS(TFontDialog, component::TComponent)

public:
    explicit TFontDialog(component::TComponent* owner);
    // Returns a pointer that does not own the font; it stays valid while the component lives.
    TFont* Font() const { return m_font.get(); }
    void SetFont(TFont* f);
    bool Execute();

private:
    // Made in the constructor and never replaced; SetFont changes its contents only.
    std::unique_ptr<TFont> m_font;
};

class TColorDialog : public component::TComponent
{
    ORV_CLASS(TColorDialog, component::TComponent)

public:
    explicit TColorDialog(component::TComponent* owner) : component::TComponent(owner) {}
    TColor Color() const { return m_color; }
    void SetColor(TColor c) { m_color = c; }
    bool Execute();

private:
    // Stays black until it is set or until a colour chosen in Execute is written back.
    TColor m_color = clBlack;
};

} // namespace orv::platform::ui
