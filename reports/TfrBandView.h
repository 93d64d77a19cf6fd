/*
 * Declares the band kinds and band option bits, the band view classes that hold a band's column
 * layout and data settings, and the factory that builds a view for a numeric kind. TfrBandView
 * keeps its kind in the low byte of the inherited FrameType, and each per-kind subclass fixes that
 * kind in its constructor. The data-bearing kinds add the data-source settings of TfrDataBandView,
 * which TfrDataset reads to decide where records end.
 */
#pragma once

#include "reports/TfrView.h"

namespace orv::reports {

// Band kinds 0-22.
enum TfrBandType {
    // The enumerator order fixes each kind's number. That number is stored in report streams and
    // indexes a page's bands, so reordering the list changes the meaning of saved kinds.
    btReportTitle, btReportSummary, btPageHeader, btPageFooter,
    btMasterHeader, btMasterData, btMasterFooter,
    btDetailHeader, btDetailData, btDetailFooter,
    btSubDetailHeader, btSubDetailData, btSubDetailFooter,
    btOverlay, btColumnHeader, btColumnFooter, btGroupHeader, btGroupFooter,
    btCrossHeader, btCrossData, btCrossFooter, btChild, btNone,
};
// This equals the number of enumerators above, btNone included: btNone is 22, so the count is 23.
// LoadFromStream rejects any stored kind at or above it.
inline constexpr int frBandKinds = 23;

// Band option bits.
enum : uint16_t {
    // Each option is a distinct bit, and the options are combined with | into a view's 16-bit
    // Flags.
    flBandStretched = 1,
    flBandNewPageAfter = 2,
    flBandPrintIfSubsetEmpty = 4,
    flBandBreaked = 8,
    flBandOnFirstPage = 16,
    flBandOnLastPage = 32,
    flBandRepeatHeader = 64,
    flBandPrintChildIfInvisible = 128,
};
// On first page plus on last page gives 16 | 32 = 48. This is the starting Flags of every band
// view and the BandOptions default.
inline constexpr uint16_t frBandDefaultFlags = flBandOnFirstPage | flBandOnLastPage;

class TfrBandView : public TfrView
{
    ORV_CLASS(TfrBandView, TfrView)

public:
    explicit TfrBandView(TComponent* owner);

    // These start at the same values the property table declares as defaults, and the two must
    // agree.
    int Columns = 1;
    int ColumnGap = 20;
    int ColumnWidth = 200;
    int NewColumnAfter = 1;
    std::string ChildBand;
    std::string DataBand;

    // Only the low byte of FrameType counts as the kind, so a FrameType of 0x0105 still reads as
    // kind 5, btMasterData. SetBandType, however, overwrites all 16 bits.
    int BandType() const { return FrameType & 0xFF; }
    void SetBandType(int kind) { FrameType = static_cast<uint16_t>(kind); }

    void LoadFromStream(TStream& s) override;
    void SaveToStream(TStream& s) override;
};

enum TRangeBegin { rbFirst, rbCurrent };
// reCount makes TfrDataset end after RangeEndCount records.
enum TRangeEnd { reLast, reCurrent, reCount };
// ExplorerFilter bits.
enum : int { afObject = 1, afGroup = 2, afFromDate = 4, afToDate = 8 };

class TfrDataBandView : public TfrBandView
{
    ORV_CLASS(TfrDataBandView, TfrBandView)

public:
    explicit TfrDataBandView(TComponent* owner);

    platform::component::TNotifyEvent OnCalcFields, OnFirst, OnNext, OnPrior, BeforeOpen;
    TKestrinBooleanEvent GetEOF;
    std::string TableName;
    std::string TableAlias = "M";
    bool AutoCreateSQL = false;
    TRangeBegin RangeBegin = rbFirst;
    TRangeEnd RangeEnd = reLast;
    int RangeEndCount = 0;
    // A bit mask built from the af values above.
    int ExplorerFilter = 0;

