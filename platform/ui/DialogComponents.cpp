/*
 * Registers the four picker components' classes and their published properties, and sends each
 * Execute to the matching dialog-service call along with the component's stored options, file
 * name, font or colour, passed by reference so the service can change them.
 */
#include "platform/ui/DialogComponents.h"

using namespace orv::platform::component;

namespace orv::platform::ui {

ORV_IMPLEMENT_CLASS(TOpenDialog, TComponent)
ORV_IMPLEMENT_CLASS(TSaveDialog, TOpenDialog)
ORV_IMPLEMENT_CLASS(TFontDialog, TComponent)
ORV_IMPLEMENT_CLASS(TColorDialog, TComponent)

void TOpenDialog::DeclareProperties(TPropertyTable<TOpenDialog>& p)
{
    p.String("DefaultExt", &TOpenDialog::DefaultExt, &TOpenDialog::SetDefaultExt);
    p.String("FileName", &TOpenDialog::FileName, &TOpenDialog::SetFileName);
    p.String("Filter", &TOpenDialog::Filter, &TOpenDialog::SetFilter);
    p.Integer("FilterIndex", &TOpenDialog::FilterIndex, &TOpenDialog::SetFilterIndex).Default(int64_t(1));
    p.String("InitialDir", &TOpenDialog::InitialDir, &TOpenDialog::SetInitialDir);
    p.String("Title", &TOpenDialog::Title, &TOpenDialog::SetTitle);
}

TOpenDialog::TOpenDialog(TComponent* owner) : TComponent(owner) {}

bool TOpenDialog::Execute()
{
    // The file name is passed by reference, so a name chosen in the dialog replaces the stored one
    // before the result is returned.
    return TDialogService::OpenFile(m_options, m_fileName);
}

// TSaveDialog adds no properties of its own here.
void TSaveDialog::DeclareProperties(TPropertyTable<TSaveDialog>&) {}

bool TSaveDialog::Execute()
{
    return TDialogService::SaveFile(m_options, m_fileName);
}

void TFontDialog::DeclareProperties(TPropertyTable<TFontDialog>& p)
{
    p.Object("Font", [](const TFontDialog& d) { return d.Font(); }, &TFontDialog::SetFont).NoDefault();
}

TFontDialog::TFontDialog(TComponent* owner) : TComponent(owner), m_font(std::make_unique<TFont>()) {}

// The given font is passed to Assign on the owned font rather than kept, so the component always
// holds its own font; null, or the owned font itself, changes nothing.
void TFontDialog::SetFont(TFont* f)
{
    if (f && f != m_font.get())
        m_font->Assign(*f);
}

bool TFontDialog::Execute()
{
    // The owned font is handed over by reference and may be changed by the service.
    return TDialogService::ChooseFont(*m_font);
}

void TColorDialog::DeclareProperties(TPropertyTable<TColorDialog>& p)
{
    // Declared with clBlack as its default, the same value m_color starts with.
    p.Integer("Color", &TColorDialog::Color, &TColorDialog::SetColor, types::TColor()).Default(int64_t(clBlack));
}

bool TColorDialog::Execute()
{
    return TDialogService::ChooseColor(m_color);
}

} // namespace orv::platform::ui
