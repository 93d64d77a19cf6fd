#pragma once

#include "reports/FrEngine.h"
#include "reports/TfrView.h"

#include "platform/base/Variant.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orv::script {
class TEvalObject;
class TPrivateVariables;
}
namespace orv::core {
class TGenSQL;
}

namespace orv::reports {

class TfrBand;
class TfrDataset;
class TfrReport;
class TfrSubReportView;

// Named values, compared without regard to case (aggregate slots, report
// parameters).
class TfrVariables
{
public:
    void SetValue(const std::string& name, const platform::base::TVariant& value);
    platform::base::TVariant GetValue(const std::string& name) const;
    void SetValueByIndex(int index, const platform::base::TVariant& value);
    platform::base::TVariant GetValueByIndex(int index) const;
    int IndexOf(const std::string& name) const;
    int Count() const { return static_cast<int>(m_items.size()); }
    std::string Names(int index) const;
    void Delete(int index);
    void Clear() { m_items.clear(); }

private:
    std::vector<std::pair<std::string, platform::base::TVariant>> m_items;
};

struct TfrRect
{
    int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool operator==(const TfrRect&) const = default;
};

// What the printer layer tells about a page: sizes, offsets and printable
// area, in report pixels and in device pixels.
struct TfrPrnInfo
{
    int32_t Pgw = 0, Pgh = 0, Ofx = 0, Ofy = 0, Pw = 0, Ph = 0;
    int32_t PPgw = 0, PPgh = 0, POfx = 0, POfy = 0, PPw = 0, PPh = 0;
    bool operator==(const TfrPrnInfo&) const = default;
};

enum TPrinterOrientation { poPortrait, poLandscape };

// A paper or a paper source the printer layer names: its code (paper sizes
// are Windows paper numbers, 256 a custom size) and, for a paper, its
// measures in tenths of a millimetre, upright. A named paper of code 256 is
// a standard size without a number, stored as a custom size.
struct TfrPaperName
{
    int Code = 0;
    std::string Name;
    int Width = 0, Height = 0;
};

// The printer layer: paper sizes and the page information of the current
// printer. Paper code 9 is A4, 256 a custom size.
class TfrPrinter
{
public:
    virtual ~TfrPrinter() = default;
    virtual std::string PrinterName() const = 0;
    // The papers and sources offered for a page; by default a few common
    // papers, the default source and two trays.
    virtual const std::vector<TfrPaperName>& PaperNames() const;
    virtual const std::vector<TfrPaperName>& BinNames() const;
    // Sets the paper; gives back what the printer took.
    virtual void SetPrinterInfo(int& size, int& width, int& height, TPrinterOrientation& orientation,
                                int& bin, TfrPrnInfo& info) = 0;
    virtual bool SetPrinterByName(const std::string& name) = 0;
};

// A4 by default, fixed offsets of 10 report pixels: every machine the same.
class TfrFakePrinter : public TfrPrinter
{
public:
    std::string Name = "Orvenda PDF";
    int Offset = 10;
    std::string PrinterName() const override { return Name; }
    void SetPrinterInfo(int& size, int& width, int& height, TPrinterOrientation& orientation, int& bin,
                        TfrPrnInfo& info) override;
    bool SetPrinterByName(const std::string& name) override { return name == Name; }
};

TfrPrinter& ReportPrinter();
void SetReportPrinter(std::unique_ptr<TfrPrinter> printer);
// Paper size in tenths of a millimetre for a paper code the printer layer
// names; false for custom and unnamed codes.
bool PaperSizeOf(int code, int& width, int& height);
// An unnamed paper code without stored measures, or a custom size without
// its measures, becomes A4 (code 9); any "default bin" form becomes 65535.
void NormalizePaper(int& size, int& width, int& height, int& bin);

class TfrPage : public TComponent
{
    ORV_CLASS(TfrPage, TComponent)

public:
    explicit TfrPage(TComponent* owner);
    ~TfrPage() override;

