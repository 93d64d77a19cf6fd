#pragma once

#include "platform/component/Component.h"
#include "platform/component/Event.h"
#include "platform/component/Strings.h"
#include "platform/base/Exception.h"
#include "platform/base/Stream.h"
#include "reports/TfrPicture.h"

#include <cstdint>
#include <optional>
#include <string>

namespace orv::platform::data {
class TField;
}

namespace orv::reports {

using platform::base::TStream;
using platform::component::TComponent;
using platform::component::TStrings;

class TfrPage;
class TfrBand;

// Kind codes of views, stored in every object record of a prepared page.
enum : uint8_t { gtMemo = 0, gtPicture = 1, gtBand = 2, gtSubReport = 3, gtLine = 4, gtAddIn = 10 };

enum TfrBandAlign { baNone, baLeft, baRight, baCenter, baWidth, baBottom, baTop };

inline constexpr int32_t clNone = 0x1FFFFFFF;
inline constexpr int32_t clBlack = 0;
inline constexpr int32_t clWhite = 0xFFFFFF;

// Flag bit shared by every view.
inline constexpr uint16_t flStretched = 1;

// A handler that answers a Boolean (GetEOF, GetHighlight); a handler that
// yields no value leaves the answer empty and each caller decides.
using TKestrinBooleanEvent = platform::component::TEvent<std::optional<bool>&>;
// A group condition: the handler reads and sets the text.
using TStringConditionEvent = platform::component::TEvent<std::string&>;
const platform::component::TTypeInfo* KestrinBooleanEventType();
const platform::component::TTypeInfo* StringConditionEventType();
const platform::component::TTypeInfo* BandAlignType();
// Integers of report streams, in the ranges their binary records take
// (frMaxCoordinate, frMaxFactor): positions and sizes, and counts and
// spacings that multiply them. A design holding more is refused on reading.
const platform::component::TTypeInfo* CoordinateType();
const platform::component::TTypeInfo* FactorType();
// The string type of a view's display format (the designer edits it in a
// dialog of its own).
const platform::component::TTypeInfo* FormatStringType();

// The base of every object on a report page: position in report pixels,
// frame, fill, flags, and the source text (design) and prepared text
// (output). Views are owned by the report; their page keeps them listed.
class TfrView : public TComponent
{
    ORV_CLASS(TfrView, TComponent)

public:
    explicit TfrView(TComponent* owner);
    ~TfrView() override;

    int32_t FrameColor = clBlack;
    int32_t FillColor = clNone;
    uint16_t FrameType = 0;
    float FrameWidth = 1.0f;
    std::string Format;
    TfrBandAlign BandAlign = baNone;
    TfrBand* Parent = nullptr; // the run-time band of a band view, or the band a view lies on
    TfrPage* ParentPage = nullptr;
    TStrings Memo;  // source text
    TStrings Memo1; // prepared text
    uint8_t Typ = gtAddIn;
    int ID = 0;
    int x = 0, y = 0, dx = 0, dy = 0;
    uint16_t Flags = flStretched;
    uint16_t FrameStyle = 0;
    bool Visible = true;
    int GapX = 2, GapY = 1;

    bool GetFlag(uint16_t bit) const { return (Flags & bit) != 0; }
    void SetFlag(uint16_t bit, bool on) { Flags = on ? (Flags | bit) : (Flags & ~bit); }
    void SetBounds(int left, int top, int width, int height);
    // Membership of the designer's selection (TfrViewDesign.cpp).
    bool IsSelected() const;
    void SetSelected(bool selected);

    // The view record (prepared pages, copies).
    virtual void LoadFromStream(TStream& s);
    virtual void SaveToStream(TStream& s);
    // Output into a prepared page's objects stream: kind, class, record.
    virtual void WritePrepared(TStream& s);
    virtual void AssignView(TfrView* from);
    // Takes the content from a database field (TfrViewDesign.cpp).
    virtual void LoadFromField(platform::data::TField* field) {}
    // Called by the band machinery before a view is output.
    void PrepareDraw();

