/*
 * Shows the dialog for a database error raised by a data set. ShowDataSetError turns the error's
 * statement states into a TDataSetStatements. Prepare picks the statement most likely to have
 * failed and shows its text beside the error message, and ShowError runs the dialog modally.
 * RegisterSQLErrorWindow installs ShowDataSetError as the application's error window.
 */
#include "core/TfmExceptionSQL.h"

#include "platform/data/DataSetError.h"
#include "platform/ui/Application.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Edits.h"
#include "platform/ui/ExtCtrls.h"

#include <memory>

using namespace orv::platform::ui;
using namespace orv::platform::component;

namespace orv::core {

ORV_IMPLEMENT_CLASS(TfmExceptionSQL, TForm)

void TfmExceptionSQL::DeclareProperties(TPropertyTable<TfmExceptionSQL>&) {}

TfmExceptionSQL::TfmExceptionSQL(TComponent* owner) : TForm(owner)
{
    SetName("fmExceptionSQL");
    SetCaption("SQL Error");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetBounds(0, 0, 480, 360);

    // The error icon is drawn in code: a red circle with a white cross on the button-face colour.
    imIcon = new TImage(this);
    imIcon->SetParent(this);
    imIcon->SetBounds(8, 8, 32, 32);
    TBitmap* icon = imIcon->Picture()->Bitmap();
    icon->SetSize(32, 32);
    icon->Canvas().Brush().SetColor(clBtnFace);
    icon->Canvas().FillRect(Rect(0, 0, 32, 32));
    icon->Canvas().Brush().SetColor(clRed);
    icon->Canvas().Pen().SetColor(clMaroon);
    icon->Canvas().Ellipse(0, 0, 32, 32);
    icon->Canvas().Pen().SetColor(clWhite);
    icon->Canvas().Pen().SetWidth(3);
    icon->Canvas().MoveTo(10, 10);
    icon->Canvas().LineTo(22, 22);
    icon->Canvas().MoveTo(22, 10);
    icon->Canvas().LineTo(10, 22);

    meError = new TMemo(this);
    meError->SetName("meError");
    meError->SetParent(this);
    meError->SetReadOnly(true);
    meError->SetBounds(48, 8, 424, 100);
    // The error memo stretches sideways with the form, the SQL memo also stretches downwards, and
    // the button stays at the bottom right.
    meError->SetAnchors(Anchor(akLeft) | Anchor(akTop) | Anchor(akRight));

    meSQL = new TMemo(this);
    meSQL->SetName("meSQL");
    meSQL->SetParent(this);
    meSQL->SetReadOnly(true);
    meSQL->SetWordWrap(false);
    meSQL->SetScrollBars(ssBoth);
    meSQL->SetBounds(8, 116, 464, 196);
    meSQL->SetAnchors(Anchor(akLeft) | Anchor(akTop) | Anchor(akRight) | Anchor(akBottom));

    btOK = new TButton(this);
    btOK->SetName("btOK");
    btOK->SetParent(this);
    btOK->SetCaption("&OK");
    btOK->SetModalResult(mrOk);
    btOK->SetDefault(true);
    // OK is both default and cancel, so Enter and Escape both close the dialog.
    btOK->SetCancel(true);
    btOK->SetBounds(397, 324, 75, 25);
    btOK->SetAnchors(Anchor(akRight) | Anchor(akBottom));
}

void TfmExceptionSQL::Prepare(const std::exception& e, const TDataSetStatements& ds)
{
    meError->Lines()->SetText(e.what());
    // Cleared first, so when no statement can be chosen the dialog shows no SQL and keeps its
    // caption.
    meSQL->Lines()->Clear();
    struct Candidate
    {
        const TSQLStatementState* statement;
        const char* suffix;
    };
    // Indexed by TFailing, so this order must match fsSelect to fsDelete, 0 to 4.
    const Candidate named[] = {{&ds.select, " (Select)"},
                               {&ds.refresh, " (Refresh)"},
                               {&ds.insert, " (Insert)"},
                               {&ds.modify, " (Update)"},
                               {&ds.deleteSql, " (Delete)"}};
    const TSQLStatementState* failing = nullptr;
    const char* suffix = "";
    if (ds.failing != TDataSetStatements::fsUnknown) {
        // Our statements are prepared when they first run, so an error that
        // names its statement is believed over the "not prepared" guess.
        failing = named[ds.failing].statement;
        suffix = named[ds.failing].suffix;
    } else if (ds.select.prepared) {
        const Candidate order[] = {named[TDataSetStatements::fsDelete], named[TDataSetStatements::fsInsert],
                                   named[TDataSetStatements::fsModify], named[TDataSetStatements::fsRefresh]};
        for (const auto& c : order)
            if (!c.statement->text.empty() && !c.statement->prepared) {
                failing = c.statement;
                suffix = c.suffix;
                break;
            }
    } else {
        // When the select itself was never prepared, it is the one taken to have failed.
        failing = &ds.select;
        suffix = " (Select)";
    }
    if (failing) {
        meSQL->Lines()->SetText(failing->text);
        // The suffix names the statement in the title, for example "SQL Error (Insert)".
        SetCaption(Caption() + suffix);
    }
}

void TfmExceptionSQL::ShowError(const std::exception& e, const TDataSetStatements& dataSet)
{
    auto dialog = std::make_unique<TfmExceptionSQL>(nullptr);
    dialog->Prepare(e, dataSet);
    dialog->ShowModal();
}

bool TfmExceptionSQL::ShowDataSetError(const std::exception& e)
{
    // Only errors that carry a data set's statements are handled; false tells the caller that no
    // dialog was shown.
    const auto* error = dynamic_cast<const platform::data::EDataSetError*>(&e);
    if (!error)
        return false;
    const platform::data::TStatementStates& s = error->Statements();
    auto state = [](const platform::data::TStatementState& st) { return TSQLStatementState{st.text, st.prepared}; };
    // The error's states are taken in the order select, refresh, insert, modify, delete, which
    // matches the struct's members.
    TDataSetStatements statements{state(s[0]), state(s[1]), state(s[2]), state(s[3]), state(s[4])};
    // A failing index outside the list leaves fsUnknown, so Prepare guesses instead.
    if (error->Failing() >= 0 && error->Failing() < static_cast<int>(s.size()))
        statements.failing = static_cast<TDataSetStatements::TFailing>(error->Failing());
    ShowError(e, statements);
    return true;
}

void RegisterSQLErrorWindow()
{
    Application().SetErrorWindow([](const std::exception& e) { return TfmExceptionSQL::ShowDataSetError(e); });
}

} // namespace orv::core
