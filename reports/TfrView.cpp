/*
 * Defines the property types, the binary record layout and the prepared-page output of report
 * views, with the line, picture and sub-report kinds, creation by kind code and class
 * registration. A view is written to a prepared page through WritePrepared. That call first runs
 * PrepareDraw, which places x (and for baWidth outside a band, dx) between the page margins and
 * records the view as the engine's current view. It then copies Memo into Memo1 and writes a kind
 * byte followed by SaveToStream, with y and dx shifted to the current band only for that write.
 * LoadFromStream must read the fields in the order SaveToStream writes them, and AssignView copies
 * a view by running one into the other. A sub-report view refers to its page by index, SubPage;
 * the design stream can carry the page's name instead, which Loaded turns back into an index once
 * all pages have been read.
 */
#include "reports/TfrView.h"

#include "reports/FrEngine.h"
#include "reports/FrStream.h"
#include "reports/TfrBand.h"
#include "reports/TfrBandView.h"
#include "reports/TfrMemoView.h"
#include "reports/TfrReport.h"

#include "platform/base/Exception.h"
#include "platform/base/NumberText.h"
#include "platform/base/Text.h"
#include "platform/component/ClassRegistry.h"
#include "platform/component/Filer.h"
#include "platform/component/Reader.h"
#include "platform/component/Writer.h"

#include <algorithm>