    int pgSize = 9;
    int pgWidth = 0, pgHeight = 0;
    TPrinterOrientation pgOr = poPortrait;
    int pgBin = 65535;
    TfrRect pgMargins;
    TfrPrnInfo PrnInfo;
    bool UseMargins = true;
    bool PrintToPrevPage = false;
    int Columns = 1;
    int ColumnGap = 0;
    int PageLeft = 220, PageTop = 120;
    std::vector<TfrView*> Objects;

    // Preparation state.
    std::array<TfrBand*, 23> Bands{};
    std::vector<std::unique_ptr<TfrBand>> BandStore;
    int CurY = 0, CurBottomY = 0, CurColumn = 0, XAdjust = 0, ColPos = 0, ColWidth = 0;
    TfrBand* LastBand = nullptr;
    bool Finishing = false;
    bool SubReportMode = false;
    bool Skip = false;
    // Formed by a sub-report run that has not ended: a view inside that run
    // showing this page again shows nothing, so pages that show each other
    // end.
    bool InSubReportRun = false;
    // Set for the replay of a sub-report that moved on nowhere on a fresh
    // page: its next band goes on past the bottom, as outside a sub-report,
    // instead of asking for one page after another.
    bool FitAnyway = false;
    int CurrentRecord = 0;
    // Band actions recorded in sub-report mode: draw, first, next.
    struct TAction
    {
        int Kind;
        TfrBand* Band;
    };
    std::vector<TAction> Actions;
    int ActionPos = 0;

    void ChangePaper(int size, int width, int height, int bin, TPrinterOrientation orientation);
    int Width() const;
    int Height() const;
    void SetWidth(int value);
    void SetHeight(int value);

    void Delete(int index);
    void Clear();
    int FindObjectByID(int id) const;
    TfrView* FindObject(const std::string& name) const;
    TfrReport* Report() const;

    // Page geometry for output (report pixels).
    int LeftMargin() const;
    int TopMargin() const;
    int RightMargin() const;
    int BottomMargin() const;

    bool HasParent() const override { return true; }
    TComponent* GetParentComponent() const override;
    void SetParentComponent(TComponent* parent) override;
    void GetChildren(const platform::component::TGetChildProc& proc, TComponent* root) override;
    TComponent* GetChildOwner() override { return Owner() ? Owner() : this; }

    // Preparation (TfrBandBuild.cpp, TfrPrepare.cpp).
    // Pages shown through this page's sub-report views are formed only
    // through them.
    void MarkSubReportPages();
    void InitReport();
    void DoneReport();
    void PrepareObjects();
    void BuildPage();
    void NewPage();
    void NewColumn(TfrBand* band);
    void ShowBand(TfrBand* band);
    void ShowBandByType(int kind);
    void FinishPages();
    void ResetRepeatedMemos(TfrBand* band);

private:
    void DoLoop(int level);
    void AddPendingBand(TfrBand* band);
    void ShowPending();
    std::vector<TfrBand*> m_pending;
    TfrView* m_showingSubReportOf = nullptr;
    // The report whose page list holds this page without owning it (a
    // prepared page edited in the designer).
    TfrReport* m_heldBy = nullptr;
    friend class TfrBand;
    friend class TfrPages;

public:
    // The sub-report view that shows this page, found while streaming.
    TfrSubReportView* ShownBy = nullptr;
};

class TfrPages
{
public:
    explicit TfrPages(TfrReport* report) : m_report(report) {}
    int Count() const { return static_cast<int>(m_list.size()); }
    TfrPage* Items(int index) const { return m_list.at(index); }
    TfrPage* operator[](int index) const { return Items(index); }
    TfrPage* Add();
    void Delete(int index);
    void Move(int from, int to);
    void Clear();
    int IndexOf(const TfrPage* page) const;
    // Used by pages adding or removing themselves.
    void Attach(TfrPage* page);
    void Detach(TfrPage* page);

private:
    TfrReport* m_report;
    std::vector<TfrPage*> m_list;
};

struct TfrEMFPage
{
    int16_t pgSize = 9;
    int32_t pgWidth = 0, pgHeight = 0;
    uint8_t pgOr = 0;
    int32_t pgBin = 65535;
    bool UseMargins = true;
    TfrRect pgMargins;
    TfrPrnInfo PrnInfo;
    bool Visible = true;
    platform::base::TMemoryStream Stream;
    std::unique_ptr<TfrPage> Page;
};

// The prepared pages: each packed into its objects stream, unpacked on demand.
class TfrEMFPages
{
public:
    explicit TfrEMFPages(TfrReport* report) : m_report(report) {}
    int Count() const { return static_cast<int>(m_pages.size()); }
    TfrEMFPage& operator[](int index) { return *m_pages.at(index); }
    void Add(TfrPage* page);
    void Insert(int index, TfrPage* page);
    void Delete(int index);
    void Clear() { m_pages.clear(); }
    // Objects stream to page, page to objects stream.
    TfrPage* ObjectsToPage(int index);
    void PageToObjects(int index);
    // Appends an object record to a page's objects stream.
    platform::base::TMemoryStream& StreamOf(int index) { return m_pages.at(index)->Stream; }

