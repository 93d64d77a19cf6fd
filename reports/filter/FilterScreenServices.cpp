/*
 * Supplies the filter-parameter screens that the accounting windows, the explorer and the report
 * list obtain through the factories and slots set in RegisterFilterScreens. Each service holds a
 * TEditScreenHold, readied with TfmEditScreen::PrepareScreen, and drives its TfmEditScreen. The
 * transaction list builds fixed date and level variables. The detail printer and the report list
 * run RunFilterReport for a chosen entry. The explorer loads a stored filter, shows it, then
 * applies its conditions and parameters to the view's query.
 */
#include "reports/filter/FilterScreenServices.h"

#include "reports/filter/FilterFormScript.h"

#include "objects/FilterVariables.h"
#include "objects/FrameServices.h"
#include "objects/TExplTabContainer.h"
#include "platform/data/IBDataSet.h"
#include "objects/TfrGroupFrame.h"
#include "objects/ViewConfiguration.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Label.h"
#include "script/EvalValue.h"

#include <cmath>

using namespace orv::platform;

namespace orv::reports::filter {

namespace {

// Each entry gives one variable of the transaction screen: its name, title, variable type, field
// and operator.
struct TLevelDef
{
    const char* name;
    const char* title;
    const char* type;
    const char* field;
    const char* op;
};

// Both period bounds compare XDATE and are inclusive, FROM_DATE with ">=" and TO_DATE with "<=";
// the three levels compare object ids with "=".
const TLevelDef kListVariables[] = {
    {"FROM_DATE", "From Date", "D", "XDATE", ">="}, {"TO_DATE", "To Date", "D", "XDATE", "<="},
    {"OBJ1", "Detail Level 1", "O", "OBJ1", "="},   {"OBJ2", "Detail Level 2", "O", "OBJ2", "="},
    {"OBJ3", "Detail Level 3", "O", "OBJ3", "="},
};

void Assign(script::TEvalVariable& v, script::TEvalValue value) { v.SetValue(nullptr, nullptr, value, true); }

} // namespace

// ------------------------------------------------------ transaction list

TTransactionFilterScreen::TTransactionFilterScreen()
{
    // The variables are added after PrepareScreen and before BuildControls, so controls are built
    // for all five.
    TfmEditScreen::PrepareScreen(m_hold);
    TfmEditScreen& s = *m_hold.Screen;
    s.SetCaption("Transaction Filter");
    s.SetFrameClass("");
    for (const TLevelDef& d : kListVariables) {
        objects::TFilterVariable* v = s.Variables->AddFilterVariable(d.name);
        v->TITLE = d.title;
        v->VarType = d.type;
        v->TableAlias = "M";
        v->FieldName = d.field;
        v->xOperator = d.op;
    }
    s.BuildControls();
}

bool TTransactionFilterScreen::Execute(ui::TCustomForm* caller, double& fromDate, double& toDate,
                                       const int fixedObj[3])
{
    TfmEditScreen& s = *m_hold.Screen;
    if (caller)
        m_hold.Owner = caller->Handle();
    // A zero date means none and is sent as a Null value, which HasDate treats as no condition.
    auto date = [](double d) { return d != 0 ? script::TEvalValue::FromDate(d) : script::TEvalValue(); };
    if (auto* v = s.Variables->FindFilterVariable("FROM_DATE"))
        Assign(*v, date(fromDate));
    if (auto* v = s.Variables->FindFilterVariable("TO_DATE"))
        Assign(*v, date(toDate));
    for (int n = 0; n < 3; ++n) {
        objects::TFilterVariable* v = s.Variables->FindFilterVariable("OBJ" + std::to_string(n + 1));
        if (!v)
            continue;
        // A fixed level is shown and cannot be changed; an open one keeps
        // what the user chose last.
        v->ObjID = fixedObj[n];
        // A zero entry clears the Fixed flag and leaves the value alone, so the level keeps what
        // the user chose last.
        v->FLAGS = fixedObj[n] != 0 ? objects::TFilterVariable::Fixed : 0;
        if (fixedObj[n] != 0)
            Assign(*v, script::TEvalValue::FromNumber(fixedObj[n]));
    }
    s.ShowValues();
    // On cancel, the function returns false and leaves fromDate and toDate unchanged.
    if (s.ShowModal() != ui::mrOk)
        return false;
    auto read = [&](const char* name) {
        objects::TFilterVariable* v = s.Variables->FindFilterVariable(name);
        // A cleared value, or one that is not a date, reads as 0.
        return v && v->Cell().Type == script::evDate ? v->Cell().Number : 0.0;
    };
    fromDate = read("FROM_DATE");
    toDate = read("TO_DATE");
    return true;
}

void TTransactionFilterScreen::SetNote(const std::string& note) { m_hold.Screen->SetNote(note); }

void TTransactionFilterScreen::ClearLevels()
{
    // All three levels lose both their ObjID and their value.
    for (const char* name : {"OBJ1", "OBJ2", "OBJ3"})
        if (objects::TFilterVariable* v = m_hold.Screen->Variables->FindFilterVariable(name)) {
            v->ObjID = 0;
            Assign(*v, script::TEvalValue());
        }
}

int TTransactionFilterScreen::LevelObject(int level) const
{
    objects::TFilterVariable* v = m_hold.Screen->Variables->FindFilterVariable("OBJ" + std::to_string(level));
    // Levels run from 1 to 3; any other number finds no variable and gives 0. The number is
    // rounded to an int.
    return v && v->Cell().Type == script::evNumber ? static_cast<int>(std::lround(v->Cell().Number)) : 0;
}

// ------------------------------------------------------ detail window

void TDetailPrinter::Print(accounting::TfmDetail& window)
{
    m_hold.Owner = window.Handle();
    accounting::TfrAccountDetail* frame = window.AccDetail;
    // The callback runs when an entry is chosen. It prepares the screen again, reads the frame's
    // work date and runs the report, titled by the entry's title or, when that is empty, its name.
    m_menu.Fill(frame->Query.ViewID, cmPrint, [this, &window, frame](const objects::TClassConfiguration& c) {
        TfmEditScreen::PrepareScreen(m_hold);
        base::TDateTime date = 0;
        int ledger = 0;
        frame->GetWorkDate(date, ledger);
        RunFilterReport(c.Title.empty() ? c.Name : c.Title, c.FilterClass, c.FilterID, c.ClassName, nullptr, date,
                        frame, &window, *m_hold.Screen);
    });
    m_menu.Popup(true, window.btPrint);
}

// ------------------------------------------------------ explorer

TExplorerFilterScreen::TExplorerFilterScreen() { TfmEditScreen::PrepareScreen(m_hold); }

void TExplorerFilterScreen::Clear()
{
    m_hold.Screen->ClearScreen();
    // Clearing also zeroes FilterID, so the next load starts without a stored filter.
    m_hold.Screen->FilterID = 0;
}

bool TExplorerFilterScreen::LoadFilter(const objects::TClassConfiguration& viewClass, int filterID,
                                       objects::TSharedConf& conf, base::TDateTime date)
{
    TfmEditScreen& s = *m_hold.Screen;
    s.LoadFilter(viewClass.FilterClass, filterID, viewClass.VarSpace, date, conf.MainDataSet);
    // After loading, the caller gets NeedsInput's answer.
    return s.NeedsInput();
}

void TExplorerFilterScreen::ShowFor(objects::TfmExplorer* explorer, const std::string& caption,
                                    std::function<void()> onOk, std::function<void(bool ok)> onClose)
{
    TfmEditScreen& s = *m_hold.Screen;
    if (explorer)
        m_hold.Owner = explorer->Handle();
    s.SetCaption(caption);
    // Either callback may be empty; the close callback reports whether the modal result was mrOk.
    s.ShowScreen(
        explorer, [onOk](TfmEditScreen*) {
            if (onOk)
                onOk();
        },
        [onClose](TfmEditScreen* screen) {
            if (onClose)
                onClose(screen->ModalResult() == ui::mrOk);
        });
}

void TExplorerFilterScreen::ApplyToQuery(objects::TSharedConf& conf)
{
    // Without a query, nothing is added.
    if (conf.Query)
        m_hold.Screen->AddConditions(*conf.Query);
}

void TExplorerFilterScreen::SetParams(data::TDataSet& dataSet)
{
    // Only a TIBDataSet has parameters to set; other data sets are left alone.
    if (auto* ds = dynamic_cast<data::TIBDataSet*>(&dataSet))
        m_hold.Screen->SetParams(ds->Params());
}

script::TPrivateVariables* TExplorerFilterScreen::Variables() { return m_hold.Screen->Variables.get(); }

std::vector<std::pair<std::string, base::TVariant>> TExplorerFilterScreen::EqualValues()
{
    std::vector<std::pair<std::string, base::TVariant>> values;
    objects::TFilterVariables& vars = *m_hold.Screen->Variables;
    for (int i = 0; i < vars.Count(); ++i) {
        auto* v = dynamic_cast<objects::TFilterVariable*>(vars.Var(i));
        // Only items whose FixesField holds and whose value is not Null yield a field/value pair.
        if (!v || !v->FixesField() || v->Cell().Type == script::evNull)
            continue;
        base::TVariant value;
        v->GetAsVariant(value);
        values.emplace_back(v->FieldName, value);
    }
    return values;
}

void TExplorerFilterScreen::RunReport(objects::TfmExplorer* explorer, const objects::TClassConfiguration& entry)
{
    if (explorer)
        m_hold.Owner = explorer->Handle();
    // The frame is the active container's current frame, or null when there is no explorer or no
    // active container.
    objects::TfrGroupFrame* frame =
        explorer && explorer->ActiveContainer ? explorer->ActiveContainer->CurrentFrame : nullptr;
    // Without an explorer, the report gets no shared variables and a date of 0.
    RunFilterReport(entry.Title.empty() ? entry.Name : entry.Title, entry.FilterClass, entry.FilterID,
                    entry.ClassName, explorer && explorer->SharedConf ? explorer->SharedConf->SharedVars : nullptr,
                    explorer ? explorer->CurrentDate() : 0, frame, explorer, *m_hold.Screen);
}

// ------------------------------------------------------ registration

void RegisterFilterScreens()
{
    // The "FilterForm" script class is registered before any factory can create a screen.
    RegisterFilterFormScriptClass();
    accounting::SetTransactionFilterFactory([] { return std::make_unique<TTransactionFilterScreen>(); });
    accounting::SetDetailPrinterFactory([] { return std::make_unique<TDetailPrinter>(); });
    objects::SetFilterScreenMaker([] { return std::make_unique<TExplorerFilterScreen>(); });
    objects::FrameServices().PrintReport = [](objects::TfrGroupFrame* frame, const std::string& caption,
                                              int filterID, const std::string& printClass, base::TDateTime date) {
        // One screen for the report lists, as long as the program runs.
        static TEditScreenHold* hold = new TEditScreenHold;
        // The single static hold is created once, never deleted, and shared by every report-list
        // call; each call prepares its screen again.
        TfmEditScreen::PrepareScreen(*hold);
        RunFilterReport(caption, "", filterID, printClass,
                        frame && frame->SharedConf ? frame->SharedConf->SharedVars : nullptr, date, frame,
                        frame ? frame->OwnerForm : nullptr, *hold->Screen);
    };
}

} // namespace orv::reports::filter