    // Changing the SQL while the band runs reopens its data source.
    void SetSQL(const platform::base::TStringList& lines);
};

// The base for the master and detail data views. It adds no members, only the PrintIfSubsetEmpty
// property declared in the .cpp.
class TfrMasterBandView : public TfrDataBandView
{
    ORV_CLASS(TfrMasterBandView, TfrDataBandView)

public:
    explicit TfrMasterBandView(TComponent* owner) : TfrDataBandView(owner) {}
};

class TfrGroupHeaderBandView : public TfrBandView
{
    ORV_CLASS(TfrGroupHeaderBandView, TfrBandView)

public:
    explicit TfrGroupHeaderBandView(TComponent* owner);
    TStringConditionEvent OnGetCondition;
};

// One class per band kind; each fixes its kind in the constructor.
#define ORV_FR_BAND_CLASS(Name, Base, Kind)                                              \
    class Name : public Base                                                             \
    {                                                                                    \
        ORV_CLASS(Name, Base)                                                            \
    public:                                                                              \
        explicit Name(TComponent* owner) : Base(owner) { SetBandType(Kind); }            \
    };

// Master and detail data derive from TfrMasterBandView; sub-detail data, cross data and child
// derive from TfrDataBandView; all other kinds derive from TfrBandView.
ORV_FR_BAND_CLASS(TfrReportTitleBandView, TfrBandView, btReportTitle)
ORV_FR_BAND_CLASS(TfrReportSummaryBandView, TfrBandView, btReportSummary)
ORV_FR_BAND_CLASS(TfrPageHeaderBandView, TfrBandView, btPageHeader)
ORV_FR_BAND_CLASS(TfrPageFooterBandView, TfrBandView, btPageFooter)
ORV_FR_BAND_CLASS(TfrMasterHeaderBandView, TfrBandView, btMasterHeader)
ORV_FR_BAND_CLASS(TfrMasterDataBandView, TfrMasterBandView, btMasterData)
ORV_FR_BAND_CLASS(TfrMasterFooterBandView, TfrBandView, btMasterFooter)
ORV_FR_BAND_CLASS(TfrDetailHeaderBandView, TfrBandView, btDetailHeader)
ORV_FR_BAND_CLASS(TfrDetailDataBandView, TfrMasterBandView, btDetailData)
ORV_FR_BAND_CLASS(TfrDetailFooterBandView, TfrBandView, btDetailFooter)
ORV_FR_BAND_CLASS(TfrSubDetailHeaderBandView, TfrBandView, btSubDetailHeader)
ORV_FR_BAND_CLASS(TfrSubDetailDataBandView, TfrDataBandView, btSubDetailData)
ORV_FR_BAND_CLASS(TfrSubDetailFooterBandView, TfrBandView, btSubDetailFooter)
ORV_FR_BAND_CLASS(TfrOverlayBandView, TfrBandView, btOverlay)
ORV_FR_BAND_CLASS(TfrColumnHeaderBandView, TfrBandView, btColumnHeader)
ORV_FR_BAND_CLASS(TfrColumnFooterBandView, TfrBandView, btColumnFooter)
ORV_FR_BAND_CLASS(TfrGroupFooterBandView, TfrBandView, btGroupFooter)
ORV_FR_BAND_CLASS(TfrCrossHeaderBandView, TfrBandView, btCrossHeader)
ORV_FR_BAND_CLASS(TfrCrossDataBandView, TfrDataBandView, btCrossData)
ORV_FR_BAND_CLASS(TfrCrossFooterBandView, TfrBandView, btCrossFooter)
ORV_FR_BAND_CLASS(TfrChildBandView, TfrDataBandView, btChild)

#undef ORV_FR_BAND_CLASS

TfrBandView* CreateBandViewByKind(int kind, TComponent* owner);

} // namespace orv::reports