    void SaveToStream(TStream& s);
    void LoadFromStream(TStream& s);

private:
    using TPageList = std::vector<std::unique_ptr<TfrEMFPage>>;
    std::unique_ptr<TfrEMFPage> MakeRecord(TfrPage* page);
    // Both layouts are read aside and take the place of the pages only when
    // the whole file has been read.
    void ReadPages(TStream& s, TPageList& pages);
    // The older layout whose pages are pictures, read from `base` on.
    void LoadMetafileLayout(TStream& s, int64_t base, TPageList& pages);
    // What both layouts share: the page count; per page the next page's
    // offset (returned) and the paper; the printer's information taken back.
    static int32_t ReadPageCount(TStream& s);
    static int32_t ReadPaper(TStream& s, TfrEMFPage& page);
    static void CheckNextPage(TStream& s, int32_t next);
    static void ApplyPaper(TfrEMFPage& page);
    TfrReport* m_report;
    TPageList m_pages;
};

enum TfrPreviewZoom { pzDefault, pzPageWidth, pzOnePage, pzTwoPages };
enum TfrReportType { rtSimple, rtMultiple };

// The report: its designed pages, its prepared pages, and the passes that
// turn the one into the other.
class TfrReport : public TComponent
{
    ORV_CLASS(TfrReport, TComponent)

public:
    explicit TfrReport(TComponent* owner);
    ~TfrReport() override;

    // Published.
    int DefaultCopies = 1;
    bool DefaultCollate = true;
    bool GrayedButtons = false;
    TfrPreviewZoom InitialZoom = pzDefault;
    bool MDIPreview = false;
    bool ModalPreview = true;
    bool ModifyPrepared = true;
    int PreviewButtons = 0x7F;
    bool PrintIfEmpty = true;
    TfrReportType ReportType = rtSimple;
    bool ShowPrintDialog = true;
    bool ShowProgress = true;
    std::string Title;
    // What the person calls the report where it runs (the caption of the
    // designed class): its errors name it when the component has no name.
    std::string Caption;
    platform::component::TProcedureEvent OnBeginDoc, OnEndDoc, OnPrintReport;
    bool PrintToDefault = true;
    bool DoublePass = false;
    // The control to show prepared pages in instead of a preview window.
    class TfrPreview* Preview() const { return m_preview; }
    void SetPreview(class TfrPreview* preview);

    class TEvalReport* EvalObject = nullptr; // the script object "Report" (not owned)
    TfrPages Pages;
    TfrEMFPages EMFPages;
    std::string PrinterName;
    std::vector<TfrDataset*> DataSources;
    bool CanRebuild = false;
    bool Terminated = false;
    bool FinalPass = true;
    // Parameters, seen by scripts as "PARAMS".
    script::TPrivateVariables* Variables = nullptr;
    TfrPage* CurPage = nullptr;