    bool HasParent() const override { return true; }
    TComponent* GetParentComponent() const override;
    void SetParentComponent(TComponent* parent) override;

    // The band view of the current page under the view's top left corner
    // (the last one in page order); null when none (TfrViewDesign.cpp).
    class TfrBandView* FindBandAt() const;

protected:
    void ApplyBandAlignOutput();
    // Whether the band being output is a cross band.
    bool InCrossBand() const;
    void ApplyDesignBandAlign(int left, int right);
};

// A view whose height can follow its content and be split over pages.
class TfrStretcheable : public TfrView
{
    ORV_CLASS(TfrStretcheable, TfrView)

public:
    explicit TfrStretcheable(TComponent* owner) : TfrView(owner) {}

    uint8_t StretchState = 0; // 0 whole, 1 measured, 2 partial output
    virtual int MeasureHeight() = 0;
    virtual int MinimalHeight() = 0;
    virtual int RemainingHeight() = 0;
};

// A horizontal or vertical line drawn with the frame settings.
// A flag bit of a view published as a Boolean property.
template <class T>
void FlagProperty(platform::component::TPropertyTable<T>& p, const char* name, uint16_t bit, bool dflt)
{
    p.Bool(name, [bit](const T& v) { return v.GetFlag(bit); }, [bit](T& v, bool b) { v.SetFlag(bit, b); })
        .Default(dflt);
}

class TfrLineView : public TfrStretcheable
{
    ORV_CLASS(TfrLineView, TfrStretcheable)

public:
    explicit TfrLineView(TComponent* owner);
    int MeasureHeight() override;
    int MinimalHeight() override { return 1; }
    int RemainingHeight() override { return m_remaining; }
    void WritePrepared(TStream& s) override;

private:
    int m_remaining = 0;
};

class TfrPictureView : public TfrView
{
    ORV_CLASS(TfrPictureView, TfrView)

public:
    enum : uint16_t { flPictCenter = 2, flPictRatio = 4 };
    enum TfrPictureType { btBMP, btJPG, btWMF, btICO };
    explicit TfrPictureView(TComponent* owner);

    TfrPicture Picture;
    TfrPictureType BlobType = btBMP;

    void LoadFromStream(TStream& s) override;
    void SaveToStream(TStream& s) override;
    // An image of the kind BlobType names; a null field clears the picture.
    void LoadFromField(platform::data::TField* field) override;
    // A picture that cannot be read stops the preparation with an error
    // naming the view.
    void WritePrepared(TStream& s) override;
    // How errors about the picture name it.
    std::string PictureLabel() const;
    // Why the picture cannot be read ("Logo: Metafile is damaged: ..."),
    // empty when it can. Such a picture shows empty and keeps its bytes.
    std::string PictureError() const;
};

// Shows another page of the report in place of itself.
class TfrSubReportView : public TfrView
{
    ORV_CLASS(TfrSubReportView, TfrView)

public:
    explicit TfrSubReportView(TComponent* owner);
    int SubPage = 0;

    void LoadFromStream(TStream& s) override;
    void SaveToStream(TStream& s) override;
    void AssignView(TfrView* from) override;
    void GetChildren(const platform::component::TGetChildProc& proc, TComponent* root) override;
    TComponent* GetChildOwner() override { return Owner(); }
    // A view whose page is written elsewhere names that page.
    void DefineProperties(platform::component::TFiler& filer) override;
    void Loaded() override;

private:
    std::string ShownPageName() const;
    std::string m_pageName;
};

// In design mode a copy made by AssignView also takes what the view record
// leaves out (TfrViewDesign.cpp).
void CopyDesignAttributes(TfrView* to, const TfrView* from);

// An add-in view class that is not registered.
class EClassNotFound : public platform::base::Exception
{
public:
    using Exception::Exception;
};

// Views by kind code (prepared pages, copies) and the object numbers they take.
TfrView* CreateViewByKind(uint8_t kind, const std::string& className, TComponent* owner);
int& frObjectCounter();

// Registers the view, band view and page classes for component streaming.
void RegisterReportClasses();

} // namespace orv::reports
