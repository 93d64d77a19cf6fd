/*
 * Registers the band view classes with the component property system, reads and writes a band's
 * column layout and band names in the report stream, and builds the view class that matches a
 * numeric band kind. The DeclareProperties tables expose fields and flag bits to the designer.
 * SaveToStream and LoadFromStream carry the same column fields in a fixed binary order, after the
 * base view's data. CreateBandViewByKind maps each kind to its subclass and gives every new view
 * the next object ID.
 */
#include "reports/TfrBandView.h"

#include "reports/FrStream.h"
#include "reports/TfrBand.h"
#include "reports/TfrDataset.h"
#include "reports/TfrReport.h"

namespace orv::reports {

using namespace platform::component;

ORV_IMPLEMENT_CLASS(TfrBandView, TfrView)

void TfrBandView::DeclareProperties(TPropertyTable<TfrBandView>& p)
{
    // The four Default values repeat the field initializers in TfrBandView.h (1, 20, 200, 1). A
    // property equal to its default is not written, so the defaults and the initializers must
    // change together.
    p.Integer("Columns", [](const TfrBandView& v) { return v.Columns; }, [](TfrBandView& v, int c) { v.Columns = c; },
              FactorType())
        .Default(1);
    p.Integer("ColumnGap", [](const TfrBandView& v) { return v.ColumnGap; },
              [](TfrBandView& v, int c) { v.ColumnGap = c; }, CoordinateType())
        .Default(20);
    p.Integer("ColumnWidth", [](const TfrBandView& v) { return v.ColumnWidth; },
              [](TfrBandView& v, int c) { v.ColumnWidth = c; }, CoordinateType())
        .Default(200);
    p.Integer("NewColumnAfter", [](const TfrBandView& v) { return v.NewColumnAfter; },
              [](TfrBandView& v, int c) { v.NewColumnAfter = c; }, FactorType())
        .Default(1);
    // The designer sets every band option and the two band names: all are
    // part of the design, written only when they differ from a new band's.
    p.Integer("BandOptions", [](const TfrBandView& v) { return int(v.Flags); },
              [](TfrBandView& v, int f) { v.Flags = uint16_t(f); })
        .Default(int(frBandDefaultFlags));
    // ChildBand and DataBand are stored as plain text. The setters assign whatever name they are
    // given, and no band is looked up by that name here.
    p.String("ChildBand", [](const TfrBandView& v) { return v.ChildBand; },
             [](TfrBandView& v, std::string s) { v.ChildBand = s; });
    p.String("DataBandName", [](const TfrBandView& v) { return v.DataBand; },
             [](TfrBandView& v, std::string s) { v.DataBand = s; });
}

// Every band view starts as btNone. Each per-kind subclass calls SetBandType again in its own
// constructor body, which runs after this one, so the subclass's kind wins.
TfrBandView::TfrBandView(TComponent* owner) : TfrView(owner)
{
    Typ = gtBand;
    // Flags starts at frBandDefaultFlags, the same value BandOptions declares as its default. The
    // BandOptions setter keeps only the low 16 bits of the int it is given.
    Flags = frBandDefaultFlags;
    SetBandType(btNone);
}

// Writes the base view first and then the band fields in the order ChildBand, Columns, ColumnGap,
// ColumnWidth, NewColumnAfter, DataBand. LoadFromStream reads them back in exactly this order, so
// a change here needs the same change there.
void TfrBandView::SaveToStream(TStream& s)
{
    TfrView::SaveToStream(s);
    WriteFrString(s, ChildBand);
    WriteI32(s, Columns);
    WriteI32(s, ColumnGap);
    WriteI32(s, ColumnWidth);
    WriteI32(s, NewColumnAfter);
    WriteFrString(s, DataBand);
}

void TfrBandView::LoadFromStream(TStream& s)
{
    // The base load fills FrameType, so the kind check that follows must come after it. BandType()
    // masks FrameType to the low byte, which gives a stored kind of 0-255. Any value from
    // frBandKinds (23) up is reported through InvalidReportValue before it can index the page's
    // bands.
    TfrView::LoadFromStream(s);
    // The kind indexes the page's bands.
    if (BandType() >= frBandKinds)
        InvalidReportValue("band kind", std::to_string(BandType()));
    // The six band fields are read only when frVersion() is above 23. For other streams they keep
    // their current values, which are the header's defaults on a newly built view. Each integer
    // has a symmetric bound, ±frMaxFactor for counts and ±frMaxCoordinate for sizes, so negative
    // values inside the bound are accepted.
    if (frVersion() > 23) {
        ChildBand = ReadFrString(s);
        Columns = ReadI32In(s, -frMaxFactor, frMaxFactor, "band columns");
        ColumnGap = ReadI32In(s, -frMaxCoordinate, frMaxCoordinate, "band column gap");
        ColumnWidth = ReadI32In(s, -frMaxCoordinate, frMaxCoordinate, "band column width");
        NewColumnAfter = ReadI32In(s, -frMaxFactor, frMaxFactor, "band new column after");
        DataBand = ReadFrString(s);
    }
}

ORV_IMPLEMENT_CLASS(TfrDataBandView, TfrBandView)

static const TTypeInfo* RangeBeginType()
{
    // Each enum type is built once, on first use, and every later call shares it through the
    // function-local static.
    static const TTypeInfo* t = NewEnumType("TRangeBegin", {"rbFirst", "rbCurrent"});
    return t;
}
static const TTypeInfo* RangeEndType()
{
    static const TTypeInfo* t = NewEnumType("TRangeEnd", {"reLast", "reCurrent", "reCount"});
    return t;
}
static const TTypeInfo* ExplorerFilterType()
{
    // The four set items follow the same order as the bit constants afObject=1, afGroup=2,
    // afFromDate=4, afToDate=8 declared in TfrBandView.h.
    static const TTypeInfo* t =
        NewSetType("TExplorerFilter", NewEnumType("TExplorerFilterItem", {"afObject", "afGroup", "afFromDate", "afToDate"}));
    return t;
}

void TfrDataBandView::DeclareProperties(TPropertyTable<TfrDataBandView>& p)
{
    p.Event("OnCalcFields", types::TNotifyEvent(), &TfrDataBandView::OnCalcFields);
    p.Event("OnFirst", types::TNotifyEvent(), &TfrDataBandView::OnFirst);
    p.Event("OnNext", types::TNotifyEvent(), &TfrDataBandView::OnNext);
    p.Event("OnPrior", types::TNotifyEvent(), &TfrDataBandView::OnPrior);
    p.Event("GetEOF", KestrinBooleanEventType(), &TfrDataBandView::GetEOF);
    p.Event("BeforeOpen", types::TNotifyEvent(), &TfrDataBandView::BeforeOpen);
    // The getter hands out the view's own Memo list. The setter copies the given lines through
    // SetSQL and treats a null list as empty, so setting SQL can reopen the band's data source.
    p.Object("SQL", [](const TfrDataBandView& v) { return const_cast<TStrings*>(&v.Memo); },
             [](TfrDataBandView& v, TStrings* s) { v.SetSQL(s ? s->List() : platform::base::TStringList()); });
    p.String("TableName", [](const TfrDataBandView& v) { return v.TableName; },
             [](TfrDataBandView& v, std::string s) { v.TableName = s; }, types::KS_TABLE_NAME());
    p.String("TableAlias", [](const TfrDataBandView& v) { return v.TableAlias; },
             [](TfrDataBandView& v, std::string s) { v.TableAlias = s; })
        .Default("M");
    p.Bool("AutoCreateSQL", [](const TfrDataBandView& v) { return v.AutoCreateSQL; },
           [](TfrDataBandView& v, bool b) { v.AutoCreateSQL = b; })
        .Default(false);
    // Default(0) here and for RangeEnd is the first enumerator, rbFirst and reLast, which matches
    // the field initializers in the header.
    p.Enum("RangeBegin", RangeBeginType(), [](const TfrDataBandView& v) { return v.RangeBegin; },
           [](TfrDataBandView& v, TRangeBegin r) { v.RangeBegin = r; })
        .Default(0);
    p.Enum("RangeEnd", RangeEndType(), [](const TfrDataBandView& v) { return v.RangeEnd; },
           [](TfrDataBandView& v, TRangeEnd r) { v.RangeEnd = r; })
        .Default(0);
    // RangeEndCount matters when RangeEnd is reCount and no Count or GetEOF answers first.
    // TfrDataset then reports the end once RecNo reaches this value, so a count of 3 yields
    // records 0, 1 and 2.
    p.Integer("RangeEndCount", [](const TfrDataBandView& v) { return v.RangeEndCount; },
              [](TfrDataBandView& v, int c) { v.RangeEndCount = c; })
        .Default(0);
    p.Set("ExplorerFilter", ExplorerFilterType(), [](const TfrDataBandView& v) { return v.ExplorerFilter; },
          [](TfrDataBandView& v, int f) { v.ExplorerFilter = f; })
        .Default(0);
}

TfrDataBandView::TfrDataBandView(TComponent* owner) : TfrBandView(owner) {}

void TfrDataBandView::SetSQL(const platform::base::TStringList& lines)
{
    // The lines are stored first. Only a view attached to a band that already has a data set then
    // opens that set, using the full text of the new lines and no script variables.
    Memo.List() = lines;
    if (Parent && Parent->DataSet)
        Parent->DataSet->Open(nullptr, Memo.List().Text());
}

ORV_IMPLEMENT_CLASS(TfrMasterBandView, TfrDataBandView)

void TfrMasterBandView::DeclareProperties(TPropertyTable<TfrMasterBandView>& p)
{
    // This property is backed by the flBandPrintIfSubsetEmpty bit (4) of Flags rather than by a
    // field, so it also appears inside BandOptions. It is declared on TfrMasterBandView, the base
    // of the master and detail data views.
    p.Bool("PrintIfSubsetEmpty", [](const TfrMasterBandView& v) { return v.GetFlag(flBandPrintIfSubsetEmpty); },
           [](TfrMasterBandView& v, bool b) { v.SetFlag(flBandPrintIfSubsetEmpty, b); })
        .Default(false);
}

ORV_IMPLEMENT_CLASS(TfrGroupHeaderBandView, TfrBandView)

void TfrGroupHeaderBandView::DeclareProperties(TPropertyTable<TfrGroupHeaderBandView>& p)
{
    p.Event("OnGetCondition", StringConditionEventType(), &TfrGroupHeaderBandView::OnGetCondition);
}

TfrGroupHeaderBandView::TfrGroupHeaderBandView(TComponent* owner) : TfrBandView(owner)
{
    // This class is written out by hand rather than with the header macro because it also carries
    // OnGetCondition. Its constructor fixes the kind in the same way the macro does.
    SetBandType(btGroupHeader);
}

// Registers each per-kind class from TfrBandView.h. Unlike the classes above, none of them has a
// DeclareProperties in this file.
ORV_IMPLEMENT_CLASS_NO_PROPS(TfrReportTitleBandView, TfrBandView)
ORV_IMPLEMENT_CLASS_NO_PROPS(TfrReportSummaryBandView, TfrBandView)
ORV_IMPLEMENT_CLASS_NO_PROPS(TfrPageHeaderBandView, TfrBandView)
ORV_IMPLEMENT_CLASS_NO_PROPS(TfrPageFooterBandView, TfrBandView)
ORV_IMPLEMENT_CLASS_NO_PROPS(TfrMasterHeaderBandView, TfrBandView)
ORV_IMPLEMENT_CLASS_NO_PROPS(TfrMasterDataBandView, TfrMasterBandView)
ORV_IMPLEMENT_CLASS_NO_PROPS(TfrMasterFooterBandView, TfrBandView)
ORV_IMPLEMENT_CLASS_NO_PROPS(TfrDetailHeaderBandView, TfrBandView)
ORV_IMPLEMENT_CLASS_NO_PROPS(TfrDetailDataBandView, TfrMasterBandView)
ORV_IMPLEMENT_CLASS_NO_PROPS(TfrDetailFooterBandView, TfrBandView)
ORV_IMPLEMENT_CLASS_NO_PROPS(TfrSubDetailHeaderBandView, TfrBandView)
ORV_IMPLEMENT_CLASS_NO_PROPS(TfrSubDetailDataBandView, TfrDataBandView)
ORV_IMPLEMENT_CLASS_NO_PROPS(TfrSubDetailFooterBandView, TfrBandView)
ORV_IMPLEMENT_CLASS_NO_PROPS(TfrOverlayBandView, TfrBandView)
ORV_IMPLEMENT_CLASS_NO_PROPS(TfrColumnHeaderBandView, TfrBandView)
ORV_IMPLEMENT_CLASS_NO_PROPS(TfrColumnFooterBandView, TfrBandView)
ORV_IMPLEMENT_CLASS_NO_PROPS(TfrGroupFooterBandView, TfrBandView)
ORV_IMPLEMENT_CLASS_NO_PROPS(TfrCrossHeaderBandView, TfrBandView)
ORV_IMPLEMENT_CLASS_NO_PROPS(TfrCrossDataBandView, TfrDataBandView)
ORV_IMPLEMENT_CLASS_NO_PROPS(TfrCrossFooterBandView, TfrBandView)
ORV_IMPLEMENT_CLASS_NO_PROPS(TfrChildBandView, TfrDataBandView)

TfrBandView* CreateBandViewByKind(int kind, TComponent* owner)
{
    TfrBandView* v = nullptr;
    // Each kind from btReportTitle to btChild maps to its own class. btNone and any other value
    // fall through to the plain TfrBandView.
    switch (kind) {
    case btReportTitle: v = new TfrReportTitleBandView(owner); break;
    case btReportSummary: v = new TfrReportSummaryBandView(owner); break;
    case btPageHeader: v = new TfrPageHeaderBandView(owner); break;
    case btPageFooter: v = new TfrPageFooterBandView(owner); break;
    case btMasterHeader: v = new TfrMasterHeaderBandView(owner); break;
    case btMasterData: v = new TfrMasterDataBandView(owner); break;
    case btMasterFooter: v = new TfrMasterFooterBandView(owner); break;
    case btDetailHeader: v = new TfrDetailHeaderBandView(owner); break;
    case btDetailData: v = new TfrDetailDataBandView(owner); break;
    case btDetailFooter: v = new TfrDetailFooterBandView(owner); break;
    case btSubDetailHeader: v = new TfrSubDetailHeaderBandView(owner); break;
    case btSubDetailData: v = new TfrSubDetailDataBandView(owner); break;
    case btSubDetailFooter: v = new TfrSubDetailFooterBandView(owner); break;
    case btOverlay: v = new TfrOverlayBandView(owner); break;
    case btColumnHeader: v = new TfrColumnHeaderBandView(owner); break;
    case btColumnFooter: v = new TfrColumnFooterBandView(owner); break;
    case btGroupHeader: v = new TfrGroupHeaderBandView(owner); break;
    case btGroupFooter: v = new TfrGroupFooterBandView(owner); break;
    case btCrossHeader: v = new TfrCrossHeaderBandView(owner); break;
    case btCrossData: v = new TfrCrossDataBandView(owner); break;
    case btCrossFooter: v = new TfrCrossFooterBandView(owner); break;
    case btChild: v = new TfrChildBandView(owner); break;
    default: v = new TfrBandView(owner); break;
    }
    // Sets the kind again after construction. The subclasses already hold it, but in the default
    // branch this replaces btNone with the requested value, cast to 16 bits.
    v->SetBandType(kind);
    // The view takes the counter's current value and the counter then moves on by one, so
    // successive views get increasing IDs.
    v->ID = frObjectCounter()++;
    return v;
}

} // namespace orv::reports