    bool Prepare();
    void ShowPrepared();
    void Show();
    // Opens the designer on one prepared page (0-based) in place of the
    // design, which comes back afterwards. True when the page was changed
    // and the user chose to keep the change.
    bool EditPreparedPage(int index);
    // The page a designer selection by name means: "Page3" is index 2. Any
    // other name ("PageHeader1", a band's) is -1, not a conversion error.
    static int PageIndexOfName(const std::string& name);
    // Page numbers text: "1,3-5", "2-"; odd/even: 0 all, 1 odd, 2 even.
    std::vector<int> PrintPageList(const std::string& pages) const;
    void SaveDesign(TStream& s, TfrReport* ancestor = nullptr);
    // findMethod binds event handlers named in the stream.
    void LoadDesign(TStream& s, const std::function<void(platform::component::TMethod&)>& findMethod = {});
    void SavePrepared(TStream& s) { EMFPages.SaveToStream(s); }
    void LoadPrepared(TStream& s);
    // File names as the program holds them (the preview's dialog, scripts).
    void SavePreparedFile(const std::string& fileName);
    void LoadPreparedFile(const std::string& fileName);
    TfrView* FindView(const std::string& name) const;
    int ComponentIndexOf(const std::string& name) const;
    void ReapplyPaper();
    // Sets the report to a printer: unless PrintToDefault, the printer layer
    // moves to it when it is installed, becomes the report's printer name,
    // and the pages take that printer's page information.
    void SetPrinterTo(const std::string& name);

    // Expressions (TfrExpressions.cpp).
    void ResolveName(const std::string& text, platform::base::TVariant& value);
    std::string ExpressionValue(const std::string& text);
    static std::string FormatValue(const platform::base::TVariant& value, const std::string& format);
    platform::base::TVariant Aggregate(int code, const std::string& arg1, const std::string& arg2);
    // Runs text through the script engine with the report's script object as context.
    platform::base::TVariant EvaluateScript(const std::string& text);
    // The report's script object; a report made outside scripts gets one.
    class TEvalReport* ScriptObject();

    void GetChildren(const platform::component::TGetChildProc& proc, TComponent* root) override;
    // For each designed page, the sub-report view the design stream writes it
    // in (null: written with the report); topLevel gets the pages written
    // with the report, in writing order.
    std::vector<TfrSubReportView*> PageCarriers(std::vector<int>* topLevel = nullptr) const;
    void Notification(TComponent* component, platform::component::TOperation operation) override;
    // The printer name is kept with the design.
    void DefineProperties(platform::component::TFiler& filer) override;

    // Overridable steps.
    virtual void BeforePrepare();
    virtual void AfterPrepare();
    virtual void BuildPages();
    virtual void AdjustBandSQL(core::TGenSQL* builder, class TfrDataBandView* view) {}

    // Called after each page change during the passes.
    void ProgressStep(int pageNo);

    // Printing (TfrPrint.cpp): page numbers text as for PrintPageList, empty
    // for all; odd/even 0 all, 1 odd, 2 even. False when cancelled.
    bool PrintPrepared(const std::string& pages, int copies, bool collate, int oddEven = 0);
    virtual void PrintPages();
    bool ChangePrinter(int oldIndex, int newIndex);

protected:
    // Tells the designer window showing this report that it goes, once.
    // Every report class's destructor calls it first, before it frees
    // pages the window may still select or hand to the inspector.
    void TellFreed();

private:
    bool RunPasses();
    void ProcessPendingMessages();
    void AlignViewsToPages();
    void CollectAggregates(TfrPage* page);
    std::string m_passCaption;
    std::string m_printPages;
    int m_printCopies = 1;
    bool m_printCollate = true;
    int m_printOddEven = 0;
    bool m_inMessages = false;
    bool m_freedTold = false;
    bool m_freeDeferred = false;
    bool m_preparing = false;
    bool m_editingPage = false;
    std::shared_ptr<script::TEvalObject> m_ownEvalObject;
    class TfrPreview* m_preview = nullptr;
    void DetachEvalObject();

public:
    // A report closed while its progress step processes messages is freed
    // once the step returns.
    void Release();
    bool InProgressStep() const { return m_inMessages; }
};

} // namespace orv::reports