namespace orv::reports {

using namespace platform::component;
using platform::base::Exception;

// Each of these type-info accessors builds its type once, on the first call, in a function-local
// static, and hands the same pointer back afterwards.
const TTypeInfo* KestrinBooleanEventType()
{
    static const TTypeInfo* t = NewEventType<TKestrinBooleanEvent>("TKestrinBooleanEvent");
    return t;
}

const TTypeInfo* StringConditionEventType()
{
    static const TTypeInfo* t = NewEventType<TStringConditionEvent>("TStringConditionEvent");
    return t;
}

const TTypeInfo* FormatStringType()
{
    static const TTypeInfo* t = platform::component::NewAliasType("TfrFormatString", platform::component::types::String());
    return t;
}

const TTypeInfo* BandAlignType()
{
    // LoadFromStream accepts stored alignment bytes only up to baTop, the last name listed here;
    // any larger byte is read as baNone.
    static const TTypeInfo* t =
        NewEnumType("TfrBandAlign", {"baNone", "baLeft", "baRight", "baCenter", "baWidth", "baBottom", "baTop"});
    return t;
}

const TTypeInfo* CoordinateType()
{
    // The range is the same ±frMaxCoordinate that LoadFromStream enforces on coordinates and gaps,
    // so the designer and binary streams share one bound.
    static const TTypeInfo* t = NewIntegerType("TfrCoordinate", -frMaxCoordinate, frMaxCoordinate);
    return t;
}

const TTypeInfo* FactorType()
{
    static const TTypeInfo* t = NewIntegerType("TfrFactor", -frMaxFactor, frMaxFactor);
    return t;
}

// One counter for the whole program: CreateViewByKind gives each view it makes the current value
// as its ID and then increments it; nothing here resets it.
int& frObjectCounter()
{
    static int counter = 0;
    return counter;
}

// ---- TfrView

ORV_IMPLEMENT_CLASS(TfrView, TComponent)

void TfrView::DeclareProperties(TPropertyTable<TfrView>& p)
{
    // The Default values (2 for GapX, 1 for GapY, 0 for the bounds) are the values the property
    // table treats as unchanged when it streams a view.
    p.Integer("GapX", [](const TfrView& v) { return v.GapX; }, [](TfrView& v, int x) { v.GapX = x; },
              CoordinateType())
        .Default(2);
    p.Integer("GapY", [](const TfrView& v) { return v.GapY; }, [](TfrView& v, int x) { v.GapY = x; },
              CoordinateType())
        .Default(1);
    p.Integer("Top", [](const TfrView& v) { return v.y; }, [](TfrView& v, int x) { v.y = x; },
              CoordinateType())
        .Default(0);
    p.Integer("Height", [](const TfrView& v) { return v.dy; }, [](TfrView& v, int x) { v.dy = x; },
              CoordinateType())
        .Default(0);
    p.Integer("Left", [](const TfrView& v) { return v.x; }, [](TfrView& v, int x) { v.x = x; },
              CoordinateType())
        .Default(0);
    p.Integer("Width", [](const TfrView& v) { return v.dx; }, [](TfrView& v, int x) { v.dx = x; },
              CoordinateType())
        .Default(0);
    p.Bool("Visible", [](const TfrView& v) { return v.Visible; }, [](TfrView& v, bool b) { v.Visible = b; })
        .Default(true);
    // Frame width and style are the designer's too: stored when not default.
    p.Float("FrameWidth", [](const TfrView& v) { return double(v.FrameWidth); },
            [](TfrView& v, double w) {
                // The test is written negated so that NaN, for which every comparison is false, is
                // rejected along with negative widths and widths above frMaxFactor.
                if (!(w >= 0 && w <= frMaxFactor))
                    InvalidReportValue("frame width", platform::base::NumberText(w));
                v.FrameWidth = float(w);
            })
        .Default(1.0);
    p.Integer("FrameStyle", [](const TfrView& v) { return int(v.FrameStyle); },
              [](TfrView& v, int s) { v.FrameStyle = uint16_t(s); })
        .Default(0);
}

TfrView::TfrView(TComponent* owner) : TComponent(owner) {}

TfrView::~TfrView()
{
    // Before it goes, the view unselects itself and leaves its page's Objects list, so the page
    // keeps no pointer to a freed view; the engine's CurView is cleared for the same reason.
    SetSelected(false);
    if (ParentPage) {
        auto& list = ParentPage->Objects;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    if (frEngine().CurView == this)
        frEngine().CurView = nullptr;
}

void TfrView::SetBounds(int left, int top, int width, int height)
{
    x = left;
    y = top;
    dx = width;
    dy = height;
}

TComponent* TfrView::GetParentComponent() const { return ParentPage; }

void TfrView::SetParentComponent(TComponent* parent)
{
    // Only a TfrPage is taken as parent; any other parent leaves ParentPage and every Objects list
    // as they were.
    if (auto* page = ObjectAs<TfrPage>(parent)) {
        ParentPage = page;
        page->Objects.push_back(this);
    }
}

void TfrView::LoadFromStream(TStream& s)
{
    // Each coordinate is read against ±frMaxCoordinate, with the label naming the field when a
    // value falls outside that range.
    x = ReadI32In(s, -frMaxCoordinate, frMaxCoordinate, "view left");
    y = ReadI32In(s, -frMaxCoordinate, frMaxCoordinate, "view top");
    dx = ReadI32In(s, -frMaxCoordinate, frMaxCoordinate, "view width");
    dy = ReadI32In(s, -frMaxCoordinate, frMaxCoordinate, "view height");
    Flags = ReadU16(s);
    FrameStyle = ReadU16(s);
    FrameType = ReadU16(s);
    FrameWidth = ReadF32In(s, 0, frMaxFactor, "frame width");
    FrameStyle = ReadU16(s);
    FrameColor = ReadI32(s);
    FillColor = ReadI32(s);
    ReadFrStrings(s, Memo.List());
    GapX = ReadI32In(s, -frMaxCoordinate, frMaxCoordinate, "horizontal gap");
    GapY = ReadI32In(s, -frMaxCoordinate, frMaxCoordinate, "vertical gap");
    uint8_t align = ReadU8(s);
    // Example: a stored byte of 9 is beyond baTop and becomes baNone, so the view is left where it
    // was designed.
    BandAlign = align <= baTop ? TfrBandAlign(align) : baNone;
}

void TfrView::SaveToStream(TStream& s)
{
    // The fields are written in exactly the order LoadFromStream reads them; a change on one side
    // has to be made on the other.
    WriteI32(s, x);
    WriteI32(s, y);
    WriteI32(s, dx);
    WriteI32(s, dy);
    WriteU16(s, Flags);
    WriteU16(s, FrameStyle);
    WriteU16(s, FrameType);
    WriteF32(s, FrameWidth);
    WriteU16(s, FrameStyle);
    WriteI32(s, FrameColor);
    WriteI32(s, FillColor);
    WriteFrStrings(s, Memo1.List());
    WriteI32(s, GapX);
    WriteI32(s, GapY);
    WriteU8(s, uint8_t(BandAlign));
}

void TfrView::PrepareDraw()
{
    // The view becomes the engine's current view even when it has no alignment or no current page.
    frEngine().CurView = this;
    TfrPage* page = frEngine().CurPage;
    if (!page || BandAlign == baNone)
        return;
    // Example with margins 20 and 780 and dx 100: baLeft sets x to 20, baRight to 680, baCenter to
    // 20 + (760 - 100) / 2 = 350.
    int left = page->LeftMargin(), right = page->RightMargin();
    switch (BandAlign) {
    case baLeft: x = left; break;
    case baRight: x = right - dx; break;
    case baCenter: x = left + (right - left - dx) / 2; break;
    case baWidth:
        // Outside a band in DocMode 1, baWidth stretches the view to 20..779, that is dx = 759 for
        // the margins above. baTop and baBottom are placed by ApplyBandAlignOutput instead.
        if (frEngine().DocMode == 1 && !frEngine().CurBand) {
            x = left;
            dx = right - left - 1;
        }
        break;
    default: break;
    }
    if (frEngine().DocMode == 0)
        ApplyDesignBandAlign(left, right);
}

void TfrView::ApplyBandAlignOutput()
{
    // Vertical placement and cross-band width are taken from the current band. Example: for a band
    // at y 100 with dy 40 and a view with dy 10, baBottom gives y = 130 and baTop gives y = 100.
    TfrBand* band = frEngine().CurBand;
    if (!band)
        return;
    if (BandAlign == baBottom)
        y = band->y + band->dy - dy;
    else if (BandAlign == baTop)
        y = band->y;
    else if (BandAlign == baWidth && InCrossBand())
        dx = band->dx;
}

bool TfrView::InCrossBand() const
{
    const TfrBand* band = frEngine().CurBand;
    // The cross band types are treated as one contiguous range, from btCrossHeader to
    // btCrossFooter.
    return band && band->Typ >= btCrossHeader && band->Typ <= btCrossFooter;
}

void TfrView::WritePrepared(TStream& s)
{
    // PrepareDraw and the Memo1 copy run even for a hidden view, so x, dx and CurView are updated
    // whether or not a record is written.
    PrepareDraw();
    Memo1.List() = Memo.List();
    if (!Visible)
        return;
    // y and dx are put back after the write, so band alignment shows only in the prepared record;
    // the x set by PrepareDraw stays.
    int sy = y, sdx = dx;
    ApplyBandAlignOutput();
    WriteU8(s, Typ);
    // An add-in record carries its class name, which CreateViewByKind reports when it meets an
    // add-in record.
    if (Typ == gtAddIn)
        WriteFrString(s, ClassName());
    SaveToStream(s);
    y = sy;
    dx = sdx;
}

void TfrView::AssignView(TfrView* from)
{
    SetName(from->Name());
    Typ = from->Typ;
    // Copying through a stream lets each subclass's SaveToStream and LoadFromStream overrides
    // carry their own fields, with no per-class copy code.
    platform::base::TMemoryStream m;
    // The copy goes at the current version, which stays set: readers of
    // other streams set theirs from their own headers.
    frVersion() = frCurrentVersion;
    from->SaveToStream(m);
    m.SetPosition(0);
    LoadFromStream(m);
    if (frEngine().DocMode == 0)
        CopyDesignAttributes(this, from);
}

// ---- TfrStretcheable, TfrLineView

ORV_IMPLEMENT_CLASS_NO_PROPS(TfrStretcheable, TfrView)

ORV_IMPLEMENT_CLASS(TfrLineView, TfrStretcheable)

void TfrLineView::DeclareProperties(TPropertyTable<TfrLineView>& p)
{
    // A line is drawn by its frame: its colour and side are part of the design.
    p.Integer("FrameColor", [](const TfrLineView& v) { return v.FrameColor; },
              [](TfrLineView& v, int c) { v.FrameColor = c; }, types::TColor())
        .Default(clBlack);
    p.Integer("FrameType", [](const TfrLineView& v) { return int(v.FrameType); },
              [](TfrLineView& v, int t) { v.FrameType = uint16_t(t); })
        .Default(4);
    // The view popup offers "Stretched" for a line too.
    FlagProperty(p, "Stretched", flStretched, true);
}

TfrLineView::TfrLineView(TComponent* owner) : TfrStretcheable(owner)
{
    Typ = gtLine;
    FrameType = 4;
    FillColor = clWhite;
}

int TfrLineView::MeasureHeight()
{
    // The remaining height starts at the full dy; WritePrepared subtracts the drawn part when
    // StretchState is 2.
    m_remaining = dy;
    return dy;
}

void TfrLineView::WritePrepared(TStream& s)
{
    // The line takes its direction from its shape, as drawing does.
    if (dy < dx) {
        dy = 0;
        FrameType = 8;
    } else {
        dx = 0;
        FrameType = 4;
    }
    TfrView::WritePrepared(s);
    if (StretchState == 2)
        m_remaining -= dy;
    StretchState = 0;
}

// ---- TfrPictureView

ORV_IMPLEMENT_CLASS(TfrPictureView, TfrView)

static const TTypeInfo* PictureTypeType()
{
    // LoadFromStream reads a stored blob byte above btICO, the last name listed here, as btBMP.
    static const TTypeInfo* t = NewEnumType("TfrPictureType", {"btBMP", "btJPG", "btWMF", "btICO"});
    return t;
}

void TfrPictureView::DeclareProperties(TPropertyTable<TfrPictureView>& p)
{
    p.Object("Picture", [](const TfrPictureView& v) { return const_cast<TfrPicture*>(&v.Picture); },
             [](TfrPictureView& v, TfrPicture* pic) {
                 // The setter copies the given picture into the view's own Picture, or clears it
                 // for null; the view never keeps the pointer.
                 if (pic)
                     v.Picture.Assign(pic);
                 else
                     v.Picture.Clear();
             });
    FlagProperty(p, "PictCenter", flPictCenter, false);
    // The default agrees with the constructor, so a cleared flag is stored.
    FlagProperty(p, "PictRatio", flPictRatio, true);
    FlagProperty(p, "Stretched", flStretched, true);
    p.Enum("BlobType", PictureTypeType(), [](const TfrPictureView& v) { return v.BlobType; },
           [](TfrPictureView& v, TfrPictureType t) { v.BlobType = t; })
        .Default(0);
    p.Enum("BandAlign", BandAlignType(), [](const TfrPictureView& v) { return v.BandAlign; },
           [](TfrPictureView& v, TfrBandAlign a) { v.BandAlign = a; })
        .Default(0);
    p.Integer("FrameColor", [](const TfrPictureView& v) { return v.FrameColor; },
              [](TfrPictureView& v, int c) { v.FrameColor = c; }, types::TColor())
        .Default(clBlack);
    p.Integer("FrameType", [](const TfrPictureView& v) { return int(v.FrameType); },
              [](TfrPictureView& v, int t) { v.FrameType = uint16_t(t); });
    p.Integer("FillColor", [](const TfrPictureView& v) { return v.FillColor; },
              [](TfrPictureView& v, int c) { v.FillColor = c; }, types::TColor())
        .Default(clNone);
}

TfrPictureView::TfrPictureView(TComponent* owner) : TfrView(owner)
{
    Typ = gtPicture;
    Flags = flStretched | flPictRatio;
}

void TfrPictureView::SaveToStream(TStream& s)
{
    TfrView::SaveToStream(s);
    // The record appends to the base fields a kind byte (0 for an empty picture), the blob type,
    // and a 32-bit placeholder for the stream position where the record ends.
    uint8_t kind = Picture.Empty() ? 0 : Picture.ImageKind;
    WriteU8(s, kind);
    WriteU8(s, uint8_t(BlobType));
    int64_t at = s.Position();
    WriteI32(s, 0);
    if (kind != 0)
        s.WriteString(Picture.Data);
    // The placeholder is patched once the data is written. Example: placeholder at 100 and 50 data
    // bytes give end = 104 + 50 = 154. The stream is then returned to its end so that later
    // records append.
    int64_t end = s.Position();
    s.SetPosition(at);
    WriteI32(s, int32_t(end));
    s.Seek(0, platform::base::SeekOrigin::End);
}

void TfrPictureView::LoadFromStream(TStream& s)
{
    TfrView::LoadFromStream(s);
    uint8_t kind = ReadU8(s);
    uint8_t blob = ReadU8(s);
    BlobType = blob <= btICO ? TfrPictureType(blob) : btBMP;
    int32_t end = ReadI32(s);
    // A record is rejected when its kind is unknown, or when its end lies before the current
    // position or past the stream's size; the data length is end minus the current position.
    if (kind > TfrPicture::pkJpeg || end < s.Position() || end > s.Size())
        throw Exception("Invalid picture record");
    Picture.Clear();
    Picture.ImageKind = kind;
    if (kind != 0) {
        Picture.Data.resize(size_t(end - s.Position()));
        if (!Picture.Data.empty())
            s.ReadBuffer(Picture.Data.data(), int64_t(Picture.Data.size()));
    }
    // The stream is moved to the recorded end even when kind is 0, so any bytes before it are
    // skipped.
    s.SetPosition(end);
}

void TfrPictureView::WritePrepared(TStream& s)
{
    // A visible picture that fails Check throws before any part of its record reaches the stream;
    // a hidden one is not checked.
    if (Visible)
        Picture.Check(PictureLabel());
    TfrView::WritePrepared(s);
}

std::string TfrPictureView::PictureError() const
{
    // Turns Check's exception into its message; an empty string means the picture passed.
    try {
        Picture.Check(PictureLabel());
    } catch (const Exception& e) {
        return e.Message();
    }
    return {};
}

std::string TfrPictureView::PictureLabel() const
{
    // Views of prepared pages carry no name: their place tells them apart.
    if (!Name().empty())
        return Name();
    return "Picture at " + std::to_string(x) + ", " + std::to_string(y);
}

// ---- TfrSubReportView

ORV_IMPLEMENT_CLASS_NO_PROPS(TfrSubReportView, TfrView)

TfrSubReportView::TfrSubReportView(TComponent* owner) : TfrView(owner)
{
    Typ = gtSubReport;
}

void TfrSubReportView::LoadFromStream(TStream& s)
{
    TfrView::LoadFromStream(s);
    SubPage = ReadI32(s);
}

void TfrSubReportView::SaveToStream(TStream& s)
{
    TfrView::SaveToStream(s);
    WriteI32(s, SubPage);
}

void TfrSubReportView::AssignView(TfrView* from)
{
    TfrView::AssignView(from);
    if (auto* sub = ObjectAs<TfrSubReportView>(from))
        SubPage = sub->SubPage;
}

void TfrSubReportView::GetChildren(const TGetChildProc& proc, TComponent*)
{
    TfrReport* report = ObjectAs<TfrReport>(Owner());
    // Only the carrier view, the one PageCarriers names for the page, hands the page out as a
    // child, so each page is streamed inside at most one view. PageCarriers is worked out again on
    // every call.
    if (report && SubPage >= 0 && SubPage < report->Pages.Count() && report->PageCarriers()[size_t(SubPage)] == this)
        proc(report->Pages[SubPage]);
}

std::string TfrSubReportView::ShownPageName() const
{
    TfrReport* report = ObjectAs<TfrReport>(Owner());
    // No name is given when this view carries the page itself, since the page is then written
    // inside it; the name is needed only for pages written elsewhere.
    if (!report || SubPage < 0 || SubPage >= report->Pages.Count() || report->PageCarriers()[size_t(SubPage)] == this)
        return std::string();
    return report->Pages[SubPage]->Name();
}

void TfrSubReportView::DefineProperties(TFiler& filer)
{
    TfrView::DefineProperties(filer);
    const auto* ancestor = ObjectAs<TfrSubReportView>(filer.Ancestor());
    const std::string name = ShownPageName();
    // Written when the shown page's name differs from the ancestor's, or, with no ancestor,
    // whenever there is a name.
    const bool hasData = ancestor ? ancestor->ShownPageName() != name : !name.empty();
    filer.DefineProperty(
        "PageName",
        [this](TReader&, const TStreamValue& value) {
            if (value.type != TStreamValue::Type::String)
                throw Exception("Invalid property value");
            m_pageName = value.text;
        },
        [name](TWriter&) { return TStreamValue::String(name); }, hasData);
}

void TfrSubReportView::Loaded()
{
    TfrView::Loaded();
    if (m_pageName.empty())
        return;
    // Every page of the stream is read by now; a name that is not there
    // leaves the view showing nothing rather than some other page.
    SubPage = -1;
    if (TfrReport* report = ObjectAs<TfrReport>(Owner()))
        for (int i = 0; i < report->Pages.Count(); ++i)
            if (platform::base::SameText(report->Pages[i]->Name(), m_pageName))
                SubPage = i;
    m_pageName.clear();
}

// ---- creation by kind

TfrView* CreateViewByKind(uint8_t kind, const std::string& className, TComponent* owner)
{
    // An unknown kind gives null without using up an ID. Every view made here takes the next
    // counter value as its ID.
    TfrView* v = nullptr;
    switch (kind) {
    case gtMemo: v = new TfrMemoView(owner); break;
    case gtPicture: v = new TfrPictureView(owner); break;
    case gtBand: v = new TfrBandView(owner); break;
    case gtSubReport: v = new TfrSubReportView(owner); break;
    case gtLine: v = new TfrLineView(owner); break;
    case 5: v = new TfrCrossDataBandView(owner); break;
    case gtAddIn: {
        // No add-in classes are registered in this system.
        auto& e = frEngine();
        // Each unknown add-in class name is added to the engine's error text, and the exception
        // carries all the names gathered so far.
        e.ErrorFlag = true;
        e.ErrorText += className + "\n";
        throw EClassNotFound(e.ErrorText);
    }
    default: return nullptr;
    }
    v->ID = frObjectCounter()++;
    return v;
}

void RegisterReportClasses()
{
    // Registration is what lets streaming make these classes from their names: the page, every
    // view and band view kind, and the report itself.
    RegisterClasses({
        TfrPage::StaticClass(),
        TfrMemoView::StaticClass(),
        TfrSubReportView::StaticClass(),
        TfrPictureView::StaticClass(),
        TfrLineView::StaticClass(),
        TfrReportTitleBandView::StaticClass(),
        TfrReportSummaryBandView::StaticClass(),
        TfrPageHeaderBandView::StaticClass(),
        TfrPageFooterBandView::StaticClass(),
        TfrMasterHeaderBandView::StaticClass(),
        TfrMasterDataBandView::StaticClass(),
        TfrMasterFooterBandView::StaticClass(),
        TfrDetailHeaderBandView::StaticClass(),
        TfrDetailDataBandView::StaticClass(),
        TfrDetailFooterBandView::StaticClass(),
        TfrSubDetailHeaderBandView::StaticClass(),
        TfrSubDetailDataBandView::StaticClass(),
        TfrSubDetailFooterBandView::StaticClass(),
        TfrOverlayBandView::StaticClass(),
        TfrColumnHeaderBandView::StaticClass(),
        TfrColumnFooterBandView::StaticClass(),
        TfrGroupHeaderBandView::StaticClass(),
        TfrGroupFooterBandView::StaticClass(),
        TfrCrossHeaderBandView::StaticClass(),
        TfrCrossDataBandView::StaticClass(),
        TfrCrossFooterBandView::StaticClass(),
        TfrChildBandView::StaticClass(),
        TfrReport::StaticClass(),
    });
}

} // namespace orv::reports
