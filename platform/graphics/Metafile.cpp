/*
 * Reads and plays metafiles of three kinds. MetafileKindOf tells them apart by header, Plan reads
 * the frame and natural size, and Play sends the records through a TMfDevice that maps the frame
 * onto a target. ReadMetafileInfo plays the whole file into a sink that draws nothing, so every
 * record is checked and the device reports whether pixels are needed. PlayMetafile plays into the
 * caller's sink, and both build their plan again under Guarded.
 */
#include "platform/graphics/Metafile.h"

#include "platform/graphics/MetafilePlayers.h"

#include <algorithm>
#include <cmath>

namespace orv::platform::graphics {

namespace {

// Draws nothing: reading a file through it checks every record and finds
// what the picture needs.
class TNullSink : public TMetafileSink
{
public:
    void DrawPath(const TMfPath&, const TMfPen*, const TMfBrush*, bool, TMfRaster) override {}
    void DrawText(const TMfText&) override {}
    void DrawImage(const TRgbImage&, const TRectF&, TMfRaster) override {}
    void SetClip(const TRectF*) override {}
};

struct TPlan
{
    TMetafileKind Kind = TMetafileKind::None;
    TWmfFrame Wmf;
    TEmfFrame Emf;
};

// A header of no known kind is damage; an EMF takes its frame straight from its header.
TPlan Plan(const TBytes& b)
{
    TPlan plan;
    plan.Kind = MetafileKindOf(b.Data());
    if (plan.Kind == TMetafileKind::None)
        b.Damaged("no metafile header");
    if (plan.Kind == TMetafileKind::Emf) {
        plan.Emf = ReadEmfFrame(b);
        return plan;
    }
    plan.Wmf = ReadWmfFrame(b);
    // Only a plain WMF with no size is measured; a placeable one keeps what its header gave.
    if (plan.Wmf.Width == 0 && plan.Wmf.Height == 0 && plan.Kind == TMetafileKind::Wmf) {
        // No window: the picture is what it draws, measured in its units.
        TNullSink sink;
        TRectF unit{0, 0, 1, 1};
        // A unit frame and target leave coordinates in the file's own units while the bounds are
        // gathered.
        TMfDevice dc(sink, unit, unit);
        PlayWmf(b, plan.Wmf, dc);
        if (dc.HasBounds()) {
            TRectF r = dc.Bounds();
            // Bounds are inclusive, hence the + 1.
            plan.Wmf.Frame = {r.Left, r.Top, r.Right + 1, r.Bottom + 1};
            SetNaturalSize(std::trunc(plan.Wmf.Frame.Width()), std::trunc(plan.Wmf.Frame.Height()), plan.Wmf.Width,
                           plan.Wmf.Height);
        }
    }
    return plan;
}

void Play(const TBytes& b, const TPlan& plan, TMfDevice& dc)
{
    if (plan.Kind == TMetafileKind::Emf) {
        // Only an EMF carries its own pixels per millimetre into the device.
        dc.PixelsPerMmX = plan.Emf.PixelsPerMmX;
        dc.PixelsPerMmY = plan.Emf.PixelsPerMmY;
        PlayEmf(b, dc);
    } else {
        PlayWmf(b, plan.Wmf, dc);
    }
}

TRectF FrameOf(const TPlan& plan) { return plan.Kind == TMetafileKind::Emf ? plan.Emf.Frame : plan.Wmf.Frame; }

} // namespace

void SetNaturalSize(double width, double height, int& outWidth, int& outHeight)
{
    outWidth = outHeight = 0;
    // Non-finite input leaves a size of 0 by 0.
    if (!std::isfinite(width) || !std::isfinite(height))
        return;
    double larger = std::max(std::fabs(width), std::fabs(height));
    // One factor scales both sides so the larger magnitude is at most kMaxNaturalSide, which keeps
    // the aspect and the signs. Example: sides of 2L by L, with 2L above the limit M, become M by
    // M / 2.
    double k = larger > kMaxNaturalSide ? kMaxNaturalSide / larger : 1;
    outWidth = int(std::lround(width * k));
    outHeight = int(std::lround(height * k));
}

TMetafileKind MetafileKindOf(std::string_view bytes)
{
    TBytes b(bytes, "Metafile");
    // The placeable key is tested first. An EMF needs 44 bytes for its signature at 40. A plain
    // WMF needs a first word of 1 or 2 and a second word of 9.
    if (b.Has(0, 4) && b.U32(0) == 0x9AC6CDD7u)
        return TMetafileKind::PlaceableWmf;
    if (b.Has(0, 44) && b.U32(0) == 1 && b.U32(40) == 0x464D4520u)
        return TMetafileKind::Emf;
    if (b.Has(0, 4) && (b.U16(0) == 1 || b.U16(0) == 2) && b.U16(2) == 9)
        return TMetafileKind::Wmf;
    return TMetafileKind::None;
}

TMetafileInfo ReadMetafileInfo(std::string_view bytes)
{
    return Guarded("Metafile", [&] {
        TBytes b(bytes, "Metafile");
        TPlan plan = Plan(b);
        TMetafileInfo info;
        info.Kind = plan.Kind;
        info.Width = plan.Kind == TMetafileKind::Emf ? plan.Emf.Width : plan.Wmf.Width;
        info.Height = plan.Kind == TMetafileKind::Emf ? plan.Emf.Height : plan.Wmf.Height;
        TNullSink sink;
        TRectF frame = FrameOf(plan);
        // The frame is mapped onto itself, since only the records' effect on the device matters
        // here.
        TMfDevice dc(sink, frame, frame);
        Play(b, plan, dc);
        // NeedsPixels is set by the device during the pass.
        info.NeedsPixels = dc.NeedsPixels;
        return info;
    });
}

void PlayMetafile(std::string_view bytes, TMetafileSink& sink, const TRectF& target)
{
    Guarded("Metafile", [&] {
        TBytes b(bytes, "Metafile");
        TPlan plan = Plan(b);
        TMfDevice dc(sink, FrameOf(plan), target);
        Play(b, plan, dc);
    });
}

const std::vector<int>& PenDashRuns(TMfPenStyle style)
{
    static const std::vector<std::vector<int>> runs = {{}, {18, 6}, {3, 3}, {9, 6, 3, 6}, {9, 3, 3, 3, 3, 3}, {}};
    // A style past the table gets the first entry, the same empty runs as style 0.
    return size_t(style) < runs.size() ? runs[size_t(style)] : runs.front();
}

} // namespace orv::platform::graphics
